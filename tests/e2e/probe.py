#!/usr/bin/python3
# What the end-to-end runs read from the session:
#   probe.py field PID [NAME]   the text of the first editable text field of the process PID (AT-SPI),
#                               or of the one with that accessible name
#   probe.py texts PID          every name and text of the showing accessible objects of PID, one a line
#   probe.py press PID NAME     runs the first action of the showing object of PID named NAME (a button)
#   probe.py enabled PID NAME   succeeds when the showing object of PID named NAME is enabled
#   probe.py center PID NAME    the screen point "X Y" at the middle of the showing object of PID named
#                               NAME, for a click there
#   probe.py clipboard-targets  the formats on the CLIPBOARD, one a line
#   probe.py screenshot PATH    the whole screen as PNG
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Atspi, Gdk, Gtk  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)

MAX_DEPTH = 24


def walk(node, depth=0):
    if node is None or depth > MAX_DEPTH:
        return
    yield node
    try:
        count = node.get_child_count()
    except Exception:
        return
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def text_of(node):
    try:
        text = node.get_text_iface()
        return text.get_text(0, text.get_character_count()) if text else None
    except Exception:
        return None


def applications(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                yield app
        except Exception:
            continue


def field(pid, name=None):
    for app in applications(pid):
        for node in walk(app):
            try:
                editable = node.get_state_set().contains(Atspi.StateType.EDITABLE)
                role = node.get_role()
                named = name is None or node.get_name() == name
            except Exception:
                continue
            if editable and named and role in (Atspi.Role.TEXT, Atspi.Role.ENTRY):
                value = text_of(node)
                if value is not None:
                    print(value)
                    return 0
    return 1


def texts(pid):
    for app in applications(pid):
        for node in walk(app):
            try:
                if not node.get_state_set().contains(Atspi.StateType.SHOWING):
                    continue
                name = node.get_name()
            except Exception:
                continue
            for value in (name, text_of(node)):
                if value:
                    print(value)
    return 0


def named(pid, name):
    for app in applications(pid):
        for node in walk(app):
            try:
                if node.get_name() == name and node.get_state_set().contains(Atspi.StateType.SHOWING):
                    return node
            except Exception:
                continue
    return None


def press(pid, name):
    node = named(pid, name)
    try:
        action = node.get_action_iface() if node else None
        return 0 if action and action.do_action(0) else 1
    except Exception:
        return 1


def enabled(pid, name):
    node = named(pid, name)
    try:
        return 0 if node and node.get_state_set().contains(Atspi.StateType.ENABLED) else 1
    except Exception:
        return 1


def center(pid, name):
    node = named(pid, name)
    try:
        box = node.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
    except Exception:
        return 1
    if box.width <= 0 or box.height <= 0:
        return 1
    print(box.x + box.width // 2, box.y + box.height // 2)
    return 0


def clipboard_targets():
    ok, atoms = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_targets()
    for atom in atoms if ok else []:
        print(atom.name())
    return 0


def screenshot(path):
    root = Gdk.get_default_root_window()
    pixbuf = Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())
    pixbuf.savev(path, "png", [], [])
    return 0


command, *rest = sys.argv[1:]
if command == "field":
    sys.exit(field(int(rest[0]), rest[1] if len(rest) > 1 else None))
if command == "texts":
    sys.exit(texts(int(rest[0])))
if command == "press":
    sys.exit(press(int(rest[0]), rest[1]))
if command == "enabled":
    sys.exit(enabled(int(rest[0]), rest[1]))
if command == "center":
    sys.exit(center(int(rest[0]), rest[1]))
if command == "clipboard-targets":
    sys.exit(clipboard_targets())
if command == "screenshot":
    sys.exit(screenshot(rest[0]))
sys.exit(2)
