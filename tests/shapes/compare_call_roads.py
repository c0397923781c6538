#!/usr/bin/env python3
"""Compares of texts through procedures of two to four arguments, the decoded
runner against the words.

    compare_call_roads.py TORVIK WORKDIR [SEED [COUNT]]

Generates COUNT (default 40) programs from SEED (default 178). Each calls,
in a counted loop of the program or of a procedure, procedures that compare
two of their string parameters ($==, $/=, $!=) and make one step on the
truth (a product, sum or difference with another parameter or a constant,
at once or through a local), and bodies near that form (two steps, the
operands swapped, a compare with the third parameter, a parameter compared
with itself). The compared texts are elements of a string array, constant
texts (some equal to elements, some sharing their start), a global text, a
1 x 1 string array that ntos makes and texts made by $+; the step's
parameter is a constant, a global or local number, the loop variable, a
missing value, and now and then a matrix or a text (which the words refuse
with an error). Each program runs with the decoded form on and off
(ORVIK_DECODED=0, the words alone), and every fourth under profrun on both
roads: the same output, errors and exit code on every road, profrun's
output the same as torvik's, and the JSON profiles of the two roads the
same counts (each procedure's and intrinsic's calls, each line's hits, each
edge's calls).
"""

import json

import os
import random
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from roads import both_roads, sweep_arguments  # noqa: E402

HEAD = """\
proc (1) = t_mul(a, b, w);
    local r;
    r = a $== b;
    retp(r * w);
endp;
proc (1) = t_add(a, b, w);
    retp((a $/= b) + w);
endp;
proc (1) = t_sub(a, b, w);
    local r;
    r = b $!= a;
    retp(r - w);
endp;
proc (1) = t_dot(a, b, v, w);
    local r, q;
    r = a $== b;
    retp(r .* w);
endp;
proc (1) = t_k(a, b);
    local r;
    r = a $== b;
    retp(r * 3);
endp;
proc (1) = t_kp(a, b, w);
    retp((a $== b) + 0.5);
endp;
proc (1) = t_self(a, b, w);
    local r;
    r = a $== a;
    retp(r - w);
endp;
proc (1) = n_third(a, b, w);
    local r;
    r = a $== w;
    retp(r * 2);
endp;
proc (1) = n_two(a, b, w);
    local r;
    r = a $== b;
    retp(r * w + 1);
endp;
proc (1) = n_swap(a, b, w);
    retp(w - (a $== b));
endp;
proc (1) = n_text(a, b, w);
    local r;
    r = a $== b;
    retp(r * b);
endp;
"""

ELEMENTS = ["k1", "k2", "k3", "k4", "", "key_number_1", "key_number_2", "abcdefgh",
            "abcdefghi", "abcdefg"]


def text(rng):
    """A text to compare: an element, or one near the elements."""
    if rng.random() < 0.6:
        t = rng.choice(ELEMENTS)
    else:
        t = rng.choice(["k", "k33", "key_number_", "key_number_10", "abcdefgh ", "x"])
    return '"' + t + '"'


def compared(rng, first):
    """A compared argument: an element (mostly the first), a constant (mostly
    the second: the common call), a global text, a text of a number, a
    joined text."""
    r = rng.random()
    if r < (0.6 if first else 0.2):
        return "sa[k]"
    if r < 0.75:
        return text(rng)
    return rng.choice(["tg", "nt", "sa[k] $+ \"\"", "sa[1]"])


def step(rng, rare):
    """The step's argument: mostly a number."""
    choices = ["2", "-1.5", "0", "g", "x", "i", "m", "k"]
    if rare:
        choices += ["{ 1 2 }", "\"s\""]
    return rng.choice(choices)


def call(rng, rare):
    name = rng.choice(["t_mul", "t_mul", "t_add", "t_sub", "t_dot", "t_k", "t_kp", "t_self",
                       "n_third", "n_third", "n_two", "n_swap"] + (["n_text"] if rare else []))
    a, b = compared(rng, True), compared(rng, False)
    if name == "t_k":
        return f"t_k({a}, {b})"
    if name == "n_third":
        # (A number compared with a text is false, or true for "" and 0.)
        third = compared(rng, False) if rng.random() < 0.6 else step(rng, False)
        return f"n_third({a}, {b}, {third})"
    if name == "t_dot":
        return f"t_dot({a}, {b}, {step(rng, False)}, {step(rng, rare)})"
    return f"{name}({a}, {b}, {step(rng, rare)})"


def program(rng):
    rare = rng.random() < 0.25
    lines = []
    for _ in range(rng.randint(1, 4)):
        c = call(rng, rare)
        lines.append(rng.choice([f"c = c + {c};", f"c = c + {c};", f"print {c};"]))
    passes = rng.choice([4, 9, 20])
    body = "\n".join("        " + s for s in lines)
    setup = ('sa = "k1" $| "k2" $| "k3" $| "k4" $| "" $| "key_number_1" $| "key_number_2" $| '
             '"abcdefgh" $| "abcdefghi" $| "abcdefg";\n'
             'tg = "k3"; nt = ntos(3); g = 4; m = miss(0, 0);\n')
    if rng.random() < 0.5:
        loop = (f"x = 7; c = 0;\nfor i (1, {passes}, 1);\n    k = i % 10 + 1;\n" +
                body.replace("        ", "    ") + "\nendfor;\nprint c;\n")
    else:
        loop = ("proc (0) = inner(sa, n);\n    local c, i, k, x;\n    c = 0;\n    x = 7;\n"
                "    for i (1, n, 1);\n        k = i % 10 + 1;\n" + body +
                f"\n    endfor;\n    print c;\nendp;\ncall inner(sa, {passes});\n")
    return HEAD + setup + loop


# The lines that profrun adds about its own files.
PROFILER = re.compile(
    r"^(Collector data file: |Writing profile data to: |  Procedures: \d+, |Profile output: )")


def counts(profile):
    """The line hits, procedure calls and edge calls of the JSON profile at
    path profile (None where there is none)."""
    try:
        with open(profile) as f:
            d = json.load(f)
        return (sorted((q["file_idx"], q["line"], q["calls"]) for q in d["lines"]),
                sorted((q["name"], q["calls"]) for q in d["procedures"]),
                sorted((str(q["caller"]), q["callee"], q["calls"]) for q in d["edges"]))
    except (OSError, ValueError, KeyError):
        return None


def output(program, path, decoded, profile=None):
    """The exit code, the output lines (but profrun's own and blank ones) and
    the error lines of `program -nb -b path` (torvik or profrun; profile:
    the path of profrun's JSON profile, or None for its collector file)."""
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    folder = os.path.dirname(path)
    # profrun writes its collector files into the folder it runs in.
    args = ["-profile-json", profile] if profile else []
    p = subprocess.run([program, *args, "-nb", "-b", path], env=env, capture_output=True,
                       text=True, timeout=60, stdin=subprocess.DEVNULL, cwd=folder)
    for name in os.listdir(folder):
        if name.startswith("orvikprof_"):
            os.remove(os.path.join(folder, name))
    out = [line for line in p.stdout.splitlines() if line.strip() and not PROFILER.match(line)]
    err = [line for line in p.stderr.splitlines() if "error" in line.lower()]
    return p.returncode, out, err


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
        text_ = program(rng)
        path = os.path.join(workdir, f"compare_call_roads_{seed}_{n}.ov")
        ran_clean, agree = both_roads(torvik, path, text_)
        clean += ran_clean
        failures += not agree
        if n % 4 == 0 and os.path.exists(profrun):
            plain = output(torvik, path, True)
            profiles = []
            for decoded in (True, False):
                profile = path + (".on" if decoded else ".off") + ".json"
                got = output(profrun, path, decoded, profile)
                profiles.append(counts(profile))
                if got != plain:
                    failures += 1
                    print(f"FAIL {path} under profrun (decoded {decoded}): {got!r}\n"
                          f"  torvik {plain!r}")
            if profiles[0] != profiles[1] or profiles[0] is None:
                failures += 1
                print(f"FAIL {path}: profiles' counts: decoded {profiles[0]!r}\n"
                      f"  words {profiles[1]!r}")
    print(f"{count} programs from seed {seed}, {clean} ran without an error, "
          f"{failures} failures")
    # Most programs run to their end: an error stops the rest of a program.
    if clean < count // 2:
        print("FAIL too few programs ran to their end")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
