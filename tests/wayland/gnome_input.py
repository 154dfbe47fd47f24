#!/usr/bin/env python3
"""Keys and pointer motion for a headless GNOME Shell through org.gnome.Mutter.RemoteDesktop.

The session ends when its creator leaves the bus, so this one process holds it: it prints
"ready" once started, then reads lines from stdin and prints "ok" after each:
  key CODE      an evdev key code pressed and released (1: Escape, 30: a)
  rel DX DY     the pointer moved by DX, DY
"""
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, interface, method, args=None, reply='()'):
    return bus.call_sync('org.gnome.Mutter.RemoteDesktop', path, interface, method, args,
                         GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 5000, None)


session = call('/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop', 'CreateSession',
               reply='(o)').unpack()[0]
session_interface = 'org.gnome.Mutter.RemoteDesktop.Session'
call(session, session_interface, 'Start')
print('ready', flush=True)
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == 'key':
        for pressed in (True, False):
            call(session, session_interface, 'NotifyKeyboardKeycode', GLib.Variant('(ub)', (int(words[1]), pressed)))
    elif words[0] == 'rel':
        call(session, session_interface, 'NotifyPointerMotionRelative',
             GLib.Variant('(dd)', (float(words[1]), float(words[2]))))
    print('ok', flush=True)
