#!/usr/bin/env python3
"""Every intrinsic called with one to four arguments of 1, printed and
assigned (to a global and to a procedure's local). In an assigned call the
slot of the assignment's target lies just below the arguments; an
intrinsic given too few arguments must not take that slot for its first
one. So whenever the printed call ends in error 105 "Bad expression or
missing arguments", both assigned calls must end in the same error. The
calls run batched in interactive sessions (each error ends only its own
command), on both code forms.

Usage: short_argument_sweep.py TORVIK SCRATCH"""
import concurrent.futures
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "..", "kernel", "values", "name_tables_intrinsic.cpp")

# Left out: these read the keyboard (they would take the session's own
# input as theirs), wait for a key or a time, or reach the network.
LEFT_OUT = {
    "con": "reads the keyboard",
    "cons": "reads the keyboard",
    "keyw": "waits for a key",
    "key": "reads the keyboard",
    "keyav": "reads the keyboard",
    "editm": "reads the keyboard",
    "wait": "waits for a key",
    "waitc": "waits for a key",
    "pause": "sleeps",
    "sleep": "sleeps",
    "__httpget": "reaches the network",
}
WANT = "G0105"
CHUNK = 400


def names():
    text = open(TABLE).read()
    found = set(re.findall(r'\{"([A-Za-z_][A-Za-z0-9_]*)",\s*entry\(', text))
    return sorted(n for n in found if n not in LEFT_OUT)


def commands():
    """(name, argument count, road, command) for every case."""
    for name in names():
        for k in range(1, 5):
            call = "%s(%s)" % (name, ", ".join(["1"] * k))
            yield name, k, "print", "print " + call
            yield name, k, "global", "x = " + call
            yield name, k, "local", "proc (0) = g(); local x; x = %s; endp; g()" % call


def session(torvik, cmds, decoded, cwd):
    """Runs the commands in one interactive torvik; gives each command's
    first error number by its index (None when it ended without one). A
    command that ends the session is left without an entry."""
    lines = []
    for i, c in enumerate(cmds):
        lines.append('print "@@ %d"' % i)
        lines.append(c)
    lines.append('print "@@ end"')
    env = dict(os.environ, HOME=cwd)
    env["ORVIK_DECODED"] = "1" if decoded else "0"
    try:
        p = subprocess.run([torvik, "-nb"], input="\n".join(lines) + "\n",
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                           errors="replace", cwd=cwd, env=env, timeout=120)
        out_text = p.stdout
    except subprocess.TimeoutExpired as e:
        out_text = e.stdout.decode("utf-8", "replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
    out, at = {}, None
    for line in out_text.splitlines():
        m = re.match(r"^@@ (\d+|end)\s*$", line)
        if m:
            at = None if m.group(1) == "end" else int(m.group(1))
            if at is not None:
                out[at] = None
            continue
        if at is not None and out[at] is None:
            e = re.search(r"error (G\d+)", line)
            if e:
                out[at] = e.group(1)
    # The last command reached but not followed by the next marker may have
    # ended the session: it is not counted.
    reached = sorted(out)
    if reached and "@@ end" not in out_text:
        out.pop(reached[-1])
    return out


def run_chunk(torvik, cmds, decoded, cwd):
    """Every command's error, restarting the session after one that ends it."""
    got, start = {}, 0
    while start < len(cmds):
        part = session(torvik, [c[3] for c in cmds[start:]], decoded, cwd)
        for i, e in part.items():
            got[start + i] = e
        missing = [i for i in range(start, len(cmds)) if i not in got]
        if not missing:
            break
        got[missing[0]] = "ended the session"
        start = missing[0] + 1
    return [(cmds[i], got[i]) for i in range(len(cmds))]


def main():
    torvik = os.path.abspath(sys.argv[1])
    scratch = os.path.join(os.path.abspath(sys.argv[2]), "short_argument_sweep")
    os.makedirs(scratch, exist_ok=True)
    cases = list(commands())
    jobs = []
    for decoded in (False, True):
        for at in range(0, len(cases), CHUNK):
            cwd = os.path.join(scratch, "%d_%d" % (decoded, at))
            os.makedirs(cwd, exist_ok=True)
            jobs.append((cases[at:at + CHUNK], decoded, cwd))
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda j: (j[1], run_chunk(torvik, *j)), jobs))
    errors = {}
    for decoded, rows in results:
        for (name, k, road, _), err in rows:
            errors[(decoded, name, k, road)] = err
    failures, checked = [], 0
    for decoded in (False, True):
        for name in names():
            for k in range(1, 5):
                if errors.get((decoded, name, k, "print")) != WANT:
                    continue
                checked += 1
                for road in ("global", "local"):
                    got = errors.get((decoded, name, k, road))
                    if got != WANT:
                        failures.append("%s with %d argument(s), assigned to a %s (code form %d): "
                                        "%s, printed: %s" % (name, k, road, decoded, got, WANT))
    for f in failures:
        print(f)
    print("%d calls short of arguments checked, %d assigned calls wrong" % (checked, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
