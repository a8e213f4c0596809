#!/usr/bin/python3
"""Reads one application's accessibility tree from the AT-SPI bus, as a screen reader would.

  atspi_tree.py tree PID         prints the tree of the application with that process id as
                                 JSON: role, name, states, actions and children of each node
  atspi_tree.py press PID NAME   runs the first action of the first showing node named NAME,
                                 as a screen reader's "activate" does, and prints its role
  atspi_tree.py where PID NAME   prints "x y width height name" on the screen of the first
                                 showing node named NAME (a NAME ending in "*": whose name
                                 starts so; "role=ROLE": the first of that role, as a combo box,
                                 named by its value), for a pointer to click it as a person would

Exits 2 when the application is not (yet) on the bus, 3 when no such node is showing.
"""
import json
import sys

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def describe(node, depth=0):
    states = node.getState()
    children = []
    # A deep or cyclic tree would hang the test rather than fail it.
    if depth < 40:
        children = [describe(child, depth + 1) for child in node if child is not None]
    return {
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "states": sorted(pyatspi.stateToString(s) for s in states.getStates()),
        "actions": actions(node),
        "children": children,
    }


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def main(argv):
    if (len(argv) < 3 or argv[1] not in ("tree", "press", "where")
            or (argv[1] != "tree") != (len(argv) == 4)):
        print(__doc__, file=sys.stderr)
        return 64
    app = application(int(argv[2]))
    if app is None:
        return 2
    if argv[1] == "tree":
        json.dump(describe(app), sys.stdout, ensure_ascii=False)
        return 0
    if argv[1] == "where":
        wanted = argv[3]

        def named(n):
            if n is None or not showing(n):
                return False
            if wanted.startswith("role="):
                return n.getRoleName() == wanted[len("role="):]
            if not n.name:
                return False
            return n.name.startswith(wanted[:-1]) if wanted.endswith("*") else n.name == wanted
        found = pyatspi.utils.findDescendant(app, named)
        if found is None:
            return 3
        box = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(box.x, box.y, box.width, box.height, found.name or "")
        return 0
    found = pyatspi.utils.findDescendant(
        app, lambda n: n is not None and n.name == argv[3] and showing(n) and actions(n))
    if found is None:
        return 3
    # The node may be gone once its action ran (a completed row moves to another group).
    role = found.getRoleName()
    found.queryAction().doAction(0)
    print(role)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
