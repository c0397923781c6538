#!/usr/bin/env python3
"""Threads x values: threadfor loops and thread blocks over every kind of
value (matrix, string, string array, structure, structure array, N-d array,
sparse matrix, dataframe, structure pointer), each written in every way (an
element, a range, the whole value, a value grown by $| or |, a redefinition
as another kind) and read back, inside the tasks and after the join; the
variables globals, and for the kinds a procedure can hold as plain locals,
locals of a procedure in which the loop or the blocks run.

Each generated program runs twice: as written, and with its threadfor loop
turned into a for loop and its thread blocks into plain statements one after
another. Both must end with exit code 0, no error, no sanitizer report and the
same output. Thread blocks write shared variables only in elements of their own
and assign whole values only to globals of their own, so that the result of
the plain run is the one result the blocks can give.

The programs are made from a seed (ORVIK_SWEEP_SEED, default 175): the
number of iterations, the order of the writes in a body and the thread count
change from round to round. Rounds run until every kind has run in both
forms at least once and ORVIK_SWEEP_SECONDS (default 20) have passed.

Usage: values_sweep.py TORVIK SCRATCH"""
import os
import random
import re
import subprocess
import sys
import time

N_CHOICES = [1, 2, 3, 7, 40, 200]
BLOCKS = 4


def fmt(i):
    return f'ftos({i}, "%*.*lf", 1, 0)'


# Each kind: its set-up (shared variables, results sized by {n}), its ways
# (name, statements for iteration or block {i}, with temporaries named
# {t}...), and what is printed after the loop. {t} is the way's own name for
# a temporary: the same in every threadfor iteration (the loop makes it each
# task's own), one per block in thread blocks.
KINDS = {
    "matrix": (
        """x = zeros({n}, 1); m2 = zeros({n}, 2); x0 = seqa(1, 1, {n});
r1 = zeros({n}, 1); r2 = zeros({n}, 1); r3 = zeros({n}, 1); r4 = zeros({n}, 1); r5 = zeros({n}, 1);""",
        [
            ("element", "x[{i}] = {i} * 3; r1[{i}] = x[{i}] + 1;"),
            ("range", "m2[{i}, .] = {i} ~ -{i}; r2[{i}] = sumc(m2[{i}, .]') + 1;"),
            ("whole", "{t} = ones(2, 2) * {i}; r3[{i}] = sumc(sumc({t}));"),
            ("grown", "{t} = x0 | {i}; r4[{i}] = rows({t}) + {t}[rows({t})];"),
            ("redefined", '{t} = "text"; {t} = {i} * 2; r5[{i}] = {t} + x0[{i}];'),
        ],
        "print x'; print m2'; print r1'; print r2'; print r3'; print r4'; print r5';",
    ),
    "string": (
        """s0 = "base"; r1 = zeros({n}, 1); r2 = zeros({n}, 1); r3 = zeros({n}, 1);""",
        [
            ("whole", '{t} = "s" $+ ' + fmt("{i}") + "; r1[{i}] = strlen({t});"),
            ("grown", '{t} = s0 $| ' + fmt("{i}") + "; r2[{i}] = rows({t}) * 100 + strlen({t}[2]);"),
            ("redefined", "{t} = s0; {t} = {i} + 0.5; r3[{i}] = {t};"),
        ],
        "print s0; print r1'; print r2'; print r3';",
    ),
    "string array": (
        """sa = ftostrc(zeros({n}, 1), "%1.0lf"); sm = ftostrc(zeros({n}, 2), "%1.0lf");
sa0 = "a" $| "bb" $| "ccc"; r1 = zeros({n}, 1); r2 = zeros({n}, 1); r3 = zeros({n}, 1);
r4 = zeros({n}, 1); r5 = zeros({n}, 1);""",
        [
            ("element", 'sa[{i}] = "e" $+ ' + fmt("{i}") + ' $+ "yyyyyyyyyyyyyyyy"; r1[{i}] = strlen(sa[{i}]) + 100 * (sa[{i}] $== "e1yyyyyyyyyyyyyyyy");'),
            ("range", 'sm[{i}, .] = ("a" $+ ' + fmt("{i}") + ') $~ "b"; r2[{i}] = sumc(strlen(sm[{i}, .])\');'),
            ("whole", '{t} = "w" $| ' + fmt("{i}") + "; r3[{i}] = rows({t}) + strlen({t}[2]);"),
            ("grown", "{t} = sa0 $| " + fmt("{i}") + "; r4[{i}] = rows({t}) * 10 + strlen({t}[4]);"),
            ("redefined", "{t} = sa0; {t} = {i} * 4; r5[{i}] = {t};"),
        ],
        "print sa; print sm; print r1'; print r2'; print r3'; print r4'; print r5';",
    ),
    "structure": (
        """struct P { matrix v; string name; };
struct P p0, p1, {structs};
p0.v = seqa(1, 1, {n}); p0.name = "zero"; p1.v = zeros({n}, 1);
r1 = zeros({n}, 1); r2 = zeros({n}, 1); r3 = zeros({n}, 1);""",
        [
            ("element", "p1.v[{i}] = {i} * 5; r1[{i}] = p1.v[{i}];"),
            ("whole", "{t} = p0; {t}.v = {i}; {t}.name = " + fmt("{i}") + "; r2[{i}] = {t}.v + strlen({t}.name);"),
            ("read", "r3[{i}] = p0.v[{i}] + strlen(p0.name);"),
        ],
        "print p1.v'; print p0.name; print r1'; print r2'; print r3';",
    ),
    "structure array": (
        """struct P { matrix v; string name; };
struct P p0, sarr, sarr2, {structs};
p0.v = 0; p0.name = "";
sarr = p0;
for j(2, {n}, 1); sarr = sarr ~ p0; endfor;
sarr2 = sarr;
r1 = zeros({n}, 1); r2 = zeros({n}, 1); r3 = zeros({n}, 1);""",
        [
            ("element", "sarr[{i}].v = {i} * 7; r1[{i}] = sarr[{i}].v;"),
            ("range", 'sarr2[{i}].name = "n" $+ ' + fmt("{i}") + "; r2[{i}] = strlen(sarr2[{i}].name);"),
            ("whole", "{t} = p0; {t}.v = {i}; r3[{i}] = {t}.v;"),
        ],
        "for j(1, {n}, 1); print sarr[j].v sarr2[j].name; endfor; print r1'; print r2'; print r3';",
    ),
    "N-d array": (
        """a = areshape(zeros({n} * 4 + 4, 1), ({n} + 1)|2|2); a2 = a; a0 = areshape(seqa(1, 1, 8), 2|2|2);
r1 = zeros({n}, 1); r2 = zeros({n}, 1); r3 = zeros({n}, 1);""",
        [
            ("element", "a[{i}, 1, 2] = {i}; r1[{i}] = sumc(vecr(arraytomat(a[{i}, 1, 2])));"),
            ("range", "a2[{i}, ., .] = areshape({i} ~ -{i} ~ 1 ~ 2, 1|2|2); r2[{i}] = sumc(vecr(arraytomat(a2[{i}, ., .])));"),
            ("whole", "{t} = a0 * {i}; r3[{i}] = sumc(vecr(arraytomat({t}[1, ., .])));"),
        ],
        "print arraytomat(areshape(a, {n} * 4 + 4 | 1))'; print arraytomat(areshape(a2, {n} * 4 + 4 | 1))'; print r1'; print r2'; print r3';",
    ),
    "sparse matrix": (
        """sparse matrix sp, {sparses};
sp = denseToSp(eye({n}), 0);
r1 = zeros({n}, 1); r2 = zeros({n}, 1);""",
        [
            ("element", "sp[{i}, {i}] = {i} * 2; r1[{i}] = spToDense(sp[{i}, {i}]);"),
            ("whole", "{t} = denseToSp(eye(2) * {i}, 0); r2[{i}] = sumc(sumc(spToDense({t})));"),
        ],
        "print spToDense(sp); print r1'; print r2';",
    ),
    "dataframe": (
        """df = asdf(zeros({n}, 2), "a" $| "b");
r1 = zeros({n}, 1); r2 = zeros({n}, 1);""",
        [
            ("element", "df[{i}, 1] = {i}; r1[{i}] = df[{i}, 1] + 1;"),
            ("whole", '{t} = asdf(ones(2, 1) * {i}, "c"); r2[{i}] = sumc({t});'),
        ],
        "print df; print r1'; print r2';",
    ),
    "pointer": (
        """struct P { matrix v; string name; };
struct P p1;
struct P *pp;
p1.v = zeros({n}, 1);
pp = &p1;
r1 = zeros({n}, 1);""",
        [
            ("element", "pp->v[{i}] = {i} * 11; r1[{i}] = pp->v[{i}];"),
        ],
        "print p1.v'; print r1';",
    ),
}


def temp_name(kind, way, block):
    base = "t" + "".join(w[0] for w in kind.split()) + way[:3]
    return base if block is None else f"{base}{block}"


def body(kind, ways, index, block):
    lines = []
    for way, text in ways:
        lines.append(text.replace("{t}", temp_name(kind, way, block)).replace("{i}", str(index)))
    return lines


def temporaries(kind, ways, blocks):
    names = []
    for way, _ in ways:
        if blocks:
            names += [temp_name(kind, way, k) for k in range(1, BLOCKS + 1)]
        else:
            names.append(temp_name(kind, way, None))
    return names


# The kinds whose variables a procedure holds as locals in the forms that
# run inside one (a structure or sparse local needs a declaration of its own).
LOCAL_KINDS = ("matrix", "string", "string array", "N-d array", "dataframe")
FORMS = ("threadfor", "blocks", "threadfor in a procedure", "blocks in a procedure")


def assigned_names(text):
    return sorted(set(re.findall(r"(?:^|;|\n)\s*([A-Za-z_][A-Za-z0-9_]*)\s*=(?!=)", text)))


def program(kind, form, n, threads, rng, parallel):
    if form.endswith("in a procedure"):
        inner = program(kind, form.split()[0], n, threads, rng, parallel)
        first, rest = inner.split("\n", 1)
        names = assigned_names(rest)
        return (f"{first}\nproc (0) = sweep_body();\n    local {', '.join(names)};\n{rest}endp;\nsweep_body();\n")
    setup, ways, after = KINDS[kind]
    ways = list(ways)
    rng.shuffle(ways)
    blocks = form == "blocks"
    count = BLOCKS if blocks else n
    names = temporaries(kind, ways, blocks)
    # Structure temporaries must be declared; the others need no declaration.
    struct_temps = [t for t in names if kind.startswith("structure") and "who" in t]
    sparse_temps = [t for t in names if kind == "sparse matrix" and "who" in t]
    text = [f"sysstate(42, {threads} | 0);"]
    text.append(
        setup.replace("{n}", str(count))
        .replace("{structs}", ", ".join(struct_temps) if struct_temps else "pdummy")
        .replace("{sparses}", ", ".join(sparse_temps) if sparse_temps else "spdummy")
    )
    if blocks:
        for k in range(1, BLOCKS + 1):
            lines = body(kind, ways, k, k)
            if parallel:
                text.append("threadbegin;")
                text += ["    " + l for l in lines]
                text.append("threadend;")
            else:
                text += lines
        if parallel:
            text.append("threadjoin;")
    else:
        lines = body(kind, ways, "i", None)
        text.append(f"{'threadfor' if parallel else 'for'} i(1, {n}, 1);")
        text += ["    " + l for l in lines]
        text.append("threadendfor;" if parallel else "endfor;")
    text.append(after.replace("{n}", str(count)))
    return "\n".join(text) + "\n"


# A program that fails says so on standard error (torvik -b still ends with
# exit code 0).
FAILED = ("Program execute failed", "error G")
REPORTS = ("ERROR: AddressSanitizer", "WARNING: ThreadSanitizer", "ERROR: LeakSanitizer",
           "runtime error:", "double free", "corrupted")


def run(torvik, path):
    env = dict(os.environ, OMP_NUM_THREADS="4")
    p = subprocess.run([torvik, "-nb", "-b", path], capture_output=True, text=True, env=env,
                       stdin=subprocess.DEVNULL, timeout=600)
    return p.returncode, p.stdout, p.stderr


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    seed = int(os.environ.get("ORVIK_SWEEP_SEED", "175"))
    budget = float(os.environ.get("ORVIK_SWEEP_SECONDS", "20"))
    rng = random.Random(seed)
    start = time.monotonic()
    cases = [(k, f) for k in KINDS for f in FORMS
             if not f.endswith("in a procedure") or k in LOCAL_KINDS]
    failures = []
    ran = 0
    round_no = 0
    while round_no == 0 or time.monotonic() - start < budget:
        for kind, form in cases:
            if round_no > 0 and time.monotonic() - start >= budget:
                break
            n = rng.choice(N_CHOICES)
            threads = rng.choice([2, 3, 4, 8])
            state = rng.getstate()
            outputs = []
            for parallel in (True, False):
                rng.setstate(state)
                text = program(kind, form, n, threads, rng, parallel)
                name = (f"{kind.replace(' ', '_')}_{form.replace(' ', '_')}_{round_no}_"
                        f"{'tasks' if parallel else 'plain'}.ov")
                path = os.path.join(scratch, name)
                with open(path, "w") as f:
                    f.write(text)
                outputs.append((path,) + run(torvik, path))
            ran += 1
            (tp, trc, tout, terr), (pp, prc, pout, perr) = outputs
            problem = None
            if prc != 0 or any(r in perr for r in REPORTS + FAILED):
                problem = f"the plain program fails (exit code {prc}):\n{perr[-3000:]}"
            elif trc != 0 or any(r in terr for r in REPORTS + FAILED):
                problem = f"exit code {trc}:\n{terr[-6000:]}"
            elif tout != pout:
                problem = f"output differs from the plain program's:\n--- tasks\n{tout[-3000:]}\n--- plain\n{pout[-3000:]}"
            if problem:
                failures.append(f"{kind}, {form}, {n} iterations, {threads} threads ({tp}): {problem}")
            else:
                os.remove(tp)
                os.remove(pp)
        round_no += 1
    print(f"{ran} programs over {len(KINDS)} kinds of value in {round_no} rounds, "
          f"{len(failures)} failed (seed {seed})")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
