#!/usr/bin/env python3
"""cons, keyw and con waiting on a standard input that sends nothing (a pipe
left open): SIGINT ends the run within a second, as it ends loops, and the
statement after the read never runs. Usage: input_wait_test.py TORVIK"""
import os
import signal
import subprocess
import sys
import tempfile
import time

CASES = [
    ("cons", 's = cons;'),
    ("keyw", 'k = keyw;'),
    ("con", 'x = con(2, 2);'),
]


def waiting_for_input(pid):
    # The terminal polls standard input alone, a tenth of a second at a time:
    # poll (7) of one descriptor with a time-out of 100 ms.
    try:
        with open(f"/proc/{pid}/syscall") as f:
            words = f.read().split()
        return words[0] == "7" and int(words[2], 16) == 1 and int(words[3], 16) == 100
    except (OSError, IndexError, ValueError):
        return False


def main():
    torvik = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name, read in CASES:
            prog = os.path.join(scratch, name + ".ov")
            with open(prog, "w") as f:
                f.write('print "waiting";\n' + read + '\nprint "not here";\n')
            p = subprocess.Popen([torvik, "-nb", "-b", prog], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=scratch)
            # The program announces the read it is about to make; the pipe
            # stays open and silent. The signal goes once the main thread
            # waits for input.
            first = p.stdout.readline().decode()
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and not waiting_for_input(p.pid):
                time.sleep(0.01)
            p.send_signal(signal.SIGINT)
            start = time.monotonic()
            # Standard input stays open (communicate would close it, and
            # the end of input would end the read instead of the signal).
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
                print(f"{name}: still waiting 10 s after SIGINT")
                failures += 1
                continue
            took = time.monotonic() - start
            rest = p.stdout.read()
            p.stdin.close()
            if "waiting" not in first or b"not here" in rest or took > 3:
                print(f"{name}: first line {first!r}, rest {rest!r}, {took:.2f} s after SIGINT")
                failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} reads stopped")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
