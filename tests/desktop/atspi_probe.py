"""Reads one window of a running program through the accessibility bus (AT-SPI), as a screen
reader or a keyboard user's tools would.

usage: /usr/bin/python3 atspi_probe.py APPLICATION TITLE COMMAND [ARG...]

Commands:
  showing          every control reported as showing: ROLE|NAME|X,Y,W,H (screen pixels)
  window           the window's own place: X,Y,W,H
  focused          the control that has the focus: ROLE|NAME|X,Y,W,H
  tab N            presses Tab N times (through xdotool), each time waiting until the focus has
                   moved, and prints the focused control after each press as "focused" does
  items NAME       the entries of the list named NAME, one a line, "*" before a selected one

Waits up to 20 s for the window. Ends with 0, with 2 when the window never shows or the
focus does not move, and with 77 when no accessibility bus answers.
"""
import subprocess
import sys
import time

try:
    import pyatspi
except ImportError:
    print("SKIP: python3-pyatspi is not installed")
    sys.exit(77)

from atspi_names import wait_for_window


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return "%d,%d,%d,%d" % (box.x, box.y, box.width, box.height)


def describe(node):
    return "%s|%s|%s" % (node.getRoleName(), node.name, extents(node))


def nodes(node):
    """The node and every node below it; the entries of lists are left out."""
    yield node
    if node.getRoleName() in ("list", "list box", "table", "combo box"):
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


def focused(window):
    for node in nodes(window):
        if node is not window and node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    application, title, command, args = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    window = wait_for_window(application, title)
    if isinstance(window, int):
        return window

    if command == "window":
        print(extents(window))
    elif command == "showing":
        for node in nodes(window):
            if node is not window and node.getState().contains(pyatspi.STATE_SHOWING):
                print(describe(node))
    elif command == "focused":
        node = focused(window)
        print(describe(node) if node else "none")
    elif command == "tab":
        before = focused(window)
        before = describe(before) if before else "none"
        for _ in range(int(args[0])):
            subprocess.run(["xdotool", "key", "Tab"], check=True)
            step_deadline = time.monotonic() + 5
            now = before
            while now == before and time.monotonic() < step_deadline:
                time.sleep(0.02)
                node = focused(window)
                now = describe(node) if node else "none"
            if now == before:
                print("the focus did not move from %s" % before)
                return 2
            print(now)
            before = now
    elif command == "items":
        lists = [n for n in nodes(window) if n.getRoleName() in ("list", "list box") and n.name == args[0]]
        if not lists:
            print("no list named %r" % args[0])
            return 2
        found = lists[0]
        for i in range(found.childCount):
            item = found.getChildAtIndex(i)
            if item is None or item.getRoleName() not in ("list item", "table cell"):
                continue
            mark = "*" if item.getState().contains(pyatspi.STATE_SELECTED) else ""
            print(mark + item.name)
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
