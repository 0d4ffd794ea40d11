#!/usr/bin/python3
# A small GTK 3 text editor for integration tests: a single-line and a multi-line field.
#   gtk-editor.py [--single TEXT] [--multi TEXT] [--focus single|multi] [--select START,LENGTH]
#                 [--refuse TEXT] [--copy-delay MS] [--password-row label-first|label-after]
#                 [--key-log]
# The selection is in UTF-16 units (as the tests count) and applies to the focused field. With
# --refuse, both fields refuse every insertion that contains TEXT (as a validating field would).
# With --copy-delay, the single-line field puts a copied selection on the clipboard MS later.
# With --password-row, a list row holding a "Password:" label and a password entry (the label
# before or after it) comes first and has the focus instead. With --key-log, every key press that
# reaches the window is printed ("key NAME MODIFIERS") before the window hands it on.
# Prints "ready" once the window is shown.
import argparse
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402

APPLICATION_ID = "ai.zenquill.test.GtkEditor"


def code_points(text, utf16_offset):
    units = 0
    for index, char in enumerate(text):
        if units >= utf16_offset:
            return index
        units += 2 if ord(char) > 0xFFFF else 1
    return len(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--single", default="")
    parser.add_argument("--multi", default="")
    parser.add_argument("--focus", default="single", choices=["single", "multi"])
    parser.add_argument("--select", default="")
    parser.add_argument("--refuse", default="")
    parser.add_argument("--copy-delay", type=int, default=0)
    parser.add_argument("--password-row", default="", choices=["", "label-first", "label-after"])
    parser.add_argument("--key-log", action="store_true")
    args = parser.parse_args()

    app = Gtk.Application(application_id=APPLICATION_ID)

    def activate(application):
        window = Gtk.ApplicationWindow(application=application, title="GTK test editor")
        window.set_default_size(480, 240)
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
        single = Gtk.Entry()
        single.set_text(args.single)
        single.get_accessible().set_name("single")
        view = Gtk.TextView()
        view.get_buffer().set_text(args.multi)
        view.get_accessible().set_name("multi")
        scroller = Gtk.ScrolledWindow()
        scroller.set_vexpand(True)
        scroller.add(view)
        if args.refuse:
            def refuse(editable, text, *rest):
                if args.refuse in text:
                    editable.stop_emission_by_name("insert-text")

            single.connect("insert-text", refuse)
            view.get_buffer().connect("insert-text", lambda buffer, where, text, length: refuse(buffer, text))
        if args.copy_delay:
            def late_copy(entry):
                entry.stop_emission_by_name("copy-clipboard")
                bounds = entry.get_selection_bounds()
                if not bounds:
                    return
                text = entry.get_chars(*bounds)

                def copy():
                    Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text(text, -1)
                    return False

                GLib.timeout_add(args.copy_delay, copy)

            single.connect("copy-clipboard", late_copy)
        row = None
        if args.password_row:
            row = Gtk.ListBoxRow()
            row.get_accessible().set_name("row")
            inner = Gtk.Box(orientation=Gtk.Orientation.HORIZONTAL, spacing=6)
            label = Gtk.Label(label="Password:")
            password = Gtk.Entry()
            password.set_visibility(False)
            password.set_text("hunter2")
            password.get_accessible().set_name("password")
            if args.password_row == "label-first":
                inner.pack_start(label, False, False, 0)
            inner.pack_start(password, True, True, 0)
            if args.password_row == "label-after":
                inner.pack_start(label, False, False, 0)
            row.add(inner)
            rows = Gtk.ListBox()
            rows.add(row)
            box.pack_start(rows, False, False, 0)
        if args.key_log:
            def log_key(_widget, event):
                modifiers = []
                if event.state & Gdk.ModifierType.SHIFT_MASK:
                    modifiers.append("shift")
                if event.state & Gdk.ModifierType.CONTROL_MASK:
                    modifiers.append("control")
                name = Gdk.keyval_name(event.keyval) or str(event.keyval)
                print("key", name, "+".join(modifiers) or "-", flush=True)
                return False

            window.connect("key-press-event", log_key)
        box.pack_start(single, False, False, 0)
        box.pack_start(scroller, True, True, 0)
        window.add(box)
        window.show_all()

        if row is not None:
            row.grab_focus()
        elif args.focus == "multi":
            view.grab_focus()
        else:
            single.grab_focus()
        if args.select:
            start, length = (int(v) for v in args.select.split(","))
            if args.focus == "multi":
                text = args.multi
                buffer = view.get_buffer()
                begin = code_points(text, start)
                end = code_points(text, start + length)
                buffer.select_range(buffer.get_iter_at_offset(begin), buffer.get_iter_at_offset(end))
            else:
                text = args.single
                single.select_region(code_points(text, start), code_points(text, start + length))

        def ready():
            print("ready", flush=True)
            return False

        GLib.idle_add(ready)

    app.connect("activate", activate)
    # Never let GApplication's uniqueness hand our arguments to another instance.
    app.set_flags(app.get_flags() | Gio.ApplicationFlags.NON_UNIQUE)
    return app.run([sys.argv[0]])


if __name__ == "__main__":
    sys.exit(main())
