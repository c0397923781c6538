#!/usr/bin/env python3
"""Operators and intrinsics over every operand kind, reached by every road.

    operand_roads.py TORVIK WORKDIR [SEED [SECONDS]]

Each case is one expression of one or two operands (an operator, an
intrinsic, an index or a slice) over a pair of operand kinds (a scalar, a
1x1 matrix, a row, a column, a matrix, an empty matrix, a missing value, a
complex matrix, infinities and a NaN, a string, a string array, an N-d
array, a long text, a dataframe, a category column). A case runs in several
programs, each on the decoded runner and on the words (ORVIK_DECODED=0):

- the value: the expression at the program's top level, in a loop, inside a
  procedure on its arguments and on its locals, on values grown in place just
  before (`a = a | x`, `s = s $+ x` ...), in a thread block and a threadfor
  body, as one of several results, as a single-line function's body (on its
  parameters, on grown globals, called from a procedure), under profrun, and
  with runs of + and - chained by the setting of orvik.cfg; all must print
  the same value or fail with the same engine error;
- the result stored over an operand's own variable (a global, an argument, a
  local, a grown value, in a loop, from a procedure), with copies taken
  before that must keep the old values; held to the same store into a
  variable of its own;
- the operands read through a structure's matrix members (a global, a local
  and a parameter structure, at the top level and in a loop); held to each
  other.

Cases are drawn from SEED (default 178, or ORVIK_SWEEP_SEED) until SECONDS
(default 3, or ORVIK_SWEEP_SECONDS) have passed, one batch at the least; a
failing case keeps its programs in WORKDIR and prints the output of each
road that differs.
"""

import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import time

# Operand kinds: (name, an expression that makes it, the same value grown in
# place from a first piece by its own operator (first, operator, rest), or
# None where no growth makes it).
KINDS = [
    ("scalar", "2.5", None),
    ("one", "{3}", None),
    ("zero", "0", None),
    ("negative", "-1.5", None),
    ("row", "{1 -2 3}", ("1", "~", ["-2", "3"])),
    ("column", "{4, 0, -6}", ("4", "|", ["0", "-6"])),
    ("matrix", "{1 2 3, 4 5 6}", ("(1 ~ 2 ~ 3)", "|", ["(4 ~ 5 ~ 6)"])),
    ("square", "{2 1, 1 3}", ("(2 ~ 1)", "|", ["(1 ~ 3)"])),
    ("empty", "{}", None),
    ("missing", "miss(1, 1)", None),
    ("missing_row", "miss({1 2 3}, 2)", ("1", "~", ["miss(2, 2)", "3"])),
    ("complex", "complex({1 2}, {3 -4})", None),
    ("complex_col", "complex({1, 0}, {0, 2})", ("complex(1, 0)", "|", ["complex(0, 2)"])),
    ("infinities", "({1 -1 0} ./ 0) ~ 2", None),
    ("nan", "(0 ./ 0) ~ 1", None),
    ("string", '"abc"', ('"a"', "$+", ['"b"', '"c"'])),
    ("empty_string", '""', None),
    ("strings", '"ab" $| "c"', ('"ab"', "$|", ['"c"'])),
    ("string_row", '"x" $~ "yz"', ('"x"', "$~", ['"yz"'])),
    ("array", "areshape(seqa(1, 1, 8), 2|2|2)", None),
    ("array_col", "areshape({1 2}, 2|1|1)", None),
    ("long_string", '"' + "long" * 100 + '"', ('"' + "long" * 99 + '"', "$+", ['"long"'])),
    ("frame", 'asdf({1 2, 3 4}, "p", "q")', None),
    ("category", 'asdf("b" $| "a", "letters")', None),
]

# Expressions: (name, text with A and B for the operands, arity).
EXPRESSIONS = [
    ("hcat", "A ~ B", 2),
    ("vcat", "A | B", 2),
    ("minus", "A - B", 2),
    ("plus", "A + B", 2),
    ("times", "A .* B", 2),
    ("or", "A .or B", 2),
    ("xor", "A .xor B", 2),
    ("and", "A .and B", 2),
    ("ne_each", "A ./= B", 2),
    ("eq_each", "A .== B", 2),
    ("lt_each", "A .< B", 2),
    ("lt", "A < B", 2),
    ("ne", "A /= B", 2),
    ("le", "A <= B", 2),
    ("eq", "A == B", 2),
    ("kron", "A .*. B", 2),
    ("power", "A .^ B", 2),
    ("divide_each", "A ./ B", 2),
    ("scat", "A $~ B", 2),
    ("svcat", "A $| B", 2),
    ("splus", "A $+ B", 2),
    ("seq", "A $== B", 2),
    ("cdfn", "cdfn(A)", 1),
    ("cdfnc", "cdfnc(A)", 1),
    ("cdfni", "cdfni(A)", 1),
    ("gamma", "gamma(A)", 1),
    ("lngamma", "lngamma(A)", 1),
    ("norm2", "norm(A, 2)", 1),
    ("norm1", "norm(A, 1)", 1),
    ("boxcox", "boxcox(A, B)", 2),
    ("cdfbvn", "cdfbvn(A, B, 0.5)", 2),
    ("minus_one", "-A", 1),
    ("not", ".not A", 1),
    ("transpose", "A'", 1),
    ("sumc", "sumc(A)", 1),
    ("rows_cols", "rows(A) ~ cols(A)", 1),
    ("index", "A[1, .]", 1),
    ("index_last", "A[rows(A), cols(A)]", 1),
    ("range", "A[2:3]", 1),
    ("range_down", "A[3:1]", 1),
    ("range_one", "A[1:1]", 1),
    ("element", "A[1, 1]", 1),
    ("element_21", "A[2, 1]", 1),
    ("all", "A[0, 0]", 1),
    ("row_all", "A[2, 0]", 1),
    ("column_all", "A[0, 2]", 1),
    ("row_dot", "A[1, .]", 1),
    ("column_dot", "A[., 1]", 1),
    ("list", "A[1 2, 1]", 1),
    ("index_by", "A[B]", 2),
    ("index_pair", "A[B, 1]", 2),
    ("chain3", "A + B - A", 2),
    ("chain_scalars", "A - 1 + B + 1", 2),
    ("chain_long", "1 + A - B + A - 2", 2),
    ("abs", "abs(A)", 1),
    ("sqrt", "sqrt(A)", 1),
    ("exp", "exp(A)", 1),
    ("ln", "ln(A)", 1),
    ("round", "round(A)", 1),
    ("floor", "floor(A)", 1),
    ("cumsumc", "cumsumc(A)", 1),
    ("prodc", "prodc(A)", 1),
    ("meanc", "meanc(A)", 1),
    ("stdc", "stdc(A)", 1),
    ("maxc", "maxc(A)", 1),
    ("minc", "minc(A)", 1),
    ("sortc", "sortc(A, 1)", 1),
    ("rev", "rev(A)", 1),
    ("unique", "unique(A)", 1),
    ("vec", "vec(A)", 1),
    ("vecr", "vecr(A)", 1),
    ("reshape", "reshape(A, 1, 2)", 1),
    ("strlen", "strlen(A)", 1),
    ("upper", "upper(A)", 1),
    ("ismiss", "ismiss(A)", 1),
    ("missrv", "missrv(A, -9)", 1),
    ("miss", "miss(A, B)", 2),
    ("real", "real(A)", 1),
    ("imag", "imag(A)", 1),
    ("isinfnanmiss", "isinfnanmiss(A)", 1),
    ("scalmiss", "scalmiss(A)", 1),
    ("type", "type(A)", 1),
    ("ones_like", "ones(rows(A), cols(A))", 1),
    ("strsect", "strsect(A, 2, 2)", 1),
    ("strindx", "strindx(A, B, 1)", 2),
    ("ntos", "ntos(A)", 1),
    ("maxv", "maxv(A, B)", 2),
    ("minv", "minv(A, B)", 2),
    ("union", "union(A, B, 1)", 2),
    ("atan2", "atan2(A, B)", 2),
    ("fmod", "fmod(A, B)", 2),
    ("modulo", "A % B", 2),
    ("idivide", "A / B", 2),
    ("product", "A * B", 2),
    ("transpose_product", "A'B", 2),
    ("selif", "selif(A, A .> 1)", 1),
    ("delif", "delif(A, A .> 1)", 1),
    ("counts", "counts(A, B)", 2),
    ("indnv", "indnv(A, B)", 2),
    ("rankindx", "rankindx(A, 1)", 1),
    ("sumr", "sumr(A)", 1),
    ("dotfge", "A .>= B", 2),
    ("sne", "A $/= B", 2),
    ("slt", "A $< B", 2),
    ("inv", "inv(A)", 1),
    ("det", "det(A)", 1),
    ("trimr", "trimr(A, 1, 0)", 1),
    ("uniqindx", "uniqindx(A, 1)", 1),
    ("diag", "diag(A)", 1),
    ("diagrv", "diagrv(A, B)", 2),
    ("seqa", "seqa(A, B, 3)", 2),
    ("getorders", "getorders(A)", 1),
    ("atranspose", "atranspose(A, 2|1)", 1),
    ("eq_word", "A eq B", 2),
    ("ne_each_word", "A .ne B", 2),
    ("ne_each_bang", "A .!= B", 2),
    ("gt_each", "A .> B", 2),
    ("gt_each_word", "A .gt B", 2),
    ("ge_each_word", "A .ge B", 2),
    ("sgt", "A $> B", 2),
    ("sge", "A $>= B", 2),
    ("sle", "A $<= B", 2),
    ("sne_bang", "A $!= B", 2),
    ("ismember", "ismember(A, B)", 2),
    ("rowcontains", "rowcontains(A, B)", 2),
    ("svds", "svds(A)", 1),
    ("crout", "crout(A)", 1),
    ("dot", "dot(A, B)", 2),
    ("cdfbeta3", "cdfbeta(0.3, A, B)", 2),
    ("cdflaplace3", "cdflaplace(A, B, 2)", 2),
    ("cdffnc4", "cdffnc(A, 2, B, 1)", 2),
    ("cdffc", "cdffc(A, B, 3)", 2),
    ("pdfhypergeo4", "pdfhypergeo(A, 10, 4, B)", 2),
    ("sortindmc", "sortindmc(A, 1)", 1),
    ("uniqindmc", "uniqindmc(A, B)", 2),
    ("mattoarray", "getorders(mattoarray(A))", 1),
    ("arraytomat", "arraytomat(A)", 1),
    ("getdims", "getdims(A)", 1),
    ("arrayinit", "arrayinit(A, B)", 2),
    ("croutp", "croutp(A)", 1),
]

PRINT = "print r;"

# An error's position and the call trace after it, which differ by road.
# The lines that profrun adds about its own files.
PROFILER = re.compile(r"^(Collector data file: |Writing profile data to: |  Procedures: \d+, )")
POSITION = re.compile(r"^\s*\S+\.ov, [Ll]ine \d+|^(Currently active call|Traceback):")


def operand_setup(kind, name, grown):
    """Statements that give the variable NAME the kind's value; grown builds it
    by its own operator from its first piece where the kind allows."""
    _, text, growth = kind
    if grown and growth:
        first, op, rest = growth
        lines = [f"{name} = {first};"]
        lines += [f"{name} = {name} {op} {piece};" for piece in rest]
        return " ".join(lines)
    return f"{name} = {text};"


def programs(expr, kinds):
    """The six programs of a case, by road name."""
    text, arity = expr[1], expr[2]
    body = text.replace("A", "a").replace("B", "b") if arity == 2 else text.replace("A", "a")
    # Names a and b stand alone in the texts above.
    ka = kinds[0]
    kb = kinds[1] if arity == 2 else None
    set_a = operand_setup(ka, "a", False)
    set_b = operand_setup(kb, "b", False) if kb else "b = 0;"
    grown_a = operand_setup(ka, "a", True)
    grown_b = operand_setup(kb, "b", True) if kb else "b = 0;"
    val_a = ka[1]
    val_b = kb[1] if kb else "0"
    numbers = not any('"' in k[1] for k in kinds[:arity])
    out = {}
    out["top"] = f"{set_a} {set_b}\nr = {body};\n{PRINT}\n"
    out["loop"] = (f"{set_a} {set_b}\nfor i(1, 3, 1);\n  r = {body};\nendfor;\n{PRINT}\n")
    out["arguments"] = (f"proc (1) = f(a, b);\n  local r;\n  r = {body};\n  retp(r);\nendp;\n"
                        f"r = f({val_a}, {val_b});\n{PRINT}\n")
    out["locals"] = (f"proc (1) = f();\n  local a, b, r, i;\n  {set_a} {set_b}\n"
                     f"  for i(1, 2, 1);\n    r = {body};\n  endfor;\n  retp(r);\nendp;\n"
                     f"r = f();\n{PRINT}\n")
    out["grown"] = f"{grown_a} {grown_b}\nr = {body};\n{PRINT}\n"
    out["thread"] = (f"{set_a} {set_b}\nthreadstat r = {body};\nthreadjoin;\n{PRINT}\n")
    out["threadfor"] = (f"{set_a} {set_b}\nthreadfor i(1, 1, 1);\n  t = {body};\n  print t;\n"
                        "threadendfor;\n")
    out["grown_arguments"] = (f"proc (1) = f(a, b);\n  retp({body});\nendp;\n"
                              f"{grown_a} {grown_b}\nr = f(a, b);\n{PRINT}\n")
    out["results"] = (f"proc (2) = f(a, b);\n  retp({body}, 7);\nendp;\n"
                      f"{set_a} {set_b}\n{{ r, q }} = f(a, b);\n{PRINT}\n")
    # A single-line function's body is compiled by a compiler of its own: on
    # its parameters and on the globals it reads. (Not on the first line: an
    # error there is reported without positions, which the roads do not share.)
    out["fn"] = f"r = 0;\nfn g(a, b) = {body};\nr = g({val_a}, {val_b});\n{PRINT}\n"
    out["fn_globals"] = f"{grown_a} {grown_b}\nfn g(x) = {body};\nr = g(0);\n{PRINT}\n"
    out["fn_in_proc"] = (f"r = 0;\nfn g(a, b) = {body};\nproc (1) = f();\n  local a, b;\n"
                         f"  {set_a} {set_b}\n  retp(g(a, b));\nendp;\nr = f();\n{PRINT}\n")
    out["profiled"] = out["top"]
    # Runs of + and - folded into one executer step (a setting of orvik.cfg).
    # (A string first operand meets the folded numbers in another order: the
    # setting changes which error comes, or whether one does.)
    if numbers:
        out["chained"] = out["top"]
        out["chained_locals"] = out["locals"]
    # The result stored over an operand's own variable, while a copy taken
    # before keeps the old value: each prints the result and both copies, as
    # the keeping road does with the result in a variable of its own.
    keep = "\nprint c;\nprint d;\n"
    out["self:keep"] = f"{set_a} {set_b}\nc = a; d = b;\nr = {body};\n{PRINT}{keep}"
    out["self:a"] = f"{set_a} {set_b}\nc = a; d = b;\na = {body};\nprint a;{keep}"
    out["self:b"] = f"{set_a} {set_b}\nc = a; d = b;\nb = {body};\nprint b;{keep}"
    out["self:grown"] = f"{grown_a} {grown_b}\nc = a; d = b;\na = {body};\nprint a;{keep}"
    out["self:loop"] = (f"{set_a} {set_b}\nc = a; d = b;\nfor i(1, 1, 1);\n  a = {body};\n"
                        f"endfor;\nprint a;{keep}")
    out["self:arguments"] = (f"proc (3) = f(a, b);\n  local c, d;\n  c = a; d = b;\n"
                             f"  a = {body};\n  retp(a, c, d);\nendp;\n"
                             f"{{ r, c, d }} = f({val_a}, {val_b});\n{PRINT}{keep}")
    out["self:locals"] = (f"proc (3) = f();\n  local a, b, c, d;\n  {set_a} {set_b}\n"
                          f"  c = a; d = b;\n  b = {body};\n  retp(b, c, d);\nendp;\n"
                          f"{{ r, c, d }} = f();\n{PRINT}{keep}")
    out["self:global_in_proc"] = (f"{set_a} {set_b}\nc = a; d = b;\n"
                                  f"proc (0) = f();\n  a = {body};\nendp;\n"
                                  f"call f();\nprint a;{keep}")
    # A structure's matrix members as the operands, read through the member
    # paths; held to each other only. A matrix member that holds one number
    # is a 1 x 1 matrix on both runners, which the intrinsics that tell a
    # matrix from a number (getorders, cdfni of a negative number) show.
    if numbers:
        member = text.replace("A", "p.m").replace("B", "p.n") if arity == 2 else \
            text.replace("A", "p.m")
        head = "struct S { matrix m; matrix n; };\n"
        fill = f"p.m = {val_a}; p.n = {val_b};"
        out["member:top"] = f"{head}struct S p;\n{fill}\nr = {member};\n{PRINT}\n"
        out["member:loop"] = (f"{head}struct S p;\n{fill}\nfor i(1, 2, 1);\n  r = {member};\n"
                              f"endfor;\n{PRINT}\n")
        out["member:local"] = (f"{head}proc (1) = f();\n  local r;\n  struct S p;\n  {fill}\n"
                               f"  r = {member};\n  retp(r);\nendp;\nr = f();\n{PRINT}\n")
        out["member:argument"] = (f"{head}proc (1) = f(struct S p);\n  retp({member});\nendp;\n"
                                  f"struct S q;\nq.m = {val_a}; q.n = {val_b};\nr = f(q);\n"
                                  f"{PRINT}\n")
    return out


def run(torvik, path, words, profiled, config=None):
    env = dict(os.environ)
    if config:
        env["ORVIK26_CFG"] = config
    if words:
        env["ORVIK_DECODED"] = "0"
    else:
        env.pop("ORVIK_DECODED", None)
    program = os.path.join(os.path.dirname(torvik), "profrun") if profiled else torvik
    # profrun writes its collector files into the folder it runs in.
    p = subprocess.run([program, "-nb", "-b", path], capture_output=True, text=True, env=env,
                       stdin=subprocess.DEVNULL, timeout=60, cwd=os.path.dirname(path))
    if profiled:
        for name in os.listdir(os.path.dirname(path)):
            if name.startswith("orvikprof_"):
                os.remove(os.path.join(os.path.dirname(path), name))
    lines = []
    for line in (p.stdout + p.stderr).splitlines():
        if line.startswith("Job: ") or ", pid=" in line or not line.strip():
            continue
        if PROFILER.match(line):
            continue
        if POSITION.match(line):
            continue
        lines.append(line.rstrip())
    return "\n".join(lines)


def check_case(torvik, workdir, index, expr, kinds):
    progs = programs(expr, kinds)
    results = {}
    casedir = os.path.join(workdir, f"case{index}")
    os.makedirs(casedir, exist_ok=True)
    profrun = os.path.join(os.path.dirname(torvik), "profrun")
    for road, text in progs.items():
        if road == "profiled" and not os.path.exists(profrun):
            continue
        path = os.path.join(casedir, f"{road.replace(':', '_')}.ov")
        with open(path, "w") as f:
            f.write(text)
        config = None
        if road.startswith("chained"):
            config = os.path.join(casedir, "chained")
            os.makedirs(config, exist_ok=True)
            # The program folder's configuration with the setting added.
            home = os.path.dirname(torvik)
            with open(os.path.join(home, "orvik.cfg")) as f:
                text = f.read().replace("$(ORVIKDIR)", home)
            with open(os.path.join(config, "orvik.cfg"), "w") as f:
                f.write(text + "\nchained_plus_minus = on\n")
        for words in (False, True):
            results[(road, "words" if words else "decoded")] = run(torvik, path, words,
                                                                   road == "profiled", config)
    # Roads named GROUP:NAME are held to their group's first road, the others
    # to the top level's.
    firsts = {}
    differing = {}
    for (road, runner), v in results.items():
        group = road.split(":")[0] if ":" in road else ""
        first = firsts.setdefault(group, ((road, runner), v))
        if v != first[1]:
            differing[(road, runner)] = (first[0], v)
    name = f"{expr[0]}({', '.join(k[0] for k in kinds[:expr[2]])})"
    if not differing:
        shutil.rmtree(casedir)
        return None
    report = [f"case {index}: {name}"]
    shown = set()
    for (road, runner), (against, v) in differing.items():
        if against not in shown:
            shown.add(against)
            report.append(f"-- {against[0]}/{against[1]}:\n{results[against]}")
        report.append(f"-- {road}/{runner}:\n{v}")
    return "\n".join(report)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    torvik, workdir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else int(os.environ.get("ORVIK_SWEEP_SEED", 178))
    seconds = (float(sys.argv[4]) if len(sys.argv) > 4 else
               float(os.environ.get("ORVIK_SWEEP_SECONDS", 3)))
    os.makedirs(workdir, exist_ok=True)
    rng = random.Random(seed)
    deadline = time.monotonic() + seconds
    failures = []
    done = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        while time.monotonic() < deadline or done < 16:
            batch = []
            for _ in range(16):
                expr = rng.choice(EXPRESSIONS)
                kinds = [rng.choice(KINDS), rng.choice(KINDS)]
                batch.append(pool.submit(check_case, torvik, workdir, done, expr, kinds))
                done += 1
            for fut in batch:
                found = fut.result()
                if found:
                    failures.append(found)
    for f in failures:
        print(f + "\n")
    print(f"{done} cases, {len(failures)} differing (seed {seed})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
