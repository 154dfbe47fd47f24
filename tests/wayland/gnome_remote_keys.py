#!/usr/bin/python3
"""Keys for a headless GNOME Shell, which has no keyboard of its own: a Mutter RemoteDesktop
session held for as long as this runs (Mutter ends it when its creator leaves the bus). Prints
"ready" once the session has started; then each line "key" on standard input presses and
releases the space bar, and prints "sent"."""
import sys

import gi

gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib  # noqa: E402

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(path, interface, method, args=None, reply=None, name='org.gnome.Mutter.RemoteDesktop'):
    return bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


session = call('/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop', 'CreateSession',
               reply='(o)').unpack()[0]
session_interface = 'org.gnome.Mutter.RemoteDesktop.Session'
call(session, session_interface, 'Start')
print('ready', flush=True)
SPACE = 57  # evdev's KEY_SPACE
for line in sys.stdin:
    if line.strip() != 'key':
        continue
    for pressed in (True, False):
        call(session, session_interface, 'NotifyKeyboardKeycode', GLib.Variant('(ub)', (SPACE, pressed)))
    print('sent', flush=True)
