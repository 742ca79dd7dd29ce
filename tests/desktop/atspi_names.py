"""Reads a window of a running program through the accessibility bus (AT-SPI) and reports
every control in it that has no accessible name, and every expected control it lacks.

usage: /usr/bin/python3 atspi_names.py APPLICATION TITLE [ROLE=NAME...]

Waits until APPLICATION shows a window titled TITLE, then prints that window's tree. Each
ROLE=NAME asks for one more control of that role and name (give a pair twice for two
controls), as a screen reader would announce it: "text=What to say:"; a control labelled by
a label is announced by the label's name, and NAME may hold the wildcards * and ?. Ends with 0 when every
control is named and every expected one is there, 1 when not, 2 when the window never shows
and 77 when no accessibility bus answers.
"""
import fnmatch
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


def wait_for_window(application, title):
    """The window, once APPLICATION shows it; or the exit status to end with: 77 when no
    accessibility bus answers, 2 when the window never shows."""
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
    return window


def labels_of(node):
    """The names of the labels that label a node."""
    names = []
    try:
        relations = node.getRelationSet()
    except Exception:
        return names
    for relation in relations:
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                target = relation.getTarget(i)
                if target is not None and target.name:
                    names.append(target.name)
    return names


def walk(node, depth, lines, unnamed, found):
    role = node.getRoleName()
    labels = labels_of(node)
    # A control without a name of its own is named by its label, as a screen reader does;
    # a drop-down list has its own name, not the item it shows.
    name = node.name or (labels[0] if labels else "")
    lines.append("%s%s %r%s" % ("  " * depth, role, node.name,
                                " labelled by %r" % labels[0] if labels else ""))
    found.append("%s=%s" % (role, name))
    if depth > 0 and role not in SILENT and not name:
        unnamed.append("%s at depth %d (index %d)" % (role, depth, node.getIndexInParent()))
    if role in COMPOUND:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, lines, unnamed, found)


def main():
    if len(sys.argv) < 3 or any("=" not in pair for pair in sys.argv[3:]):
        print(__doc__)
        return 2
    application, title, expected = sys.argv[1], sys.argv[2], sys.argv[3:]
    window = wait_for_window(application, title)
    if isinstance(window, int):
        return window
    lines, unnamed, found = [], [], []
    walk(window, 0, lines, unnamed, found)
    missing = []
    for pattern in expected:
        match = next((pair for pair in found if fnmatch.fnmatchcase(pair, pattern)), None)
        if match is None:
            missing.append(pattern)
        else:
            found.remove(match)
    print("\n".join(lines))
    for entry in unnamed:
        print("UNNAMED: " + entry)
    for pair in missing:
        print("MISSING: " + pair)
    return 1 if unnamed or missing else 0


if __name__ == "__main__":
    sys.exit(main())
