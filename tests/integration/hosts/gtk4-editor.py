#!/usr/bin/python3
# A small GTK 4 text editor for integration tests: a single-line and a multi-line field.
#   gtk4-editor.py [--single TEXT] [--multi TEXT] [--focus single|multi] [--select START,LENGTH]
#                  [--labels N]
# The selection is in UTF-16 units (as the tests count) and applies to the focused field. With
# --labels, N labels come before the fields (a large tree to search for the focus).
# Prints "ready" once the window is shown.
import argparse
import sys

import gi

gi.require_version("Gtk", "4.0")
from gi.repository import Gio, GLib, Gtk  # noqa: E402

APPLICATION_ID = "ai.zenquill.test.Gtk4Editor"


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
    parser.add_argument("--labels", type=int, default=0)
    args = parser.parse_args()

    app = Gtk.Application(application_id=APPLICATION_ID)

    def activate(application):
        window = Gtk.ApplicationWindow(application=application, title="GTK 4 test editor")
        window.set_default_size(480, 240)
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
        single = Gtk.Entry()
        single.set_text(args.single)
        single.update_property([Gtk.AccessibleProperty.LABEL], ["single"])
        view = Gtk.TextView()
        view.get_buffer().set_text(args.multi)
        view.update_property([Gtk.AccessibleProperty.LABEL], ["multi"])
        scroller = Gtk.ScrolledWindow()
        scroller.set_vexpand(True)
        scroller.set_child(view)
        for index in range(args.labels):
            box.append(Gtk.Label(label="label %d" % index))
        box.append(single)
        box.append(scroller)
        window.set_child(box)
        window.present()

        if args.focus == "multi":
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
