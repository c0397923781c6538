#!/usr/bin/env python3
"""Runs a table of small Orvik programs that each end in an error (or go on
under trapping) and compares their messages, error lines and standard
output with the table's.

Usage: error_cases.py TORVIK SCRATCH CASES. CASES is a Python file with a
list CASES of (name, program, expected messages, expected standard output)
and a function make_fixtures(source_dir) that writes or copies the files
the programs read into the current folder. Every program runs in a scratch
folder of its own under SCRATCH; file names in messages are shown relative
to it, and the job banner, blank lines and the error position are left
out. A case whose messages hold an engine error line expects the program
to end with "Program execute failed".

A table may also set POSITIONS = True: the program's own error positions
are then compared too, and each case's expected standard output is the
whole of it (compile errors end a program before it runs, with nothing
more written). When make_fixtures leaves an orvik.cfg in the folder, the
programs run under that configuration."""
import importlib.util
import os
import shutil
import subprocess
import sys


def messages(stderr, scratch, prog, positions):
    out = []
    for line in stderr.splitlines():
        if not line.strip() or line.startswith("Job: ") or ", pid=" in line:
            continue
        if not positions and line.startswith("\t" + prog + ", line "):
            continue
        out.append(line.replace(scratch + "/", ""))
    return out


def main():
    torvik = os.path.abspath(sys.argv[1])
    cases_file = os.path.abspath(sys.argv[3])
    spec = importlib.util.spec_from_file_location("cases", cases_file)
    table = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(table)
    area = os.path.basename(os.path.dirname(cases_file))
    scratch = os.path.join(os.path.abspath(sys.argv[2]), area, "error_cases")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    os.chdir(scratch)
    table.make_fixtures(os.path.dirname(cases_file))
    positions = getattr(table, "POSITIONS", False)
    env = dict(os.environ)
    if os.path.exists(os.path.join(scratch, "orvik.cfg")):
        env["ORVIK26_CFG"] = scratch
    failures = 0
    for name, program, want_err, want_out in table.CASES:
        prog = os.path.join(scratch, name + ".ov")
        with open(prog, "w") as f:
            f.write(program + "\n")
        try:
            r = subprocess.run([torvik, "-nb", "-b", prog], capture_output=True, text=True,
                               errors="replace", stdin=subprocess.DEVNULL, timeout=60, env=env)
        except subprocess.TimeoutExpired:
            failures += 1
            print(f"{name}:\n  program {program!r}\n  did not end within 60 seconds")
            continue
        got_err = messages(r.stderr, scratch, prog, positions)
        failed = not positions and any(m.startswith("error G") for m in want_err)
        want_stdout = want_out + ("Program execute failed\n" if failed else "")
        if got_err != want_err or r.stdout != want_stdout:
            failures += 1
            print(f"{name}:\n  program {program!r}\n  stderr  {got_err!r}\n  wanted  {want_err!r}\n"
                  f"  stdout  {r.stdout!r}\n  wanted  {want_stdout!r}")
    print(f"{len(table.CASES) - failures} of {len(table.CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
