"""The small files the game reads beside its own, when they are no small files: a named
pipe with no writer, a link to /dev/zero and a gibibyte of holes, as the settings file
(read at start and at the end) and as the desktop's user-dirs.dirs (read at every F12).
Each time the game starts, F12 saves a picture, one line says what was passed over and
why, and Esc ends the game at once."""

import os
import re
import shutil
import stat
import tempfile
import time
import unittest

from brombel_e2e import CREDITS, TIMEOUT_S, Picture, XServerTestCase, wait_for
from test_settings import Start

SAVED = re.compile(r"^brombel: saved screenshot (/.+\.png)$", re.M)
# The end of a run, from Esc to the process gone, even on a busy machine: the game
# prints the credits and goes; a read that waits would hold it for ever.
ESC_ENDS_WITHIN_S = 1.0


def named_pipe(path):
    os.mkfifo(path)


def link_to_dev_zero(path):
    os.symlink("/dev/zero", path)


def gibibyte_of_holes(path):
    with open(path, "wb") as f:
        f.truncate(1 << 30)


NOT_SMALL_FILES = [
    ("a named pipe", named_pipe, "is a named pipe, not a file"),
    ("a link to /dev/zero", link_to_dev_zero, "is a character device, not a file"),
    ("a gibibyte of holes", gibibyte_of_holes, "is larger than 64 KiB (1073741824 bytes)"),
]


class SmallFilesTest(XServerTestCase):

    def config_dir(self):
        path = tempfile.mkdtemp(prefix="brombel-e2e-config-")
        self.addCleanup(shutil.rmtree, path, ignore_errors=True)
        return path

    def f12_saves(self, game, skipped_line=None):
        """F12, and the picture it saved (checked as a picture) with the line before it
        when a file was passed over."""
        wait_for(game.shows_the_ship, "the first picture")
        before = len(SAVED.findall(game.stderr()))
        self.x.run(["xdotool", "key", "--window", game.window, "F12"])
        saved = wait_for(lambda: SAVED.findall(game.stderr())[before:], "the screenshot")[0]
        self.assertTrue(saved.startswith(os.path.join(game.cwd, "pictures", "Brombel") + "/"),
                        saved)
        self.assertEqual(Picture.from_file(saved).width, 320)
        if skipped_line is not None:
            lines = game.stderr().splitlines()
            self.assertIn(skipped_line, lines)
            self.assertEqual(lines[lines.index("brombel: saved screenshot " + saved) - 1],
                             skipped_line)

    def esc_ends_at_once(self, game):
        self.x.run(["xdotool", "key", "--window", game.window, "Escape"], check=False)
        sent = time.monotonic()
        status = game.process.wait(timeout=TIMEOUT_S)
        took_s = time.monotonic() - sent
        self.assertEqual(status, 0, game.stderr())
        self.assertLess(took_s, ESC_ENDS_WITHIN_S)
        self.assertEqual(game.stdout(), CREDITS)

    def test_a_settings_file_that_is_no_file_is_passed_over_with_the_defaults(self):
        for name, make, reason in NOT_SMALL_FILES:
            with self.subTest(name):
                config_dir = self.config_dir()
                path = os.path.join(config_dir, "brombel", "brombel.conf")
                os.mkdir(os.path.dirname(path))
                make(path)
                made = os.lstat(path)
                game = Start(self, ["--scale", "1"], config_dir=config_dir)
                # Before any picture: the start, with the default 4:3 at the scale asked.
                first = "brombel: '%s' %s; playing with the defaults" % (path, reason)
                wait_for(lambda: first in game.stderr().splitlines(), "the line at start")
                self.assertEqual(game.size(), (320, 240))
                self.f12_saves(game)
                self.esc_ends_at_once(game)
                # What was there is there still: the game writes nothing over it.
                kept = os.lstat(path)
                self.assertEqual(stat.S_IFMT(kept.st_mode), stat.S_IFMT(made.st_mode))
                self.assertEqual(kept.st_size, made.st_size)

    def test_a_user_dirs_file_that_is_no_file_is_passed_over_for_the_pictures_folder(self):
        for name, make, reason in NOT_SMALL_FILES:
            with self.subTest(name):
                config_dir = self.config_dir()
                path = os.path.join(config_dir, "user-dirs.dirs")
                make(path)
                game = Start(self, ["--scale", "1"], config_dir=config_dir)
                # XDG_PICTURES_DIR from the environment, as without the file.
                skipped = "brombel: '%s' %s; finding the pictures folder without it" % (path,
                                                                                       reason)
                self.f12_saves(game, skipped)
                # The game went on: a second F12 is another picture, and the same line.
                self.f12_saves(game, skipped)
                self.assertEqual(game.stderr().splitlines().count(skipped), 2)
                self.esc_ends_at_once(game)


if __name__ == "__main__":
    unittest.main()
