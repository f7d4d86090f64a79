"""What the end-to-end tests share: the brombel program, a private X server to run it
in, the pictures a person would see and the demo files the game keeps.

The program and the helpers are named by the environment (CTest sets it):
  BROMBEL_BINARY        the brombel program
  BROMBEL_SOURCE_DIR    the source tree (for the logo file)
  BROMBEL_CLOSE_WINDOW  the close_window helper (window tests only)
"""

import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("BROMBEL_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "../..")))
BINARY = os.environ.get("BROMBEL_BINARY", os.path.join(SOURCE_DIR, "build/release/hosts/brombel"))
CLOSE_WINDOW = os.environ.get("BROMBEL_CLOSE_WINDOW", "")
CONVERT = "/usr/bin/convert"  # ImageMagick's; another "convert" may come first on PATH

WIDTH, HEIGHT = 320, 200
CENTRE = (160, 108)  # where the depth axis meets the screen
CREDITS = ("Brombel by Razo Starpilot\n razo.starpilot@example.org\n"
           " http://www.example.org/brombel/\n")
SHIP_RED = (170, 0, 0)
SHOT_YELLOW = (255, 255, 85)
KEY_D, KEY_ESC = 100, 27
PLAYFIELD_TOP = 16  # rows above hold the banner and the logo, which has red in it

STALE_FRAMES = 12  # how many frames old a window's picture may be when a busy server shows it
SETTLE_FRAMES = 20  # 0.2 s of play: well past the window's focus click allowance

# Every signal that would end a process and can be caught: each ends a run the orderly
# way, with exit status 128 + its number.
ENDING_SIGNALS = ("SIGHUP", "SIGINT", "SIGQUIT", "SIGPIPE", "SIGALRM", "SIGTERM", "SIGUSR1",
                  "SIGUSR2")

# Ending signals sent to a run: each one, its exit status and what the game says of it.
ENDING_SIGNALS_SAID = [
    ("SIGTERM", 143, "brombel: ended by SIGTERM\n"),
    ("SIGINT", 130, "brombel: ended by SIGINT (a break)\n"),
    ("SIGHUP", 129, "brombel: ended by SIGHUP (the terminal hung up)\n"),
]

# An input that never comes is a failure, never a hang: every wait has this bound.
TIMEOUT_S = float(os.environ.get("BROMBEL_E2E_TIMEOUT", "20"))


def require_tools(*tools):
    """Fails (not skips) when a tool is missing: make test installs them all."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if not os.access(CONVERT, os.X_OK):
        missing.append(CONVERT)
    if missing:
        raise RuntimeError("missing " + ", ".join(missing) + ": run scripts/install-deps.sh test")
    if "ImageMagick" not in subprocess.run([CONVERT, "-version"], capture_output=True,
                                           text=True).stdout:
        raise RuntimeError(CONVERT + " is not ImageMagick's: install imagemagick")


def wait_for(condition, what, timeout_s=TIMEOUT_S, poll_s=0.01):
    """Polls `condition` until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout_s
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout_s, what))
        time.sleep(poll_s)


# Pictures ---------------------------------------------------------------------------

def dac_to_8bit(level6):
    return (level6 * 255 + 31) // 63


def palette_of(dump):
    """The 256 colours of a --dump's DAC, as the screen shows them."""
    return [tuple(dac_to_8bit(v) for v in dump[64000 + 3 * i:64003 + 3 * i]) for i in range(256)]


class Picture:
    """An RGB picture, row by row."""

    def __init__(self, width, height, rgb):
        assert len(rgb) == width * height * 3, (width, height, len(rgb))
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    @classmethod
    def from_dump(cls, dump):
        """A --dump: 64,000 palette indices, then 256 DAC entries of 6-bit levels."""
        assert len(dump) == 64000 + 768, len(dump)
        colours = [bytes(colour) for colour in palette_of(dump)]
        return cls(WIDTH, HEIGHT, b"".join(colours[i] for i in dump[:64000]))

    @classmethod
    def from_file(cls, path):
        """A picture file ImageMagick reads (PNG here)."""
        size = subprocess.run([CONVERT, path, "-format", "%w %h", "info:-"], capture_output=True,
                              check=True, text=True).stdout.split()
        rgb = subprocess.run([CONVERT, path, "-depth", "8", "rgb:-"], capture_output=True,
                             check=True).stdout
        return cls(int(size[0]), int(size[1]), rgb)

    @classmethod
    def from_xwd(cls, xwd):
        """An X window dump; its header says the size (pixmap width and height)."""
        width, height = struct.unpack(">II", xwd[16:24])
        rgb = subprocess.run([CONVERT, "xwd:-", "-depth", "8", "rgb:-"], input=xwd,
                             capture_output=True, check=True).stdout
        return cls(width, height, rgb)

    @classmethod
    def animation(cls, path):
        """Every picture of a GIF as a viewer shows it, each with its delay in 1/100 s."""
        delays = subprocess.run([CONVERT, path, "-format", "%T ", "info:-"], capture_output=True,
                                check=True, text=True).stdout.split()
        rgb = subprocess.run([CONVERT, path, "-coalesce", "-depth", "8", "rgb:-"],
                             capture_output=True, check=True).stdout
        size = WIDTH * HEIGHT * 3
        assert len(rgb) == size * len(delays), (len(rgb), len(delays))
        return [(cls(WIDTH, HEIGHT, rgb[i * size:(i + 1) * size]), int(delay))
                for i, delay in enumerate(delays)]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def where(self, colour, top=0):
        """Every (x, y) of that colour, from row `top` down."""
        found = []
        target = bytes(colour)
        row_bytes = 3 * self.width
        for y in range(top, self.height):
            row = self.rgb[y * row_bytes:(y + 1) * row_bytes]
            start = 0
            while True:
                i = row.find(target, start)
                if i < 0:
                    break
                if i % 3 == 0:
                    found.append((i // 3, y))
                start = i + 1
        return found

    def box(self, colour, top=0):
        """(left, top, right, bottom) of that colour's pixels, or None."""
        points = self.where(colour, top)
        if not points:
            return None
        xs = [x for x, _ in points]
        ys = [y for _, y in points]
        return min(xs), min(ys), max(xs), max(ys)

    def rows(self, first, last):
        return self.rgb[first * 3 * self.width:(last + 1) * 3 * self.width]

    def scaled(self, width, height):
        """The picture in width x height by nearest neighbour alone, each pixel copied
        into the block whose pixel centres fall in it: what a window of a whole multiple
        of the shown shape shows."""
        source = lambda x, size, scaled: (2 * x + 1) * size // (2 * scaled)
        pixels = [self.rgb[3 * i:3 * i + 3] for i in range(self.width * self.height)]
        columns = [source(x, self.width, width) for x in range(width)]
        rows = {}
        out = []
        for y in range(height):
            sy = source(y, self.height, height)
            if sy not in rows:
                rows[sy] = b"".join(pixels[sy * self.width + sx] for sx in columns)
            out.append(rows[sy])
        return Picture(width, height, b"".join(out))

    def __eq__(self, other):
        return (self.width, self.height, self.rgb) == (other.width, other.height, other.rgb)

    def __hash__(self):
        return hash(self.rgb)

    def __repr__(self):
        return "<Picture %dx%d %016x>" % (self.width, self.height, hash(self.rgb) & (2**64 - 1))


# Demo files -------------------------------------------------------------------------

class Demo:
    """A demo file: its clock and its frames (key, dx, dy, buttons)."""

    def __init__(self, time_s, frames):
        self.time_s, self.frames = time_s, list(frames)

    @classmethod
    def parse(cls, text):
        """Whole lines only: a file still being written may end in half a line."""
        lines = text[:text.rfind("\n") + 1].splitlines()
        assert len(lines) >= 2 and lines[0] == "brombel-demo 1", text[:80]
        assert lines[1].startswith("time "), lines[1]
        frames = [tuple(int(v) for v in line.split(" ")) for line in lines[2:]
                  if not line.startswith("#")]
        assert all(len(f) == 4 for f in frames)
        return cls(int(lines[1][5:]), frames)

    @classmethod
    def read(cls, path):
        with open(path) as f:
            return cls.parse(f.read())

    def text(self, frames=None):
        frames = self.frames if frames is None else frames
        return "brombel-demo 1\ntime %d\n" % self.time_s + "".join(
            "%d %d %d %d\n" % f for f in frames)

    def write(self, path, frames=None):
        with open(path, "w") as f:
            f.write(self.text(frames))

    def motion(self, first=0, last=None):
        """The summed mouse counts of frames first .. last - 1."""
        part = self.frames[first:last]
        return sum(f[1] for f in part), sum(f[2] for f in part)

    def keys(self):
        return [f[0] for f in self.frames if f[0] != 0]


def recording_so_far(path):
    """What a recording being written holds so far, once it has begun: its header and a
    first whole frame line. None before that: no file yet, or the empty file by which
    the start-up check tries the name, which it makes and removes before the run."""
    try:
        with open(path) as f:
            text = f.read()
    except FileNotFoundError:
        return None
    if text[:text.rfind("\n") + 1].count("\n") < 3:
        return None
    return Demo.parse(text)


def check_gifsicle(test, path):
    """gifsicle reads the whole GIF, and has nothing to say but its summary."""
    info = subprocess.run(["gifsicle", "--info", path], capture_output=True, text=True)
    test.assertEqual((info.returncode, info.stderr), (0, ""), path)
    test.assertIn("320x200", info.stdout)


def gif_is_whole(path):
    """Whether a GIF file holds its blocks whole, from the header to the trailer and
    nothing after: a writer cut short leaves a block unfinished or no trailer."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:6] != b"GIF89a" or len(data) < 13:
        return False

    def colour_table(flags):
        return 3 * 2 ** ((flags & 7) + 1) if flags & 0x80 else 0

    def sub_blocks(i):
        while i < len(data) and data[i] != 0:
            i += 1 + data[i]
        return i + 1

    i = 13 + colour_table(data[10])
    while i < len(data):
        if data[i] == 0x3B:
            return i == len(data) - 1
        if data[i] == 0x21:  # an extension: its label, then sub-blocks
            i = sub_blocks(i + 2)
        elif data[i] == 0x2C:  # an image: descriptor, colours, LZW code size, sub-blocks
            if i + 10 > len(data):
                return False
            i = sub_blocks(i + 10 + colour_table(data[i + 9]) + 1)
        else:
            return False
    return False


def game_directory(with_logo=True):
    """A fresh working directory for the game, with the source tree's logo in it."""
    path = tempfile.mkdtemp(prefix="brombel-e2e-")
    if with_logo:
        os.mkdir(os.path.join(path, "rawfiler"))
        shutil.copy(os.path.join(SOURCE_DIR, "rawfiler", "brombel.raw"),
                    os.path.join(path, "rawfiler"))
    return path


def run_headless(args, cwd, timeout_s=TIMEOUT_S * 3, env=None):
    return subprocess.run([BINARY, "--headless"] + args, cwd=cwd, capture_output=True, text=True,
                          timeout=timeout_s, env=env)


def replay(demo, frames, cwd):
    """The picture after `frames` frames of `demo`, played headless in `cwd`."""
    demo_path = os.path.join(cwd, "replay-%d.demo" % os.getpid())
    dump_path = os.path.join(cwd, "replay-%d.bin" % os.getpid())
    demo.write(demo_path, demo.frames[:frames])
    run = run_headless(["--play", demo_path, "--frames", str(frames), "--dump", dump_path], cwd)
    assert run.returncode == 0, run.stderr
    assert os.path.exists(dump_path), "frame %d ended the game: no picture" % frames
    with open(dump_path, "rb") as f:
        picture = Picture.from_dump(f.read())
    os.unlink(demo_path)
    os.unlink(dump_path)
    return picture


def frame_showing(picture, demo, candidates, cwd):
    """The number of frames of `demo` after which the game's picture is exactly
    `picture` (scaled to its size where it is larger), among `candidates`; None when no
    candidate gives it."""
    for frames in candidates:
        if not 0 <= frames <= len(demo.frames):
            continue
        shown = replay(demo, frames, cwd)
        if (picture.width, picture.height) != (shown.width, shown.height):
            shown = shown.scaled(picture.width, picture.height)
        if shown == picture:
            return frames
    return None


# The X server -----------------------------------------------------------------------

def read_line(fd, timeout_s, what):
    """One line from a pipe, as a process writes it when it is ready; "" when the
    process ended first (end of file)."""
    text = b""
    deadline = time.monotonic() + timeout_s
    while not text.endswith(b"\n"):
        left_s = deadline - time.monotonic()
        if left_s <= 0 or not select.select([fd], [], [], left_s)[0]:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout_s, what))
        part = os.read(fd, 64)
        if not part:
            break
        text += part
    return text.decode()


def assert_ended_in_order(test, game, gif, played):
    """What a run cut short keeps: no credits, its GIF finished, and its recording in
    whole lines with at least the `played` frames it had."""
    test.assertEqual(game.stdout(), "", "no credits")
    test.assertTrue(gif_is_whole(gif))
    with open(game.recording) as f:
        test.assertTrue(f.read().endswith("\n"))
    test.assertGreaterEqual(game.frames(), played)


def stop_until_continued(test, process):
    """Stops a display server (SIGSTOP) and returns once the kernel says it is stopped;
    the test's cleanup lets it go on (cleanups run last added first: add this after the
    server's own)."""
    test.addCleanup(lambda: process.poll() is None and os.kill(process.pid, signal.SIGCONT))
    os.kill(process.pid, signal.SIGSTOP)

    def stopped():
        with open("/proc/%d/stat" % process.pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "T"

    wait_for(stopped, "the display server to be stopped")


def end_processes(processes):
    """Ends a display's helper processes, the last started first: asked, then told."""
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
        try:
            process.wait(timeout=TIMEOUT_S)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class XServer:
    """Xvfb on a display of its own, optionally with openbox managing its windows."""

    FIRST_DISPLAY = 90

    def __init__(self, window_manager=False):
        require_tools("Xvfb", "xdotool", "xwd", "xwininfo", "xprop")
        self.processes = []
        self.display = None
        self.scratch = tempfile.mkdtemp(prefix="brombel-e2e-x-")
        for number in range(self.FIRST_DISPLAY, self.FIRST_DISPLAY + 100):
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists(
                    "/tmp/.X11-unix/X%d" % number):
                continue
            # The server writes its display number to -displayfd once it takes
            # connections, and ends (end of file) when another took the number first.
            # -noreset: a server that resets when its last client leaves refuses the next
            # game for a moment.
            ready, ready_to_write = os.pipe()
            xvfb = subprocess.Popen(
                ["Xvfb", ":%d" % number, "-nolisten", "tcp", "-noreset", "-displayfd",
                 str(ready_to_write), "-screen", "0", "1024x768x24"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(ready_to_write,))
            os.close(ready_to_write)
            try:
                answer = read_line(ready, TIMEOUT_S, "Xvfb on :%d" % number)
            finally:
                os.close(ready)
            if answer.strip() == str(number):
                self.display = ":%d" % number
                self.processes.append(xvfb)
                break
            xvfb.kill()
            xvfb.wait()
        assert self.display is not None, "no free display from :%d" % self.FIRST_DISPLAY
        self.env = dict(os.environ, DISPLAY=self.display, SDL_VIDEODRIVER="x11")
        self.env.pop("WAYLAND_DISPLAY", None)
        if window_manager:
            require_tools("openbox")
            # On a fresh machine openbox's first start would build the font cache: build
            # it first, so that the wait below is for openbox alone.
            if shutil.which("fc-cache"):
                subprocess.run(["fc-cache"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # openbox owns the screen (and says so on the root window) some time before
            # it reads its events: a window mapped in between waits for an event that
            # never comes. Its --startup command runs only once it really runs.
            running = os.path.join(self.scratch, "openbox-running")
            openbox = subprocess.Popen(
                ["openbox", "--sm-disable", "--startup", "touch " + running], env=self.env,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.processes.append(openbox)

            def started():
                if openbox.poll() is not None:
                    raise AssertionError("openbox ended at start, status %d" % openbox.returncode)
                return os.path.exists(running)

            wait_for(started, "openbox to run its startup command")

    def run(self, args, check=True, binary=False):
        # A tool that gets no answer from the server fails, rather than waits for ever.
        return subprocess.run(args, env=self.env, capture_output=True, check=check,
                              stdin=subprocess.DEVNULL, text=not binary, timeout=TIMEOUT_S)

    def stop(self):
        end_processes(self.processes)
        shutil.rmtree(self.scratch, ignore_errors=True)


class XServerTestCase(unittest.TestCase):
    """A test class with an X server of its own for all its tests."""

    WINDOW_MANAGER = False

    @classmethod
    def setUpClass(cls):
        cls.x = XServer(window_manager=cls.WINDOW_MANAGER)

    @classmethod
    def tearDownClass(cls):
        cls.x.stop()

    def start_game(self, *args, cwd=None, record=True, time_s=1234, closed=(), **scale):
        if cwd is None:
            cwd = game_directory()
            self.addCleanup(shutil.rmtree, cwd, ignore_errors=True)
        game = Game(self.x, cwd, list(args), record=record, time_s=time_s, closed=closed, **scale)
        self.addCleanup(shutil.rmtree, game.out_dir, ignore_errors=True)
        self.addCleanup(game.stop)  # first of these three to run
        return game


# The game in a window ----------------------------------------------------------------

class GameRun:
    """What every game a test starts has, on any display: its `process`, what it wrote
    to `out_path` and `err_path`, and the recording at `recording` of what it read."""

    def stdout(self):
        with open(self.out_path) as f:
            return f.read()

    def stderr(self):
        with open(self.err_path) as f:
            return f.read()

    def demo(self):
        return Demo.read(self.recording)

    def frames(self):
        return len(self.demo().frames)

    def wait_frames(self, count, what=None):
        """Waits until the recording holds `count` frames; returns the demo."""
        return wait_for(lambda: (lambda d: d if len(d.frames) >= count else None)(self.demo()),
                        what or "%d frames" % count)

    def demo_holding(self, count):
        """The recording once it holds `count` frames, or once the game has ended (then it
        holds every frame it ever will). A frame's line reaches the file only when the
        next frame begins, but the window may show that frame's picture before: a picture
        is judged only against frames whose input is in the file."""
        def holding():
            ended = self.process.poll() is not None
            demo = self.demo()
            return demo if ended or len(demo.frames) >= count else None
        return wait_for(holding, "the recording to hold %d frames" % count)

    def frame_of(self, picture, candidates):
        """The frame among `candidates` after which the game's picture is `picture`."""
        candidates = list(candidates)
        demo = self.demo_holding(max(candidates, default=0))
        return frame_showing(picture, demo, candidates, self.cwd)

    def wait_exit(self, timeout_s=TIMEOUT_S):
        return self.process.wait(timeout=timeout_s)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class GameProcess(GameRun):
    """A game in a window on an X server (`x`)."""

    def _find_window(self):
        if self.process.poll() is not None:
            raise AssertionError("brombel ended at start, status %d: %s"
                                 % (self.process.returncode, self.stderr()))
        found = self.x.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                            str(self.process.pid), "--name", "^Brombel$"], check=False)
        ids = found.stdout.split()
        return ids[0] if ids else None



class Game(GameProcess):
    """brombel in a 320 x 200 window (--scale 1 --square-pixels: one pixel a pixel), or
    at the scale `scale_args` ask for (then `ship_at` is where the ship's red shows at
    the start)."""

    def __init__(self, x, cwd, args, record=True, time_s=1234, closed=(),
                 scale_args=("--scale", "1", "--square-pixels"), ship_at=(160, 79)):
        """`record`: True for session.demo in `cwd`, a path for elsewhere, False for none.
        `closed`: the standard streams (1, 2) the game starts with closed."""
        self.x, self.cwd = x, cwd
        self.ship_at = ship_at
        self.recording = (os.path.join(cwd, "session.demo") if record is True else record or None)
        command = [BINARY] + list(scale_args) + ["--time", str(time_s)] + args
        if record:
            command += ["--record", self.recording]
        self.out_dir = tempfile.mkdtemp(prefix="brombel-e2e-out-")
        self.out_path = os.path.join(self.out_dir, "out")
        self.err_path = os.path.join(self.out_dir, "err")
        # Settings, state and pictures folders of this game's own: never the machine's,
        # never what an earlier test left there.
        self.config_dir = os.path.join(self.out_dir, "config")
        self.state_dir = os.path.join(self.out_dir, "state")
        self.pictures_dir = os.path.join(self.out_dir, "pictures")
        env = dict(x.env, XDG_CONFIG_HOME=self.config_dir, XDG_STATE_HOME=self.state_dir,
                   XDG_PICTURES_DIR=self.pictures_dir)
        with open(self.out_path, "w") as out, open(self.err_path, "w") as err:
            self.process = subprocess.Popen(command, cwd=cwd, env=env, stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL,
                                            preexec_fn=lambda: [os.close(fd) for fd in closed])
        try:
            self._wait_until_playing(record)
        except BaseException:
            self.stop()  # a game that never got going is not left behind
            shutil.rmtree(self.out_dir, ignore_errors=True)
            raise

    def _wait_until_playing(self, record):
        self.window = wait_for(self._find_window, "the game's window")
        # The window is up once it shows the game's first picture, and the game's once
        # it has the focus and has captured the mouse (a desktop may take its time).
        wait_for(lambda: self.grab().pixel(*self.ship_at) == SHIP_RED, "the first picture")
        wait_for(self.pointer_confined, "the game to capture the mouse", poll_s=0.1)
        if record:
            # A press this soon after the window took the focus would be taken for the
            # click that focused it, and not fire: let the game run a little first.
            self.wait_frames(self.frames() + SETTLE_FRAMES)

    # What a person sees and reads.
    def grab(self):
        """The window's picture, as on the screen."""
        grabbed = self.x.run(["xwd", "-silent", "-id", self.window], check=False, binary=True)
        if grabbed.returncode != 0:
            status = self.process.poll()
            raise AssertionError("no picture of window %s (brombel %s): %s" % (
                self.window, "running" if status is None else "ended, status %d" % status,
                self.stderr()[-500:]))
        return Picture.from_xwd(grabbed.stdout)

    def geometry(self):
        info = self.x.run(["xwininfo", "-id", self.window]).stdout
        field = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                field("Height"))

    def pointer(self):
        location = self.x.run(["xdotool", "getmouselocation", "--shell"]).stdout
        values = dict(line.split("=") for line in location.split())
        return int(values["X"]), int(values["Y"])

    def pointer_confined(self, put_back=True):
        """Whether the pointer stays in the window when sent to the screen's corner, as
        it does while the game has the mouse (an absolute move is no motion for it).
        A pointer that got out is put back in the window, where a desktop without a
        window manager gives the focus."""
        left, top, width, height = self.geometry()
        self.x.run(["xdotool", "mousemove", "0", "0"])
        x, y = self.pointer()
        if left <= x < left + width and top <= y < top + height:
            return True
        if put_back:
            self.x.run(["xdotool", "mousemove", "--window", self.window, "160", "100"])
        return False

    def window_exists(self):
        return self.x.run(["xwininfo", "-id", self.window], check=False).returncode == 0

    def grab_with_frames(self):
        """A picture, and the frames it can be the picture of (see frame_showing), the
        likeliest first. The window shows a frame some refreshes old at most, but the X
        server may draw it later still when it is busy."""
        before = self.frames()
        picture = self.grab()
        after = self.frames()
        candidates = range(max(0, before - STALE_FRAMES), after + 2)
        return picture, sorted(candidates, key=lambda frames: abs(frames - before))

    # Input, as the desktop delivers it.
    def key(self, *keys):
        """Presses and releases each key or chord (xdotool's names, "ctrl+c")."""
        sent = self.x.run(["xdotool", "key", "--window", self.window] + list(keys), check=False)
        if sent.returncode != 0:
            # A key that ends the game finds the window gone before it is released; held
            # down on the server, it would spoil every key the next game gets.
            held = sorted({part for chord in keys for part in chord.split("+")})
            self.x.run(["xdotool", "keyup"] + held, check=False)

    def type_keys(self, *keys):
        """Presses and releases each key or chord as a keyboard does, through the X
        server's own keyboard (XTEST) to the window with the focus, once that is the
        game's. Unlike key(), whose events the window alone gets and the server's
        keyboard never holds, a key held here is held for every client: a game that
        loses and regains the focus between the Alt and the Enter of a chord (as going
        fullscreen makes it) finds the Alt still down, as with a real keyboard."""
        wait_for(lambda: self.x.run(["xdotool", "getwindowfocus"]).stdout.strip() == self.window,
                 "the game's window to have the focus")
        self.x.run(["xdotool", "key"] + list(keys))

    def move(self, dx, dy, step=50):
        """Relative motion in device counts, in steps of at most `step`."""
        while dx or dy:
            sx = max(-step, min(step, dx))
            sy = max(-step, min(step, dy))
            self.x.run(["xdotool", "mousemove_relative", "--", str(sx), str(sy)])
            dx, dy = dx - sx, dy - sy

    def move_and_wait(self, dx, dy):
        """Moves and waits until the game has read all of the motion."""
        start = self.frames()
        target = tuple(a + b for a, b in zip(self.demo().motion(), (dx, dy)))
        self.move(dx, dy)
        wait_for(lambda: self.demo().motion() == target, "the game to read %+d, %+d" % (dx, dy))
        return start

    def button_down(self):
        """Presses the left button and waits until a frame has read it held."""
        start = self.frames()
        self.x.run(["xdotool", "mousedown", "1"])
        return wait_for(lambda: next((start + i for i, f in enumerate(self.demo().frames[start:])
                                      if f[3] & 1), None), "a frame to read the button")

    def button_up(self):
        start = self.frames()
        self.x.run(["xdotool", "mouseup", "1"])
        return wait_for(lambda: next((start + i for i, f in enumerate(self.demo().frames[start:])
                                      if not f[3] & 1), None), "a frame to read the release")

    def click(self):
        self.button_down()
        self.button_up()

