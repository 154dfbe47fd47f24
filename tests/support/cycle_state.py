#!/usr/bin/env python3
"""Which state of the hue cycle a screenshot shows, for the end-to-end tests.

The states are the files x11_cycle_states writes: STATES/0.rgb (the picture as read) and
STATES/1.rgb ... STATES/71.rgb (after that many passes), raw 8-bit RGB of the whole picture.
A frame caught while it reaches the screen may be torn between two states that follow each
other; it counts when every row of the picture is exact in one of the two, and the earlier
state is given.

  cycle_state.py screen SCREEN.rgb STATES LEFT TOP W H SCREEN_W SCREEN_H
      a raw RGB screenshot of the whole screen: the picture at (LEFT, TOP), white everywhere
      else (a picture larger than the screen is compared where it is seen); prints the state,
      or "none".
  cycle_state.py ppm SHOT.ppm STATES LEFT TOP W H
      a binary PPM screenshot: only the picture's area is compared; prints the state, or
      nothing.
"""
import os
import sys

LAST = 71


def following(state):
    """The states a frame can show after this one: the next pass's, and after pass 70 or 71
    the re-read's first pass, which shows state 1."""
    after = {state + 1} if state < LAST else set()
    if state >= LAST - 1:
        after.add(1)
    return after


def load_states(folder):
    return {k: open(os.path.join(folder, f'{k}.rgb'), 'rb').read() for k in range(LAST + 1)}


def shown_state(rows, states, row_of_state):
    """rows: the picture's rows as seen, top first; row_of_state(data, i): row i of a state."""
    matches = [{k for k, data in states.items() if row_of_state(data, i) == row} for i, row in enumerate(rows)]
    if not matches:
        return None
    for k in range(LAST + 1):
        if all(k in m for m in matches):
            return k
    for k in range(LAST + 1):
        for n in following(k):
            if all(k in m or n in m for m in matches):
                return k
    return None


def from_screen(args):
    screen_file, folder = args[0], args[1]
    left, top, w, h, W, H = map(int, args[2:8])
    screen = open(screen_file, 'rb').read()
    row = lambda y, x0, x1: screen[(y * W + x0) * 3:(y * W + x1) * 3]
    white = lambda n: b'\xff' * (3 * n)
    x0, x1 = max(left, 0), min(left + w, W)
    y0, y1 = max(top, 0), min(top + h, H)
    for y in range(H):
        inside = y0 <= y < y1
        if not inside and row(y, 0, W) != white(W) or inside and (
                row(y, 0, x0) != white(x0) or row(y, x1, W) != white(W - x1)):
            return None
    part = lambda data, i: data[((y0 + i - top) * w + x0 - left) * 3:((y0 + i - top) * w + x1 - left) * 3]
    return shown_state([row(y, x0, x1) for y in range(y0, y1)], load_states(folder), part)


def from_ppm(args):
    path, folder = args[0], args[1]
    left, top, w, h = map(int, args[2:6])
    data = open(path, 'rb').read()
    _magic, size, _depth, body = data.split(b'\n', 3)
    width = int(size.split()[0])
    rows = [body[((top + y) * width + left) * 3:((top + y) * width + left + w) * 3] for y in range(h)]
    part = lambda state, i: state[i * w * 3:(i + 1) * w * 3]
    return shown_state(rows, load_states(folder), part)


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == 'screen':
        state = from_screen(args)
        print('none' if state is None else state)
    elif mode == 'ppm':
        state = from_ppm(args)
        if state is not None:
            print(state)
    else:
        sys.exit(f'cycle_state.py: unknown mode {mode}')


if __name__ == '__main__':
    main()
