"""The game in a real window on a real (virtual) X server, played with real input
events, judged by what a person would see and by what the game recorded.

Most checks are exact: at --scale 1 --square-pixels the window shows the game's 320 x
200 picture pixel for pixel, so a window picture must equal, byte for byte, the
picture a headless replay of the session's own recording gives after some frame.
"""

import math
import os
import shutil
import signal
import subprocess
import time
import unittest

from brombel_e2e import (CENTRE, CLOSE_WINDOW, CREDITS, KEY_D, KEY_ESC, PLAYFIELD_TOP,
                         SHIP_RED, SHOT_YELLOW, SOURCE_DIR, BINARY, Demo, Game, Picture, XServer,
                         XServerTestCase, assert_ended_in_order, frame_showing, game_directory,
                         palette_of, replay, run_headless, stop_until_continued, wait_for,
                         ENDING_SIGNALS_SAID)

START_BOX = (124, 79, 195, 122)  # the ship's red at the start: wing tips, fin apex, keel
PROMPTLY_S = 2.0  # an end asked for is over by then


def assert_shows_game(test, game, picture, candidates):
    """The picture is exactly the game's after some frame of its recording."""
    frames = game.frame_of(picture, candidates)
    test.assertIsNotNone(frames, "the window shows a picture no frame %s of the recording gives"
                         % sorted(candidates))
    return frames


def settled_picture(test, game):
    """A picture from after every input the game has read so far, and its frame."""
    game.wait_frames(game.frames() + 3)
    picture, candidates = game.grab_with_frames()
    return picture, assert_shows_game(test, game, picture, candidates)


def without_stars(picture):
    """The picture with every grey of the play field (the stars' ramp) made black."""
    rgb = bytearray(picture.rgb)
    for i in range(3 * picture.width * PLAYFIELD_TOP, len(rgb), 3):
        if rgb[i] == rgb[i + 1] == rgb[i + 2]:
            rgb[i:i + 3] = b"\0\0\0"
    return Picture(picture.width, picture.height, rgb)


def processes_in(directory):
    """Processes whose working directory is `directory`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink("/proc/%s/cwd" % pid) == directory:
                found.append(int(pid))
        except OSError:
            pass
    return found


class PictureTest(XServerTestCase):
    """What the window shows: the start, the ship under the mouse, the shots."""

    def test_the_banner_the_logo_and_the_ship_are_in_their_places_at_start(self):
        game = self.start_game()
        picture, candidates = game.grab_with_frames()
        self.assertEqual((picture.width, picture.height), (320, 200))
        assert_shows_game(self, game, picture, candidates)
        for apex_and_wing_tips in [(160, 79), (124, 108), (195, 108)]:
            self.assertEqual(picture.pixel(*apex_and_wing_tips), SHIP_RED, apex_and_wing_tips)
        self.assertEqual(picture.box(SHIP_RED, top=PLAYFIELD_TOP), START_BOX)

        # The logo: the raw file's pixels in the top left corner, 255 letting black through.
        start = run_headless(["--frames", "1", "--dump", "start.bin"], game.cwd)
        self.assertEqual(start.returncode, 0, start.stderr)
        with open(os.path.join(game.cwd, "start.bin"), "rb") as f:
            dump = f.read()
        with open(os.path.join(SOURCE_DIR, "rawfiler", "brombel.raw"), "rb") as f:
            raw = f.read()
        self.assertEqual((raw[0], raw[1]), (32, 11))
        colours = palette_of(dump)
        for y in range(11):
            for x in range(32):
                index = raw[2 + 32 * y + x]
                expected = colours[index] if index != 255 else (0, 0, 0)
                self.assertEqual(picture.pixel(x, y), expected, (x, y))
        # The window's icon (_NET_WM_ICON: width, height, then ARGB pixels) is drawn from
        # the same logo: opaque, in the logo's colours on the black of colour 0.
        icon = game.x.run(["xprop", "-id", game.window, "-notype", "-f", "_NET_WM_ICON", "32c",
                           "_NET_WM_ICON"]).stdout
        self.assertIn("=", icon, "no icon: " + icon)
        values = [int(v) for v in icon.split("=", 1)[1].split(",")]
        width, height, argb = values[0], values[1], values[2:]
        self.assertEqual(len(argb), width * height)
        self.assertGreaterEqual(min(width, height), 32)
        self.assertEqual({v >> 24 for v in argb}, {255})
        seen = {((v >> 16) & 255, (v >> 8) & 255, v & 255) for v in argb}
        logo_colours = {colours[i] for i in raw[2:] if i != 255} | {colours[0]}
        self.assertLessEqual(seen, logo_colours)
        self.assertGreater(len(seen), 3, "a blank icon")
        # The banner: white text in the top character row after the logo and five blanks,
        # and above the play field all is as the game drew it headless, pixel for pixel.
        banner = [x for x, y in picture.where((255, 255, 255)) if y < 8 and x >= 32]
        self.assertGreater(len(banner), 100)
        self.assertGreaterEqual(min(banner), 40)
        self.assertEqual(picture.rows(0, PLAYFIELD_TOP - 1),
                         Picture.from_dump(dump).rows(0, PLAYFIELD_TOP - 1))

    def test_at_the_size_it_opens_at_the_x_server_scales_each_pixel_into_its_block(self):
        # 960 x 720: three columns a pixel, three or four rows; the server copies them.
        game = self.start_game("--frame-stats", scale_args=(), ship_at=(481, 285))
        for _ in range(3):  # pictures of the game as it goes on, each exact
            game.wait_frames(game.frames() + 3)
            picture, candidates = game.grab_with_frames()
            self.assertEqual((picture.width, picture.height), (960, 720))
            assert_shows_game(self, game, picture, candidates)
        game.process.send_signal(signal.SIGTERM)
        game.wait_exit()
        self.assertIn("brombel: the last picture was scaled by the X server", game.stderr())

    def test_the_ship_follows_the_mouse_and_stops_at_its_bounds(self):
        game = self.start_game()
        box = START_BOX
        sent = [0, 0]
        # Each way in turn: the red moves that way only. 0.01 units a count, so 300
        # counts are 3 units, some 43 pixels at the wing tips' depth.
        for name, (dx, dy), moved in [
                ("right", (300, 0), lambda a, b: b[0] > a[0] and b[2] > a[2]),
                ("left", (-300, 0), lambda a, b: b[0] < a[0] and b[2] < a[2]),
                ("up", (0, -200), lambda a, b: b[1] < a[1] and b[3] < a[3]),
                ("down", (0, 200), lambda a, b: b[1] > a[1] and b[3] > a[3])]:
            with self.subTest(name):
                game.move_and_wait(dx, dy)
                sent = [sent[0] + dx, sent[1] + dy]
                picture, _ = settled_picture(self, game)
                new_box = picture.box(SHIP_RED, top=PLAYFIELD_TOP)
                self.assertTrue(moved(box, new_box), "%s: %s -> %s" % (name, box, new_box))
                still = (1, 3) if dx else (0, 2)  # the edges across the motion stay put
                self.assertEqual([new_box[i] for i in still], [box[i] for i in still])
                box = new_box
        # Into each bound, then further: the ship stops there, whatever more comes.
        for name, (dx, dy), edge, at in [("right bound", (2000, 0), 2, 309),
                                         ("left bound", (-4000, 0), 0, 10),
                                         ("top bound", (0, -1000), 1, 22),
                                         ("bottom bound", (0, 2000), 3, 179)]:
            with self.subTest(name):
                game.move_and_wait(dx, dy)
                sent = [sent[0] + dx, sent[1] + dy]
                picture, _ = settled_picture(self, game)
                at_bound = picture.box(SHIP_RED, top=PLAYFIELD_TOP)
                self.assertEqual(at_bound[edge], at, "%s: %s" % (name, at_bound))
                game.move_and_wait(dx // 4, dy // 4)
                sent = [sent[0] + dx // 4, sent[1] + dy // 4]
                picture, _ = settled_picture(self, game)
                self.assertEqual(picture.box(SHIP_RED, top=PLAYFIELD_TOP), at_bound, name)
        # The motion the game read is the motion sent: counts, not pixels of the desktop.
        self.assertEqual(game.demo().motion(), tuple(sent))

    def test_a_click_fires_one_shot_to_the_centre_and_a_held_button_no_second(self):
        game = self.start_game()
        pressed = game.button_down()
        # The shot flies 3 units a frame from 6 in front of the ship to 255: 163 frames.
        sightings = []
        while game.frames() < pressed + 200:
            shots = game.grab().where(SHOT_YELLOW, top=PLAYFIELD_TOP)
            self.assertLessEqual(len(shots), 1, shots)
            sightings += shots
        demo = game.demo()
        self.assertTrue(all(f[3] & 1 for f in demo.frames[pressed:pressed + 200]),
                        "the button was held all along")
        self.assertGreaterEqual(len(set(sightings)), 2, sightings)
        distances = [math.dist(point, CENTRE) for point in sightings]
        self.assertEqual(distances, sorted(distances, reverse=True), sightings)
        self.assertLess(distances[-1], 2)
        # Its course run, still held: no shot at all.
        picture, _ = settled_picture(self, game)
        self.assertEqual(picture.where(SHOT_YELLOW, top=PLAYFIELD_TOP), [])

        game.button_up()
        game.button_down()  # a new press, a new shot
        wait_for(lambda: game.grab().where(SHOT_YELLOW, top=PLAYFIELD_TOP), "a second shot")

    def test_a_click_with_no_hold_fires_once(self):
        # A press and its release in one go, as a touchpad's tap sends them, fall
        # between two of the game's once-a-frame readings; each still reads as pressed
        # once, in one frame, and fires. (A button an earlier test left held on the
        # server would make the first press no press at all.)
        self.x.run(["xdotool", "mouseup", "1"])
        game = self.start_game()
        for click in range(5):
            with self.subTest(click=click):
                start = game.frames()
                game.x.run(["xdotool", "mousedown", "1", "mouseup", "1"])
                pressed = wait_for(
                    lambda: next((start + i for i, f in enumerate(game.demo().frames[start:])
                                  if f[3] & 1), None), "a frame to read the click")
                if click == 0:
                    wait_for(lambda: game.grab().where(SHOT_YELLOW, top=PLAYFIELD_TOP),
                             "the click's shot")
                demo = game.demo_holding(pressed + 2)
                self.assertEqual([f[3] & 1 for f in demo.frames[start:pressed + 2]],
                                 [0] * (pressed - start) + [1, 0], "pressed for one frame")
        # The recording holds what the game read: played again, it gives the picture
        # the window shows.
        settled_picture(self, game)


class KeysTest(XServerTestCase):
    """The keys: D for the stars, Esc for the end."""

    def test_d_toggles_the_stars_jitter_and_a_second_d_turns_it_off(self):
        game = self.start_game()
        game.move_and_wait(120, 40)
        for presses in (1, 2):
            game.key("d")
            wait_for(lambda: game.demo().keys().count(KEY_D) == presses, "the game to read D")
            game.wait_frames(game.frames() + 40)  # long enough for the stars to wander
        picture, frames = settled_picture(self, game)
        demo = game.demo()
        d_frames = [i for i, f in enumerate(demo.frames) if f[0] == KEY_D]
        self.assertEqual(len(d_frames), 2)
        # Played without both presses, or without the second, the same input gives other
        # stars (but for the D the runs are the same), and nothing else changes.
        for name, dropped in [("no D", d_frames), ("no second D", d_frames[1:])]:
            with self.subTest(name):
                frames_then = [(0,) + f[1:] if i in dropped else f
                               for i, f in enumerate(demo.frames)]
                other = replay(Demo(demo.time_s, frames_then), frames, game.cwd)
                self.assertNotEqual(other, picture)
                self.assertEqual(without_stars(other), without_stars(picture))

    def test_esc_ends_the_game_with_the_credits_and_the_recording_kept(self):
        game = self.start_game()
        game.move_and_wait(60, 20)
        picture, candidates = game.grab_with_frames()
        game.key("Escape")
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        self.assertEqual(game.stdout(), CREDITS)
        self.assertFalse(game.window_exists())
        demo = game.demo()
        self.assertEqual(demo.frames[-1][0], KEY_ESC)
        assert_shows_game(self, game, picture, candidates)
        # Played again, the recording ends the same way: with Esc, with the credits.
        again = run_headless(["--play", game.recording], game.cwd)
        self.assertEqual((again.returncode, again.stdout), (0, CREDITS), again.stderr)

    def test_without_a_mouse_the_ship_waits_in_the_middle_and_the_keys_work(self):
        game = self.start_game()
        game.wait_frames(100)
        game.key("d")
        wait_for(lambda: KEY_D in game.demo().keys(), "the game to read D")
        picture, _ = settled_picture(self, game)
        self.assertEqual(picture.box(SHIP_RED, top=PLAYFIELD_TOP), START_BOX)
        game.key("Escape")
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        self.assertEqual(game.stdout(), CREDITS)
        self.assertEqual({f[1:] for f in game.demo().frames}, {(0, 0, 0)})

    def test_the_arrow_keys_steer_and_space_fires_as_motion_and_the_button(self):
        game = self.start_game()
        box = START_BOX
        # Held, an arrow is steady motion: the ship goes that way for as long as it is
        # held, and stops when it is let go.
        for name, key, axis, sign, moved in [
                ("Right", "Right", 1, 1, lambda a, b: b[0] > a[0] and b[2] > a[2]),
                ("Up", "Up", 2, -1, lambda a, b: b[1] < a[1] and b[3] < a[3]),
                ("Left", "Left", 1, -1, lambda a, b: b[0] < a[0] and b[2] < a[2]),
                ("Down", "Down", 2, 1, lambda a, b: b[1] > a[1] and b[3] > a[3])]:
            with self.subTest(name):
                start = game.frames()
                game.x.run(["xdotool", "keydown", key])
                wait_for(lambda: sign * sum(f[axis] for f in game.demo().frames[start:]) >= 150,
                         "the game to read 150 counts of %s" % name)
                game.x.run(["xdotool", "keyup", key])
                frames = game.demo().frames
                moving = next(i for i in range(start, len(frames)) if frames[i][axis] != 0)
                # Let go: a frame reads no motion, and from then on none comes.
                still = wait_for(lambda: next((i for i, f in enumerate(game.demo().frames)
                                               if i > moving and f[axis] == 0), None),
                                 "the game to read %s let go" % name)
                demo = game.wait_frames(still + 20)
                self.assertEqual({f[1:3] for f in demo.frames[start:moving]}, {(0, 0)})
                held = demo.frames[moving:still]
                self.assertTrue(all(sign * f[axis] > 0 and f[3 - axis] == 0 for f in held),
                                held)
                self.assertEqual({f[1:3] for f in demo.frames[still:]}, {(0, 0)})
                picture, _ = settled_picture(self, game)
                new_box = picture.box(SHIP_RED, top=PLAYFIELD_TOP)
                self.assertTrue(moved(box, new_box), "%s: %s -> %s" % (name, box, new_box))
                box = new_box
        # Space, pressed and let go at once, is a click: one frame reads the button.
        start = game.frames()
        game.key("space")
        pressed = wait_for(lambda: next((start + i for i, f in enumerate(
            game.demo().frames[start:]) if f[3] & 1), None), "a frame to read Space")
        wait_for(lambda: game.grab().where(SHOT_YELLOW, top=PLAYFIELD_TOP), "Space's shot")
        demo = game.demo_holding(pressed + 2)
        self.assertEqual(demo.frames[pressed + 1][3] & 1, 0, "pressed for one frame")
        # None of it reached the game as a key: not the arrows' 0 and scan code, not
        # Space's 32. The recording played again gives what the window shows.
        self.assertEqual(demo.keys(), [])
        settled_picture(self, game)


class EndsTest(XServerTestCase):
    """Closing the window, Ctrl+C and SIGTERM end the run at once, without the credits,
    and leave the recording with every frame played."""

    def test_each_way_out_ends_promptly_and_keeps_the_recording(self):
        # The way out, the exit status, and how the recording's replay ends: a break is
        # kept in the recording as its ^C, the others end with the last frame played.
        # A signal's end says so; the player's own (the window, Ctrl+C) need no word.
        ends = [
            ("window closed", lambda game: game.x.run([CLOSE_WINDOW, game.window]), 0, 0, ""),
            ("Ctrl+C", lambda game: game.key("ctrl+c"), 130, 130, ""),
            ("SIGTERM", lambda game: game.process.send_signal(signal.SIGTERM), 143, 0,
             "brombel: ended by SIGTERM\n"),
            ("SIGHUP", lambda game: game.process.send_signal(signal.SIGHUP), 129, 0,
             "brombel: ended by SIGHUP (the terminal hung up)\n"),
        ]
        self.assertTrue(CLOSE_WINDOW and os.access(CLOSE_WINDOW, os.X_OK), "no close_window")
        for name, end, status, replayed, said in ends:
            with self.subTest(name):
                game = self.start_game()
                game.move_and_wait(-80, 30)
                game.click()
                picture, candidates = game.grab_with_frames()
                asked = time.monotonic()
                end(game)
                self.assertEqual(game.wait_exit(), status, game.stderr())
                self.assertLess(time.monotonic() - asked, PROMPTLY_S)
                self.assertEqual(game.stdout(), "", "no credits after a break")
                self.assertEqual(game.stderr(), said)
                self.assertFalse(game.window_exists())
                self.assertEqual(processes_in(game.cwd), [])
                # Every frame up to the last picture seen is in the file, whole lines only.
                with open(game.recording) as f:
                    self.assertTrue(f.read().endswith("\n"))
                shown = assert_shows_game(self, game, picture, candidates)
                self.assertGreaterEqual(len(game.demo().frames), shown)
                again = run_headless(["--play", game.recording], game.cwd)
                self.assertEqual(again.returncode, replayed, again.stderr)

    def test_a_display_sdl_cannot_use_is_told_by_the_setting_that_chose_it(self):
        # The player's SDL_VIDEODRIVER, else the display variables the drivers were
        # chosen by: the one that failed is named with its value, never a working one.
        unused = next(n for n in range(89, 0, -1) if not os.path.exists("/tmp/.X11-unix/X%d" % n)
                      and not os.path.exists("/tmp/.X%d-lock" % n))
        dead_x, dead_wayland, working = ":%d" % unused, "brombel-no-compositor", self.x.display
        cases = [
            ("a driver SDL does not have", {"SDL_VIDEODRIVER": "nonsense", "DISPLAY": working},
             "SDL_VIDEODRIVER is 'nonsense' but SDL cannot use it: "),
            ("wayland asked for, no compositor, X working",
             {"SDL_VIDEODRIVER": "wayland", "WAYLAND_DISPLAY": dead_wayland, "DISPLAY": working},
             "WAYLAND_DISPLAY is '%s' but SDL cannot use it (SDL_VIDEODRIVER is 'wayland'): "
             % dead_wayland),
            ("x11 asked for, no X server",
             {"SDL_VIDEODRIVER": "x11", "DISPLAY": dead_x, "WAYLAND_DISPLAY": dead_wayland},
             "DISPLAY is '%s' but SDL cannot use it (SDL_VIDEODRIVER is 'x11'): " % dead_x),
            ("neither display there", {"DISPLAY": dead_x, "WAYLAND_DISPLAY": dead_wayland},
             "DISPLAY is '%s' and WAYLAND_DISPLAY is '%s' but SDL can use neither: "
             % (dead_x, dead_wayland)),
            ("only Wayland, no compositor", {"WAYLAND_DISPLAY": dead_wayland},
             "WAYLAND_DISPLAY is '%s' but SDL cannot use it: " % dead_wayland),
        ]
        cwd = game_directory()
        self.addCleanup(shutil.rmtree, cwd, ignore_errors=True)
        for name, settings, said in cases:
            with self.subTest(name):
                env = {k: v for k, v in self.x.env.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
                env.update(settings, XDG_RUNTIME_DIR=cwd)  # libwayland's own complaint aside
                run = subprocess.run([BINARY, "--record", "r.demo"], cwd=cwd, env=env,
                                     capture_output=True, text=True, timeout=PROMPTLY_S * 10)
                self.assertEqual((run.returncode, run.stdout), (1, ""), run.stderr)
                self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
                self.assertTrue(run.stderr.startswith("brombel: no display to open a window on ("
                                                      + said), run.stderr)
                self.assertNotIn("'%s'" % working, run.stderr)

    def test_captures_are_kept_at_esc_and_said_lost_when_the_window_closes(self):
        # Esc ends the game in order: the dump and the screenshot keep the last picture
        # of mode 13h, the ship still in it. Closing the window cuts the run short: no
        # file, a line for each, and exit status 1 rather than a silent 0.
        ends = [
            ("Esc", lambda game: game.key("Escape"), 0, True),
            ("window closed", lambda game: game.x.run([CLOSE_WINDOW, game.window]), 1, False),
        ]
        for name, end, status, kept in ends:
            with self.subTest(name):
                game = self.start_game("--dump", "end.bin", "--screenshot", "end.png")
                end(game)
                self.assertEqual(game.wait_exit(), status, game.stderr())
                for what, file in [("dump", "end.bin"), ("screenshot", "end.png")]:
                    said = ("brombel: no %s written to '%s': the run was cut short by closing"
                            " the window\n" % (what, file))
                    self.assertEqual(said in game.stderr(), not kept, game.stderr())
                    self.assertEqual(os.path.exists(os.path.join(game.cwd, file)), kept, file)
                if kept:
                    with open(os.path.join(game.cwd, "end.bin"), "rb") as f:
                        picture = Picture.from_dump(f.read())
                    self.assertEqual(picture.pixel(160, 79), SHIP_RED)
                    self.assertEqual(Picture.from_file(os.path.join(game.cwd, "end.png")), picture)


    def test_with_standard_error_closed_no_message_reaches_the_x_connection(self):
        # Closed, standard error's number would go to the X connection, and the first
        # line written there (--frame-stats at the end) would break the X protocol: the
        # game would wait on the server for ever.
        game = self.start_game("--frame-stats", closed=(2,))
        game.move_and_wait(40, 10)
        game.key("Escape")
        self.assertEqual(game.wait_exit(), 0)
        self.assertEqual(game.stdout(), CREDITS)
        self.assertFalse(game.window_exists())
        self.assertEqual(game.demo().frames[-1][0], KEY_ESC)


class ReplayKeysTest(XServerTestCase):
    """A demo watched in the window: its keys pause it, speed it up, skip to its end."""

    def test_keys_during_play_pause_speed_up_and_skip_to_the_end(self):
        cwd = game_directory()
        self.addCleanup(shutil.rmtree, cwd, ignore_errors=True)
        # Five minutes of the game at its own pace, ended by Esc; the ship stays put, so
        # that the window's first picture is the one every start shows.
        demo = Demo(1234, [(0, 0, 0, 0)] * 29_999 + [(KEY_ESC, 0, 0, 0)])
        watched = os.path.join(cwd, "watched.demo")
        demo.write(watched)
        game = self.start_game("--play", watched, "--dump", "end.bin", cwd=cwd)

        def title():
            return game.x.run(["xdotool", "getwindowname", game.window]).stdout.strip()

        def frames_per_s(count):
            start, began = game.frames(), time.monotonic()
            game.wait_frames(start + count)
            return (game.frames() - start) / (time.monotonic() - began)

        self.assertEqual(title(), "Brombel")
        # The control: how long 100 frames take at the game's own pace.
        began = time.monotonic()
        game.wait_frames(game.frames() + 100)
        control_s = time.monotonic() - began

        # Paused, it holds its frame for as long as 200 frames would have taken, and
        # the window shows that frame's picture all the while.
        game.key("p")
        wait_for(lambda: title() == "Brombel (replay paused)", "the title to say paused")
        held_at = game.frames()
        picture = game.grab()
        deadline = time.monotonic() + 2 * control_s
        while time.monotonic() < deadline:
            self.assertEqual(game.grab(), picture, "a paused replay's picture changed")
        self.assertEqual(game.frames(), held_at)
        # The frame it holds is the demo's next, begun but not yet in the recording.
        self.assertEqual(frame_showing(picture, demo, range(held_at - 2, held_at + 3), cwd),
                         held_at + 1)
        # A replay has nothing to steer: an arrow held now moves nothing.
        game.x.run(["xdotool", "keydown", "Right"])
        self.addCleanup(game.x.run, ["xdotool", "keyup", "Right"], check=False)
        game.key("space")
        wait_for(lambda: title() == "Brombel", "Space to go on")
        game.wait_frames(game.frames() + 20)
        game.x.run(["xdotool", "keyup", "Right"])

        # 4 plays it faster than the game's own pace: a frame's wait is a quarter of
        # its 10 ms. Timed against 1 in turns, so that a load that comes and goes
        # weighs on both; what a busy machine adds to every frame is the same at both
        # speeds, so the margin asked for is well inside the quarter.
        fast_s = own_s = 0.0
        for _ in range(3):
            game.key("4")
            wait_for(lambda: title() == "Brombel (replay 4x)", "the title to say 4x")
            fast_s += 1 / frames_per_s(200)
            game.key("1")
            wait_for(lambda: title() == "Brombel", "the title to say nothing")
            own_s += 1 / frames_per_s(100)
        self.assertLess(fast_s, 0.8 * own_s, "4x: %.1f ms a frame, 1x: %.1f" % (
            1000 * fast_s / 3, 1000 * own_s / 3))
        game.key("2")
        wait_for(lambda: title() == "Brombel (replay 2x)", "the title to say 2x")
        game.key("1")
        wait_for(lambda: title() == "Brombel", "the title to say nothing")

        # End: the rest, minutes of it, with no waits, to the demo's end and its credits.
        game.key("End")
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        self.assertEqual(game.stdout(), CREDITS)
        self.assertEqual(game.demo().frames, demo.frames, "the game read the demo, no more")
        headless = run_headless(["--play", watched, "--dump", "headless.bin"], cwd)
        self.assertEqual(headless.returncode, 0, headless.stderr)
        with open(os.path.join(cwd, "end.bin"), "rb") as a, \
                open(os.path.join(cwd, "headless.bin"), "rb") as b:
            self.assertEqual(a.read(), b.read(), "the end as the demo's own")


class DesktopTest(XServerTestCase):
    """With a window manager: fullscreen and back, the mouse let go and taken back."""

    WINDOW_MANAGER = True

    def test_a_window_mapped_the_moment_the_window_manager_is_up_is_managed(self):
        # Held the moment the server is said to be managed, openbox gets the window's map
        # request while it cannot read; let go, it must find the request. One still
        # starting up would take it into a queue its main loop does not look at, and
        # window and window manager would wait on each other for ever.
        x = XServer(window_manager=True)
        self.addCleanup(x.stop)
        openbox = x.processes[-1]
        cwd = game_directory()
        self.addCleanup(shutil.rmtree, cwd, ignore_errors=True)
        os.kill(openbox.pid, signal.SIGSTOP)
        self.addCleanup(os.kill, openbox.pid, signal.SIGCONT)
        game = subprocess.Popen([BINARY, "--scale", "1"], cwd=cwd, env=x.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (game.kill(), game.wait()))

        def window(*only):
            found = x.run(["xdotool", "search", "--all"] + list(only) + [
                "--pid", str(game.pid), "--name", "^Brombel$"], check=False).stdout.split()
            return found[0] if found else None

        created = wait_for(window, "the game to create its window")
        # Whether or not the game has asked yet, a map request is now waiting for openbox
        # (xdotool's requests are through when it ends).
        x.run(["xdotool", "windowmap", created])
        os.kill(openbox.pid, signal.SIGCONT)
        wait_for(lambda: window("--onlyvisible"), "openbox to map the window")
        self.assertIsNone(game.poll())

    def test_alt_enter_toggles_fullscreen_without_disturbing_the_game(self):
        game = self.start_game()
        game.move_and_wait(100, 60)
        before, _ = settled_picture(self, game)
        box = before.box(SHIP_RED, top=PLAYFIELD_TOP)
        screen = tuple(int(v) for v in game.x.run(
            ["xdotool", "getdisplaygeometry"]).stdout.split())
        toggled = game.frames()

        def state():
            return game.x.run(["xprop", "-id", game.window, "_NET_WM_STATE"]).stdout

        game.type_keys("alt+Return")
        wait_for(lambda: game.geometry()[2:] == screen and "FULLSCREEN" in state(),
                 "the window to fill the screen")
        game.wait_frames(game.frames() + 5)
        full = wait_for(lambda: (lambda p: p if p.where(SHIP_RED) else None)(game.grab()),
                        "the picture in fullscreen")
        self.assertEqual((full.width, full.height), screen)
        self.assertTrue(full.where((255, 255, 255)), "the banner")

        game.type_keys("alt+Return")
        wait_for(lambda: game.geometry()[2:] == (320, 200) and "FULLSCREEN" not in state(),
                 "the window to come back")
        after, _ = settled_picture(self, game)
        self.assertEqual(after.box(SHIP_RED, top=PLAYFIELD_TOP), box)
        # The game ran on all the while and read nothing of it: no key, no motion, no click.
        demo = game.demo()
        self.assertGreater(len(demo.frames), toggled + 10)
        self.assertEqual({f for f in demo.frames[toggled:]}, {(0, 0, 0, 0)})
        # And the mouse is still the ship's.
        game.move_and_wait(50, 0)
        moved, _ = settled_picture(self, game)
        self.assertGreater(moved.box(SHIP_RED, top=PLAYFIELD_TOP)[0], box[0])

    def test_ctrl_f10_releases_the_mouse_and_a_click_captures_it_without_firing(self):
        # Under a window manager, as on a desktop, the window keeps the focus wherever
        # the pointer goes: what lets the mouse go is the key alone.
        game = self.start_game()

        def confined():
            return game.pointer_confined(put_back=False)

        self.assertTrue(confined(), "captured, the pointer stays in the window")
        game.key("ctrl+F10")
        wait_for(lambda: not confined(), "the pointer to be let go")
        released = game.frames()
        game.move(200, 100)  # the desktop's pointer now, not the ship
        game.wait_frames(released + 20)
        self.assertEqual(game.demo().motion(released), (0, 0))

        # A click in the window takes the mouse back; that click is not a shot.
        game.x.run(["xdotool", "mousemove", "--window", game.window, "160", "150"])
        game.x.run(["xdotool", "mousedown", "1"])
        wait_for(confined, "the pointer to be captured")
        game.wait_frames(game.frames() + 10)
        game.x.run(["xdotool", "mouseup", "1"])
        game.wait_frames(game.frames() + 10)
        demo = game.demo()
        self.assertTrue(all(f[3] == 0 for f in demo.frames), "the capturing click fired")
        self.assertEqual(game.grab().where(SHOT_YELLOW, top=PLAYFIELD_TOP), [])
        # Captured again: the ship follows and the button fires. (Off by 100 counts the
        # shot would fly behind the ship's own lines at column 160, and not be seen.)
        game.move_and_wait(250, 0)
        game.click()
        wait_for(lambda: game.grab().where(SHOT_YELLOW, top=PLAYFIELD_TOP), "a shot")


class DisplayLostTest(unittest.TestCase):
    """The display going away under the game: each case on an X server of its own."""

    def game_with_a_gif(self):
        """A game making a GIF on an X server of its own, some frames into its play:
        the server, the game, the GIF's path and how many frames it has played."""
        x = XServer()
        self.addCleanup(x.stop)
        cwd = game_directory()
        self.addCleanup(shutil.rmtree, cwd, ignore_errors=True)
        gif = os.path.join(cwd, "run.gif")
        game = Game(x, cwd, ["--gif", gif])
        self.addCleanup(shutil.rmtree, game.out_dir, ignore_errors=True)
        self.addCleanup(game.stop)
        game.move_and_wait(-40, 20)
        return x, game, gif, game.frames()

    def test_a_lost_display_ends_the_run_in_order(self):
        # Xlib learns of it in whatever call comes next and would end the process there;
        # the run ends as any other cut short: the recording whole and replayable to the
        # same key test, the GIF finished, a line saying what happened, status 1.
        ends = [
            ("the window killed", lambda game: game.x.run(["xdotool", "windowkill",
                                                           game.window])),
            ("the X server gone", lambda game: game.x.stop()),
        ]
        for name, end in ends:
            with self.subTest(name):
                _, game, gif, played = self.game_with_a_gif()
                end(game)
                self.assertEqual(game.wait_exit(), 1, game.stderr())
                self.assertIn("brombel: the display went away (its X server closed the "
                              "connection)\n", game.stderr())
                assert_ended_in_order(self, game, gif, played)
                again = run_headless(["--play", game.recording], game.cwd)
                self.assertEqual(again.returncode, 0, again.stderr)

    def test_an_ending_signal_ends_the_run_while_the_x_server_is_stopped(self):
        # The X server stopped (kill -STOP): the game's next present waits inside Xlib
        # for an answer that does not come. An ending signal still ends the run at once
        # and in order: the recording whole, the GIF finished, the signal's line, its
        # status.
        for name, status, said in ENDING_SIGNALS_SAID:
            with self.subTest(name):
                x, game, gif, played = self.game_with_a_gif()
                stop_until_continued(self, x.processes[0])
                asked = time.monotonic()
                game.process.send_signal(getattr(signal, name))
                self.assertEqual(game.wait_exit(), status, game.stderr())
                self.assertLess(time.monotonic() - asked, PROMPTLY_S)
                self.assertEqual(game.stderr(), said)
                assert_ended_in_order(self, game, gif, played)


if __name__ == "__main__":
    unittest.main()
