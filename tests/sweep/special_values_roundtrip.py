#!/usr/bin/env python3
"""Every special value of the data model through every binary writer and its
reader, and back.

    special_values_roundtrip.py TORVIK WORKDIR

Each case is one program run by torvik: it makes a value (the missing value
with code 0 and with other codes, NaNs of both signs, the infinities,
negative zero, the smallest denormal, the largest double, integers past
2^53, complex values with special parts, the empty matrix, texts with the
bytes that file formats treat apart, long texts, string arrays with empty
elements), writes it with a writer, reads it back with that writer's reader,
and writes both the value and what came back with `datasave`, whose files
are the value's bytes. The two files must be the same to the byte: every
writer here stores doubles and texts as they are. A writer may refuse a kind
it does not take, with an engine error (the HDF5 writer takes real matrices
with elements only);
it may not change a value, fail without a word or crash.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys

VALUES = [
    ("missing code 0", "miss(0, 0)"),
    ("missing code 5", "error(5)"),
    ("missing code 65535", "error(65535)"),
    ("missing in a row", "miss(1 ~ 2 ~ 3, 2)"),
    ("quiet NaN", 'error("+indef")'),
    ("negative NaN", 'error("indef")'),
    ("infinities", 'error("+inf") ~ error("-inf")'),
    ("negative zero", "0 * -1"),
    ("smallest denormal", "4.9406564584124654e-324"),
    ("largest double", "1.7976931348623157e308 | -1.7976931348623157e308"),
    ("past 2^53", "2^53 + 2 ~ -(2^62)"),
    ("tiny normal", "2.2250738585072014e-308 ~ -1e-308"),
    ("matrix", "{ 1 2 3, 4 5 6 }"),
    ("column", "seqa(0.1, 0.1, 7)"),
    ("complex with missing", "complex(1 ~ 2, miss(0, 0) ~ 3)"),
    ("complex with infinities", 'complex(error("+inf"), 0 * -1)'),
    ("empty matrix", "{}"),
    ("empty text", '""'),
    ("text with delimiters", '"a,b;c\\"d\\te" $+ chrs(10) $+ "f" $+ chrs(13) $+ "g\\\\h"'),
    ("non-ASCII text", '"\u00e5\u00e4\u00f6 \u20ac \U0001f600"'),
    ("bytes not UTF-8", "chrs(255 ~ 254 ~ 128 ~ 65)"),
    ("long text", "chrs(ones(1, 100000) * 65)"),
    ("string array with empties", '"north" $~ "" $| "" $~ "east" $| "x" $~ "y"'),
    ("string array of one", '"" $| ""'),
]

# Writer: (statements that write x, statement that reads it into y, kinds it takes).
WRITERS = {
    "datasave": ('call datasave(base $+ "w", x);', "y = dataload(base $+ wext);", "all"),
    "save": ("save ^w = x;", "y = dataload(base $+ wext);", "all"),
    "oda": ('call odacreate(base $+ "w.oda", 0); st = odawrite(base $+ "w.oda", x, "x");'
            ' if st /= 0; errorlog "odawrite " $+ ntos(st); endif;',
            'y = odaread(base $+ "w.oda", "x");', "all"),
    # A data set of doubles (type 8), a variable a column.
    "dataset": ('vn = "V1"; i = 2; do while i <= cols(x); vn = vn $| ("V" $+ ntos(i)); i = i + 1; endo;'
                ' dsname = base $+ "w"; create f = ^dsname with ^vn, 0, 8; call writer(f, x);'
                ' f = close(f);',
                'open f = ^dsname; y = readr(f, rows(x)); f = close(f);', "real numbers"),
    "hdf5": ('call h5create(base $+ "w.h5", "/x", rows(x) | cols(x));'
             ' st = h5write(base $+ "w.h5", "/x", x);',
             # h5read drops the dimensions of size 1 (a 1 x n data set reads
             # as a column): the value's own shape is given back to compare.
             'y = reshape(h5read(base $+ "w.h5", "/x"), rows(x), cols(x));', "real numbers"),
}


def is_text(expr):
    return expr.startswith('"') or "chrs(" in expr or "$" in expr


def outside(takes, expr):
    """A kind the writer does not take: the HDF5 writer takes real matrices
    with elements (complex values and the empty matrix are refused)."""
    return takes == "real numbers" and (is_text(expr) or "complex(" in expr or expr == "{}")


def program(base, expr, writer):
    write, read, _ = WRITERS[writer]
    # The extension datasave gives the value's kind: the save statement
    # writes the same files.
    return "\n".join([
        f'base = "{base}/";',
        f"x = {expr};",
        "w = base $+ \"w\";",
        'if type(x) == 13; wext = "w.fst"; elseif type(x) == 15 or type(x) == 16; '
        'wext = "w.fst"; else; wext = "w.fmt"; endif;',
        'call datasave(base $+ "ref", x);',
        write,
        read,
        'call datasave(base $+ "got", y);',
        'print "done";',
        "",
    ])


def produced(folder, stem):
    found = [f for f in os.listdir(folder) if f.startswith(stem + ".")]
    return found[0] if len(found) == 1 else None


def run_case(torvik, workdir, index, name, expr, writer):
    folder = os.path.join(workdir, f"case{index:03d}_{writer}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    path = os.path.join(folder, "p.ov")
    with open(path, "w", encoding="utf-8") as f:
        f.write(program(folder, expr, writer))
    env = dict(os.environ, HOME=folder)
    try:
        p = subprocess.run([torvik, "-nb", "-nj", "-b", path], cwd=folder, capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=60, env=env)
    except subprocess.TimeoutExpired:
        return f"{name} / {writer}: no end within 60 s"
    out = p.stdout.decode("utf-8", "replace")
    err = p.stderr.decode("utf-8", "replace")
    if p.returncode < 0:
        return f"{name} / {writer}: ended by signal {-p.returncode}"
    takes = WRITERS[writer][2]
    refused = "error G" in out or "error G" in err or "error :" in out or "error :" in err
    if outside(takes, expr) and refused:
        # Refused with an engine error: no value to compare.
        return None
    if "done" not in out.split():
        return f"{name} / {writer}: failed: {(out + err).strip()[:300]}"
    ref, got = produced(folder, "ref"), produced(folder, "got")
    if not ref or not got:
        return f"{name} / {writer}: files {ref} and {got}"
    a = open(os.path.join(folder, ref), "rb").read()
    b = open(os.path.join(folder, got), "rb").read()
    if ref.split(".")[1] != got.split(".")[1] or a != b:
        return f"{name} / {writer}: came back otherwise ({ref} {len(a)} bytes, {got} {len(b)} bytes)"
    return None


def main():
    torvik, workdir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(workdir, exist_ok=True)
    cases = [(i, name, expr, w) for i, (name, expr) in enumerate(VALUES) for w in WRITERS]
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        futures = [pool.submit(run_case, torvik, workdir, *c) for c in cases]
        for f in futures:
            r = f.result()
            if r:
                failures.append(r)
    for f in failures:
        print("FAIL", f)
    print(f"{len(cases) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
