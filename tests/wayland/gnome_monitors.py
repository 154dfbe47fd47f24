#!/usr/bin/env python3
"""GNOME Shell's monitors through org.gnome.Mutter.DisplayConfig, for a while (method 1,
temporary): each monitor in its current mode (an inactive one in its preferred), side by side from the left.
  gnome_monitors.py scale SCALE          the first monitor at that scale, the others at 1
  gnome_monitors.py only CONNECTOR...    only those monitors on (the others off)
  gnome_monitors.py list                 one "CONNECTOR WIDTH HEIGHT" line per monitor
"""
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(method, args=None, reply=None):
    return bus.call_sync('org.gnome.Mutter.DisplayConfig', '/org/gnome/Mutter/DisplayConfig',
                         'org.gnome.Mutter.DisplayConfig', method, args,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 5000, None)


serial, monitors, logical, properties = call('GetCurrentState').unpack()
# 1: monitors placed in logical pixels (scaled), 2: in physical ones.
logical_layout = properties.get('layout-mode', 1) == 1
current = []  # (connector, mode id, width, height)
for (connector, _, _, _), modes, _ in monitors:
    # An active monitor's current mode, an inactive one's preferred.
    chosen = [m for m in modes if m[6].get('is-current')] or [m for m in modes if m[6].get('is-preferred')] or modes
    mode_id, width, height = chosen[0][:3]
    current.append((connector, mode_id, width, height))
first_scale = float(sys.argv[2]) if sys.argv[1] == 'scale' else 1.0
wanted = sys.argv[2:] if sys.argv[1] == 'only' else [c[0] for c in current]
if sys.argv[1] == 'list':
    for connector, _, width, height in current:
        print(connector, width, height)
    sys.exit()
placed, x = [], 0
for connector, mode_id, width, height in current:
    if connector not in wanted:
        continue
    scale = 1.0 if placed else first_scale
    placed.append((x, 0, scale, 0, not placed, [(connector, mode_id, {})]))
    x += int(width / scale) if logical_layout else width
call('ApplyMonitorsConfig', GLib.Variant('(uua(iiduba(ssa{sv}))a{sv})', (serial, 1, placed, {})))
