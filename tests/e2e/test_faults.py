"""Faults the program survives and input it refuses: a recording cut short by a
signal, no display, demos with bad lines, logo files that are not logos."""

import os
import shutil
import signal
import subprocess
import unittest

from brombel_e2e import (BINARY, SOURCE_DIR, TIMEOUT_S, Demo, game_directory, run_headless,
                         wait_for)


def counting_demo(frames, time_s=99):
    """Every line different, so that a prefix of it can be told from any other part."""
    return Demo(time_s, [((i // 3000) % 2 * 100 if i % 3000 == 0 else 0, i % 97 - 48,
                          i % 89 - 44, i % 7 // 4) for i in range(frames)])


class FaultsTest(unittest.TestCase):

    def setUp(self):
        self.cwd = game_directory()
        self.addCleanup(shutil.rmtree, self.cwd)

    def path(self, name):
        return os.path.join(self.cwd, name)

    def test_a_recording_keeps_every_frame_played_when_the_run_is_killed(self):
        demo = counting_demo(300_000)  # far more frames than the run gets before the kill
        demo.write(self.path("long.demo"))
        # A break is kept as the ^C it was, so that the recording ends the same way.
        for name, sent, status, last in [("SIGINT", signal.SIGINT, 130, [(3, 0, 0, 0)]),
                                         ("SIGTERM", signal.SIGTERM, 143, []),
                                         ("SIGKILL", signal.SIGKILL, -signal.SIGKILL, [])]:
            with self.subTest(name):
                recording = self.path(name + ".demo")
                process = subprocess.Popen(
                    [BINARY, "--headless", "--play", "long.demo", "--record", recording],
                    cwd=self.cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                # Some thousands of frames in: the file holds at least this many then.
                grown = wait_for(lambda: os.path.exists(recording) and (lambda n: n if n > 3000
                                 else None)(len(Demo.read(recording).frames)), "the recording")
                process.send_signal(sent)
                out, err = process.communicate(timeout=TIMEOUT_S)
                self.assertEqual((process.returncode, out, err), (status, "", ""))
                with open(recording) as f:
                    text = f.read()
                self.assertTrue(text.endswith("\n"), "a broken last line")
                kept = Demo.parse(text)
                played = len(kept.frames) - len(last)
                self.assertGreaterEqual(played, grown)
                self.assertLess(played, len(demo.frames))
                self.assertEqual(kept.frames, demo.frames[:played] + last)
                again = run_headless(["--play", recording], self.cwd)
                self.assertEqual(again.returncode, 130 if last else 0, again.stderr)

    def test_without_a_display_the_window_says_so_in_one_line(self):
        unused = next(n for n in range(89, 0, -1) if not os.path.exists("/tmp/.X11-unix/X%d" % n)
                      and not os.path.exists("/tmp/.X%d-lock" % n))
        for name, display, words in [("DISPLAY unset", None, ["DISPLAY is not set"]),
                                     ("no server there", ":%d" % unused, [":%d" % unused])]:
            with self.subTest(name):
                env = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
                if display:
                    env["DISPLAY"] = display
                run = subprocess.run([BINARY, "--record", "r.demo"], cwd=self.cwd, env=env,
                                     capture_output=True, text=True, timeout=TIMEOUT_S)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stdout, "")
                self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
                for word in words + ["brombel:", "--headless"]:
                    self.assertIn(word, run.stderr)
                self.assertFalse(os.path.exists(self.path("r.demo")), "a recording of nothing")

    def test_a_demo_with_a_bad_line_is_refused_with_where_and_what(self):
        good = "brombel-demo 1\ntime 5\n0 0 0 0\n"
        cases = [
            ("empty file", "", 1, "missing header"),
            ("another program's file", "GIF89a\n", 1, "missing header"),
            ("a later version", "brombel-demo 2\ntime 5\n", 1, "unsupported demo version 2"),
            ("no time", "brombel-demo 1\n0 0 0 0\n", 2, "time SECONDS"),
            ("three numbers", good + "1 2 3\n", 4, "expected 4 numbers, found 3"),
            ("five numbers", good + "1 2 3 4 5\n", 4, "expected 4 numbers, found 5"),
            ("a word", good + "0 left 0 0\n", 4, "not a decimal integer: 'left'"),
            ("a tab", good + "0\t0 0 0\n", 4, "a tab at column 2"),
            ("two spaces", good + "0  0 0 0\n", 4, "two spaces at column 2"),
            ("trailing space", good + "0 0 0 0 \n", 4, "ends with a space"),
            ("blank line", good + "\n0 0 0 0\n", 4, "empty line"),
            ("key too big", good + "256 0 0 0\n", 4, "KEY 256 is out of range 0..255"),
            ("motion too big", good + "0 40000 0 0\n", 4, "DX 40000 is out of range"),
            ("negative buttons", good + "0 0 0 -1\n", 4, "BUTTONS -1 is out of range"),
            ("a plus sign", good + "0 +1 0 0\n", 4, "not a decimal integer: '+1'"),
            ("binary junk", good + "\x00 1 2 \xff\n", 4, "not a decimal integer: '\\x00'"),
        ]
        for name, text, line, what in cases:
            with self.subTest(name):
                with open(self.path("bad.demo"), "w", encoding="latin-1") as f:
                    f.write(text)
                run = run_headless(["--play", "bad.demo", "--record", "r.demo"], self.cwd)
                self.assertEqual((run.returncode, run.stdout), (2, ""), run.stderr)
                first = run.stderr.splitlines()[0]
                self.assertTrue(first.startswith("brombel: bad.demo:%d: " % line), first)
                self.assertIn(what, first)
                self.assertFalse(os.path.exists(self.path("r.demo")))
        # What these lines are all near to is played: comments, CRLF, no final newline.
        with open(self.path("fine.demo"), "w") as f:
            f.write("brombel-demo 1\r\n# comment\r\ntime 5\r\n0 1 2 1\r\n# another\n100 0 0 0")
        run = run_headless(["--play", "fine.demo"], self.cwd)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_input_that_is_no_demo_is_refused_where_it_goes_wrong_without_reading_on(self):
        header = b"brombel-demo 1\ntime 0\n"
        huge = self.path("huge.demo")
        with open(huge, "wb") as f:
            f.truncate(1 << 40)  # a terabyte of holes, zeros to a reader
        file_limit = 128 << 20  # the longest demo there is
        # The endless pipe's lines are 8 bytes: the limit falls in this line.
        past = 3 + (file_limit - len(header)) // 8

        def endless_good_lines():
            return subprocess.Popen(["sh", "-c", 'printf "%s"; exec yes "0 0 0 0"' %
                                     header.decode().replace("\n", "\\n")],
                                    stdout=subprocess.PIPE)

        cases = [
            ("/dev/zero", "/dev/zero", None, 1, "a line longer than 4096 bytes; no demo has one"),
            ("/dev/urandom", "/dev/urandom", None, 1, ""),
            ("a huge sparse file", huge, None, 1, "a line longer than 4096 bytes"),
            ("an endless pipe of good lines", "/dev/stdin", endless_good_lines, past,
             "the file goes on past %d bytes, longer than any demo" % file_limit),
            ("a bad line, and the writer still there", "/dev/stdin",
             lambda: header + b"0 0 0 0\n1 2 3\n", 4, "expected 4 numbers, found 3"),
        ]
        for name, path, source, line, what in cases:
            with self.subTest(name):
                stdin, writer, held = subprocess.DEVNULL, None, None
                made = source() if source else None
                if isinstance(made, bytes):
                    # Written into a pipe whose write end stays open: no end of input
                    # ever comes, so only a reader that judges each line can answer.
                    stdin, held = os.pipe()
                    os.write(held, made)
                elif made is not None:
                    writer, stdin = made, made.stdout
                try:
                    run = subprocess.run([BINARY, "--headless", "--play", path, "--record",
                                          "r.demo"], cwd=self.cwd, stdin=stdin,
                                         capture_output=True, text=True, errors="replace",
                                         timeout=TIMEOUT_S * 3)
                finally:
                    for fd in (held, stdin if held is not None else None):
                        if fd is not None:
                            os.close(fd)
                    if writer:
                        writer.stdout.close()
                        writer.kill()
                        writer.wait()
                self.assertEqual((run.returncode, run.stdout), (2, ""), run.stderr)
                self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
                self.assertTrue(run.stderr.startswith("brombel: %s:%d: %s" % (path, line, what)),
                                run.stderr)
                self.assertFalse(os.path.exists(self.path("r.demo")))

    def test_a_gif_that_cannot_be_written_is_refused_or_reported(self):
        # A place that cannot take the file is refused before the run...
        run = run_headless(["--frames", "5", "--gif", "no/such/dir/run.gif"], self.cwd)
        self.assertEqual((run.returncode, run.stdout), (2, ""))
        self.assertIn("no/such/dir/run.gif", run.stderr)
        # ...and a disk that fills up during it is reported at its end.
        run = run_headless(["--frames", "200", "--gif", "/dev/full"], self.cwd)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr,
                         "brombel: cannot write '/dev/full': No space left on device\n")

    def test_a_logo_that_is_no_logo_leaves_the_corner_black_and_the_game_runs(self):
        with open(os.path.join(SOURCE_DIR, "rawfiler", "brombel.raw"), "rb") as f:
            logo = f.read()

        def write(data):
            def make(path):
                with open(path, "wb") as f:
                    f.write(data)
            return make

        def unreadable(path):
            write(logo)(path)
            os.chmod(path, 0)

        # What cannot be opened as a file is no logo at all, and the player is told where
        # it was looked for; a file the game opens it makes of what it can, silently.
        cases = [
            ("a directory", os.mkdir, "none", True),
            ("a named pipe", os.mkfifo, "none", True),
            ("a dangling link", lambda path: os.symlink("nowhere.raw", path), "none", True),
            ("empty", write(b""), "none", False),
            ("a header only", write(logo[:1]), "none", False),
            ("bigger than the corner", write(bytes([64, 64]) + bytes(4096)), "none", False),
            ("cut short", write(logo[:2 + 32 * 5]), "top", False),
        ]
        if os.geteuid() != 0:  # root reads it anyway
            cases.append(("unreadable", unreadable, "none", True))
        for name, make, expect, missing in cases:
            with self.subTest(name):
                path = self.path("rawfiler/brombel.raw")
                if os.path.isdir(path) and not os.path.islink(path):
                    os.rmdir(path)
                elif os.path.lexists(path):
                    os.unlink(path)
                make(path)
                run = run_headless(["--frames", "20", "--dump", "out.bin"], self.cwd)
                self.assertEqual((run.returncode, run.stdout), (0, ""), run.stderr)
                if missing:
                    self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
                    self.assertTrue(run.stderr.startswith("brombel: no logo: looked for %s, "
                                                          % path), run.stderr)
                else:
                    self.assertEqual(run.stderr, "")
                with open(self.path("out.bin"), "rb") as f:
                    dump = f.read()
                corner = [dump[320 * y:320 * y + 32] for y in range(11)]
                # Cut short, the rows that are there are drawn and the rest is transparent.
                rows_drawn = 5 if expect == "top" else 0
                for y, row in enumerate(corner):
                    expected = bytes(0 if v == 255 else v for v in logo[2 + 32 * y:34 + 32 * y])
                    self.assertEqual(row, expected if y < rows_drawn else bytes(32), (name, y))


if __name__ == "__main__":
    unittest.main()
