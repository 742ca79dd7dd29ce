"""Finds a control of a running program's window through the accessibility bus (AT-SPI), by
its role and accessible name as a screen reader announces it, and prints where it is.

usage: /usr/bin/python3 atspi_place.py APPLICATION TITLE ROLE=NAME [N]

Waits until APPLICATION shows a window titled TITLE holding at least N (default 1) controls
of that role and name (NAME may hold the wildcards * and ?, as in atspi_names.py), and prints
the Nth of them, in the order of the window's tree, as "X Y WIDTH HEIGHT" in pixels on the
screen. Ends with 0 when found, 2 when not and 77 when no accessibility bus answers.
"""
import fnmatch
import sys
import time

try:
    import pyatspi
except ImportError:
    print("SKIP: python3-pyatspi is not installed")
    sys.exit(77)

from atspi_names import DEADLINE_SECONDS, find_window, labels_of


def matches(node, pattern, found):
    """Appends to found every node under node whose ROLE=NAME matches the pattern."""
    role = node.getRoleName()
    labels = labels_of(node)
    # Named as atspi_names.py names it: a drop-down list or a nameless control by its label.
    name = labels[0] if labels and (role == "combo box" or not node.name) else node.name
    if fnmatch.fnmatchcase("%s=%s" % (role, name), pattern):
        found.append(node)
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            matches(child, pattern, found)


def place(application, title, pattern, nth):
    window = find_window(pyatspi.Registry.getDesktop(0), application, title)
    if window is None:
        return None
    found = []
    matches(window, pattern, found)
    if len(found) < nth:
        return None
    extents = found[nth - 1].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if extents.width <= 0 or extents.height <= 0:
        return None
    return extents


def main():
    if len(sys.argv) not in (4, 5) or "=" not in sys.argv[3]:
        print(__doc__)
        return 2
    application, title, pattern = sys.argv[1:4]
    nth = int(sys.argv[4]) if len(sys.argv) == 5 else 1
    try:
        pyatspi.Registry.getDesktop(0).childCount
    except Exception as error:  # the bus or its registry is missing
        print("SKIP: no accessibility bus: %s" % error)
        return 77
    deadline = time.monotonic() + DEADLINE_SECONDS
    while True:
        extents = place(application, title, pattern, nth)
        if extents is not None:
            print(extents.x, extents.y, extents.width, extents.height)
            return 0
        if time.monotonic() >= deadline:
            print("no %s (number %d) in the window %r of %r" % (pattern, nth, title, application),
                  file=sys.stderr)
            return 2
        time.sleep(0.05)


if __name__ == "__main__":
    sys.exit(main())
