#!/usr/bin/env python3
"""Values of every kind made in thread tasks and let go again: a matrix, a
string, a string array, an N-d array, a structure, a structure pointer and
sparse matrices of each constructor (speye, spcreate, spones, sptscalar,
densetosp), each made

  temp     as a temporary that an expression uses up,
  global   into a global that the task assigns (in a threadfor loop each
           task's own, in a thread block the block's own), then read,
  twice    into that global twice, the second value replacing the first,
  local    into a local of a procedure that the task calls,
  ret      as the return of a procedure that the task calls, kept in a
           global and used up as a temporary,
  arg>J    as the argument of a procedure that replaces it by a value of
           kind J and returns that (a scalar, a matrix, a string, a string
           array, an N-d array; a structure replaces a structure),

in the body of a threadfor loop of 8 threads, in four thread blocks and, as
the control, in a plain for loop of the main program; each program on the
code words (ORVIK_DECODED=0) and on the decoded runner. Every case's results
must be the ones computed here from how the value was made, the run must end
with exit code 0 and with no error and no sanitizer report (under the leak
checker a value that a task or a procedure lets go without freeing it is
reported at exit). A program that fails is run again one case per program,
so that the failing case is named.

Usage: task_value_kinds.py TORVIK WORKDIR"""
import concurrent.futures
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from intrinsic_table import REPORTS, run  # noqa: E402

ITERATIONS = 16
BLOCKS = 4


def digits(i):
    return len(str(i))


# Each kind: (declaration of a variable of the kind, or None; the expression
# that makes the value for iteration {i}; the expression that measures value
# {v} as a whole number; the measure, computed here, of the value made for i).
KINDS = {
    "matrix": (None, "ones(3, 2) * {i}", "sumc(sumc({v}))", lambda i: 6 * i),
    "string": (None, '"s" $+ ftos({i}, "%*.*lf", 1, 0) $+ "-abcdefghijklmnopqrstuvwxyz"',
               "strlen({v})", lambda i: 28 + digits(i)),
    "string array": (None, '"ab" $| "cde" $| ftos({i}, "%*.*lf", 1, 0)', "sumc(strlen({v}))",
                     lambda i: 5 + digits(i)),
    "array": (None, "areshape(seqa(1, 1, 8) * {i}, 2|2|2)",
              "sumc(arraytomat(areshape({v}, 8|1)))", lambda i: 36 * i),
    "structure": ("struct P {x};", "mkp({i})", "mst({v})", lambda i: 4 * i + 1 + digits(i)),
    "sparse speye": ("sparse matrix {x};", "speye({i} + 1)", "sumc(sumc(sptodense({v})))",
                     lambda i: i + 1),
    "sparse spcreate": ("sparse matrix {x};",
                        "spcreate({i} + 2, {i} + 2, seqa(1, 1, {i}), seqa(1, 1, {i}), seqa(2, 1, {i}))",
                        "sumc(sumc(sptodense({v})))", lambda i: i * (i + 1) // 2),
    "sparse spones": ("sparse matrix {x};", "spones({i} + 1, {i} + 1, seqa(1, 1, {i}), seqa(2, 1, {i}))",
                      "sumc(sumc(sptodense({v})))", lambda i: i),
    "sparse sptscalar": ("sparse matrix {x};", "sptscalar(speye({i} + 1), 3, 0, 0)",
                         "sumc(sumc(sptodense({v})))", lambda i: 3 * (i + 1)),
    "sparse densetosp": ("sparse matrix {x};", "densetosp(eye({i} + 1) * 2, 0.5)",
                         "sumc(sumc(sptodense({v})))", lambda i: 2 * i + 2),
}
# The kinds that an undeclared argument can be given in place of its value.
REPLACEMENTS = ["scalar", "matrix", "string", "string array", "array", "structure"]


def replacements(held):
    """The kinds that replace an argument holding kind held: a structure
    replaces only a structure (into an argument that holds another kind it
    is refused, G0181)."""
    return [j for j in REPLACEMENTS if j != "structure" or held == "structure"]
SCALAR = (None, "{i} + 1000", "{v}", lambda i: i + 1000)

SETUP = r"""struct P { matrix v; string name; };
proc (1) = mkp(i);
    struct P s;
    s.v = ones(2, 2) * i;
    s.name = "n" $+ ftos(i, "%*.*lf", 1, 0);
    retp(s);
endp;
proc (1) = mst(struct P s);
    retp(sumc(sumc(s.v)) + strlen(s.name));
endp;
proc (1) = ints(r);
    local s, k;
    s = "";
    for k(1, rows(r), 1);
        s = s $+ " " $+ ftos(r[k], "%*.*lf", 1, 0);
    endfor;
    retp(s);
endp;
"""


def tag(name):
    return re.sub(r"[^a-z]", "", name.replace("string array", "sa").replace("sparse ", "sp"))[:10]


def kind_of(name):
    return SCALAR if name == "scalar" else KINDS[name]


def make(name, i):
    return kind_of(name)[1].replace("{i}", f"({i})" if not re.fullmatch(r"\w+", i) else i)


def measure(name, v):
    return kind_of(name)[2].replace("{v}", v)


def declare(name, variables):
    decl = kind_of(name)[0]
    return [decl.replace("{x}", v) for v in variables] if decl else []


def pointer_case():
    """The structure pointer: a pointer that a procedure called in the task
    sets to a structure of its own, and (in the main program and thread
    blocks) a global pointer set to a global structure."""
    procs = ("proc (1) = ptrloc(i);\n    struct P s;\n    struct P *q;\n    s = mkp(i);\n"
             "    q = &s;\n    retp(sumc(sumc(q->v)) + strlen(q->name));\nendp;\n"
             "proc (1) = ptrarg(struct P *q);\n    retp(sumc(sumc(q->v)) + strlen(q->name));\nendp;\n")
    return procs, lambda i: 4 * i + 1 + digits(i)


def cases():
    """(id, procedures, road, kind name, the measure of iteration i)."""
    out = []
    for name, (_, _, _, value) in KINDS.items():
        t = tag(name)
        out.append((f"{name}/temp", "", "temp", name, value))
        out.append((f"{name}/global", "", "global", name, value))
        out.append((f"{name}/twice", "", "twice", name, lambda i, v=value: v(i + 1)))
        local = (f"proc (1) = loc{t}(i);\n    local {'y' if kind_of(name)[0] else 'x, y'};\n" +
                 "".join(f"    {d}\n" for d in declare(name, ["x"])) +
                 f"    x = {make(name, 'i')};\n    y = {measure(name, 'x')};\n"
                 f"    x = {make(name, 'i + 1')};\n    retp(y * 1000 + {measure(name, 'x')});\nendp;\n")
        out.append((f"{name}/local", local, "local", name,
                    lambda i, v=value: v(i) * 1000 + v(i + 1)))
        ret = (f"proc (1) = ret{t}(i);\n" + ("" if kind_of(name)[0] else "    local x;\n") +
               "".join(f"    {d}\n" for d in declare(name, ["x"])) +
               f"    x = {make(name, 'i')};\n    retp(x);\nendp;\n")
        out.append((f"{name}/ret", ret, "ret", name, lambda i, v=value: v(i) * 1000 + v(i)))
        for j in replacements(name):
            swap = (f"proc (1) = sw{t}{tag(j)}(x, k);\n    x = {make(j, '2 * k')};\n"
                    f"    retp(x);\nendp;\n")
            out.append((f"{name}/arg>{j}", swap, "arg", (name, j),
                        lambda i, r=kind_of(j)[3]: r(2 * i)))
    procs, value = pointer_case()
    out.append(("structure pointer/local", procs, "pointer", "structure pointer", value))
    return out


def body(case, i, suffix, form):
    """The statements of one case for iteration i (an expression) storing
    into result element {r}; the variables the case assigns carry suffix."""
    cid, _, road, name, _ = case
    if road == "arg":
        held, j = name
        swap = f"sw{tag(held)}{tag(j)}"
        # The procedure replaces its argument by kind j made from twice the
        # number it is given, and returns it.
        return [f"{{r}} = {measure(j, f'{swap}({make(held, i)}, {i})')};"], []
    if road == "pointer":
        if form == "threadfor":
            return ["{r} = ptrloc(" + i + ");"], []
        g, p = f"gps{suffix}", f"gpp{suffix}"
        return [f"{g} = mkp({i});", f"{p} = &{g};", "{r} = ptrarg(" + p + ");"], [("pointer", (g, p))]
    x = f"x{tag(name)}{suffix}"
    t = tag(name)
    if road == "temp":
        return [f"{{r}} = {measure(name, make(name, i))};"], []
    if road == "global":
        return [f"{x} = {make(name, i)};", f"{{r}} = {measure(name, x)};"], [(name, x)]
    if road == "twice":
        return [f"{x} = {make(name, i)};", f"{x} = {make(name, i + ' + 1')};",
                f"{{r}} = {measure(name, x)};"], [(name, x)]
    if road == "local":
        return [f"{{r}} = loc{t}({i});"], []
    if road == "ret":
        return [f"{x} = ret{t}({i});", f"{{r}} = {measure(name, x)} * 1000;",
                f"{{r}} = {{r}} + {measure(name, f'ret{t}({i})')};"], [(name, x)]
    raise ValueError(road)


def declarations(assigned):
    out = []
    for name, v in assigned:
        if name == "pointer":
            out += [f"struct P {v[0]};", f"struct P *{v[1]};"]
        else:
            out += declare(name, [v])
    return out


def program(chosen, form):
    """The program of the cases chosen in one form, and for each case the
    line it must print."""
    text = [SETUP, "call sysstate(42, 8 | 0);"]
    procs, decls, code, expected = [], [], [], {}
    for k, case in enumerate(chosen):
        cid, proc, _, _, value = case
        if proc and proc not in procs:
            procs.append(proc)
        if form == "blocks":
            n = BLOCKS
            code.append(f"r{k} = zeros({n}, 1);")
            for b in range(1, n + 1):
                lines, assigned = body(case, str(b), f"_{b}", form)
                decls += declarations(assigned)
                code.append("threadbegin;")
                code += ["    " + l.replace("{r}", f"r{k}[{b}]") for l in lines]
                code.append("threadend;")
            code.append("threadjoin;")
        else:
            n = ITERATIONS
            lines, assigned = body(case, "i", "", form)
            decls += declarations(assigned)
            code.append(f"r{k} = zeros({n}, 1);")
            code.append("threadfor i(1, %d, 1);" % n if form == "threadfor" else "for i(1, %d, 1);" % n)
            code += ["    " + l.replace("{r}", f"r{k}[i]") for l in lines]
            code.append("threadendfor;" if form == "threadfor" else "endfor;")
        code.append(f'print "@@ {k}" $+ ints(r{k});')
        expected[k] = "@@ %d %s" % (k, " ".join(str(value(i)) for i in range(1, n + 1)))
    seen = []
    for d in decls:
        if d not in seen:
            seen.append(d)
    text += procs
    text += seen + code + ['print "@@ end";']
    return "\n".join(text) + "\n", expected


def run_one(torvik, path, decoded, timeout=240):
    return run(torvik, path, decoded, timeout, threads="2")


def check(torvik, work, chosen, form, decoded, name):
    """None when the program of the chosen cases passes, else what failed."""
    text, expected = program(chosen, form)
    path = os.path.join(work, name + ".ov")
    with open(path, "w") as f:
        f.write(text)
    result = run_one(torvik, path, decoded)
    if result is None:
        return "the run did not end"
    rc, out, err = result
    problems = []
    if rc != 0:
        problems.append(f"signal {-rc}" if rc < 0 else f"exit code {rc}")
    bad = [l for l in (out + err).splitlines() if re.search(r"error G\d+", l)
           or any(r in l for r in REPORTS)]
    problems += bad[:3]
    if any(r in err for r in REPORTS):
        frames = [l.strip() for l in err.splitlines() if re.match(r"\s+#[0-9] ", l)]
        problems += frames[:8]
    lines = out.splitlines()
    if "@@ end" not in lines:
        problems.append("no end line")
    for k, line in expected.items():
        got = [l for l in lines if l.startswith(f"@@ {k} ") or l == f"@@ {k}"]
        if got != [line]:
            problems.append(f"case {k}: expected '{line}', printed {got[:1]}")
    return " / ".join(problems) if problems else None


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    torvik, work = (os.path.abspath(a) for a in sys.argv[1:3])
    os.makedirs(work, exist_ok=True)
    all_cases = cases()
    plans = [(form, decoded) for form in ("threadfor", "blocks", "main") for decoded in (False, True)]
    failures = []

    def run_plan(plan):
        form, decoded = plan
        road = "decoded" if decoded else "words"
        chosen = all_cases
        what = check(torvik, work, chosen, form, decoded, f"{form}_{road}")
        if what is None:
            return []
        found = []
        for k, case in enumerate(chosen):
            one = check(torvik, work, [case], form, decoded, f"{form}_{road}_{k}")
            if one:
                found.append(f"FAIL {case[0]} ({form}, {road}): {one[:700]}")
        if not found:
            found.append(f"FAIL all cases together ({form}, {road}): {what[:700]}")
        return found

    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        for found in pool.map(run_plan, plans):
            failures += found
    for f in failures:
        print(f)
    print(f"{len(all_cases)} cases in {len(plans)} programs (threadfor, thread blocks, main "
          f"program; words and decoded), {len(failures)} failing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
