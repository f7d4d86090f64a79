"""The game in a native Wayland window, under a real compositor (a headless sway, see
brombel_wayland.py), played with the compositor's own input devices and judged by
what grim reads back from the screen and by what the game recorded. What works under
X works here: the picture, the mouse (relative motion, the pointer held in the window,
Ctrl+F10 and the capturing click), the keys, fullscreen, screenshots; and, at the
output's scale 2, every game pixel a sharp block of the screen's real pixels.
"""

import os
import re
import shutil
import signal
import time
import unittest

from brombel_e2e import (CREDITS, KEY_ESC, PLAYFIELD_TOP, SHIP_RED, SHOT_YELLOW, SOURCE_DIR,
                         STALE_FRAMES, Picture, assert_ended_in_order, game_directory,
                         run_headless, stop_until_continued, wait_for, ENDING_SIGNALS_SAID)
from brombel_wayland import APP_ID, OUTPUT, Sway, WaylandGame

START_BOX = (124, 79, 195, 122)  # as under X: the ship's red at the start
PROMPTLY_S = 2.0  # an end asked for is over by then, as under X
SAVED = re.compile(r"^brombel: saved screenshot (/.+\.png)$", re.M)  # said once it is in place


class SwayTestCase(unittest.TestCase):
    SIZE = (1024, 768)
    SCALE = 1

    @classmethod
    def setUpClass(cls):
        cls.sway = Sway(*cls.SIZE, scale=cls.SCALE)

    @classmethod
    def tearDownClass(cls):
        cls.sway.stop()

    def start_game(self, *args, **kwargs):
        cwd = game_directory()
        self.addCleanup(shutil.rmtree, cwd, ignore_errors=True)
        game = WaylandGame(self.sway, cwd, list(args), **kwargs)
        self.addCleanup(shutil.rmtree, game.out_dir, ignore_errors=True)
        self.addCleanup(game.stop)
        return game

    def picture_and_frame(self, game, shrink=None):
        """A picture of the window (its game pixels, by `shrink` where the screen has more)
        and the frame of the recording it is exactly; fails when no frame gives it."""
        game.wait_frames(game.frames() + 3)
        before = game.frames()
        grabbed = game.grab()
        picture = shrink(grabbed) if shrink else grabbed
        candidates = sorted(range(max(0, before - STALE_FRAMES), game.frames() + 2),
                            key=lambda frames: abs(frames - before))
        frames = game.frame_of(picture, candidates)
        self.assertIsNotNone(frames, "the window shows a picture no frame of the recording gives")
        return picture, frames, grabbed


class WaylandPictureTest(SwayTestCase):

    def test_each_draw_path_shows_the_game_natively_in_a_window_named_brombel(self):
        # Under Wayland the window has no plain surface: the software path draws through
        # SDL's renderer, and --renderer sdl keeps it, software or not. Neither says a word.
        with open(os.path.join(SOURCE_DIR, "dist", APP_ID + ".desktop")) as f:
            self.assertIn("\nIcon=brombel\n", f.read())
        for renderer in ("software", "sdl"):
            with self.subTest(renderer):
                game = self.start_game("--renderer", renderer)
                node = game.refresh()
                self.assertEqual((node["app_id"], node["name"], node["shell"]),
                                 (APP_ID, "Brombel", "xdg_shell"))
                self.assertEqual(game.rect()[2:], (320, 200))
                picture, _, _ = self.picture_and_frame(game)
                self.assertEqual(picture.box(SHIP_RED, top=PLAYFIELD_TOP), START_BOX)
                self.sway.keys("-k", "Escape")
                self.assertEqual(game.wait_exit(), 0, game.stderr())
                self.assertEqual((game.stdout(), game.stderr()), (CREDITS, ""))


class WaylandInputTest(SwayTestCase):

    def test_the_ship_follows_the_mouse_and_a_click_fires(self):
        game = self.start_game()
        sent = game.demo().motion()
        box = START_BOX
        for name, (dx, dy), moved in [
                ("right", (300, 0), lambda a, b: b[0] > a[0] and b[2] > a[2]),
                ("up", (0, -200), lambda a, b: b[1] < a[1] and b[3] < a[3])]:
            with self.subTest(name):
                game.move_and_wait(dx, dy)
                sent = (sent[0] + dx, sent[1] + dy)
                picture, _, _ = self.picture_and_frame(game)
                new_box = picture.box(SHIP_RED, top=PLAYFIELD_TOP)
                self.assertTrue(moved(box, new_box), "%s: %s -> %s" % (name, box, new_box))
                box = new_box
        # Counts, not the desktop's pixels: what the game read is what the mouse sent.
        self.assertEqual(game.demo().motion(), sent)
        game.button(True)
        wait_for(lambda: game.grab().where(SHOT_YELLOW, top=PLAYFIELD_TOP), "a shot")
        game.button(False)
        # Held in the window: sent to the desktop's corner, and on past it, the pointer is
        # still the game's, every count of it.
        self.sway.point_at(0, 0)
        game.wait_frames(game.frames() + 3)
        game.move_and_wait(-7, -5)

    def test_ctrl_f10_lets_the_mouse_go_and_a_click_takes_it_back_without_firing(self):
        game = self.start_game()
        self.sway.keys("-M", "ctrl", "-k", "F10", "-m", "ctrl")
        # Let go, the pointer leaves for the desktop's corner and its motion is the
        # desktop's: the game reads none of it.
        released = game.frames()
        wait_for(lambda: game.frames() > released + 5, "frames after the key")
        self.sway.point_at(0, 0)
        self.sway.pointer_command("move 5 5")
        game.wait_frames(game.frames() + 10)
        self.assertEqual(game.demo().motion(released), (0, 0))
        # Back over the window, a click takes the mouse back; that click is no shot.
        x, y, width, height = game.rect()
        self.sway.point_at(x + width // 2, y + height // 2 + 40)
        game.wait_frames(game.frames() + 5)
        self.sway.pointer_command("down")
        game.wait_frames(game.frames() + 10)
        self.sway.pointer_command("up")
        game.wait_frames(game.frames() + 10)
        self.assertTrue(all(f[3] == 0 for f in game.demo().frames), "the capturing click fired")
        self.assertEqual(game.grab().where(SHOT_YELLOW, top=PLAYFIELD_TOP), [])
        # Captured again: the mouse steers and fires.
        game.move_and_wait(250, 0)
        game.button(True)
        wait_for(lambda: game.grab().where(SHOT_YELLOW, top=PLAYFIELD_TOP), "a shot")

    def test_esc_ends_the_game_with_the_credits(self):
        game = self.start_game()
        game.move_and_wait(60, 20)
        self.sway.keys("-k", "Escape")
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        self.assertEqual(game.stdout(), CREDITS)
        self.assertEqual(game.demo().frames[-1][0], KEY_ESC)
        wait_for(lambda: not [n for n in self.sway.windows() if n["pid"] == game.process.pid],
                 "the window to go")


class WaylandDesktopTest(SwayTestCase):

    def test_alt_enter_fills_the_output_and_comes_back_and_f12_saves_a_screenshot(self):
        game = self.start_game()
        game.move_and_wait(100, 60)
        before, _, _ = self.picture_and_frame(game)
        box = before.box(SHIP_RED, top=PLAYFIELD_TOP)
        toggled = game.frames()
        self.sway.keys("-M", "alt", "-k", "Return", "-m", "alt")
        wait_for(lambda: game.refresh()["fullscreen_mode"] == 1 and
                 game.rect() == (0, 0) + self.SIZE, "the window to fill the output")
        full = wait_for(lambda: (lambda p: p if p.where(SHIP_RED) else None)(self.sway.grab()),
                        "the picture in fullscreen")
        self.assertEqual((full.width, full.height), self.SIZE)
        self.assertTrue(full.where((255, 255, 255)), "the banner")
        self.sway.keys("-M", "alt", "-k", "Return", "-m", "alt")
        wait_for(lambda: game.refresh()["fullscreen_mode"] == 0 and game.rect()[2:] == (320, 200),
                 "the window to come back")
        self.picture_and_frame(game)
        # The game ran on and read no key and no click of it. (Not no motion: each wtype
        # brings a keyboard of its own, which the window sees as the focus going and
        # coming back; the mouse is let go and taken again, and SDL 2.26 reads where the
        # pointer now is in the moved window as motion.)
        self.assertEqual({(f[0], f[3]) for f in game.demo().frames[toggled:]}, {(0, 0)})
        box = self.picture_and_frame(game)[0].box(SHIP_RED, top=PLAYFIELD_TOP)

        self.sway.keys("-k", "F12")
        saved = wait_for(lambda: SAVED.findall(game.stderr()), "the screenshot's line")
        self.assertEqual(os.path.dirname(saved[0]), os.path.join(game.pictures_dir, "Brombel"))
        shot = Picture.from_file(saved[0])
        self.assertEqual(shot.box(SHIP_RED, top=PLAYFIELD_TOP), box)


class WaylandHighDensityTest(SwayTestCase):
    """An output of 1920 x 1440 real pixels at scale 2: a desktop of 960 x 720."""

    SIZE = (1920, 1440)
    SCALE = 2

    def test_the_window_draws_in_the_screen_s_real_pixels_every_game_pixel_a_sharp_block(self):
        for renderer in ("software", "sdl"):
            with self.subTest(renderer):
                game = self.start_game("--renderer", renderer, scale_args=("--scale", "3"))
                self.assertEqual(game.rect(), (0, 0, 960, 720))
                blocks = {}

                def game_pixels(grabbed):
                    self.assertEqual((grabbed.width, grabbed.height), (1920, 1440))
                    blocks["grabbed"] = grabbed
                    return sample_blocks(grabbed)

                game.move_and_wait(120, 40)
                picture, _, grabbed = self.picture_and_frame(game, shrink=game_pixels)
                # Every real pixel is its block's colour: 6 wide, 7 or 8 tall (4:3), no
                # blend at any edge.
                self.assertEqual(grow_blocks(picture).rgb, grabbed.rgb)
                self.sway.keys("-k", "Escape")
                self.assertEqual(game.wait_exit(), 0, game.stderr())


class WaylandDisplayLostTest(unittest.TestCase):
    """The compositor going away under the game, on a sway of the test's own."""

    def game_with_a_gif(self):
        """A game making a GIF on a sway of its own, some frames into its play: the
        compositor, the game, the GIF's path and how many frames it has played."""
        sway = Sway()
        self.addCleanup(sway.stop)
        cwd = game_directory()
        self.addCleanup(shutil.rmtree, cwd, ignore_errors=True)
        gif = os.path.join(cwd, "run.gif")
        game = WaylandGame(sway, cwd, ["--gif", gif])
        self.addCleanup(shutil.rmtree, game.out_dir, ignore_errors=True)
        self.addCleanup(game.stop)
        game.move_and_wait(-40, 20)
        return sway, game, gif, game.frames()

    def test_a_lost_compositor_ends_the_run_in_order(self):
        # SDL hears of it as a quit; the run ends as under X when its server goes: the
        # recording whole and replayable, the GIF finished, a line, status 1.
        sway, game, gif, played = self.game_with_a_gif()
        sway.sway.terminate()
        self.assertEqual(game.wait_exit(), 1, game.stderr())
        self.assertEqual(game.stderr(), "brombel: the display went away (its Wayland compositor "
                                        "closed the connection)\n")
        assert_ended_in_order(self, game, gif, played)
        again = run_headless(["--play", game.recording], game.cwd)
        self.assertEqual(again.returncode, 0, again.stderr)

    def test_an_ending_signal_ends_the_run_while_the_compositor_is_stopped(self):
        # sway stopped (kill -STOP): the game's next present waits inside SDL's drawing
        # for a buffer the compositor does not give back. An ending signal still ends
        # the run at once and in order, as under X.
        for name, status, said in ENDING_SIGNALS_SAID:
            with self.subTest(name):
                sway, game, gif, played = self.game_with_a_gif()
                stop_until_continued(self, sway.sway)
                asked = time.monotonic()
                game.process.send_signal(getattr(signal, name))
                self.assertEqual(game.wait_exit(), status, game.stderr())
                self.assertLess(time.monotonic() - asked, PROMPTLY_S)
                self.assertEqual(game.stderr(), said)
                assert_ended_in_order(self, game, gif, played)


def block_rows(height):
    """The game row each of `height` screen rows shows, nearest at each row's centre."""
    return [(2 * y + 1) * 200 // (2 * height) for y in range(height)]


def sample_blocks(grabbed):
    """The 320 x 200 game pixels of a 1920 x 1440 picture, one from each block's middle."""
    rows = block_rows(grabbed.height)
    middles = [sum(y for y in range(grabbed.height) if rows[y] == r) //
               rows.count(r) for r in range(200)]
    step = grabbed.width // 320
    rgb = bytearray()
    for y in middles:
        row = grabbed.rows(y, y)
        for x in range(320):
            i = 3 * (x * step + step // 2)
            rgb += row[i:i + 3]
    return Picture(320, 200, rgb)


def grow_blocks(picture, width=1920, height=1440):
    step = width // 320
    grown = [b"".join(picture.rows(r, r)[3 * x:3 * x + 3] * step for x in range(320))
             for r in range(200)]
    return Picture(width, height, b"".join(grown[r] for r in block_rows(height)))


if __name__ == "__main__":
    unittest.main()
