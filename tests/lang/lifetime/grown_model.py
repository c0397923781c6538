#!/usr/bin/env python3
"""Values grown in place among other work on them, against a model.

Each program keeps a string array `sa`, a column `a` and a string `s` and
works on them in a random order: growth by their own operator (`sa = sa $|
x`, `a = a | x`, `s = s $+ x`, also by a copy of themselves or by
themselves), element stores and reads, copies taken and read later, a
procedure that grows its argument or a local copy, a procedure that grows
the global it was also given as an argument, a slice stored back, and the
values printed. This script keeps the same values in Python lists and
strings and writes what each print must show, so the program's output is
compared with a model that shares no code with the engine.

Each program runs on the decoded runner, on the words (ORVIK_DECODED=0) and
under profrun when it is given, at the top level and inside a procedure
whose locals hold the values.

The programs are made from a seed (ORVIK_SWEEP_SEED, default 4); rounds run
until ORVIK_SWEEP_SECONDS (default 4) have passed, at least three.

Usage: grown_model.py TORVIK SCRATCH [PROFRUN]"""
import os
import random
import subprocess
import sys
import time

TEXTS = ["", "w", "ab", "xyz", "k7", "a longer text of thirty-one ch", "q" * 70]


def fmt_num(x):
    return f"{x:.1f}"


class Prog:
    def __init__(self, rnd, local):
        self.rnd = rnd
        self.local = local  # the values are a procedure's locals
        self.lines, self.want, self.procs = [], [], []
        self.sa, self.a, self.s = ["a"], [0.5], "s"
        self.copies = {}  # name -> (kind, value)

    def emit(self, line):
        self.lines.append(line)

    def show_sa(self, name, value):
        self.emit(f'print ftos(rows({name}), "%*.*lf", 1, 0);')
        self.want.append(str(len(value)))
        for k in sorted({1, len(value), self.rnd.randint(1, len(value))}):
            self.emit(f'print "<" $+ {name}[{k}] $+ ">";')
            self.want.append(f"<{value[k - 1]}>")

    def show_a(self, name, value):
        self.emit(f'print ftos(rows({name}), "%*.*lf", 1, 0) $+ " " $+ '
                  f'ftos(sumc({name}), "%*.*lf", 1, 1);')
        self.want.append(f"{len(value)} {fmt_num(sum(value))}")
        k = self.rnd.randint(1, len(value))
        self.emit(f'print ftos({name}[{k}], "%*.*lf", 1, 1);')
        self.want.append(fmt_num(value[k - 1]))

    def show_s(self, name, value):
        self.emit(f'print ftos(strlen({name}), "%*.*lf", 1, 0) $+ " [" $+ {name} $+ "]";')
        self.want.append(f"{len(value)} [{value}]")

    def step(self):
        r = self.rnd
        c = r.randrange(17)
        t = r.choice(TEXTS)
        if c <= 3:  # grow sa by a text, in a short loop
            n = r.choice([1, 1, 3, 20])
            self.emit(f'for i(1, {n}, 1); sa = sa $| ("{t}" $+ ntos(i)); endfor;')
            self.sa += [f"{t}{i}" for i in range(1, n + 1)]
        elif c == 4:  # grow a by a number, in a short loop
            n = r.choice([1, 4, 30])
            self.emit(f"for i(1, {n}, 1); a = a | (i * 0.5); endfor;")
            self.a += [i * 0.5 for i in range(1, n + 1)]
        elif c == 5:
            self.emit(f's = s $+ "{t}";')
            self.s += t
        elif c == 6:  # an element store of sa, texts then out of order
            k = r.randint(1, len(self.sa))
            self.emit(f'sa[{k}] = "{t}";')
            self.sa[k - 1] = t
        elif c == 7:
            k = r.randint(1, len(self.a))
            v = r.randint(-9, 9) * 0.5
            self.emit(f"a[{k}] = {v};")
            self.a[k - 1] = v
        elif c == 8:  # a copy taken now, read later
            name = f"c{len(self.copies)}"
            kind = r.choice(["sa", "a", "s"])
            self.emit(f"{name} = {kind};")
            self.copies[name] = (kind, list(getattr(self, kind)) if kind != "s" else self.s)
        elif c == 9 and self.copies:  # a copy read back
            name = r.choice(sorted(self.copies))
            kind, value = self.copies[name]
            getattr(self, "show_" + kind)(name, value)
        elif c == 10:  # grown by a copy of itself, or by itself
            if r.random() < 0.5:
                self.emit("sa = sa $| sa;")
                self.sa = self.sa + self.sa
            else:
                self.emit("a = a | a;")
                self.a = self.a + self.a
            if len(self.sa) > 400:
                self.emit("sa = sa[1:50];")
                self.sa = self.sa[:50]
            if len(self.a) > 400:
                self.emit("a = a[1:50];")
                self.a = self.a[:50]
        elif c == 11:  # a procedure grows its argument; the caller's value stays
            self.emit(f'r = growarg(sa, "{t}");')
            self.show_sa("r", self.sa + [t, t + "!"])
        elif c == 12 and not self.local:  # a procedure grows the global it was given
            self.emit('r = growglobal(sa);')
            self.emit('print "<" $+ r $+ ">";')
            self.want.append(f"<{len(self.sa)}:{self.sa[0]}|{self.sa[-1]}>")
            self.sa = self.sa + ["g"]
        elif c == 13:  # a slice stored back, then grown
            lo = r.randint(1, len(self.sa))
            hi = r.randint(lo, len(self.sa))
            self.emit(f'sa = sa[{lo}:{hi}]; sa = sa $| "{t}";')
            self.sa = self.sa[lo - 1:hi] + [t]
        elif c == 14:  # an element grown as a string
            k = r.randint(1, len(self.sa))
            self.emit(f'sa[{k}] = sa[{k}] $+ "{t}";')
            self.sa[k - 1] += t
        elif c == 15:
            self.emit("s = s $+ s;" if len(self.s) < 500 else 's = "s";')
            self.s = self.s + self.s if len(self.s) < 500 else "s"
        else:
            r.choice([lambda: self.show_sa("sa", self.sa), lambda: self.show_a("a", self.a),
                      lambda: self.show_s("s", self.s)])()

    def text(self, steps):
        for _ in range(steps):
            self.step()
        self.show_sa("sa", self.sa)
        self.show_a("a", self.a)
        self.show_s("s", self.s)
        procs = [
            "proc (1) = growarg(x, t);",
            "    x = x $| t;",
            '    x = x $| (t $+ "!");',
            "    retp(x);",
            "endp;",
            "proc (1) = growglobal(x);",
            '    sa = sa $| "g";',
            '    retp(ftos(rows(x), "%*.*lf", 1, 0) $+ ":" $+ x[1] $+ "|" $+ x[rows(x)]);',
            "endp;",
        ]
        start = ['sa = "a"; a = 0.5; s = "s";']
        if not self.local:
            return "\n".join(start + procs + self.lines) + "\n"
        names = sorted(self.copies) + ["r", "i", "sa", "a", "s"]
        body = ["proc (0) = work();", "    local " + ", ".join(names) + ";",
                '    sa = "a"; a = 0.5; s = "s";'] + ["    " + l for l in self.lines]
        return "\n".join(start + procs + body + ["endp;", "work();"]) + "\n"


def run(program, path, decoded):
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    folder = os.path.dirname(path)
    p = subprocess.run([program, "-b", path], capture_output=True, text=True, timeout=60,
                       env=env, cwd=folder)
    out = p.stdout
    if "profrun" in os.path.basename(program):
        # The profile's own report lines, and its files.
        lines = out.splitlines(True)
        if len(lines) >= 3 and lines[1].startswith("Collector data file:"):
            lines = lines[3:]
        out = "".join(l for l in lines
                      if not l.startswith(("Writing profile data", "  Procedures:")))
        for name in os.listdir(folder):
            if name.startswith("orvikprof_"):
                os.remove(os.path.join(folder, name))
    return p.returncode, out, p.stderr


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    torvik, scratch = sys.argv[1:3]
    roads = [(torvik, True, "decoded"), (torvik, False, "words")]
    if len(sys.argv) == 4 and sys.argv[3]:
        roads.append((sys.argv[3], True, "profrun"))
    os.makedirs(scratch, exist_ok=True)
    seed = int(os.environ.get("ORVIK_SWEEP_SEED", "4"))
    seconds = float(os.environ.get("ORVIK_SWEEP_SECONDS", "4"))
    start = time.monotonic()
    failures, rounds = [], 0
    while rounds < 3 or time.monotonic() - start < seconds:
        s = seed * 1000 + rounds
        for local in (False, True):
            prog = Prog(random.Random(s), local)
            text = prog.text(60)
            path = os.path.join(scratch, f"model_{s}{'_local' if local else ''}.ov")
            with open(path, "w") as f:
                f.write(text)
            for program, decoded, road in roads:
                rc, out, err = run(program, path, decoded)
                got = [l.rstrip() for l in out.splitlines()]
                if rc != 0 or got != prog.want:
                    first = next((i for i, (g, w) in enumerate(zip(got, prog.want)) if g != w),
                                 min(len(got), len(prog.want)))
                    failures.append(
                        f"{path} ({road}): line {first + 1}: got "
                        f"{got[first] if first < len(got) else '(nothing)'!r}, want "
                        f"{prog.want[first] if first < len(prog.want) else '(nothing)'!r}; "
                        f"rc {rc} {err.strip()[-300:]}")
        rounds += 1
        if failures:
            break
    for line in failures:
        print("FAIL " + line)
    print(f"{rounds} rounds, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
