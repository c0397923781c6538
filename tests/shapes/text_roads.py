#!/usr/bin/env python3
"""Texts of numbers in loops, the decoded runner against the words.

    text_roads.py TORVIK WORKDIR [SEED [COUNT]]

Generates COUNT (default 40) programs from SEED (default 178), each a loop
whose body is a random sequence of statements that make, join, cut, measure,
compare and store texts: ntos of a number (a 1 x 1 string array, no
string), strsect, $+ with string constants, string array elements and
other texts, strlen of each (a 1 x 1 matrix of a string array, a number of a
string), compares, strsect with every edge of its position and length (of
strings, of string arrays and their elements, of a number, of a text shared
with another variable, and returned among several results), calls of a
procedure that returns its text's length, stores into globals, locals and elements of a string
array, several results of which some are texts, and a number stored where a
text was and back. The same body runs as the program's first loop on
globals and inside a procedure on its locals. Each program prints its
values with their types and orders (`rows(getorders(x))`: 1 for a number,
2 for a 1 x 1 matrix) and runs with the decoded form on and off
(ORVIK_DECODED=0, the words alone): both must print the same, and exit
alike. Every fourth program runs under profrun too (beside torvik) on both
roads: the same output and the same profile (each procedure's and
intrinsic's calls, each line's count, each caller's calls of each callee).
"""

import json
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from roads import both_roads, sweep_arguments  # noqa: E402

HEAD = """\
longtext = chrs(ones(1000, 1) * 97);
proc (2) = named(a);
    retp("n" $+ ntos(a), a * 2);
endp;
proc (3) = three(a);
    retp(a + 1, "k" $+ ntos(a), a * a);
endp;
proc (2) = piece(w);
    retp(strsect(longtext, 1, w), w);
endp;
proc (2) = cut_of(x, p, n);
    retp(strsect(x, p, n), strlen(x));
endp;
proc (1) = tlen(x);
    retp(strlen(x));
endp;
proc (2) = plain_pair(a);
    retp(a, "p");
endp;
proc (0) = report(t, u, c, s, sa);
    print t;
    print u;
    print c s;
    print type(t) type(u) type(c) type(s);
    print rows(getorders(c)) rows(getorders(s)) rows(getorders(strlen(t)));
    print sa;
endp;
proc (0) = inner(n);
    local t, u, c, s, sa, i, k;
    t = ""; u = "x"; c = 0; s = 0;
    sa = "a" $| "b" $| "c" $| "d";
    for i(1, n, 1);
        k = i % 4 + 1;
{BODY}
    endfor;
    call report(t, u, c, s, sa);
endp;
"""

# Statements; i is the loop variable, k = i % 4 + 1, t and u hold texts
# (or, for a while, a number), c and s numbers, sa a string array of four.
FORMS = [
    "t = ntos(i);",
    "t = ntos(k * {c}) $+ \",\";",
    "u = \"x\" $+ ntos(i * 2);",
    "t = ntos(i) $+ \",\" $+ ntos(i * 2);",
    "c = c + strlen(t);",
    "c = strlen(u);",
    "s = s + strlen(ntos(i)) + 1;",
    "c = c + strlen(t) + strlen(u);",
    "u = strsect(t, 1, k);",
    "c = c + strlen(strsect(u, 2, 3));",
    "if t $== ntos(i); s = s + 1; endif;",
    "if strsect(u, 1, 1) $== \"x\"; s = s + 2; endif;",
    "s = s + (t $< u) + (ntos(k) $== \"3\");",
    "sa[k] = ntos(i);",
    "t = sa[k] $+ ntos(k);",
    "c = c + strlen(sa[k]);",
    "{{ t, c }} = named(i);",
    "{{ c, u, s }} = three(k);",
    "{{ u, c }} = piece(1000 * (k == 1) + (k == 2));",
    "{{ s, t }} = plain_pair(i * {c});",
    "t = ntos(i); t = t $+ u;",
    "u = u $+ ntos(k); if strlen(u) > 30; u = \"y\"; endif;",
    "if i % {p} == 0; t = {c}; endif;",
    "if i % {p} == 1; u = k; endif;",
    "s = s + strlen(t $+ ntos(c));",
    "u = ntos(i * 99999) $+ ntos(-k * 250000.5) $+ ntos(miss(0, 0)) $+ ntos(-0);",
    "t = ntos(i * {c}, 3) $+ ntos(i / 7);",
    "u = strsect(t, {pos}, {len});",
    "u = strsect(t, {pos});",
    "t = strsect(u $+ t, {pos}, {len}) $+ ntos(k);",
    "u = t; t = strsect(t, {pos}, {len});",
    "c = c + strlen(strsect(sa, {pos}, {len}));",
    "u = strsect(sa[k], {pos}, {len});",
    "u = strsect(k * 7, 1, {len});",
    "{{ u, c }} = cut_of(t, {pos}, {len});",
    "{{ t, s }} = cut_of(longtext, {pos}, {len});",
    "c = c + tlen(t) + tlen(\"const\") + tlen(u $+ \"x\");",
    "c = c + strlen(t) + s * {c};",
    "c = c - strlen(u) * {c} + strlen(t);",
    "s = strlen(c) + 1;",
    "s = s + strlen(ntos(k)) - strlen(sa[k]);",
]
# strsect's positions and lengths: the ends of the text, before and past
# them, negative ones, halves that round away from zero, a position that a
# variable gives, and a missing value.
POSITIONS = ["1", "2", "0", "-1", "-3", "-1000", "1000", "2.5", "-2.5", "k", "i", "miss(0, 0)"]
LENGTHS = ["0", "1", "3", "-1", "1000", "2.5", "0.5", "k", "miss(0, 0)"]


def statement(rng):
    form = rng.choice(FORMS)
    return form.format(c=rng.choice(["0.5", "2", "1", "-1.5"]), p=rng.choice([3, 4, 5, 7]),
                       pos=rng.choice(POSITIONS), len=rng.choice(LENGTHS))


def program(rng):
    lines = [statement(rng) for _ in range(rng.randint(2, 7))]
    passes = rng.choice([3, 12, 30])
    return (HEAD.replace("{BODY}", "\n".join("        " + s for s in lines)) +
            't = ""; u = "x"; c = 0; s = 0;\n'
            'sa = "a" $| "b" $| "c" $| "d";\n'
            f"for i(1, {passes}, 1);\n    k = i % 4 + 1;\n" +
            "\n".join("    " + s for s in lines) +
            "\nendfor;\ncall report(t, u, c, s, sa);\n"
            f"call inner({passes});\n")


def profiled(profrun, path, decoded):
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    profile = path + (".on" if decoded else ".off") + ".json"
    p = subprocess.run([profrun, "-profile-json", profile, "-nb", "-b", "-nj", path], env=env,
                       capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
    out = [line for line in p.stdout.splitlines() if "profile" not in line.lower()]
    try:
        with open(profile) as f:
            d = json.load(f)
        counts = (sorted((q["name"], q["calls"]) for q in d["procedures"]),
                  sorted((q["line"], q["calls"]) for q in d["lines"]),
                  sorted((str(q["caller"]), q["callee"], q["calls"]) for q in d["edges"]))
    except (OSError, ValueError, KeyError):
        counts = None
    return p.returncode, out, counts


def main():
    arguments = sweep_arguments(__doc__)
    if arguments is None:
        return 2
    torvik, workdir, seed, count = arguments
    profrun = os.path.join(os.path.dirname(os.path.abspath(torvik)), "profrun")
    rng = random.Random(seed)
    failures = 0
    clean = 0
    for n in range(count):
        text = program(rng)
        path = os.path.join(workdir, f"text_roads_{seed}_{n}.ov")
        ran_clean, agree = both_roads(torvik, path, text)
        clean += ran_clean
        failures += not agree
        if n % 4 == 0 and os.path.exists(profrun):
            pon = profiled(profrun, path, True)
            poff = profiled(profrun, path, False)
            if pon != poff or pon[2] is None:
                failures += 1
                print(f"FAIL {path} under profrun: decoded {pon!r}\n  words {poff!r}")
    print(f"{count} programs from seed {seed}, {clean} ran without an error, "
          f"{failures} failures")
    # Most programs run to their end: an error stops the rest of a program.
    if clean < count // 2:
        print("FAIL too few programs ran to their end")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
