#!/usr/bin/env python3
"""The input latency's floor by the shape of the two paces alone: a motion at a random
moment waits, in the game, for the game's next frame (which reads the mouse), and then
for that frame to be shown: as the window shows it, at once when the frame's delay holds
a refresh, else with the next frame, a frame later; or as the window showed it before,
at the refresh after that frame. In the control, for its next refresh. No time is spent
drawing or sending on either side. Prints the medians, the 95th percentiles and their
ratios, the figures bench/RESULTS.md quotes beside the measured ones.

  bench/latency_shape.py [FRAME_PERIOD_MS] [MOTIONS]
"""
import random
import statistics
import sys

REFRESH_MS = 1000.0 / 70.0  # mode 13h
DELAY_MS = 10.0  # the game's wait after drawing a frame


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[int(fraction * (len(ordered) - 1))]


def main():
    frame_ms = float(sys.argv[1]) if len(sys.argv) > 1 else 10.2  # the window's median
    motions = int(sys.argv[2]) if len(sys.argv) > 2 else 400_000
    rng = random.Random(1)
    game, game_before, control = [], [], []
    for _ in range(motions):
        at = rng.uniform(0.0, 100_000.0)
        # The frames' phase drifts against the refreshes': any phase, equally often.
        phase = rng.uniform(0.0, frame_ms)
        frame = ((at - phase) // frame_ms + 1) * frame_ms + phase
        refresh = (frame // REFRESH_MS + 1) * REFRESH_MS  # the first after the frame
        game.append((frame if refresh <= frame + DELAY_MS else frame + frame_ms) - at)
        game_before.append(refresh - at)
        control.append((at // REFRESH_MS + 1) * REFRESH_MS - at)
    for name, pick in (("median", statistics.median),
                       ("95th percentile", lambda v: percentile(v, 0.95))):
        g, b, c = pick(game), pick(game_before), pick(control)
        print(f"{name}: game {g:.2f} ms, control {c:.2f} ms, ratio {g / c:.2f} "
              f"(at the refresh after the frame: {b:.2f} ms, {b / c:.2f})")


if __name__ == "__main__":
    main()
