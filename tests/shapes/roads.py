"""The run of one generated program on one road, shared by the sweeps that
compare the decoded runner with the words."""

import os
import subprocess


def run(torvik, path, decoded):
    """(exit code, standard output, the error lines of standard error) of
    `torvik -b path`, with the decoded form on or off (ORVIK_DECODED=0 runs
    the words alone)."""
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    p = subprocess.run([torvik, "-b", path], env=env, capture_output=True, text=True,
                       timeout=60)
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
