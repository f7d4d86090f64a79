#!/usr/bin/env python3
"""Runs the suites that meet the world outside the program (the end-to-end tests, with
their X servers and compositor, and the page's browser tests) under the conditions a
machine may be in, and names every test that failed in each:

  quiet      as they are
  busy       with every core kept busy by a load this script starts and ends itself
  two-cores  pinned to two cores (taskset -c 0,1), as a small CI machine runs them

A test that waits for the program's own word passes in all three; one that passes only
on a quiet machine, or only under load, is waiting for a guess.

  scripts/test-stress.py [--rounds N] [--conditions quiet,busy,two-cores]
                         [--suites e2e,browser] [--preset release]

make test-stress runs it (STRESS_ROUNDS, STRESS_CONDITIONS, STRESS_SUITES). The release
preset must be built first (make test-stress does that); the browser suite builds what
it needs itself (make web-test). Exit status 1 when any test failed.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONDITIONS = ("quiet", "busy", "two-cores")
SUITES = ("e2e", "browser")
TWO_CORES = "0,1"


def ctest_failures(output):
    """The names CTest lists under "The following tests FAILED:"."""
    listed = output.split("The following tests FAILED:", 1)
    if len(listed) < 2:
        return []
    return re.findall(r"^\s*\d+ - (\S+) \(", listed[1], re.M)


def node_test_failures(output):
    """The names of node --test's failed tests, as its TAP report gives them; a failed
    subtest names the test around it too, so each name is kept once."""
    names = re.findall(r"^\s*not ok \d+ - (.+?)\s*$", output, re.M)
    return list(dict.fromkeys(names))


def suite_command(suite, preset, jobs):
    if suite == "e2e":
        return (["ctest", "--preset", preset, "-L", "e2e", "-j", str(jobs), "--output-on-failure"],
                ctest_failures)
    # The browser tests report in TAP, so that each failed test can be named.
    return (["make", "--no-print-directory", "web-test", "WEB_TEST_REPORTER=tap"],
            node_test_failures)


class Load:
    """One busy loop a core, at the tests' own priority, for as long as it is held."""

    def __init__(self, cores):
        self.cores = cores
        self.processes = []

    def __enter__(self):
        for _ in range(self.cores):
            self.processes.append(subprocess.Popen(["sh", "-c", "while :; do :; done"],
                                                   start_new_session=True))
        return self

    def __exit__(self, *_):
        for process in self.processes:
            process.kill()
            process.wait()


def cores_of_this_process():
    """The cores this process may run on (taskset's), which a machine's own count is
    not: one busy loop for each of these keeps every core it has busy, no more."""
    return len(os.sched_getaffinity(0)) or 1


def run_suite(suite, condition, preset, log_dir, round_number):
    cores = cores_of_this_process()
    jobs = 2 if condition == "two-cores" else cores
    command, failures_of = suite_command(suite, preset, jobs)
    if condition == "two-cores":
        command = ["taskset", "-c", TWO_CORES] + command
    log_path = os.path.join(log_dir, "%s-%s-%d.log" % (suite, condition, round_number))
    started = time.monotonic()
    with open(log_path, "w") as log:
        if condition == "busy":
            with Load(cores):
                status = subprocess.run(command, cwd=SOURCE_DIR, stdout=log,
                                        stderr=subprocess.STDOUT).returncode
        else:
            status = subprocess.run(command, cwd=SOURCE_DIR, stdout=log,
                                    stderr=subprocess.STDOUT).returncode
    with open(log_path, errors="replace") as log:
        failed = failures_of(log.read())
    if status != 0 and not failed:
        failed = ["(the %s suite itself, status %d)" % (suite, status)]
    return failed, time.monotonic() - started, log_path


def listed(text, allowed, what):
    names = [name for name in text.split(",") if name]
    unknown = [name for name in names if name not in allowed]
    if unknown or not names:
        raise argparse.ArgumentTypeError("%s: %s, from %s" % (what, ",".join(unknown) or "none",
                                                              ",".join(allowed)))
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--conditions", default=",".join(CONDITIONS),
                        type=lambda text: listed(text, CONDITIONS, "conditions"))
    parser.add_argument("--suites", default=",".join(SUITES),
                        type=lambda text: listed(text, SUITES, "suites"))
    parser.add_argument("--preset", default="release")
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("--rounds: at least 1")

    # An interrupt ends the run through the load's clean-up, never leaving it spinning.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    log_dir = tempfile.mkdtemp(prefix="stress-", dir=os.path.join(SOURCE_DIR, "build"))
    failures = []
    for round_number in range(1, args.rounds + 1):
        for condition in args.conditions:
            for suite in args.suites:
                failed, took_s, log_path = run_suite(suite, condition, args.preset, log_dir,
                                                     round_number)
                verdict = "passed" if not failed else "%d failed" % len(failed)
                print("test-stress: round %d, %s, %s: %s in %.0f s (%s)" % (
                    round_number, condition, suite, verdict, took_s, log_path), flush=True)
                failures += [(name, condition, round_number, log_path) for name in failed]
    if failures:
        print("test-stress: FAILED", file=sys.stderr)
        for name, condition, round_number, log_path in failures:
            print("  %s  (%s, round %d; %s)" % (name, condition, round_number, log_path),
                  file=sys.stderr)
        return 1
    print("test-stress: every test passed in every condition")
    return 0


if __name__ == "__main__":
    sys.exit(main())
