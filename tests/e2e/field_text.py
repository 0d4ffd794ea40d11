#!/usr/bin/python3
# Prints the text of the first editable text field of the application whose name is given, read
# through AT-SPI; with --screenshot PATH, also saves the whole screen as PNG.
import sys
import gi
gi.require_version("Atspi", "2.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Atspi, Gdk

def find_text(node, depth=0):
    if node is None or depth > 12:
        return None
    try:
        if node.get_role() == Atspi.Role.TEXT and node.get_state_set().contains(Atspi.StateType.EDITABLE):
            text = node.get_text_iface()
            return text.get_text(0, text.get_character_count())
        for i in range(node.get_child_count()):
            found = find_text(node.get_child_at_index(i), depth + 1)
            if found is not None:
                return found
    except Exception:
        return None
    return None

args = sys.argv[1:]
if args and args[0] == "--screenshot":
    root = Gdk.get_default_root_window()
    pixbuf = Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())
    pixbuf.savev(args[1], "png", [], [])
    sys.exit(0)
desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is not None and app.get_name() == args[0]:
        value = find_text(app)
        if value is not None:
            print(value)
            sys.exit(0)
sys.exit(1)
