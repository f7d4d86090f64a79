"""The game under a real Wayland compositor: a headless sway of the test's own (no GPU,
pixman's software drawing), read with grim, typed to with wtype and moved with the
tests' own virtual pointer (BROMBEL_VIRTUAL_POINTER, wlroots' virtual pointer
protocol). sway refuses to run as root: a root test runs it as an ordinary user of
its own making, in a runtime folder of its own, and talks to it as root.
"""

import grp
import json
import os
import pwd
import shutil
import socket
import struct
import subprocess
import tempfile

from brombel_e2e import (BINARY, GameRun, SETTLE_FRAMES, SHIP_RED, TIMEOUT_S, Picture,
                         end_processes, read_line, wait_for)

VIRTUAL_POINTER = os.environ.get("BROMBEL_VIRTUAL_POINTER", "")
SWAY_USER = "brombel-e2e"
OUTPUT = "HEADLESS-1"
APP_ID = "brombel"  # dist/brombel.desktop: the desktop finds the launcher and icon by it
SEAT_POINTER, SEAT_KEYBOARD = 1, 2  # wl_seat capabilities

# sway's IPC (i3's): a message is "i3-ipc", its payload's length and its type (each 32
# bits, the machine's byte order), then the payload; the answer has the same header.
IPC_MAGIC = b"i3-ipc"
IPC_HEADER = struct.Struct("=6sII")
IPC_TYPES = {"command": 0, "get_outputs": 3, "get_tree": 4, "get_version": 7, "get_seats": 101}

# No gaps, no borders: the window's rectangle is the game's picture, as under X. The
# game floats, at the size it asks for, as a game does on a tiling desktop. sway 1.7
# lets a client lock the pointer only where a seat's configuration allows it.
CONFIG = """\
output {output} resolution {width}x{height} scale {scale}
default_border none
default_floating_border none
for_window [app_id="{app_id}"] floating enable
seat * pointer_constraint enable
"""


def require_wayland_tools():
    missing = [tool for tool in ("sway", "grim", "wtype") if shutil.which(tool) is None]
    if not (VIRTUAL_POINTER and os.access(VIRTUAL_POINTER, os.X_OK)):
        missing.append("the virtual_pointer test tool (BROMBEL_VIRTUAL_POINTER)")
    if missing:
        raise RuntimeError("missing " + ", ".join(missing) + ": run scripts/install-deps.sh test")


def sway_user():
    """(uid, gid) to run sway as: our own, or an ordinary user made for it when root."""
    if os.geteuid() != 0:
        return os.getuid(), os.getgid()
    try:
        entry = pwd.getpwnam(SWAY_USER)
    except KeyError:
        # Another test may make it at the same moment: what counts is that it exists.
        subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", SWAY_USER], capture_output=True)
        entry = pwd.getpwnam(SWAY_USER)
    return entry.pw_uid, entry.pw_gid


def ppm_picture(data):
    """A binary PPM (P6, 8 bits), as grim writes it."""
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        start = i
        while not data[i:i + 1].isspace():
            i += 1
        fields.append(data[start:i])
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    width, height = int(fields[1]), int(fields[2])
    return Picture(width, height, data[i + 1:i + 1 + 3 * width * height])


class Sway:
    """A headless sway with one output, a keyboard and a pointer on its seat."""

    def __init__(self, width=1024, height=768, scale=1):
        """An output of width x height real pixels; `scale` is set once sway is up, as
        a player sets it (output ... scale, as swaymsg sends it)."""
        require_wayland_tools()
        self.width, self.height, self.scale = width, height, 1
        self.processes = []
        self.scratch = tempfile.mkdtemp(prefix="brombel-e2e-sway-")
        uid, gid = sway_user()
        os.chmod(self.scratch, 0o755)
        self.runtime = os.path.join(self.scratch, "run")
        home = os.path.join(self.scratch, "home")
        for folder in (self.runtime, home):
            os.mkdir(folder, 0o700)
            os.chown(folder, uid, gid)
        config = os.path.join(self.scratch, "config")
        with open(config, "w") as f:
            f.write(CONFIG.format(output=OUTPUT, width=width, height=height, scale=1,
                                  app_id=APP_ID))
        self.socket = os.path.join(self.runtime, "sway-ipc.sock")
        sway_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
                    "XDG_RUNTIME_DIR": self.runtime, "SWAYSOCK": self.socket,
                    "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
                    "WLR_LIBINPUT_NO_DEVICES": "1"}
        self.log_path = os.path.join(self.scratch, "sway.log")
        with open(self.log_path, "w") as log:
            self.sway = subprocess.Popen(
                ["sway", "--config", config], env=sway_env, stdin=subprocess.DEVNULL,
                stdout=log, stderr=log, user=uid, group=gid, extra_groups=[])
        self.processes.append(self.sway)
        try:
            self._wait_until_ready()
            if scale != 1:
                self.command("output", OUTPUT, "scale", str(scale))
                wait_for(lambda: [o["scale"] for o in self.message("get_outputs")] == [scale],
                         "the output to be at scale %d" % scale)
                self.scale = scale
                self.point_at(width // (2 * scale), height // (2 * scale))
        except BaseException:
            self.stop()
            raise

    def _wait_until_ready(self):
        def answers():
            if self.sway.poll() is not None:
                raise AssertionError("sway ended at start, status %d: %s"
                                     % (self.sway.returncode, self.log()))
            try:
                return self.message("get_version")
            except OSError:  # no socket yet, or not yet listening
                return None

        wait_for(answers, "sway's IPC socket to answer", poll_s=0.05)
        # The Wayland socket is made before the IPC one; the runtime folder is ours alone.
        sockets = [name for name in os.listdir(self.runtime)
                   if name.startswith("wayland-") and not name.endswith(".lock")]
        assert len(sockets) == 1, sockets
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=sockets[0],
                        SWAYSOCK=self.socket, SDL_VIDEODRIVER="wayland")
        self.env.pop("DISPLAY", None)
        # A desk has a keyboard and a mouse before a game starts: our pointer holds both.
        self.pointer = subprocess.Popen([VIRTUAL_POINTER], env=self.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.processes.append(self.pointer)
        said = read_line(self.pointer.stdout.fileno(), TIMEOUT_S, "the virtual pointer")
        assert said == "ready\n", said
        wanted = SEAT_POINTER | SEAT_KEYBOARD
        wait_for(lambda: all(seat["capabilities"] & wanted == wanted
                             for seat in self.message("get_seats")),
                 "the seat to have a keyboard and a pointer", poll_s=0.05)
        self.point_at(self.width // (2 * self.scale), self.height // (2 * self.scale))

    def log(self):
        with open(self.log_path) as f:
            return f.read()[-2000:]

    def message(self, kind, *command):
        """An IPC message of that type (a command's words as its payload); sway's answer
        as JSON. Spoken here rather than through swaymsg, which gives up on an answer
        after a few seconds of its own: a busy machine's sway answers later, and the
        wait is for the answer, within the tests' bound."""
        payload = " ".join(command).encode()
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as ipc:
            ipc.settimeout(TIMEOUT_S)
            ipc.connect(self.socket)
            ipc.sendall(IPC_HEADER.pack(IPC_MAGIC, len(payload), IPC_TYPES[kind]) + payload)

            def receive(count):
                data = b""
                while len(data) < count:
                    part = ipc.recv(count - len(data))
                    if not part:
                        raise AssertionError("sway closed its IPC socket before it answered %s"
                                             % kind)
                    data += part
                return data

            magic, length, answer_type = IPC_HEADER.unpack(receive(IPC_HEADER.size))
            assert (magic, answer_type) == (IPC_MAGIC, IPC_TYPES[kind]), (magic, answer_type)
            return json.loads(receive(length))

    def command(self, *command):
        for result in self.message("command", *command):
            assert result["success"], result

    def windows(self):
        """Every window (view) in sway's tree."""
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.message("get_tree"))
        return found

    def pointer_command(self, line):
        self.pointer.stdin.write(line + "\n")
        self.pointer.stdin.flush()
        said = read_line(self.pointer.stdout.fileno(), TIMEOUT_S, "the virtual pointer: " + line)
        assert said == "ok\n", said

    def point_at(self, x, y):
        """The pointer to (x, y) of the desktop, in its own (logical) units."""
        width, height = self.width // self.scale, self.height // self.scale
        self.pointer_command("at %d %d %d %d" % (x, y, width, height))

    def keys(self, *arguments):
        """wtype with these arguments: its keyboard is a new one each time, and the
        client learns its keys (the keymap) before it gets them."""
        subprocess.run(["wtype"] + list(arguments), env=self.env, check=True, timeout=TIMEOUT_S,
                       stdin=subprocess.DEVNULL)

    def grab(self, rect=None):
        """The output's picture in its real pixels, or a rectangle of it (logical)."""
        command = ["grim", "-t", "ppm"]
        if rect is not None:
            command += ["-g", "%d,%d %dx%d" % rect]
        done = subprocess.run(command + ["-"], env=self.env, capture_output=True,
                              timeout=TIMEOUT_S)
        assert done.returncode == 0, done.stderr
        return ppm_picture(done.stdout)

    def stop(self):
        end_processes(self.processes)
        if hasattr(self, "pointer"):
            for pipe in (self.pointer.stdin, self.pointer.stdout):
                try:
                    pipe.close()
                except OSError:
                    pass  # a pointer that died with input unread
        shutil.rmtree(self.scratch, ignore_errors=True)


class WaylandGame(GameRun):
    """brombel in a window on `sway`, as Game is on an X server: --scale 1
    --square-pixels by default, recording, its streams and folders its own."""

    def __init__(self, sway, cwd, args, scale_args=("--scale", "1", "--square-pixels"),
                 time_s=1234):
        self.sway, self.cwd = sway, cwd
        self.recording = os.path.join(cwd, "session.demo")
        command = [BINARY] + list(scale_args) + ["--time", str(time_s), "--record",
                                                 self.recording] + list(args)
        self.out_dir = tempfile.mkdtemp(prefix="brombel-e2e-out-")
        self.out_path = os.path.join(self.out_dir, "out")
        self.err_path = os.path.join(self.out_dir, "err")
        self.pictures_dir = os.path.join(self.out_dir, "pictures")
        env = dict(sway.env, XDG_CONFIG_HOME=os.path.join(self.out_dir, "config"),
                   XDG_PICTURES_DIR=self.pictures_dir)
        if "LSAN_OPTIONS" in env:
            # The sanitizer build: memory errors are still caught, leaks are left to the X
            # tests. Here SDL draws through Mesa's EGL, which is unloaded before the leak
            # report (its leaks then name no module to suppress), and the full unwinder
            # on its thousands of allocations would take longer than any wait.
            env["LSAN_OPTIONS"] = "detect_leaks=0"
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                         "detect_leaks=0"]))
        sway.pointer_command("keyboard")  # the seat's keyboard again after any wtype
        with open(self.out_path, "w") as out, open(self.err_path, "w") as err:
            self.process = subprocess.Popen(command, cwd=cwd, env=env, stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL)
        try:
            self.node = wait_for(self._find_window, "the game's window in sway's tree")
            wait_for(lambda: self.grab().where(SHIP_RED), "the first picture")
            self._wait_captured()
            self.wait_frames(self.frames() + SETTLE_FRAMES)
        except BaseException:
            self.stop()
            shutil.rmtree(self.out_dir, ignore_errors=True)
            raise

    def _find_window(self):
        if self.process.poll() is not None:
            raise AssertionError("brombel ended at start, status %d: %s" % (self.process.returncode, self.stderr()))
        for node in self.sway.windows():
            if node["pid"] == self.process.pid and node.get("visible"):
                return node
        return None

    def _wait_captured(self):
        # Captured, the game reads the pointer's motion as the mouse's; before that, the
        # motion is the desktop's and the recording has none of it. Each try is judged
        # after a few frames the game played once the motion had reached the compositor.
        def read_a_count():
            before = self.demo().motion()
            self.sway.pointer_command("move 1 0")
            self.wait_frames(self.frames() + 3)
            return self.demo().motion() != before

        wait_for(read_a_count, "the game to capture the mouse", poll_s=0)
        self.move_and_wait(-1, 0)

    def refresh(self):
        self.node = self._find_window() or self.node
        return self.node

    def rect(self):
        r = self.node["rect"]
        return r["x"], r["y"], r["width"], r["height"]

    def grab(self):
        return self.sway.grab(self.rect())

    def move_and_wait(self, dx, dy, step=50):
        start = self.frames()
        target = tuple(a + b for a, b in zip(self.demo().motion(), (dx, dy)))
        while dx or dy:
            sx, sy = max(-step, min(step, dx)), max(-step, min(step, dy))
            self.sway.pointer_command("move %d %d" % (sx, sy))
            dx, dy = dx - sx, dy - sy
        wait_for(lambda: self.demo().motion() == target, "the game to read the motion")
        return start

    def button(self, down):
        """Presses or releases the left button; the first frame after that reads it so."""
        start = self.frames()
        self.sway.pointer_command("down" if down else "up")
        return wait_for(lambda: next((start + i for i, f in enumerate(self.demo().frames[start:])
                                      if bool(f[3] & 1) == down), None),
                        "a frame to read the button " + ("held" if down else "let go"))

