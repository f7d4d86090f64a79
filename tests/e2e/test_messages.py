"""What the program echoes of a name it was given reaches the terminal escaped: a path
on the command line, a link's target, a demo's file name before its line number, the
display the environment names. A terminal takes ESC and BEL for orders (retitle the
window, recolour the text), so a name holding them must show as \\x1b and \\x07, never
as the bytes."""

import os
import resource
import shutil
import signal
import subprocess
import unittest

from brombel_e2e import BINARY, TIMEOUT_S, game_directory

# Retitles the terminal's window and turns its text red, where a terminal obeys it.
HOSTILE = "\x1b]0;PWNED\x07\x1b[31m"
SHOWN = "\\x1b]0;PWNED\\x07\\x1b[31m"
GOOD_DEMO = "brombel-demo 1\ntime 5\n0 0 0 0\n"
BREAK = "brombel-demo 1\ntime 5\n0 0 0 0\n3 0 0 0\n"  # a Ctrl+C: a run cut short


def without_displays():
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}


class EchoedNamesTest(unittest.TestCase):

    def setUp(self):
        self.cwd = game_directory()
        self.addCleanup(shutil.rmtree, self.cwd)
        self.hostile_dir = os.path.join(self.cwd, HOSTILE)  # a folder of that name
        os.mkdir(self.hostile_dir)

    def hostile(self, name, text=None):
        """A path in the hostile folder, holding `text` when it is given."""
        path = os.path.join(self.hostile_dir, name)
        if text is not None:
            with open(path, "w") as f:
                f.write(text)
        return path

    def dangling_link(self):
        link = os.path.join(self.cwd, "link.bin")
        os.symlink(os.path.join(self.hostile_dir, "gone", "nothing.bin"), link)
        return link

    def says_escaped(self, args, said, env=None, limit_file_bytes=None):
        def small_files():
            # A write past the limit fails with EFBIG instead of killing the program.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_bytes, limit_file_bytes))
        run = subprocess.run([BINARY] + args, cwd=self.cwd, capture_output=True,
                             timeout=TIMEOUT_S * 3, env=env,
                             preexec_fn=small_files if limit_file_bytes else None)
        err = run.stderr.decode("utf-8", "surrogateescape")
        self.assertNotEqual(run.returncode, 0, err)
        for byte in ("\x1b", "\x07"):
            self.assertNotIn(byte, err)
        self.assertIn(said.replace("HOSTILE", SHOWN), err)

    def test_a_path_from_the_command_line_is_shown_escaped(self):
        d = "%s/HOSTILE/" % self.cwd
        cases = [
            ("a demo that is not there",
             lambda: ["--headless", "--play", self.hostile("none.demo")],
             "cannot read '%snone.demo': No such file" % d),
            ("a demo's bad line",
             lambda: ["--headless", "--play", self.hostile("bad.demo", "junk\n")],
             "brombel: %sbad.demo:1: missing header" % d),
            ("a replay link made of a bad demo",
             lambda: ["--replay-link", self.hostile("bad.demo", "junk\n")],
             "brombel: %sbad.demo:1: missing header" % d),
            ("a dump in a folder that is not there",
             lambda: ["--headless", "--frames", "1", "--dump", self.hostile("gone/d.bin")],
             "cannot write '%sgone/d.bin': No such file" % d),
            ("a recording in a folder that is not there",
             lambda: ["--headless", "--frames", "1", "--record", self.hostile("gone/r.demo")],
             "cannot write '%sgone/r.demo': No such file" % d),
            ("a GIF in a folder that is not there",
             lambda: ["--headless", "--frames", "1", "--gif", self.hostile("gone/a.gif")],
             "cannot write '%sgone/a.gif': No such file" % d),
            ("a link to nothing", lambda: ["--headless", "--frames", "1", "--dump", self.dangling_link()],
             "the link points at nothing ('%sgone/nothing.bin')" % d),
            ("two outputs in one file",
             lambda: ["--headless", "--frames", "1", "--dump", self.hostile("x"), "--screenshot",
                      self.hostile("x")],
             "--dump '%sx' and --screenshot '%sx' name the same file" % (d, d)),
            ("a picture the break kept from being written",
             lambda: ["--headless", "--play", self.hostile("break.demo", BREAK), "--screenshot",
                      self.hostile("s.png")],
             "no screenshot written to '%ss.png': the run was cut short" % d),
        ]
        for name, args, said in cases:
            with self.subTest(name):
                self.says_escaped(args(), said)

    def test_a_recording_that_stops_for_a_full_disk_names_its_file_escaped(self):
        frames = "".join("0 1 1 0\n" for _ in range(20000))
        demo = self.hostile("long.demo", "brombel-demo 1\ntime 5\n" + frames)
        self.says_escaped(["--headless", "--play", demo, "--record", self.hostile("r.demo")],
                          "cannot write '%s/HOSTILE/r.demo': File too large" % self.cwd,
                          limit_file_bytes=64 * 1024)

    def test_the_display_the_environment_names_is_shown_escaped(self):
        cases = [
            ("DISPLAY", dict(without_displays(), DISPLAY=HOSTILE), "DISPLAY is 'HOSTILE'"),
            ("WAYLAND_DISPLAY", dict(without_displays(), WAYLAND_DISPLAY=HOSTILE,
                                     XDG_RUNTIME_DIR=self.cwd),
             "WAYLAND_DISPLAY is 'HOSTILE'"),
        ]
        for name, env, said in cases:
            with self.subTest(name):
                run = subprocess.run([BINARY, "--frames", "1"], cwd=self.cwd, env=env,
                                     capture_output=True, timeout=TIMEOUT_S)
                if b"this build has no window" in run.stderr:
                    self.skipTest("a build without a window")
                self.says_escaped(["--frames", "1"], said, env=env)


if __name__ == "__main__":
    unittest.main()
