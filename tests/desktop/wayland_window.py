#!/usr/bin/python3
# A native Wayland window with a chosen title (GTK on its Wayland backend), for desktop tests.
# Prints "ready" once it is mapped; ends at the end of its standard input.
import sys

import gi

gi.require_version('Gtk', '3.0')
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    window = Gtk.Window(title=sys.argv[1])
    window.set_default_size(400, 300)

    def mapped(*_):
        print('ready', flush=True)
        return False

    window.connect('map-event', mapped)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP,
                      lambda *_: Gtk.main_quit() or False)
    window.show_all()
    Gtk.main()


if __name__ == '__main__':
    main()
