#!/usr/bin/env python3
"""Structures of every member order written to a data archive and read back.

    struct_archive_sweep.py TORVIK WORKDIR [PROGRAMS]

A structure variable stores its member records first and then the members'
data in the records' order; a member that is itself a structure places its
own records and data where its data would begin. Each generated program
(seeded) declares a leaf, a middle and a top structure whose members are
drawn from every kind (matrix, complex matrix, the empty matrix, string,
string array, N-dimensional array, sparse matrix, scalar, nested structure)
in a random order, fills a value, prints every member, writes it with
odawrite, reads it back with odareadstruct into another variable and into
a procedure's local, and with odaload into a declared global, and prints
every member again. The two prints must
be the same and the read's status 0, on both roads (ORVIK_DECODED=0 runs
the words).
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shapes"))
from roads import run  # noqa: E402

DATA_KINDS = {
    # kind: (declaration, list of value expressions, print expression of a path)
    "matrix": ("matrix", ["{1 2 3, 4 5 6}", "7", "{}", "complex({1 2}, {3 4})", "seqa(1,1,5)"],
               "print %s;"),
    "string": ("string", ['"text"', '""', '"a longer text of forty characters ......."'],
               "print %s;"),
    "strarray": ("string array", ['"a" $| "bb"', '"one" $~ "two" $~ ""'], "print %s;"),
    "array": ("array", ["areshape(seqa(1,1,8), 2|2|2)", "arrayinit(2|3|1, 3)"], "print %s;"),
    "sparse": ("sparse matrix", ["denseToSp({1 0, 0 2}, 0)", "denseToSp({0 0 3}, 0)"],
               "print spToDense(%s);"),
    "scalar": ("scalar", ["2.5", "-1"], "print %s;"),
}


def make_def(rng, name, nested):
    """Members of one definition: (member name, kind or ('struct', def name))."""
    kinds = list(DATA_KINDS)
    members = [("m%d" % i, rng.choice(kinds)) for i in range(rng.randint(1, 4))]
    for n in nested:
        members.insert(rng.randint(0, len(members)), ("s_" + n, ("struct", n)))
    return members


def program(rng, index):
    defs = {}
    defs["leaf%d" % index] = make_def(rng, "leaf", [])
    defs["mid%d" % index] = make_def(rng, "mid", ["leaf%d" % index])
    top_nested = ["mid%d" % index] + (["leaf%d" % index] if rng.random() < 0.5 else [])
    defs["top%d" % index] = make_def(rng, "top", top_nested)
    lines = []
    for name in ["leaf%d" % index, "mid%d" % index, "top%d" % index]:
        body = " ".join("struct %s %s;" % (k[1], m) if isinstance(k, tuple) else
                        "%s %s;" % (DATA_KINDS[k][0], m) for m, k in defs[name])
        lines.append("struct %s { %s };" % (name, body))
    top = "top%d" % index
    lines.append("struct %s t, r;" % top)

    fills, prints = [], []

    def walk(path, name):
        for m, k in defs[name]:
            p = path + "." + m
            if isinstance(k, tuple):
                walk(p, k[1])
            else:
                fills.append("%s = %s;" % (p, rng.choice(DATA_KINDS[k][1])))
                prints.append((p, DATA_KINDS[k][2]))

    walk("", top)
    for f in fills:
        lines.append("t" + f)

    def print_all(var):
        out = []
        for p, form in prints:
            out.append(form.replace("%s", var + p))
        return out

    lines.append('print "@@ written";')
    lines += print_all("t")
    lines.append('f = "sweep%d.oda";' % index)
    lines.append("call odacreate(f, 1);")
    lines.append('print "@@ status" odawrite(f, t, "t");')
    lines.append('{ r, rc } = odareadstruct(f, "t", "%s");' % top)
    lines.append('print "@@ status" rc;')
    lines.append('print "@@ read";')
    lines += print_all("r")
    # The same read into a procedure's local structure.
    lines.append("proc (0) = again(f);")
    lines.append("  struct %s q; local rc;" % top)
    lines.append('  { q, rc } = odareadstruct(f, "t", "%s");' % top)
    lines.append('  print "@@ status" rc;')
    lines.append('  print "@@ local";')
    lines += ["  " + s for s in print_all("q")]
    lines.append("endp;")
    lines.append("again(f);")
    # odaload into a global of the same structure, already declared.
    lines.append("struct %s u;" % top)
    lines.append('call odacreate(f, 1); call odawrite(f, t, "u");')
    lines.append('print "@@ status" odaload(f, 0, 1, 0, 0, 1, 0);')
    lines.append('print "@@ loaded";')
    lines += print_all("u")
    lines.append("call deletefile(f);")
    return "\n".join(lines) + "\n"


def sections(text):
    out, at = {}, None
    for line in text.splitlines():
        s = line.strip()
        if s.startswith("@@ status"):
            out.setdefault("status", []).append(s.split()[-1])
            continue
        if s in ("@@ written", "@@ read", "@@ local", "@@ loaded"):
            at = s[3:]
            out[at] = []
            continue
        if at and s:
            out[at].append(s)
    return out


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    torvik, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    os.makedirs(work, exist_ok=True)
    rng = random.Random(20270104)
    failures = 0
    for i in range(count):
        text = program(rng, i)
        path = os.path.join(work, "prog%d.ov" % i)
        with open(path, "w") as fh:
            fh.write(text)
        results = []
        for decoded in (True, False):
            rc, out, err = run(torvik, path, decoded, cwd=work)
            got = sections(out)
            why = None
            if rc != 0 or err or "error G" in out:
                why = "the run failed"
            elif got.get("status") != ["0.0000000"] * 4:
                why = "statuses %s" % got.get("status")
            elif any(got.get(k) != got.get("written") for k in ("read", "local", "loaded")):
                why = "a member read back differs"
            if why:
                failures += 1
                print("%s (%s road): %s\n%s" % (path, "decoded" if decoded else "words", why,
                                               out[-3000:]))
            results.append(got)
        if results[0] != results[1]:
            failures += 1
            print("%s: the two roads differ" % path)
    print("%d programs, %d failures" % (count, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
