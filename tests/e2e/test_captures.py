"""Captures of a run: F12's screenshots in the window, and --gif in the window and
headless. Each capture is checked against the game's own picture, exactly."""

import os
import re
import shutil
import signal
import stat
import subprocess
import tempfile
import time
import unittest

from brombel_e2e import (BINARY, CREDITS, ENDING_SIGNALS, KEY_D, TIMEOUT_S, Demo, Picture,
                         XServerTestCase, check_gifsicle, frame_showing, game_directory, replay,
                         recording_so_far, require_tools, run_headless, wait_for)

SAVED = re.compile(r"^brombel: saved screenshot (/.+/(brombel-\d{8}-\d{6}(-\d+)?\.png))$", re.M)
REFUSED = re.compile(r"^brombel: cannot save a screenshot: .+$", re.M)
MS_PER_FRAME = 10  # the game's delay at the end of each frame


def busy_demo(frames, time_s=4321):
    """A session that steers about, fires now and then, and has the stars jitter for a
    while: every frame of the run looks different."""
    rows = []
    for i in range(frames):
        key = KEY_D if i in (frames // 4, frames // 2) else 0
        dx = 40 if (i // 50) % 2 == 0 else -40
        dy = 15 if (i // 80) % 2 == 0 else -15
        rows.append((key, dx, dy, 1 if i % 25 < 3 else 0))
    return Demo(time_s, rows)


def frames_shown_at(refresh):
    """How many frames a headless run has drawn when the display starts refresh
    `refresh`: the virtual clock only moves in the frames' delays, so at time t the
    frames whose delays began before t are drawn."""
    start_us = (refresh * 1_000_000 + 69) // 70
    return -(-start_us // (MS_PER_FRAME * 1000))


def restore(path):
    """Makes a spoilt folder removable again, and removes it."""
    if os.path.isdir(path):
        os.chmod(path, stat.S_IRWXU)
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.unlink(path)


class WindowCapturesTest(XServerTestCase):

    def test_f12_saves_the_picture_under_the_moment_s_name_and_the_game_never_sees_it(self):
        game = self.start_game()
        folder = os.path.join(game.pictures_dir, "Brombel")  # made by the first picture
        game.move_and_wait(80, -20)
        before = game.frames()
        game.key("F12")
        wait_for(lambda: len(SAVED.findall(game.stderr())) == 1, "the first screenshot")
        game.key("F12")
        names = wait_for(lambda: (lambda n: n if len(n) == 2 else None)(
            [m[1] for m in SAVED.findall(game.stderr())]), "the second screenshot")
        after = game.frames()
        self.assertNotEqual(names[0], names[1])
        self.assertEqual(sorted(os.listdir(folder)), sorted(names))
        self.assertEqual(sorted(os.listdir(game.cwd)), ["rawfiler", "session.demo"])
        for name in names:
            with self.subTest(name):
                shot = Picture.from_file(os.path.join(folder, name))
                self.assertIsNotNone(game.frame_of(shot, range(before - 2, after + 2)),
                                     "%s is not the game's picture" % name)
        game.wait_frames(after + 5)
        self.assertEqual(game.demo().keys(), [], "F12 reached the game")
        game.key("Escape")
        self.assertEqual(game.wait_exit(), 0)
        self.assertEqual(game.stdout(), CREDITS)

    def test_f12_with_screenshot_dir_saves_there_and_makes_the_folder(self):
        keep = tempfile.mkdtemp(prefix="brombel-e2e-keep-")
        self.addCleanup(shutil.rmtree, keep)
        folder = os.path.join(keep, "shots", "today")
        game = self.start_game("--screenshot-dir", folder)
        game.key("F12")
        saved = wait_for(lambda: SAVED.findall(game.stderr()), "the screenshot")
        self.assertEqual(os.path.dirname(saved[0][0]), folder)
        self.assertEqual(os.listdir(folder), [saved[0][1]])
        self.assertFalse(os.path.exists(game.pictures_dir), "the pictures folder was made")
        game.key("Escape")
        self.assertEqual(game.wait_exit(), 0)

    def test_f12_where_nothing_can_be_written_says_so_and_the_game_goes_on(self):
        def file_in_its_place(path):
            shutil.rmtree(path)
            with open(path, "w") as f:
                f.write("not a folder")

        ways = [("a file in its place", file_in_its_place)]
        if os.geteuid() != 0:  # root writes into a read-only folder anyway
            ways.append(("read-only", lambda path: os.chmod(path, stat.S_IRUSR | stat.S_IXUSR)))
        for name, spoil in ways:
            with self.subTest(name):
                keep = tempfile.mkdtemp(prefix="brombel-e2e-keep-")
                self.addCleanup(shutil.rmtree, keep, ignore_errors=True)
                folder = os.path.join(keep, "shots")
                os.mkdir(folder)
                game = self.start_game("--screenshot-dir", folder)
                spoil(folder)
                self.addCleanup(restore, folder)
                game.key("F12")
                wait_for(lambda: REFUSED.search(game.stderr()), "the refusal")
                self.assertIn(folder, REFUSED.search(game.stderr()).group(0))
                self.assertEqual(SAVED.findall(game.stderr()), [])
                if os.path.isdir(folder):
                    self.assertEqual(os.listdir(folder), [])
                game.wait_frames(game.frames() + 20, "the game to go on")
                game.key("Escape")
                self.assertEqual(game.wait_exit(), 0)
                self.assertEqual(game.stdout(), CREDITS)

    def test_gif_of_a_window_run_begins_and_ends_with_the_game_s_pictures(self):
        started = time.monotonic()
        game = self.start_game("--gif", "run.gif")
        shown = time.monotonic()  # the window is up, its clock running
        game.move_and_wait(150, 60)
        game.click()
        game.key("d")
        wait_for(lambda: KEY_D in game.demo().keys(), "the game to read D")
        game.move_and_wait(-300, -60)
        game.key("Escape")
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        ended = time.monotonic()
        demo = game.demo()
        pictures = Picture.animation(os.path.join(game.cwd, "run.gif"))
        delays = [delay for _, delay in pictures]
        # 35 pictures a second, as long as the run: the machine's clock starts after the
        # process does and before the window is up, so the GIF lasts no longer than the
        # process and no shorter than the time since its window showed (give or take a
        # picture's rounding to hundredths), however slowly a loaded machine starts it.
        self.assertTrue(all(delay >= 2 for delay in delays), delays)
        gif_s = sum(delays) / 100
        self.assertLessEqual(gif_s, ended - started + 0.05, delays)
        self.assertGreaterEqual(gif_s, ended - shown - 0.05, delays)
        # Every picture starts on the GIF's own beat, the hundredth nearest to every
        # second refresh of 70 a second: as many pictures as the window showed (a busy
        # machine shows fewer), none between beats.
        beats = {(2 * k * 100 + 35) // 70 for k in range(int(gif_s * 35) + 2)}
        starts = [sum(delays[:i]) for i in range(len(delays))]
        self.assertEqual([start for start in starts if start not in beats], [], delays)
        self.assertLessEqual(len(pictures) / gif_s, 35 + 0.5, delays)
        first, last = pictures[0][0], pictures[-1][0]
        self.assertIsNotNone(game.frame_of(first, range(0, 40)), "the first picture")
        # The frame that read Esc is drawn whole, and shown, before the game ends; played
        # without the Esc it gives its picture.
        n = len(demo.frames)
        self.assertEqual(demo.frames[-1][0], 27)
        without_esc = Demo(demo.time_s, demo.frames[:-1] + [(0,) + demo.frames[-1][1:]])
        self.assertIsNotNone(frame_showing(last, without_esc, range(n, n - 6, -1), game.cwd),
                             "the last picture")


class HeadlessGifTest(unittest.TestCase):

    def setUp(self):
        require_tools("gifsicle")
        self.cwd = game_directory()
        self.addCleanup(shutil.rmtree, self.cwd)

    def test_a_demo_s_gif_shows_what_a_display_would_have_at_35_pictures_a_second(self):
        demo = busy_demo(300)
        demo.write(os.path.join(self.cwd, "busy.demo"))
        run = run_headless(["--play", "busy.demo", "--gif", "busy.gif", "--dump", "end.bin"],
                           self.cwd)
        self.assertEqual(run.returncode, 0, run.stderr)
        check_gifsicle(self, os.path.join(self.cwd, "busy.gif"))
        pictures = Picture.animation(os.path.join(self.cwd, "busy.gif"))
        # 3 s of play: refreshes 0 .. 210, every second one a picture, 0 .. 303 cs.
        self.assertEqual(len(pictures), 106)
        delays = [delay for _, delay in pictures]
        self.assertEqual(sum(delays), 303)
        self.assertEqual(delays[:7], [3, 3, 3, 2, 3, 3, 3])
        with open(os.path.join(self.cwd, "end.bin"), "rb") as f:
            self.assertEqual(pictures[-1][0], Picture.from_dump(f.read()))
        for index in (0, 1, 7, 40, 77):
            with self.subTest(picture=index):
                frames = frames_shown_at(2 * index)
                self.assertEqual(pictures[index][0], replay(demo, frames, self.cwd))
        self.assertLess(os.path.getsize(os.path.join(self.cwd, "busy.gif")), 300_000)

    def test_the_gif_is_whole_however_the_run_ends(self):
        long_demo = busy_demo(200_000)
        long_demo.write(os.path.join(self.cwd, "long.demo"))
        esc = Demo(1, busy_demo(120).frames + [(27, 0, 0, 0)])
        esc.write(os.path.join(self.cwd, "esc.demo"))
        ctrl_c = Demo(1, busy_demo(120).frames + [(3, 0, 0, 0)])
        ctrl_c.write(os.path.join(self.cwd, "ctrl_c.demo"))
        busy_demo(120).write(os.path.join(self.cwd, "short.demo"))
        ends = [
            ("Esc", ["--play", "esc.demo"], None, 0),
            ("break", ["--play", "ctrl_c.demo"], None, 130),
            ("frame limit", ["--play", "long.demo", "--frames", "150"], None, 0),
            ("demo over", ["--play", "short.demo", "--frames", "999"], None, 0),
        ] + [(name, ["--play", "long.demo"], getattr(signal, name), 128 + getattr(signal, name))
             for name in ENDING_SIGNALS]
        for name, args, sent, status in ends:
            with self.subTest(name):
                gif = os.path.join(self.cwd, name + ".gif")
                # The GIF takes its name at its end; the recording has its name as it
                # grows, and says how far the run has come.
                recording = os.path.join(self.cwd, name + ".demo")
                process = subprocess.Popen([BINARY, "--headless", "--gif", gif, "--record",
                                            recording] + args,
                                           cwd=self.cwd, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, text=True)
                if sent is not None:
                    # 5 s of play: many pictures written already. (Each look reads the
                    # whole recording: a few a second leave the machine to the run.)
                    wait_for(lambda: (lambda so_far: so_far and len(so_far.frames) > 500)(
                        recording_so_far(recording)), "500 frames in the recording",
                        poll_s=0.1)
                    process.send_signal(sent)
                out, err = process.communicate(timeout=TIMEOUT_S * 3)
                self.assertEqual(process.returncode, status, err)
                with open(gif, "rb") as f:
                    self.assertEqual(f.read()[-1:], b";", "the GIF's trailer")
                check_gifsicle(self, gif)
                # gifsicle has read every picture whole; how many it found is enough.
                info = subprocess.run(["gifsicle", "--info", gif], capture_output=True,
                                      text=True, check=True).stdout
                self.assertGreater(int(re.search(r" (\d+) images?\n", info).group(1)), 10, info)
                self.assertEqual(out, CREDITS if name == "Esc" else "")
                if sent is not None:
                    self.assertTrue(err.startswith("brombel: ended by " + name), err)


if __name__ == "__main__":
    unittest.main()
