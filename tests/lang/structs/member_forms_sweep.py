#!/usr/bin/env python3
"""Stores into structure members through every road a target takes: a global
structure, an element of a global structure array, a global pointer, an
element through a global pointer, and the same four with locals of a
procedure; each source once as an expression and, where it has one, once as
a brace constant (the let form). Each case runs on both executer forms
(decoded and plain words). The expected outcome is the member's rule: the
value stored ("ok") or the error number; a sparse source for a member that
is no sparse matrix, or another source for a sparse member, is error 181 on
an indexed element of a structure variable and 71 elsewhere.

    member_forms_sweep.py TORVIK SCRATCH_DIR
"""
import concurrent.futures
import os
import re
import subprocess
import sys

HEAD = ("ee = {};\n"
        "struct inr { scalar v; };\n"
        "struct mt { matrix m; string s; string array sa; scalar x; array a;"
        " sparse matrix sp; struct inr in; };\n")

FORMS = {
    "global": ("struct mt g; g.x = 0;\n", "g.{M} = {S};\nprint \"ok\";\n"),
    "global element": ("struct mt g; g.x = 0; g = g ~ g;\n", "g[2].{M} = {S};\nprint \"ok\";\n"),
    "global pointer": ("struct mt g; g.x = 0; struct mt *gp; gp = &g;\n",
                       "gp->{M} = {S};\nprint \"ok\";\n"),
    "global pointer element": ("struct mt g; g.x = 0; g = g ~ g; struct mt *gp; gp = &g;\n",
                               "gp[2]->{M} = {S};\nprint \"ok\";\n"),
    "local": ("", "proc (0) = f();\n struct mt l; l.x = 0;\n l.{M} = {S};\n"
              " print \"ok\";\nendp;\nf();\n"),
    "local element": ("", "proc (0) = f();\n struct mt l; l.x = 0; l = l ~ l;\n"
                      " l[2].{M} = {S};\n print \"ok\";\nendp;\nf();\n"),
    "local pointer": ("", "proc (0) = f();\n struct mt l; struct mt *lp; l.x = 0; lp = &l;\n"
                      " lp->{M} = {S};\n print \"ok\";\nendp;\nf();\n"),
    "local pointer element": ("", "proc (0) = f();\n struct mt l; struct mt *lp; l.x = 0;"
                              " l = l ~ l; lp = &l;\n lp[2]->{M} = {S};\n print \"ok\";\n"
                              "endp;\nf();\n"),
}
INDEXED_VARIABLE = ("global element", "local element")

SPARSE = "packedToSp(2,2,{1 1 1})"
# (member, source, outcome)
CASES = [
    ("s", '"x" $| "y"', "71"), ("s", "(1~2)", "71"), ("s", "3", "181"),
    ("s", '"a" $| ""', "71"), ("s", '("q" $| "w")[2]', "ok"),
    ("x", "ones(2,2)", "503"), ("x", "complex(1,1)", "71"), ("x", "ee", "436"),
    ("x", "arrayinit(2|1|1, 1)", "446"), ("x", "arrayinit(1|1|1,5)", "ok"),
    ("x", "complex(arrayinit(1|1,1), arrayinit(1|1,1))", "181"), ("x", '"t"', "71"),
    ("x", "ones(1,1) * 4", "ok"),
    ("m", "arrayinit(2|2|3, 1)", "517"), ("m", "arrayinit(1|1|2|3, 2)", "ok"),
    ("m", "areshape(seqa(1, 1, 4), 4)", "ok"), ("m", '"str"', "71"), ("m", "5", "ok"),
    ("sa", "(1~2)", "71"), ("sa", '"one"', "ok"), ("sa", '"a" $| "b"', "ok"),
    ("a", '"s"', "181"), ("a", "(1~2)", "181"), ("a", "9", "ok"), ("a", SPARSE, "181"),
    ("sp", "(1~2)", "71"), ("sp", SPARSE, "ok"),
    ("m", SPARSE, "71"), ("x", "packedToSp(1,1,{1 1 1})", "71"),
    ("in", "(1~2)", "181"), ("in", "3", "181"), ("in", "arrayinit(1|1,1)", "181"),
    # Brace constants: the let form, compiled with the member's path.
    ("m", "{1 2}", "ok"), ("m", "{}", "ok"), ("m", '{"ab" "c"}', "ok"),
    ("s", "{1 2}", "71"), ("sa", "{1 2}", "71"), ("x", "{1 2}", "71"), ("a", "{1 2}", "71"),
    ("sp", "{1 2}", "71"), ("in", "{1 2}", "71"), ("s", '{"ab"}', "71"),
]


def expected(member, source, outcome, form):
    # Between a sparse matrix and a member of another kind: 181 on an
    # indexed element of a structure variable, 71 elsewhere.
    sparse_source = source.startswith("packedToSp")
    if form in INDEXED_VARIABLE and outcome == "71" and not source.startswith("{") and (
            (sparse_source and member in ("m", "x")) or
            (member == "sp" and not sparse_source)):
        return "181"
    return outcome


def run(torvik, scratch, n, program, decoded):
    path = os.path.join(scratch, "case%d_%s.ov" % (n, decoded))
    with open(path, "w") as f:
        f.write(program)
    r = subprocess.run([torvik, "-nb", "-b", path], capture_output=True, text=True,
                       env=dict(os.environ, ORVIK_DECODED=decoded), timeout=60)
    os.unlink(path)
    errors = re.findall(r"error G0*(\d+)", r.stderr)
    got = ",".join(errors) if errors else ("ok" if r.stdout.strip() == "ok" else r.stdout)
    return got


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    jobs = []
    for member, source, outcome in CASES:
        for form, (pre, body) in FORMS.items():
            program = HEAD + pre + body.replace("{M}", member).replace("{S}", source)
            for decoded in ("1", "0"):
                want = expected(member, source, outcome, form)
                jobs.append(("%s = %s, %s, decoded %s" % (member, source, form, decoded), want,
                             program, decoded))
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = pool.map(lambda n: run(torvik, scratch, n, jobs[n][2], jobs[n][3]),
                           range(len(jobs)))
        for (label, want, _, _), got in zip(jobs, results):
            if got != want:
                failures += 1
                print("%s: %s, expected %s" % (label, got, want))
    print("%d cases, %d differ" % (len(jobs), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
