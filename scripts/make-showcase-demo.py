#!/usr/bin/env python3
"""Writes demos/showcase.demo, the session the README's animation is played from:
   scripts/make-showcase-demo.py > demos/showcase.demo    (make showcase-demo)
A few seconds of play: the ship swings out to the right and up, fires a volley, dives
across to the left, the stars jitter for a while, and the ship comes home firing."""

import math

TIME_S = 1734856800  # the clock the game seeds its stars from
FRAMES = 420  # 4.2 s at the game's 100 frames a second
KEY_D = 100


def frame(i):
    """KEY DX DY BUTTONS of frame i."""
    # The ship follows a figure of eight, in mouse counts per frame.
    t = 2 * math.pi * i / 300
    dx = round(28 * math.cos(t))
    dy = round(20 * math.cos(2 * t))
    key = KEY_D if i in (150, 300) else 0
    # Short presses in volleys of three; each press is one shot.
    volley = (30 <= i < 60) or (190 <= i < 220) or (340 <= i < 370)
    buttons = 1 if volley and i % 10 < 4 else 0
    return key, dx, dy, buttons


def main():
    print("brombel-demo 1")
    print("time %d" % TIME_S)
    print("# KEY DX DY BUTTONS; made by scripts/make-showcase-demo.py")
    for i in range(FRAMES):
        print("%d %d %d %d" % frame(i))


if __name__ == "__main__":
    main()
