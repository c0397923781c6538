#!/usr/bin/env python3
"""Several torvik runs appending to one data set at once, round after round:
every run's rows must all be in the file, once, in its order and side by
side (an append is whole), and the header's row count must match the rows.
A run alone must append as before. The file is read here by its layout, and
once more by torvik.

    racing_appends.py TORVIK SCRATCH

ORVIK_STRESS_ROUNDS sets the rounds (3 by default); ORVIK_STRESS_RUNS the
runs of a round (8).
"""
import os
import shutil
import struct
import subprocess
import sys

TORVIK, SCRATCH = sys.argv[1], sys.argv[2]
ROUNDS = int(os.environ.get("ORVIK_STRESS_ROUNDS", "3"))
RUNS = int(os.environ.get("ORVIK_STRESS_RUNS", "8"))
WRITES, ROWS = 50, 200  # writer calls of a run, rows of each


def run(program, *, wait=True):
    path = program[0]
    with open(path, "w") as f:
        f.write(program[1])
    p = subprocess.Popen([TORVIK, "-nb", "-b", path], cwd=SCRATCH, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    return p.communicate(timeout=120) + (p.returncode,) if wait else p


def create(data):
    return (os.path.join(SCRATCH, "create.ov"),
            f'nm = "run" $| "seq";\ncreate f = "{data}" with ^nm, 2, 8;\ncall close(f);\n')


def appender(data, run_id):
    """Column 1 the run, column 2 the row's number within the run."""
    return (os.path.join(SCRATCH, f"append{run_id}.ov"), f"""
open f = "{data}" for append;
for w (0, {WRITES - 1}, 1);
    call writer(f, ones({ROWS}, 1) * {run_id} ~ seqa(w * {ROWS} + 1, 1, {ROWS}));
endfor;
call close(f);
""")


def read_layout(data):
    """The header's row count and the rows (pairs of doubles)."""
    with open(data, "rb") as f:
        raw = f.read()
    element, header, rows, columns = (struct.unpack_from("<I", raw, at)[0] for at in (48, 72, 80, 84))
    assert (element, columns) == (8, 2), (element, columns)
    body = raw[header:]
    assert len(body) % 16 == 0, f"a torn row: {len(body)} bytes of rows"
    pairs = [struct.unpack_from("<dd", body, at) for at in range(0, len(body), 16)]
    return rows, pairs


def check(data, runs, label):
    rows, pairs = read_layout(data)
    per_run = WRITES * ROWS
    failures = []
    if rows != len(pairs):
        failures.append(f"{label}: header says {rows} rows, the file holds {len(pairs)}")
    if len(pairs) != runs * per_run:
        failures.append(f"{label}: {len(pairs)} rows, expected {runs * per_run}")
    # Each run's rows side by side and in order: the file is a sequence of
    # whole appends.
    order = []
    for at in range(0, len(pairs), per_run):
        block = pairs[at:at + per_run]
        run_id = block[0][0]
        if block != [(run_id, float(k + 1)) for k in range(per_run)]:
            failures.append(f"{label}: rows {at + 1}.. are no whole append of one run")
            break
        order.append(int(run_id))
    if sorted(order) != list(range(1, runs + 1)) and not failures:
        failures.append(f"{label}: the appends found are of runs {sorted(order)}")
    out, err, rc = run((os.path.join(SCRATCH, "count.ov"),
                        f'open f = "{data}";\nprint rows(readr(f, 1e9));\ncall close(f);\n'))
    counted = out.decode().split()
    if rc != 0 or len(counted) != 1 or float(counted[0]) != len(pairs) or "WARNING" in err.decode():
        failures.append(f"{label}: torvik read gives {rc} {out!r} {err!r}")
    return failures


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    data = os.path.join(SCRATCH, "shared.dat")
    failures = []
    # One run alone, twice after each other: the rows of both, in order.
    assert run(create(data))[2] == 0
    for run_id in (1, 2):
        out, err, rc = run(appender(data, run_id))
        if rc != 0:
            failures.append(f"alone: run {run_id} exited {rc}: {err.decode()}")
    failures += check(data, 2, "alone")
    for round_number in range(ROUNDS):
        assert run(create(data))[2] == 0
        started = [run(appender(data, k + 1), wait=False) for k in range(RUNS)]
        for k, p in enumerate(started):
            out, err = p.communicate(timeout=300)
            if p.returncode != 0:
                failures.append(f"round {round_number}: run {k + 1} exited {p.returncode}: "
                                f"{err.decode()}")
        failures += check(data, RUNS, f"round {round_number}")
        if failures:
            break
    for line in failures:
        print(line)
    if not failures:
        shutil.rmtree(SCRATCH, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
