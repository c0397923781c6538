#!/usr/bin/env python3
"""Every intrinsic called with a real matrix and again with the same matrix
made complex by imaginary parts far below the run's tolerance (1e-300): an
intrinsic that takes the real matrix must not refuse its negligibly complex
twin with error 43 "Not implemented for complex matrices", since such a value
is real for every routine that works on real data. The few intrinsics that
refuse any complex operand, or drop only exact zeros, are listed with the
reason.

Each intrinsic's calls run as commands of one interactive torvik (an error
ends a command, not the session), several processes side by side.

Usage: negligible_imag_sweep.py TORVIK NAME_TABLE [SCRATCH]"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import time

REAL = "reshape(0.5|0.25|0.75|0.125, 2, 2)"
TINY = f"complex({REAL}, {REAL} * 0 + 1e-300)"
# The argument lists tried: X stands for the matrix, real or its twin.
FORMS = [["X"], ["X", "2"], ["X", "X"], ["X", "2", "1"], ["X", "0.5"]]

# Read the terminal's input, wait, leave the session, or reach outside.
SKIPPED = {"con", "cons", "keyw", "key", "keyav", "editm", "__httpget", "system", "exec",
           "execbg", "sleep", "end", "stop", "new", "run", "dllcall", "deletefile",
           "changedir", "chdir", "renamefile", "waitc", "pause", "wait"}

# Refuse every complex operand, whatever its imaginary parts.
ANY_COMPLEX = {
    "dot": "either operand complex is refused",
    "modec": "a complex matrix is refused",
    "shiftc": "a complex x is refused",
    "lagtrim": "a complex x is refused",
    # Text conversions drop only exact zeros.
    "stof": "only exact zero imaginary parts are dropped",
}


def names(table_source):
    text = open(table_source, encoding="utf-8").read()
    found = sorted(set(re.findall(r'\{"([A-Za-z_][A-Za-z0-9_]*)",\s*entry\(', text)))
    return [n for n in found if n not in SKIPPED and not n.startswith("__")]


def outputs(torvik, commands, scratch):
    """The output of each command of one session, by its index."""
    lines = []
    for i, c in enumerate(commands):
        lines.append(f'print "@@ {i}"')
        lines.append(c)
    lines.append('print "@@ end"')
    env = dict(os.environ, HOME=scratch)
    try:
        # Errors go to standard error: one pipe for both keeps them in order.
        p = subprocess.run([torvik, "-nb"], input="\n".join(lines) + "\n",
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                           errors="replace", cwd=scratch, env=env, timeout=120)
        text = p.stdout
    except subprocess.TimeoutExpired as e:
        text = (e.stdout or b"").decode(errors="replace") if isinstance(e.stdout, bytes) \
            else (e.stdout or "")
    out, at = {}, None
    for line in text.splitlines():
        m = re.match(r"^@@ (\d+|end)\s*$", line)
        if m:
            at = None if m.group(1) == "end" else int(m.group(1))
            out.setdefault(at, [])
            continue
        if at is not None:
            out[at].append(line)
    return {k: "\n".join(v) for k, v in out.items()}


def sweep_one(torvik, name, scratch_root):
    scratch = tempfile.mkdtemp(prefix=name + ".", dir=scratch_root)
    commands = []
    for form in FORMS:
        for x in (REAL, TINY):
            commands.append(f"print {name}({', '.join(a.replace('X', x) for a in form)})")
    got = outputs(torvik, commands, scratch)
    subprocess.run(["rm", "-rf", scratch])
    faults = []
    for k in range(0, len(commands), 2):
        real, tiny = got.get(k), got.get(k + 1)
        if real is None or tiny is None or re.search(r"error G\d{4}", real):
            continue
        if "G0043" in tiny:
            faults.append(commands[k + 1])
    return faults


def main():
    torvik = os.path.abspath(sys.argv[1])
    wanted = names(sys.argv[2])
    scratch_root = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else tempfile.mkdtemp()
    os.makedirs(scratch_root, exist_ok=True)
    start = time.monotonic()
    refused, unexpected = [], []
    with concurrent.futures.ThreadPoolExecutor(min(8, os.cpu_count() or 2)) as pool:
        for name, faults in pool.map(lambda n: (n, sweep_one(torvik, n, scratch_root)), wanted):
            for call in faults:
                (refused if name in ANY_COMPLEX else unexpected).append((name, call))
    for name, call in unexpected:
        print(f"FAULT {call}: error 43 where the real matrix is taken")
    # The listed ones must still be found, or the list has gone stale.
    stale = sorted(set(ANY_COMPLEX) - {n for n, _ in refused})
    for name in stale:
        print(f"FAULT {name}: listed as refusing any complex operand, but took one")
    print(f"{len(wanted)} intrinsics, {len(wanted) * len(FORMS)} pairs, "
          f"{len(unexpected) + len(stale)} faults, {time.monotonic() - start:.0f} s")
    return 1 if unexpected or stale else 0


if __name__ == "__main__":
    sys.exit(main())
