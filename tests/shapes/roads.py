"""The run of one generated program on one road, shared by the sweeps that
compare the decoded runner with the words."""

import os
import random
import subprocess
import sys
import time


def run(torvik, path, decoded, timeout=60, cwd=None):
    """(exit code, standard output, the error lines of standard error) of
    `torvik -b path`, with the decoded form on or off (ORVIK_DECODED=0 runs
    the words alone); subprocess.TimeoutExpired after timeout seconds."""
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    p = subprocess.run([torvik, "-b", path], env=env, capture_output=True, text=True,
                       timeout=timeout, cwd=cwd, stdin=subprocess.DEVNULL)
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


def table_arguments(doc):
    """(torvik, workdir) of a sweep's command line `TORVIK WORKDIR ...`, the
    work folder made; None, after the usage doc is printed, when either is
    missing."""
    if len(sys.argv) < 3:
        print(doc, file=sys.stderr)
        return None
    torvik, workdir = sys.argv[1:3]
    os.makedirs(workdir, exist_ok=True)
    return torvik, workdir


def sweep_arguments(doc):
    """(torvik, workdir, seed, count) of a seeded sweep's command line
    `TORVIK WORKDIR [SEED [COUNT]]` (seed 178 and 40 programs unless given),
    the work folder made; None, after the usage doc is printed, when the
    first two are missing."""
    args = table_arguments(doc)
    if args is None:
        return None
    torvik, workdir = args
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 178
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 40
    return torvik, workdir, seed, count


def program_lines(stdout):
    """The non-blank lines a program printed, after the banner that ends
    with the job's line and the time it started."""
    lines = stdout.splitlines()
    for i, line in enumerate(lines):
        if "pid=" in line:
            lines = lines[i + 1:]
            break
    return [line for line in lines if line.strip()]


def timed_done_sweep(torvik, scratch, prefix, default_seed, program):
    """Runs seeded programs that print "done" once their checks held: each
    made by program(random.Random(seed)) and run on both roads, for
    ORVIK_SWEEP_SECONDS seconds (3 unless set; at least one program) from
    seed ORVIK_SWEEP_SEED (default_seed unless set). A program that printed
    anything else is kept in scratch and shown; the others are removed.
    Returns (programs run, programs failed)."""
    os.makedirs(scratch, exist_ok=True)
    seed = int(os.environ.get("ORVIK_SWEEP_SEED", str(default_seed)))
    seconds = float(os.environ.get("ORVIK_SWEEP_SECONDS", "3"))
    start, rounds, failed = time.time(), 0, 0
    while rounds < 1 or time.time() - start < seconds:
        path = os.path.join(scratch, "%s_%d.ov" % (prefix, seed + rounds))
        with open(path, "w") as f:
            f.write(program(random.Random(seed + rounds)))
        ok = True
        for decoded in (True, False):
            _, out, err = run(torvik, path, decoded, timeout=120, cwd=os.path.dirname(path))
            out = program_lines(out)
            if out != ["done"]:
                ok = False
                failed += 1
                print("%s (%s):" % (path, "decoded" if decoded else "words"))
                print("\n".join(out[:20]), "\n".join(err)[:400])
        if ok:
            os.remove(path)
        rounds += 1
    return rounds, failed
