"""The files a run writes, into what is there: a FIFO read by another program gets its
data whole, and a reader that goes ends the run as SIGPIPE; a full disk leaves an old
file whole and nothing beside it."""

import os
import resource
import shutil
import signal
import subprocess
import sys
import unittest

from brombel_e2e import BINARY, TIMEOUT_S, Demo, game_directory, run_headless

OUTPUTS = ("--dump", "--screenshot", "--gif", "--record")

# A program reading a FIFO as cat does, leaving at the first end of file (or once it has
# `limit` bytes, when given one). It opens the FIFO before any writer does and says so:
# a run started after its line finds a reader there.
READER = r"""
import os, select, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
limit = int(sys.argv[3]) if len(sys.argv) > 3 else None
print("ready", flush=True)
got = 0
with open(sys.argv[2], "wb") as out:
    while limit is None or got < limit:
        select.select([fd], [], [])  # data, or every writer gone after one came
        try:
            data = os.read(fd, 1 << 16)
        except BlockingIOError:
            continue
        if not data:
            break
        out.write(data)
        out.flush()
        got += len(data)
"""


def file_size_limit(size):
    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


class OutputsTest(unittest.TestCase):

    def setUp(self):
        self.cwd = game_directory()
        self.addCleanup(shutil.rmtree, self.cwd)

    def path(self, name):
        return os.path.join(self.cwd, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def start_reader(self, fifo, out, limit=None):
        reader = subprocess.Popen([sys.executable, "-c", READER, fifo, out] +
                                  ([str(limit)] if limit else []),
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: reader.poll() is None and (reader.kill(), reader.wait()))
        self.assertEqual(reader.stdout.readline(), "ready\n")
        return reader

    def test_each_output_into_a_fifo_reaches_its_reader_whole(self):
        # What the same run writes into plain files is what the reader must get.
        run_args = ["--frames", "100", "--time", "5"]
        made = run_headless(run_args + [arg for option in OUTPUTS
                                        for arg in (option, "plain" + option)], self.cwd)
        self.assertEqual(made.returncode, 0, made.stderr)
        os.mkfifo(self.path("fifo"))
        for option in OUTPUTS:
            with self.subTest(option):
                reader = self.start_reader(self.path("fifo"), self.path("got"))
                run = run_headless(run_args + [option, "fifo"], self.cwd)
                self.assertEqual(run.returncode, 0, run.stderr)
                reader.communicate(timeout=TIMEOUT_S)
                self.assertEqual(self.read("got"), self.read("plain" + option))

    def test_a_fifo_with_no_reader_is_refused_before_the_run(self):
        os.mkfifo(self.path("fifo"))
        for option in OUTPUTS:
            with self.subTest(option):
                run = run_headless(["--frames", "5", option, "fifo"], self.cwd)
                self.assertEqual((run.returncode, run.stderr),
                                 (2, "brombel: cannot write 'fifo': no program is reading "
                                  "the FIFO\n"))

    def test_a_reader_that_goes_ends_the_run_as_sigpipe(self):
        os.mkfifo(self.path("fifo"))
        for option in ("--gif", "--record"):
            with self.subTest(option):
                reader = self.start_reader(self.path("fifo"), self.path("got"), limit=4096)
                run = run_headless(["--frames", "100000000", option, "fifo"], self.cwd)
                reader.communicate(timeout=TIMEOUT_S)
                self.assertEqual(run.returncode, 128 + signal.SIGPIPE, run.stderr)
                self.assertIn("brombel: ended by SIGPIPE (the program reading the output has "
                              "gone)\n", run.stderr)

    def test_a_full_disk_leaves_an_old_file_whole_and_nothing_beside_it(self):
        # A file size limit stands for the full disk: the limit falls inside the file.
        made = run_headless(["--frames", "60", "--gif", "old.gif", "--record", "old.demo"],
                            self.cwd)
        self.assertEqual(made.returncode, 0, made.stderr)
        cases = [
            ("--gif", "a GIF", 2000, ["--frames", "2000"], 1,
             "brombel: cannot write '%s': File too large\n"),
            ("--record", "a recording refused at its start", 0, ["--frames", "10"], 2,
             "brombel: cannot write '%s': File too large\n"),
        ]
        for option, name, limit, args, status, said in cases:
            for target in ("new", "old"):
                with self.subTest("%s over %s file" % (name, target)):
                    path = target + (".gif" if option == "--gif" else ".demo")
                    before = sorted(os.listdir(self.cwd))
                    kept = self.read(path) if target == "old" else None
                    run = subprocess.run([BINARY, "--headless", option, path] + args,
                                         cwd=self.cwd, capture_output=True, text=True,
                                         timeout=TIMEOUT_S, preexec_fn=file_size_limit(limit))
                    self.assertEqual((run.returncode, run.stderr), (status, said % path))
                    self.assertEqual(sorted(os.listdir(self.cwd)), before)
                    if kept is not None:
                        self.assertEqual(self.read(path), kept)

    def test_a_recording_cut_short_by_a_full_disk_says_so_and_keeps_whole_frames(self):
        limit = 4096
        run = subprocess.run([BINARY, "--headless", "--frames", "5000", "--record", "r.demo"],
                             cwd=self.cwd, capture_output=True, text=True, timeout=TIMEOUT_S,
                             preexec_fn=file_size_limit(limit))
        self.assertEqual((run.returncode, run.stderr),
                         (1, "brombel: cannot write 'r.demo': File too large; the recording "
                          "ends at the last whole frame\n"))
        kept = Demo.read(self.path("r.demo"))
        self.assertLessEqual(os.path.getsize(self.path("r.demo")), limit)
        self.assertGreater(len(kept.frames), 100)
        self.assertLess(len(kept.frames), 5000)
        again = run_headless(["--play", "r.demo"], self.cwd)
        self.assertEqual(again.returncode, 0, again.stderr)


if __name__ == "__main__":
    unittest.main()
