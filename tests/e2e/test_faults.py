"""Faults the program survives and input it refuses: a recording cut short by a
signal, no display, demos with bad lines, logo files that are not logos."""

import base64
import fcntl
import os
import re
import resource
import shutil
import signal
import stat
import struct
import subprocess
import termios
import unittest
import zlib

from brombel_e2e import (BINARY, CREDITS, ENDING_SIGNALS, SOURCE_DIR, TIMEOUT_S, Demo,
                         game_directory, gif_is_whole, recording_so_far, run_headless,
                         wait_for)


def counting_demo(frames, time_s=99):
    """Every line different, so that a prefix of it can be told from any other part."""
    return Demo(time_s, [((i // 3000) % 2 * 100 if i % 3000 == 0 else 0, i % 97 - 48,
                          i % 89 - 44, i % 7 // 4) for i in range(frames)])


# AddressSanitizer reserves terabytes of address space at start: an address-space limit
# stops it before the program runs.
UNDER_AN_ADDRESS_SPACE_LIMIT = unittest.skipIf(os.environ.get("BROMBEL_SANITIZE"),
                                               "a sanitizer build cannot run under an "
                                               "address-space limit")


class FaultsTest(unittest.TestCase):

    def setUp(self):
        self.cwd = game_directory()
        self.addCleanup(shutil.rmtree, self.cwd)

    def path(self, name):
        return os.path.join(self.cwd, name)

    def test_a_recording_keeps_every_frame_played_when_the_run_is_killed(self):
        demo = counting_demo(300_000)  # far more frames than the run gets before the kill
        demo.write(self.path("long.demo"))
        # A break is kept as the ^C it was, so that the recording ends the same way; every
        # other signal that can be caught ends the run as SIGTERM does, with its own
        # status and a line that says so.
        ends = [(name, getattr(signal, name), 128 + getattr(signal, name),
                 [(3, 0, 0, 0)] if name == "SIGINT" else []) for name in ENDING_SIGNALS]
        for name, sent, status, last in ends + [("SIGKILL", signal.SIGKILL, -signal.SIGKILL, [])]:
            with self.subTest(name):
                recording = self.path(name + ".demo")
                process = subprocess.Popen(
                    [BINARY, "--headless", "--play", "long.demo", "--record", recording],
                    cwd=self.cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                # Some thousands of frames in: the file holds at least this many then.
                def frames_past_3000():
                    so_far = recording_so_far(recording)
                    return so_far is not None and len(so_far.frames) > 3000 and len(so_far.frames)
                grown = wait_for(frames_past_3000, "3000 frames in the recording")
                process.send_signal(sent)
                out, err = process.communicate(timeout=TIMEOUT_S)
                said = "" if sent == signal.SIGKILL else "brombel: ended by %s" % name
                self.assertEqual((process.returncode, out, err[:len(said)]), (status, "", said))
                self.assertEqual(err.count("\n"), 0 if sent == signal.SIGKILL else 1, err)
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

    def esc_demo(self):
        """A short demo that the game ends itself, with the credits."""
        demo = counting_demo(200)
        demo.frames.append((27, 0, 0, 0))
        demo.write(self.path("esc.demo"))
        return demo

    def replays_to_the_credits(self, recording, demo):
        kept = Demo.read(recording)
        self.assertEqual(kept.frames, demo.frames)
        again = run_headless(["--play", recording], self.cwd)
        self.assertEqual((again.returncode, again.stdout), (0, CREDITS), again.stderr)

    def test_a_closed_standard_stream_is_taken_by_no_file(self):
        # Closed, a stream's number would go to the next file opened: the credits into
        # the recording, a message into the GIF.
        demo = self.esc_demo()
        os.rename(self.path("rawfiler"), self.path("no-logo"))  # a message on stderr
        for name, closing in [("standard output", ">&-"), ("standard error", "2>&-"),
                              ("all three", ">&- 2>&- <&-")]:
            with self.subTest(name):
                run = subprocess.run(
                    ["sh", "-c", 'exec "$@" ' + closing, "sh", BINARY, "--headless", "--play",
                     "esc.demo", "--record", "r.demo", "--gif", "r.gif"],
                    cwd=self.cwd, capture_output=True, text=True, timeout=TIMEOUT_S * 3)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.replays_to_the_credits(self.path("r.demo"), demo)
                self.assertTrue(gif_is_whole(self.path("r.gif")))

    def test_text_that_does_not_reach_standard_output_is_reported(self):
        self.esc_demo()
        for name, args in [("--help", ["--help"]), ("--version", ["--version"]),
                           ("the credits", ["--headless", "--play", "esc.demo"])]:
            with self.subTest(name):
                with open("/dev/full", "w") as full:
                    run = subprocess.run([BINARY] + args, cwd=self.cwd, stdout=full,
                                         stderr=subprocess.PIPE, text=True, timeout=TIMEOUT_S)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr, "brombel: cannot write to standard output: "
                                 "No space left on device\n")

    def test_a_closed_pipe_at_the_credits_keeps_the_esc_frame_and_says_so(self):
        demo = self.esc_demo()
        reader, writer = os.pipe()
        os.close(reader)  # as "| true" leaves it once true has ended
        try:
            run = subprocess.run([BINARY, "--headless", "--play", "esc.demo", "--record",
                                  "r.demo"], cwd=self.cwd, stdout=writer,
                                 stderr=subprocess.PIPE, text=True, timeout=TIMEOUT_S * 3)
        finally:
            os.close(writer)
        self.assertEqual(run.returncode, 128 + signal.SIGPIPE)
        self.assertEqual(run.stderr, "brombel: ended by SIGPIPE (the program reading the "
                         "output has gone)\n")
        self.replays_to_the_credits(self.path("r.demo"), demo)

    def test_a_gif_write_blocked_on_a_slow_pipe_goes_on_after_a_signal(self):
        counting_demo(300_000).write(self.path("long.demo"))
        reader, writer = os.pipe()
        capacity = fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, 4096)
        process = subprocess.Popen([BINARY, "--headless", "--play", "long.demo", "--gif",
                                    "/dev/stdout"], cwd=self.cwd, stdout=writer,
                                   stderr=subprocess.PIPE)
        os.close(writer)
        try:
            def blocked():
                # The pipe is full and the run, which never sleeps headless, sleeps: in
                # the write.
                waiting = bytearray(4)
                fcntl.ioctl(reader, termios.FIONREAD, waiting)
                with open("/proc/%d/stat" % process.pid) as f:
                    state = f.read().rsplit(")", 1)[1].split()[0]
                return int.from_bytes(waiting, "little") >= capacity and state == "S"

            wait_for(blocked, "the GIF's write to block on the pipe")
            process.send_signal(signal.SIGTERM)
            gif = b""
            while True:
                part = os.read(reader, 1 << 16)
                if not part:
                    break
                gif += part
        finally:
            os.close(reader)
            err = process.communicate(timeout=TIMEOUT_S)[1].decode()
        self.assertEqual((process.returncode, err), (143, "brombel: ended by SIGTERM\n"))
        with open(self.path("piped.gif"), "wb") as f:
            f.write(gif)
        self.assertTrue(gif_is_whole(self.path("piped.gif")))

    def test_a_file_size_limit_refuses_the_recording_instead_of_killing_the_run(self):
        def no_file_growth():
            resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))

        run = subprocess.run([BINARY, "--headless", "--frames", "10", "--record", "r.demo"],
                             cwd=self.cwd, capture_output=True, text=True, timeout=TIMEOUT_S,
                             preexec_fn=no_file_growth)
        self.assertEqual((run.returncode, run.stderr),
                         (2, "brombel: cannot write 'r.demo': File too large\n"))

    def test_two_paths_that_name_one_file_are_refused_before_anything_runs(self):
        demo = counting_demo(420)
        demo.write(self.path("a.demo"))
        os.link(self.path("a.demo"), self.path("hard.demo"))
        os.symlink("a.demo", self.path("link.demo"))
        with open(self.path("a.demo"), "rb") as f:
            before = f.read()
        cases = [
            ("playing into the recording", ["--play", "a.demo", "--record", "a.demo"],
             "--play 'a.demo' and --record 'a.demo'"),
            ("playing into the dump", ["--play", "a.demo", "--dump", "a.demo"],
             "--play 'a.demo' and --dump 'a.demo'"),
            ("through a hard link", ["--play", "hard.demo", "--record", "a.demo"],
             "--play 'hard.demo' and --record 'a.demo'"),
            ("through a symbolic link", ["--play", "link.demo", "--screenshot", "a.demo"],
             "--play 'link.demo' and --screenshot 'a.demo'"),
            ("two outputs, not made yet", ["--play", "a.demo", "--record", "x",
                                           "--gif", "./x"], "--record 'x' and --gif './x'"),
        ]
        for name, args, both in cases:
            with self.subTest(name):
                run = run_headless(args + ["--frames", "10"], self.cwd)
                self.assertEqual((run.returncode, run.stdout), (2, ""), run.stderr)
                self.assertEqual(run.stderr, "brombel: %s name the same file; each needs a "
                                 "file of its own\n" % both)
                with open(self.path("a.demo"), "rb") as f:
                    self.assertEqual(f.read(), before)
                self.assertFalse(os.path.exists(self.path("x")))

    def test_an_output_is_written_into_what_is_there_and_leaves_it_what_it_was(self):
        # The system's /dev/stdout is left alone: a link of the test's own stands for it.
        os.symlink("/proc/self/fd/1", self.path("stdout.png"))
        with open(self.path("shot-1.png"), "wb") as f:
            f.write(b"old")
        os.symlink("shot-1.png", self.path("latest.png"))
        with open(self.path("private.png"), "wb") as f:
            f.write(b"old")
        os.chmod(self.path("private.png"), 0o600)
        os.link(self.path("private.png"), self.path("private-too.png"))
        longest = "n" * 251 + ".png"  # no room for a suffix beside it
        cases = [
            ("standard output, a file", "stdout.png", "file", "so.png"),
            ("standard output, a pipe", "stdout.png", "pipe", None),
            ("a link to a file", "latest.png", None, "shot-1.png"),
            ("a file of mode 0600 with a hard link", "private.png", None, "private-too.png"),
            ("a name as long as a folder takes", longest, None, longest),
        ]
        for name, path, stdout, holder in cases:
            with self.subTest(name):
                links = {p: os.readlink(self.path(p)) for p in os.listdir(self.cwd)
                         if os.path.islink(self.path(p))}
                if stdout == "file":
                    with open(self.path(holder), "wb") as out:
                        run = subprocess.run([BINARY, "--headless", "--frames", "30",
                                              "--screenshot", path], cwd=self.cwd, stdout=out,
                                             stderr=subprocess.PIPE, text=True, timeout=TIMEOUT_S)
                else:
                    run = subprocess.run([BINARY, "--headless", "--frames", "30",
                                          "--screenshot", path], cwd=self.cwd,
                                         capture_output=True, timeout=TIMEOUT_S)
                    if stdout == "pipe":
                        with open(self.path("piped.png"), "wb") as f:
                            f.write(run.stdout)
                        holder = "piped.png"
                self.assertEqual(run.returncode, 0, run.stderr)
                check = subprocess.run(["pngcheck", self.path(holder)], capture_output=True,
                                       text=True)
                self.assertEqual(check.returncode, 0, check.stdout)
                self.assertEqual({p: os.readlink(self.path(p)) for p in os.listdir(self.cwd)
                                  if os.path.islink(self.path(p))}, links, "a link replaced")
        self.assertEqual(stat.S_IMODE(os.stat(self.path("private.png")).st_mode), 0o600)
        self.assertEqual(os.stat(self.path("private.png")).st_nlink, 2)

    def test_what_cannot_be_used_is_refused_in_words_a_user_knows(self):
        os.mkfifo(self.path("fifo"))
        os.symlink("gone/shot.png", self.path("dangling.png"))
        cases = [
            (["--frames", "-0"], "--frames: -0 is not a frame count"),
            (["--frames", "5", "--time", "9223372036854775807"],
             "--time: 9223372036854775807 is out of range -9223372036854775808..9223353590110702098; "
             "from a later start the clock would overflow in a long run"),
            (["--frames", "5", "--dump", "fifo"], "cannot write 'fifo': no program is reading the FIFO"),
            (["--frames", "5", "--screenshot", "dangling.png"],
             "cannot write 'dangling.png': the link points at nothing ('gone/shot.png')"),
        ]
        for args, said in cases:
            with self.subTest(" ".join(args)):
                run = run_headless(args, self.cwd)
                self.assertEqual((run.returncode, run.stdout), (2, ""), run.stderr)
                self.assertTrue(run.stderr.startswith("brombel: " + said), run.stderr)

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

    def test_a_demo_rewritten_while_it_plays_stops_the_run_where_it_breaks(self):
        # Checked whole before the run, the demo is read again as it plays: cut short
        # under the run, it stops where the file now ends, and says so.
        frames = 200_000
        header = "brombel-demo 1\ntime 5\n"
        with open(self.path("long.demo"), "w") as f:
            f.write(header + "0 1 1 0\n" * frames)
        game = subprocess.Popen([BINARY, "--headless", "--play", "long.demo", "--record",
                                 "r.demo"], cwd=self.cwd, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        try:
            # The recording opens once the demo has been checked.
            wait_for(lambda: os.path.exists(self.path("r.demo")) and
                     os.path.getsize(self.path("r.demo")) > 0, "the run to begin")
            with open(self.path("long.demo"), "r+") as f:
                f.truncate(len(header))
            _, stderr = game.communicate(timeout=TIMEOUT_S * 3)
        finally:
            if game.poll() is None:
                game.kill()
                game.communicate()
        self.assertEqual(game.returncode, 1, stderr)
        # Cut short in the middle of a line or after one, whichever the reader came to.
        said = re.fullmatch(r"brombel: long\.demo:(\d+): (.*) \(the file changed while it "
                            r"played\)\n", stderr)
        self.assertIsNotNone(said, stderr)
        # A block that no longer matches says how many frames were played before it,
        # even the first block, the header's, on a machine that cut the file before the
        # run had read any of it again; a line the reader came to says where it stops.
        counted = re.search(r"(\d+) of its %d frames played$" % frames, said.group(2))
        if counted:
            played = int(counted.group(1))
        else:
            played = int(said.group(1)) - 3  # the header's two lines, the line not played
        self.assertLess(played, frames)
        if said.group(2).startswith("the demo ends"):
            self.assertEqual(said.group(2), "the demo ends after %d of its %d frames" %
                             (played, frames))
        self.assertEqual(len(Demo.read(self.path("r.demo")).frames), played)

    def test_a_demo_rewritten_in_place_while_it_plays_stops_the_run_before_a_frame_not_checked(
            self):
        # The same length and good lines still: only what was checked may play.
        frames = 1_000_000
        header = "brombel-demo 1\ntime 5\n"
        with open(self.path("long.demo"), "w") as f:
            f.write(header + "0 1 1 0\n" * frames)
        game = subprocess.Popen([BINARY, "--headless", "--play", "long.demo", "--record",
                                 "r.demo"], cwd=self.cwd, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        try:
            def frames_past_3000():
                so_far = recording_so_far(self.path("r.demo"))
                return so_far is not None and len(so_far.frames) > 3000
            wait_for(frames_past_3000, "3000 frames in the recording")
            with open(self.path("long.demo"), "r+") as f:
                f.write(header + "0 2 2 0\n" * frames)
            _, stderr = game.communicate(timeout=TIMEOUT_S * 3)
        finally:
            if game.poll() is None:
                game.kill()
                game.communicate()
        self.assertEqual(game.returncode, 1, stderr)
        said = re.fullmatch(r"brombel: long\.demo:(\d+): the file differs from the demo that was "
                            r"checked; (\d+) of its 1000000 frames played \(the file changed "
                            r"while it played\)\n", stderr)
        self.assertIsNotNone(said, stderr)
        played = int(said.group(2))
        self.assertEqual(int(said.group(1)), played + 3)
        self.assertGreater(played, 3000)
        self.assertLess(played, frames)
        kept = Demo.read(self.path("r.demo"))
        self.assertEqual(len(kept.frames), played)
        self.assertEqual(set(kept.frames), {(0, 1, 1, 0)}, "a frame that was not checked played")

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

    def address_space_limit(self):
        """A child's set-up that leaves it 16 MiB of address space beyond what the
        program takes before a demo's frames."""
        limit = self.peak_of_a_run_before_its_demo() + (16 << 20)
        return lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    def peak_of_a_run_before_its_demo(self):
        """What the program takes before a demo's frames, in bytes: measured on a run
        that waits for the rest of its demo, once it has read what it was given."""
        header = b"brombel-demo 1\ntime 0\n"
        read_end, write_end = os.pipe()
        waiting = subprocess.Popen([BINARY, "--headless", "--play", "/dev/stdin"], cwd=self.cwd,
                                   stdin=read_end, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        try:
            os.write(write_end, header + b"0 0 0 0\n")
            unread = lambda: struct.unpack("i", fcntl.ioctl(read_end, termios.FIONREAD,
                                                            b"\0" * 4))[0]
            wait_for(lambda: unread() == 0, "the run to read its demo")
            with open("/proc/%d/status" % waiting.pid) as f:
                peak_kib = int(re.search(r"^VmPeak:\s+(\d+) kB", f.read(), re.M).group(1))
        finally:
            os.close(write_end)
            os.close(read_end)
            waiting.communicate(timeout=TIMEOUT_S)
        self.assertEqual(waiting.returncode, 0)
        return peak_kib << 10

    @UNDER_AN_ADDRESS_SPACE_LIMIT
    def test_a_demo_that_does_not_fit_in_the_memory_allowed_is_refused_in_a_line(self):
        header = b"brombel-demo 1\ntime 0\n"
        # Room for 16 MiB more: two million frames need more than that.
        address_space_limit = self.address_space_limit()

        lines = subprocess.Popen(["sh", "-c", 'printf "%s"; exec yes "0 1 1 0"' %
                                  header.decode().replace("\n", "\\n")],
                                 stdout=subprocess.PIPE)
        try:
            run = subprocess.run([BINARY, "--headless", "--play", "/dev/stdin"], cwd=self.cwd,
                                 stdin=lines.stdout, capture_output=True, text=True,
                                 timeout=TIMEOUT_S * 3, preexec_fn=address_space_limit)
        finally:
            lines.stdout.close()
            lines.kill()
            lines.wait()
        self.assertEqual((run.returncode, run.stdout), (2, ""), run.stderr)
        self.assertRegex(run.stderr, r"^brombel: /dev/stdin:\d+: out of memory after \d+ frames: "
                                     r"the demo does not fit in the memory this program may use\n$")
        frames = int(re.search(r"after (\d+) frames", run.stderr).group(1))
        self.assertGreater(frames, 0)

    @UNDER_AN_ADDRESS_SPACE_LIMIT
    def test_a_short_demos_link_is_made_in_the_memory_its_play_takes(self):
        # Every reader takes the room of what it reads, not of the longest demo (128 MiB).
        address_space_limit = self.address_space_limit()

        demo = "brombel-demo 1\ntime 5\n0 1 1 0\n0 1 1 0\n27 0 0 0\n"
        with open(self.path("short.demo"), "w") as f:
            f.write(demo)
        made = subprocess.run([BINARY, "--replay-link", "short.demo"], cwd=self.cwd, text=True,
                              capture_output=True, timeout=TIMEOUT_S)
        self.assertEqual(made.returncode, 0, made.stderr)
        for args, given in [(["--replay-link", "short.demo"], None),
                            (["--replay-link", "-"], demo),
                            (["--headless", "--play", "short.demo"], None),
                            (["--headless", "--play", "-"], made.stdout)]:
            with self.subTest(" ".join(args)):
                run = subprocess.run([BINARY] + args, cwd=self.cwd, input=given, text=True,
                                     capture_output=True, timeout=TIMEOUT_S,
                                     stdin=subprocess.DEVNULL if given is None else None,
                                     preexec_fn=address_space_limit)
                self.assertEqual(run.returncode, 0, run.stderr)
                if args[0] == "--replay-link":
                    self.assertEqual(run.stdout, made.stdout)

    @UNDER_AN_ADDRESS_SPACE_LIMIT
    def test_a_link_whose_demo_does_not_fit_in_the_memory_allowed_is_refused_in_a_line(self):
        # 48 MiB of frames deflate to a link of some 100 KB: one argument holds it, a
        # file too, and neither leaves room for its demo under the limit.
        address_space_limit = self.address_space_limit()

        deflater = zlib.compressobj(9, zlib.DEFLATED, -15)
        data = deflater.compress(b"brombel-demo 1\ntime 5\n" + b"0 1 1 0\n" * (6 << 20))
        data += deflater.flush()
        link = "#replay=" + base64.urlsafe_b64encode(data).decode().rstrip("=")
        self.assertLess(len(link), 131072)
        with open(self.path("big.link"), "w") as f:
            f.write(link + "\n")
        for played, said in [(link, "brombel: "), ("big.link", "brombel: big.link: ")]:
            with self.subTest(played[:20]):
                run = subprocess.run([BINARY, "--headless", "--play", played], cwd=self.cwd,
                                     capture_output=True, text=True, timeout=TIMEOUT_S,
                                     preexec_fn=address_space_limit)
                self.assertEqual((run.returncode, run.stdout), (2, ""), run.stderr)
                self.assertEqual(run.stderr, said + "the replay link's demo does not fit in the "
                                 "memory this program may use\n")

    @unittest.skipIf(os.environ.get("BROMBEL_SANITIZE"),
                     "UndefinedBehaviorSanitizer opens a pipe of its own for each check of a "
                     "vtable: with no descriptor left it reports faults that are not there")
    def test_a_logo_that_is_there_and_does_not_open_is_named_with_the_reason(self):
        # Five descriptors: the three standard streams, the recording and the GIF. The
        # logo is there; there is no descriptor left to open it with.
        def five_files():
            resource.setrlimit(resource.RLIMIT_NOFILE, (5, 5))

        run = subprocess.run([BINARY, "--headless", "--frames", "10", "--record", "r.demo",
                              "--gif", "r.gif"], cwd=self.cwd, capture_output=True, text=True,
                             timeout=TIMEOUT_S, preexec_fn=five_files)
        self.assertEqual((run.returncode, run.stdout), (0, ""), run.stderr)
        self.assertEqual(run.stderr, "brombel: cannot open the logo '%s': Too many open files; "
                         "playing without it\n" % self.path("rawfiler/brombel.raw"))
        self.assertEqual(len(Demo.read(self.path("r.demo")).frames), 10)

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
