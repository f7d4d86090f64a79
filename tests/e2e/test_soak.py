"""A long headless run with the stars jittering and the input busy, in whatever build
this is (CTest runs it in the sanitizer build): no fault, no report, and memory that
does not grow from the first seconds to the last.

BROMBEL_SOAK_FRAMES (default 2,000,000) and BROMBEL_SOAK_SECONDS (default 60) bound
the run; it stops at whichever comes first, with SIGTERM when time is up.
"""

import os
import shutil
import signal
import subprocess
import time
import unittest

from brombel_e2e import BINARY, KEY_D, Demo, game_directory, wait_for

FRAMES = int(os.environ.get("BROMBEL_SOAK_FRAMES", "2000000"))
SECONDS = float(os.environ.get("BROMBEL_SOAK_SECONDS", "60"))
WARM_FRAMES = 20_000  # memory is measured from here on
GROWTH_LIMIT_KB = 512
LOAD_SECONDS = 300


def soak_demo(frames):
    """Jitter on from the first frame (off for a moment every 50,000), the ship swept
    into every bound and back, the button pressed every few frames."""
    rows = []
    for i in range(frames):
        key = KEY_D if i % 50_000 in (0, 100) else 0
        phase = (i // 300) % 4
        dx = (90, -90, 30, -30)[phase]
        dy = (40, 0, -60, 20)[(i // 170) % 4]
        rows.append((key, dx, dy, 1 if i % 11 < 4 else 0))
    return Demo(1734856800, rows)


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS for %d" % pid)


def end(process):
    if process.poll() is None:
        process.kill()
    process.communicate()


def recorded_frames(path):
    """Frames in a recording being written: its whole lines but the two of the header;
    none while there is no file yet, or only the empty one by which the start-up check
    tries the name and then removes."""
    try:
        with open(path, "rb") as f:
            return max(0, f.read().count(b"\n") - 2)
    except FileNotFoundError:
        return 0


class SoakTest(unittest.TestCase):

    def setUp(self):
        self.cwd = game_directory()
        self.addCleanup(shutil.rmtree, self.cwd)

    def test_a_long_busy_run_stays_clean_and_keeps_its_size(self):
        demo = soak_demo(FRAMES)
        demo.write(os.path.join(self.cwd, "soak.demo"))
        recording = os.path.join(self.cwd, "again.demo")
        process = subprocess.Popen(
            [BINARY, "--headless", "--play", "soak.demo", "--record", recording], cwd=self.cwd,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(end, process)
        # A sanitizer build takes its time over reading two million lines of demo.
        wait_for(lambda: process.poll() is not None or (
            recorded_frames(recording) >= WARM_FRAMES),
            "the run to warm up", timeout_s=LOAD_SECONDS, poll_s=0.1)
        if process.poll() is not None:
            self.fail("ended while warming up: " + process.communicate()[1])
        started = time.monotonic()
        first_kb = resident_kb(process.pid)
        samples = [first_kb]
        while process.poll() is None and time.monotonic() - started < SECONDS:
            try:
                samples.append(resident_kb(process.pid))
            except (OSError, AssertionError):
                break  # it ended between the poll and the read
            time.sleep(0.25)
        stopped = process.poll() is None
        if stopped:
            last_kb = resident_kb(process.pid)
            process.send_signal(signal.SIGTERM)
        else:
            last_kb = samples[-1]
        out, err = process.communicate(timeout=60)
        frames = recorded_frames(recording)
        print("\nsoak: %d frames in %.0f s, resident %d kB at frame %d, %d kB at the end, "
              "%d kB at most" % (frames, time.monotonic() - started, first_kb, WARM_FRAMES,
                                 last_kb, max(samples)))
        # The signal may come just after the run reached the demo's end by itself: then
        # it ended as a whole run does, which is as good.
        by_signal = stopped and process.returncode != 0
        self.assertEqual((process.returncode, err),
                         (143, "brombel: ended by SIGTERM\n") if by_signal else (0, ""))
        self.assertEqual(out, "")
        self.assertLess(last_kb - first_kb, GROWTH_LIMIT_KB)
        self.assertLess(max(samples) - first_kb, GROWTH_LIMIT_KB)
        # Every frame it played is in the recording, as the demo had it.
        kept = Demo.read(recording)
        self.assertEqual(kept.frames, demo.frames[:len(kept.frames)])
        self.assertGreater(len(kept.frames), WARM_FRAMES)


if __name__ == "__main__":
    unittest.main()
