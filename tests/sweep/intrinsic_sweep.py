#!/usr/bin/env python3
"""Every intrinsic called with 0 to 4 awkward arguments, both as the value
of an assignment (x = f(a, b)) and inside a print statement (print f(a, b)),
each call a command of its own in an interactive torvik (one process per
intrinsic, several processes side by side). A call may fail with any engine
error; the sweep fails when a process ends by a signal or a sanitizer report
(it stops before its last command), or when a call is still running after
the time limit and a SIGINT after it.

Usage: intrinsic_sweep.py TORVIK NAME_TABLE [SCRATCH]
NAME_TABLE is the engine's intrinsic name table source, from which the
names are read. ORVIK_SWEEP_SECONDS sets the time per call (default 10)."""
import concurrent.futures
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import zlib

# Values that sit at the edges of what a number, an index, a size, a text or
# a matrix can be.
AWKWARD = [
    "0", "-1", "1e308", "-1e308", "2^63", "0/0", "1/0", "miss(0, 0)", '""', '"abc"',
    "{1 2, 3 4}", '("a" $| "b")', "complex(1, 2)", "speye(2)", "areshape(1, 2|2|2)",
    "-2^63", "0.5", "{1e308 -1e308}",
]
VARIANTS = 4

# Read the terminal's own input (the sweep's command stream), or reach the
# network; their waits are tested on their own.
SKIPPED = {"con", "cons", "keyw", "key", "keyav", "editm", "__httpget"}


def names(table_source):
    text = open(table_source, encoding="utf-8").read()
    found = sorted(set(re.findall(r'\{"([A-Za-z_][A-Za-z0-9_]*)",\s*entry\(', text)))
    return [n for n in found if n not in SKIPPED]


def calls(name):
    seed = zlib.crc32(name.encode())
    out = []
    for count in range(5):
        for k in range(1 if count == 0 else VARIANTS):
            args = ", ".join(AWKWARD[(seed + 7 * k + 5 * i + k * i) % len(AWKWARD)]
                             for i in range(count))
            call = f"{name}({args})"
            out.append(f"x = {call}")
            out.append(f"print {call}")
    return out


class Run:
    """One torvik process over a list of commands, with the index of the
    command that runs (from the markers it prints) and when it started."""

    def __init__(self, torvik, commands, scratch):
        self.commands = commands
        self.started = -1
        self.since = time.monotonic()
        self.finished = False
        lines = []
        for i, c in enumerate(commands):
            lines.append(f'print "@@ {i}"')
            lines.append(c)
        lines.append('print "@@ end"')
        env = dict(os.environ)
        # Huge requests are refused with the out-of-memory error, as the
        # release build's allocator refuses them.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":allocator_may_return_null=1"
        # An interactive torvik keeps its prompt history in HOME: each run has
        # its own, not the user's file that every parallel run would rewrite.
        env["HOME"] = scratch
        self.p = subprocess.Popen([torvik, "-nb"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, cwd=scratch, env=env,
                                  start_new_session=True)
        self.err = []
        threading.Thread(target=self._read_err, daemon=True).start()
        threading.Thread(target=self._read_out, daemon=True).start()
        try:
            self.p.stdin.write(("\n".join(lines) + "\n").encode())
            self.p.stdin.close()
        except BrokenPipeError:
            pass

    def _read_out(self):
        for raw in self.p.stdout:
            m = re.search(rb"^@@ (\d+|end)$", raw.rstrip(b"\n"))
            if not m:
                continue
            if m.group(1) == b"end":
                self.finished = True
            else:
                self.started = int(m.group(1))
                self.since = time.monotonic()

    def _read_err(self):
        for raw in self.p.stderr:
            self.err.append(raw.decode(errors="replace"))
            del self.err[:-40]


def sweep_one(torvik, name, limit, scratch_root):
    """Faults of one intrinsic: (call, what) pairs; and calls that needed SIGINT."""
    faults, interrupted = [], []
    commands = calls(name)
    scratch = tempfile.mkdtemp(prefix=name + ".", dir=scratch_root)
    first = 0
    while first < len(commands):
        run = Run(torvik, commands[first:], scratch)
        signalled_at = None
        while run.p.poll() is None:
            time.sleep(0.05)
            now = time.monotonic()
            if now - run.since < limit:
                continue
            if signalled_at is None or signalled_at != run.started:
                signalled_at = run.started
                interrupted.append(run.commands[max(run.started, 0)])
                os.kill(run.p.pid, signal.SIGINT)
                run.since = now - limit + 3  # three more seconds to stop
            else:
                os.killpg(run.p.pid, signal.SIGKILL)
                run.p.wait()
                faults.append((run.commands[max(run.started, 0)],
                               "still running after SIGINT"))
                break
        run.p.wait()
        time.sleep(0.05)  # the readers see the last lines
        if run.finished and run.p.returncode == 0:
            break
        # A normal exit before the end: a call read the rest of standard
        # input (the commands) as data, or asked the session to end. The
        # sweep goes on after it.
        quit_early = run.p.returncode == 0
        if run.started < 0 and not run.finished:
            at = 0
        else:
            at = run.started
        if not quit_early and (not faults or faults[-1][0] != run.commands[at]):
            what = f"exit status {run.p.returncode}"
            if run.p.returncode < 0:
                what = f"signal {-run.p.returncode}"
            tail = "".join(l for l in run.err if "Sanitizer" in l or "runtime error" in l or
                           "#0 " in l or "#1 " in l or "#2 " in l)
            faults.append((run.commands[at], what + ("\n" + tail if tail else "")))
        first += at + 1
    # Whatever the calls left in the scratch folder goes with it.
    subprocess.run(["rm", "-rf", scratch])
    return faults, interrupted


def main():
    torvik = os.path.abspath(sys.argv[1])
    wanted = names(sys.argv[2])
    scratch_root = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else tempfile.mkdtemp()
    os.makedirs(scratch_root, exist_ok=True)
    only = os.environ.get("ORVIK_SWEEP_NAMES")
    if only:
        wanted = [n for n in wanted if n in only.split(",")]
    limit = float(os.environ.get("ORVIK_SWEEP_SECONDS", "10"))
    jobs = min(8, os.cpu_count() or 2)
    total_faults, total_interrupted = 0, []
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = pool.map(lambda n: (n, sweep_one(torvik, n, limit, scratch_root)), wanted)
        for name, (faults, interrupted) in results:
            total_interrupted += interrupted
            for call, what in faults:
                total_faults += 1
                print(f"FAULT {call}: {what}")
    calls_made = sum(len(calls(n)) for n in wanted)
    for call in total_interrupted:
        print(f"note: {call} ran past {limit:g} s and stopped on SIGINT")
    print(f"{len(wanted)} intrinsics, {calls_made} calls, {total_faults} faults, "
          f"{time.monotonic() - start:.0f} s")
    return 1 if total_faults else 0


if __name__ == "__main__":
    sys.exit(main())
