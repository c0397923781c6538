"""The run of one generated program on one road, shared by the sweeps that
compare the decoded runner with the words."""

import os
import subprocess
import sys


def run(torvik, path, decoded, timeout=60):
    """(exit code, standard output, the error lines of standard error) of
    `torvik -b path`, with the decoded form on or off (ORVIK_DECODED=0 runs
    the words alone); subprocess.TimeoutExpired after timeout seconds."""
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    p = subprocess.run([torvik, "-b", path], env=env, capture_output=True, text=True,
                       timeout=timeout)
    # The error lines on the standard error without the run's header.
    err = [line for line in p.stderr.splitlines() if "error" in line.lower()]
    return p.returncode, p.stdout, err


def both_roads(torvik, path, text):
    """Writes the program text to path and runs it on both roads: (whether
    the decoded run ended without an error, whether the roads agree); a
    difference is printed."""
    with open(path, "w") as f:
        f.write(text)
    on = run(torvik, path, True)
    off = run(torvik, path, False)
    if on != off:
        print(f"FAIL {path}: decoded {on!r}\n  words {off!r}")
    return on[0] == 0 and not on[2], on == off


def sweep_arguments(doc):
    """(torvik, workdir, seed, count) of a seeded sweep's command line
    `TORVIK WORKDIR [SEED [COUNT]]` (seed 178 and 40 programs unless given),
    the work folder made; None, after the usage doc is printed, when the
    first two are missing."""
    if len(sys.argv) < 3:
        print(doc, file=sys.stderr)
        return None
    torvik, workdir = sys.argv[1:3]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 178
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 40
    os.makedirs(workdir, exist_ok=True)
    return torvik, workdir, seed, count
