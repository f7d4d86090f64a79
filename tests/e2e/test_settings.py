"""The player's settings file and what a window starts with: the file written with its
defaults on the first start, its values used under the command line, a bad line named
and skipped, the window's size remembered; no settings for a headless run; SDL's
renderer put aside where it draws in software.

Each run gets a settings folder of its own (XDG_CONFIG_HOME), so no run sees what
another left."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from brombel_e2e import (BINARY, CREDITS, SHIP_RED, TIMEOUT_S, GameProcess, Picture,
                         XServerTestCase, game_directory, run_headless, wait_for)


class Start(GameProcess):
    """brombel in a window as a player starts it: no options but the test's, settings
    in a folder of this start's own unless given one."""

    def __init__(self, test, args=(), config_dir=None, settings=None, env=None):
        self.x = test.x
        self.cwd = game_directory()
        test.addCleanup(shutil.rmtree, self.cwd, ignore_errors=True)
        if config_dir is None:
            config_dir = tempfile.mkdtemp(prefix="brombel-e2e-config-")
            test.addCleanup(shutil.rmtree, config_dir, ignore_errors=True)
        self.path = os.path.join(config_dir, "brombel", "brombel.conf")
        if settings is not None:
            os.makedirs(os.path.dirname(self.path), exist_ok=True)
            with open(self.path, "w") as f:
                f.write(settings)
        self.err_path = os.path.join(self.cwd, "err")
        self.out_path = os.path.join(self.cwd, "out")
        full_env = dict(self.x.env, XDG_CONFIG_HOME=config_dir,
                        XDG_PICTURES_DIR=os.path.join(self.cwd, "pictures"), **(env or {}))
        with open(self.out_path, "w") as out, open(self.err_path, "w") as err:
            self.process = subprocess.Popen([BINARY] + list(args), cwd=self.cwd, env=full_env,
                                            stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        test.addCleanup(self.stop)
        self.window = wait_for(self._find_window, "the game's window", timeout_s=3 * TIMEOUT_S)

    def size(self):
        info = self.x.run(["xwininfo", "-id", self.window]).stdout
        values = dict(line.strip().split(": ", 1) for line in info.splitlines()
                      if line.strip().startswith(("Width:", "Height:")))
        return int(values["Width"]), int(values["Height"])

    def shows_the_ship(self):
        grabbed = self.x.run(["xwd", "-silent", "-id", self.window], check=False, binary=True)
        if grabbed.returncode != 0:
            # SDL may make the window anew for a renderer of its own: the game's is the
            # one there now.
            self.window = self._find_window() or self.window
            return False
        return bool(Picture.from_xwd(grabbed.stdout).where(SHIP_RED))

    def settings(self):
        with open(self.path) as f:
            return f.read()

    def end(self):
        """Esc, as a player ends the game; its exit status."""
        wait_for(self.shows_the_ship, "the first picture")
        self.x.run(["xdotool", "key", "--window", self.window, "Escape"], check=False)
        return self.process.wait(timeout=TIMEOUT_S)



class SettingsTest(XServerTestCase):

    def test_the_first_start_writes_the_defaults_and_its_end_the_window_s_size(self):
        game = Start(self)
        self.assertEqual(game.size(), (960, 720))  # scale 3 at 4:3
        defaults = game.settings()
        for line in ["scale = 3", "fullscreen = no", "square-pixels = no", "renderer = software",
                     "sensitivity = 100"]:
            self.assertIn("\n" + line + "\n", defaults)
        self.assertNotIn("window =", defaults)
        self.assertEqual(game.end(), 0)
        self.assertEqual(game.stdout(), CREDITS)
        self.assertEqual(game.stderr(), "")
        self.assertEqual(game.settings(), defaults + "window = 960x720\n")

    def test_the_file_s_values_are_used_and_the_command_line_wins(self):
        cases = [
            ("scale and square pixels", "scale = 2\nsquare-pixels = yes\n", [], (640, 400)),
            ("--scale over the file's", "scale = 2\nsquare-pixels = yes\n", ["--scale", "1"],
             (320, 200)),
            ("the remembered size", "scale = 2\nwindow = 500x300\n", [], (500, 300)),
            ("--scale over the remembered size", "window = 500x300\n", ["--scale", "1"],
             (320, 240)),
        ]
        for name, settings, args, size in cases:
            with self.subTest(name):
                game = Start(self, args, settings=settings)
                self.assertEqual(game.size(), size)
                self.assertEqual(game.end(), 0)
                self.assertEqual(game.stderr(), "")
                # What the command line said is not kept: only the size the window had.
                kept = game.settings()
                self.assertTrue(kept.startswith(settings.replace("window = 500x300\n", "")),
                                kept)
                self.assertTrue(kept.endswith("window = %dx%d\n" % size), kept)

    def test_a_bad_line_is_named_and_skipped_and_the_game_plays_on(self):
        settings = "scale = 99\nsquare-pixels = yes\nfulscreen = yes\n"
        game = Start(self, settings=settings)
        self.assertEqual(game.size(), (960, 600))  # the default scale, square pixels
        self.assertEqual(game.end(), 0)
        self.assertEqual(game.stdout(), CREDITS)
        self.assertEqual(game.stderr().splitlines(), [
            "brombel: %s:1: scale: 99 is out of range 1..16; line skipped" % game.path,
            "brombel: %s:3: unknown key 'fulscreen' (known: scale, fullscreen, square-pixels, "
            "renderer, sensitivity, window); line skipped" % game.path])
        # The player's lines stay as they were, mistakes and all.
        self.assertEqual(game.settings(), settings + "window = 960x600\n")

    def test_the_size_the_window_was_left_at_is_where_the_next_start_begins(self):
        config_dir = tempfile.mkdtemp(prefix="brombel-e2e-config-")
        self.addCleanup(shutil.rmtree, config_dir)
        game = Start(self, config_dir=config_dir, settings="scale = 1\nsquare-pixels = yes\n")
        self.assertEqual(game.size(), (320, 200))
        wait_for(game.shows_the_ship, "the first picture")
        # --sync: resized before the Esc that follows is sent, so the game sees it first.
        self.x.run(["xdotool", "windowsize", "--sync", game.window, "410", "270"])
        self.assertEqual(game.end(), 0)
        self.assertEqual(game.settings(), "scale = 1\nsquare-pixels = yes\nwindow = 410x270\n")
        again = Start(self, config_dir=config_dir)
        self.assertEqual(again.size(), (410, 270))
        self.assertEqual(again.end(), 0)

class FullscreenSettingTest(XServerTestCase):
    """With a window manager, which is what makes a window fullscreen."""

    WINDOW_MANAGER = True

    def test_fullscreen_from_the_file_fills_the_screen_and_keeps_the_windowed_size(self):
        screen = tuple(int(v) for v in self.x.run(["xdotool", "getdisplaygeometry"]).stdout.split())
        game = Start(self, settings="fullscreen = yes\nwindow = 400x300\n")
        wait_for(lambda: game.size() == screen, "the window to fill the screen")
        self.assertEqual(game.end(), 0)
        # The size to come back to out of fullscreen, not the screen's.
        self.assertTrue(game.settings().endswith("\nwindow = 400x300\n"), game.settings())


# Mesa's GL drivers and what they load: the GLX or EGL vendor library, the DRI driver
# (llvmpipe's among them) and LLVM.
GL_DRIVER = re.compile(r"/(libGLX_mesa|libEGL_mesa|libgallium|[a-z0-9_]+_dri|libLLVM)[.-]")


class RendererTest(XServerTestCase):

    def test_sdl_s_renderer_in_software_gives_way_to_the_software_path_and_says_so(self):
        # Xvfb has no GPU: SDL's GL renderer runs on Mesa's llvmpipe, or SDL settles for
        # its own software renderer; asked for by name, that one is software everywhere.
        cases = [("as SDL chooses", {}, ["--renderer", "sdl"]),
                 ("SDL's software renderer", {"SDL_RENDER_DRIVER": "software"},
                  ["--renderer", "sdl"]),
                 ("from the settings file", {}, [])]
        for name, env, args in cases:
            with self.subTest(name):
                game = Start(self, args, env=env,
                             settings="renderer = sdl\n" if not args else None)
                wait_for(game.shows_the_ship, "the picture")
                # Told before any GL was made: no GL driver was ever loaded to find out.
                with open("/proc/%d/maps" % game.process.pid) as f:
                    loaded = {line.split()[-1] for line in f if line.count("/") > 1}
                self.assertEqual([path for path in loaded if GL_DRIVER.search(path)], [])
                lines = game.stderr().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertRegex(lines[0], r"^brombel: SDL's renderer draws in software here "
                                           r"\((software|opengl\S* on .+)\); using the software "
                                           r"path instead$")
                self.assertEqual(game.end(), 0)
                self.assertEqual(game.stdout(), CREDITS)


class HeadlessSettingsTest(unittest.TestCase):

    def test_a_headless_run_reads_and_writes_no_settings(self):
        cwd = game_directory()
        self.addCleanup(shutil.rmtree, cwd)
        config_dir = os.path.join(cwd, "config")
        settings = "sensitivity = 5\nscale = 99\n"  # a line it read would be complained of
        for name, text in [("no file", None), ("a file", settings)]:
            with self.subTest(name):
                shutil.rmtree(config_dir, ignore_errors=True)
                os.mkdir(config_dir)
                if text is not None:
                    os.mkdir(os.path.join(config_dir, "brombel"))
                    with open(os.path.join(config_dir, "brombel", "brombel.conf"), "w") as f:
                        f.write(text)
                before = sorted(os.walk(config_dir))
                run = run_headless(["--frames", "5"], cwd,
                                   env=dict(os.environ, XDG_CONFIG_HOME=config_dir))
                self.assertEqual((run.returncode, run.stderr), (0, ""))
                self.assertEqual(sorted(os.walk(config_dir)), before)
                if text is not None:
                    with open(os.path.join(config_dir, "brombel", "brombel.conf")) as f:
                        self.assertEqual(f.read(), text)


if __name__ == "__main__":
    unittest.main()
