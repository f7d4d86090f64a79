"""The player's settings file and what a window starts with: the file written once with
its defaults, after the first start that got a window, and never again; its values
used under the command line, a bad line named and skipped; the window's size kept
apart, as state, only when the player resized it, and put aside when the scale has
changed since; no file read or written by a headless run or one without a display;
SDL's renderer put aside where it draws in software.

Each run gets settings and state folders of its own (XDG_CONFIG_HOME, XDG_STATE_HOME),
so no run sees what another left."""

import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

from brombel_e2e import (BINARY, CREDITS, SHIP_RED, TIMEOUT_S, Game, Picture, XServerTestCase,
                         game_directory, run_headless, wait_for)


def fresh_folder(test, prefix):
    path = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, path, ignore_errors=True)
    return path


def write(path, text, mode=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    if mode is not None:
        os.chmod(path, mode)


def identity(path):
    """What changes when a file is written in any way: its inode (a file renamed over
    it), its time, its mode and its bytes; None for no file."""
    if not os.path.exists(path):
        return None
    info = os.stat(path)
    with open(path) as f:
        return info.st_ino, info.st_mtime_ns, stat.S_IMODE(info.st_mode), f.read()


class Start(Game):
    """brombel in a window as a player starts it: no options but the test's, settings
    and state in folders of this start's own unless given ones. What a Game reads of
    its window (geometry, pointer, capture) without its recording."""

    def __init__(self, test, args=(), config_dir=None, settings=None, state_dir=None, state=None,
                 env=None):
        self.x = test.x
        self.cwd = game_directory()
        test.addCleanup(shutil.rmtree, self.cwd, ignore_errors=True)
        config_dir = config_dir or fresh_folder(test, "brombel-e2e-config-")
        state_dir = state_dir or fresh_folder(test, "brombel-e2e-state-")
        self.path = os.path.join(config_dir, "brombel", "brombel.conf")
        self.state_path = os.path.join(state_dir, "brombel", "window")
        if settings is not None:
            write(self.path, settings)
        if state is not None:
            write(self.state_path, state)
        self.err_path = os.path.join(self.cwd, "err")
        self.out_path = os.path.join(self.cwd, "out")
        full_env = dict(self.x.env, XDG_CONFIG_HOME=config_dir, XDG_STATE_HOME=state_dir,
                        XDG_PICTURES_DIR=os.path.join(self.cwd, "pictures"), **(env or {}))
        with open(self.out_path, "w") as out, open(self.err_path, "w") as err:
            self.process = subprocess.Popen([BINARY] + list(args), cwd=self.cwd, env=full_env,
                                            stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        test.addCleanup(self.stop)
        self.window = wait_for(self._find_window, "the game's window", timeout_s=3 * TIMEOUT_S)
        self.taking_keys = False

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

    def state(self):
        """The kept window state, or None when there is none."""
        if not os.path.exists(self.state_path):
            return None
        with open(self.state_path) as f:
            return f.read()

    def resize(self, w, h):
        wait_for(self.shows_the_ship, "the first picture")
        # --sync: resized before the Esc that follows is sent, so the game sees it first.
        self.x.run(["xdotool", "windowsize", "--sync", self.window, str(w), str(h)])

    def key(self, *keys):
        """Once the game has the focus, which it shows by capturing the mouse: a key
        sent before would go where the focus was (a desktop may take its time)."""
        if not self.taking_keys:
            wait_for(self.shows_the_ship, "the first picture")
            wait_for(self.pointer_confined, "the game to capture the mouse", poll_s=0.1)
            self.taking_keys = True
        super().key(*keys)

    def end(self):
        """Esc, as a player ends the game; its exit status."""
        self.key("Escape")
        return self.process.wait(timeout=TIMEOUT_S)


def kept(w, h, scale):
    """What the state file says of a window kept at w x h under `scale`."""
    return ("\nwindow = %dx%d\nscale = %d\n" % (w, h, scale))


class SettingsTest(XServerTestCase):

    def test_the_defaults_are_written_once_and_a_run_not_resized_rewrites_nothing(self):
        config_dir = fresh_folder(self, "brombel-e2e-config-")
        state_dir = fresh_folder(self, "brombel-e2e-state-")
        game = Start(self, config_dir=config_dir, state_dir=state_dir)
        self.assertEqual(game.size(), (960, 720))  # scale 3 at 4:3
        self.assertEqual(game.end(), 0)
        self.assertEqual(game.stdout(), CREDITS)
        self.assertEqual(game.stderr(), "")
        defaults = game.settings()
        for line in ["scale = 3", "fullscreen = no", "square-pixels = no", "renderer = software",
                     "sensitivity = 100"]:
            self.assertIn("\n" + line + "\n", defaults)
        self.assertNotIn("\nwindow", defaults)
        self.assertIsNone(game.state())
        # The file is the player's now: a run that was not resized writes nothing, to
        # the defaults or to a file of the player's.
        for name, settings in [("the defaults", None), ("the player's", "scale = 2\n")]:
            with self.subTest(name):
                if settings is not None:
                    write(game.path, settings)
                before = identity(game.path)
                again = Start(self, config_dir=config_dir, state_dir=state_dir)
                self.assertEqual(again.end(), 0)
                self.assertEqual(identity(game.path), before)
                self.assertIsNone(again.state())
                self.assertEqual(os.listdir(state_dir), [])

    def test_the_file_s_values_are_used_and_the_command_line_wins(self):
        cases = [
            ("scale and square pixels", "scale = 2\nsquare-pixels = yes\n", [], (640, 400)),
            ("--scale over the file's", "scale = 2\nsquare-pixels = yes\n", ["--scale", "1"],
             (320, 200)),
        ]
        for name, settings, args, size in cases:
            with self.subTest(name):
                game = Start(self, args, settings=settings)
                self.assertEqual(game.size(), size)
                self.assertEqual(game.end(), 0)
                self.assertEqual(game.stderr(), "")
                # What the command line said is not kept.
                self.assertEqual(game.settings(), settings)

    def test_a_bad_line_is_named_and_skipped_and_the_game_plays_on(self):
        settings = "scale = 99\nsquare-pixels = yes\nfulscreen = yes\n"
        game = Start(self, settings=settings)
        self.assertEqual(game.size(), (960, 600))  # the default scale, square pixels
        self.assertEqual(game.end(), 0)
        self.assertEqual(game.stdout(), CREDITS)
        self.assertEqual(game.stderr().splitlines(), [
            "brombel: %s:1: scale: 99 is out of range 1..16; line skipped" % game.path,
            "brombel: %s:3: unknown key 'fulscreen' (known: scale, fullscreen, square-pixels, "
            "renderer, sensitivity); line skipped" % game.path])
        # The player's lines stay as they were, mistakes and all.
        self.assertEqual(game.settings(), settings)

    def test_a_resize_is_kept_as_state_and_the_next_start_opens_at_it(self):
        config_dir = fresh_folder(self, "brombel-e2e-config-")
        state_dir = fresh_folder(self, "brombel-e2e-state-")
        settings = "scale = 1\nsquare-pixels = yes\n"
        game = Start(self, config_dir=config_dir, settings=settings, state_dir=state_dir)
        self.assertEqual(game.size(), (320, 200))
        game.resize(410, 270)
        self.assertEqual(game.end(), 0)
        self.assertEqual(game.stderr(), "")
        self.assertEqual(game.settings(), settings)
        self.assertTrue(game.state().endswith(kept(410, 270, 1)), game.state())
        again = Start(self, config_dir=config_dir, state_dir=state_dir)
        self.assertEqual(again.size(), (410, 270))
        self.assertEqual(again.end(), 0)
        self.assertEqual(again.stderr(), "")

    def test_a_scale_edited_since_the_size_was_kept_wins(self):
        config_dir = fresh_folder(self, "brombel-e2e-config-")
        state_dir = fresh_folder(self, "brombel-e2e-state-")
        game = Start(self, config_dir=config_dir, settings="scale = 1\n", state_dir=state_dir)
        game.resize(500, 400)
        self.assertEqual(game.end(), 0)
        # The player edits the scale in the file as the game left it.
        write(game.path, game.settings().replace("scale = 1", "scale = 2"))
        state = identity(game.state_path)
        cases = [("the file's new scale", [], (640, 480)),
                 ("the command line's", ["--scale", "3"], (960, 720)),
                 ("the command line's, the one the size was kept at", ["--scale", "1"],
                  (500, 400))]
        for name, args, size in cases:
            with self.subTest(name):
                again = Start(self, args, config_dir=config_dir, state_dir=state_dir)
                self.assertEqual(again.size(), size)
                self.assertEqual(again.end(), 0)
                self.assertEqual(again.stderr(), "")
                # Not resized: the kept size stays for when that scale is back.
                self.assertEqual(identity(game.state_path), state)

    def test_a_size_under_the_least_window_is_refused_with_where_and_the_scale_used(self):
        cases = [
            ("kept as state", None, "# kept\nwindow = 1x1\nscale = 3\n",
             "brombel: {state}:2: window: 1x1 is smaller than the least window, 320x200; "
             "opening the window at scale 3\n"),
            ("an old settings file's window line, passed over", "window = 1x1\n", None, ""),
        ]
        for name, settings, state, said in cases:
            with self.subTest(name):
                game = Start(self, settings=settings, state=state)
                self.assertEqual(game.size(), (960, 720))
                self.assertEqual(game.end(), 0)
                self.assertEqual(game.stderr(), said.format(state=game.state_path))

    def test_the_folders_the_environment_names_are_shown_escaped(self):
        hostile = "\x1b]0;PWNED\x07\x1b[31m"  # retitles a terminal, turns its text red
        shown = "\\x1b]0;PWNED\\x07\\x1b[31m"
        cases = [
            ("XDG_CONFIG_HOME", "config_dir", {"settings": "scale = 99\n"},
             "/brombel/brombel.conf:1: scale: 99 is out of range"),
            ("XDG_STATE_HOME", "state_dir", {"state": "window = 1x1\nscale = 3\n"},
             "/brombel/window:1: window: 1x1 is smaller"),
        ]
        for variable, folder, content, said in cases:
            with self.subTest(variable):
                parent = fresh_folder(self, "brombel-e2e-hostile-")
                os.mkdir(os.path.join(parent, hostile))
                game = Start(self, **{folder: os.path.join(parent, hostile)}, **content)
                self.assertEqual(game.end(), 0)
                self.assertIn("brombel: %s/%s%s" % (parent, shown, said), game.stderr())
                self.assertNotIn("\x1b", game.stderr())

    def test_a_read_only_settings_file_is_left_alone(self):
        config_dir = fresh_folder(self, "brombel-e2e-config-")
        write(os.path.join(config_dir, "brombel", "brombel.conf"), "scale = 1\n", mode=0o444)
        game = Start(self, config_dir=config_dir)
        before = identity(game.path)
        game.resize(400, 300)
        self.assertEqual(game.end(), 0)
        self.assertEqual(game.stderr(), "")
        self.assertEqual(identity(game.path), before)
        self.assertTrue(game.state().endswith(kept(400, 300, 1)), game.state())

    def test_the_window_manager_is_told_the_least_window(self):
        game = Start(self, ["--scale", "1"])
        hints = self.x.run(["xprop", "-id", game.window, "WM_NORMAL_HINTS"]).stdout
        self.assertIn("program specified minimum size: 320 by 200", hints)
        self.assertEqual(game.end(), 0)


class FullscreenSettingTest(XServerTestCase):
    """With a window manager, which is what makes a window fullscreen."""

    WINDOW_MANAGER = True

    def screen(self):
        return tuple(int(v) for v in self.x.run(["xdotool", "getdisplaygeometry"]).stdout.split())

    def toggle(self, game, size, what):
        game.type_keys("alt+Return")
        wait_for(lambda: game.size() == size, what)

    def test_fullscreen_from_the_file_fills_the_screen_and_keeps_the_windowed_size(self):
        state = "window = 400x300\nscale = 3\n"
        game = Start(self, settings="fullscreen = yes\n", state=state)
        wait_for(lambda: game.size() == self.screen(), "the window to fill the screen")
        wait_for(game.shows_the_ship, "the first picture")
        # Out of fullscreen at the size kept, not the scale's nor the screen's.
        self.toggle(game, (400, 300), "the window at its kept size")
        self.toggle(game, self.screen(), "the window to fill the screen again")
        kept_before = identity(game.state_path)
        self.assertEqual(game.end(), 0)
        self.assertEqual(game.stderr(), "")
        self.assertEqual(identity(game.state_path), kept_before)
        self.assertEqual(game.settings(), "fullscreen = yes\n")

    def test_going_fullscreen_and_back_is_no_resize(self):
        settings = "scale = 1\nsquare-pixels = yes\n"
        game = Start(self, settings=settings)
        wait_for(game.shows_the_ship, "the first picture")
        self.toggle(game, self.screen(), "the window to fill the screen")
        self.toggle(game, (320, 200), "the window to come back")
        self.assertEqual(game.end(), 0)
        self.assertEqual(game.stderr(), "")
        self.assertIsNone(game.state())
        self.assertEqual(game.settings(), settings)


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
    """Runs that get no window: headless, or with no display to open one on."""

    def test_a_start_without_a_display_writes_no_file(self):
        cwd = game_directory()
        self.addCleanup(shutil.rmtree, cwd)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        for name, state in [("nothing kept", None), ("a bad kept size", "window = 1x1\n")]:
            with self.subTest(name):
                config_dir = fresh_folder(self, "brombel-e2e-config-")
                state_dir = fresh_folder(self, "brombel-e2e-state-")
                if state is not None:
                    write(os.path.join(state_dir, "brombel", "window"), state)
                before = sorted(os.walk(config_dir)) + sorted(os.walk(state_dir))
                run = subprocess.run([BINARY], cwd=cwd, capture_output=True, text=True,
                                     timeout=TIMEOUT_S,
                                     env=dict(env, XDG_CONFIG_HOME=config_dir,
                                              XDG_STATE_HOME=state_dir))
                self.assertEqual(run.returncode, 1, run.stderr)
                # The one line that says there is no display, and nothing of the files.
                self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
                self.assertIn("no display", run.stderr)
                self.assertEqual(sorted(os.walk(config_dir)) + sorted(os.walk(state_dir)),
                                 before)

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
                                   env=dict(os.environ, XDG_CONFIG_HOME=config_dir,
                                            XDG_STATE_HOME=config_dir))  # one walk for both
                self.assertEqual((run.returncode, run.stderr), (0, ""))
                self.assertEqual(sorted(os.walk(config_dir)), before)
                if text is not None:
                    with open(os.path.join(config_dir, "brombel", "brombel.conf")) as f:
                        self.assertEqual(f.read(), text)


if __name__ == "__main__":
    unittest.main()
