"""Reads a window of a running program through the accessibility bus (AT-SPI) and reports
every control in it that has no accessible name.

usage: /usr/bin/python3 atspi_names.py APPLICATION TITLE

Waits until APPLICATION shows a window titled TITLE, then prints that window's tree. Ends
with 0 when every control is named, 1 when some are not, 2 when the window never shows and
77 when no accessibility bus answers.
"""
import sys
import time

try:
    import pyatspi
except ImportError:
    print("SKIP: python3-pyatspi is not installed")
    sys.exit(77)

DEADLINE_SECONDS = 20

# Roles that a screen reader announces without a name: containers, the menu bar, separators,
# scroll bars, and the entries of lists, which are their own text.
SILENT = {"application", "filler", "panel", "menu bar", "separator", "scroll bar",
          "list item", "table cell", "tree item"}
# Controls whose inner parts are their own business.
COMPOUND = {"combo box", "list", "list box", "table", "tree", "tree table"}


def find_window(desktop, application, title):
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != application:
            continue
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            if window is not None and window.name == title and \
                    window.getState().contains(pyatspi.STATE_SHOWING):
                return window
    return None


def walk(node, depth, lines, unnamed):
    role = node.getRoleName()
    name = node.name
    lines.append("%s%s %r" % ("  " * depth, role, name))
    if depth > 0 and role not in SILENT and not name:
        unnamed.append("%s at depth %d (index %d)" % (role, depth, node.getIndexInParent()))
    if role in COMPOUND:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, lines, unnamed)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    application, title = sys.argv[1], sys.argv[2]
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:  # the bus or its registry is missing
        print("SKIP: no accessibility bus: %s" % error)
        return 77
    deadline = time.monotonic() + DEADLINE_SECONDS
    window = find_window(desktop, application, title)
    while window is None and time.monotonic() < deadline:
        time.sleep(0.05)
        window = find_window(desktop, application, title)
    if window is None:
        print("no window %r of %r on the accessibility bus" % (title, application))
        return 2
    lines, unnamed = [], []
    walk(window, 0, lines, unnamed)
    print("\n".join(lines))
    for entry in unnamed:
        print("UNNAMED: " + entry)
    return 1 if unnamed else 0


if __name__ == "__main__":
    sys.exit(main())
