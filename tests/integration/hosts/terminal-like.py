#!/usr/bin/python3
# A window that presents itself as an xterm (window class "XTerm") for integration tests. It owns
# PRIMARY with the text given, as a terminal does once the person selects something in it, and
# reports on standard output every key it receives ("key NAME MODIFIERS") and what a Shift+Insert
# pastes from PRIMARY ("pasted JSON-STRING"). Prints "ready" once shown and owning PRIMARY.
#   terminal-like.py --primary TEXT
import argparse
import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--primary", default="")
    args = parser.parse_args()

    window = Gtk.Window(title="terminal-like")
    window.set_wmclass("xterm", "XTerm")
    window.set_default_size(320, 200)
    area = Gtk.DrawingArea()
    area.set_can_focus(True)
    window.add(area)
    primary = Gtk.Clipboard.get(Gdk.SELECTION_PRIMARY)

    def on_key(_widget, event):
        name = Gdk.keyval_name(event.keyval) or str(event.keyval)
        modifiers = []
        if event.state & Gdk.ModifierType.SHIFT_MASK:
            modifiers.append("shift")
        if event.state & Gdk.ModifierType.CONTROL_MASK:
            modifiers.append("control")
        print("key", name, "+".join(modifiers) or "-", flush=True)
        if name == "Insert" and event.state & Gdk.ModifierType.SHIFT_MASK:
            primary.request_text(lambda _c, text: print("pasted", json.dumps(text), flush=True))
        return True

    window.connect("key-press-event", on_key)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    area.grab_focus()

    def ready():
        primary.set_text(args.primary, -1)
        print("ready", flush=True)
        return False

    GLib.idle_add(ready)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
