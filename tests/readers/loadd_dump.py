"""What the loadd checks of tests/readers share: a program that loads a
delimited file and writes every cell of it to a text file, the reading of
that text back into Python, and the run of such a program on a number of
threads."""

import os
import subprocess

# The dump: "SHAPE rows cols", then for each column "COL type" and a line a
# cell: "M" for a missing cell, "T text" for a text (with keys,
# "T key text", the key the loader coded the text as), "N number".
DUMP = """df = loadd("{file}");
types = __getcoltypes(df);
fh = fopen("{out}", "w");
call fputs(fh, "SHAPE " $+ ntos(rows(df)) $+ " " $+ ntos(cols(df)) $+ "\\n");
for j(1, cols(df), 1);
    x = asmatrix(df[., j]);
    m = (missrv(x, 1) .== 1) .and (missrv(x, 2) .== 2);
    if types[j] == 0 or types[j] == 2;
        t = "T " $+ {text};
    else;
        t = "N " $+ ntos(missrv(x, 0), 15);
    endif;
    if sumc(m) > 0;
        idx = selif(seqa(1, 1, rows(m)), m);
        t[idx] = reshape("M", rows(idx), 1);
    endif;
    call fputs(fh, "COL " $+ ntos(types[j]) $+ "\\n");
    call fputs(fh, t $+ "\\n");
endfor;
fh = close(fh);
"""

WORDS = ["alpha", "beta", "gamma", "delta", "kappa", "sigma", "omega"]


def dump_program(path, out, keys=False):
    """The program that loads path and dumps it to out."""
    text = 'ntos(missrv(x, -1), 15) $+ " " $+ ("" $+ df[., j])' if keys else '("" $+ df[., j])'
    return DUMP.replace("{text}", text).format(file=path, out=out)


def columns(text, keys=False):
    """(the shape, [(type, cells)]) of a dump: a cell None when missing, a
    number, a text or, with keys, (key, text)."""
    shape, cols = None, []
    for line in text.split("\n"):
        if line.startswith("SHAPE "):
            shape = tuple(int(v) for v in line.split()[1:3])
        elif line.startswith("COL "):
            cols.append((int(line[4:]), []))
        elif line == "M":
            cols[-1][1].append(None)
        elif line.startswith("T ") and keys:
            key, _, t = line[2:].partition(" ")
            cols[-1][1].append((float(key), t))
        elif line.startswith("T "):
            cols[-1][1].append(line[2:])
        elif line.startswith("N "):
            cols[-1][1].append(float(line[2:]))
    return shape, cols


def cell_faults(cols, ref, numbers, tolerance=0.0):
    """What differs between the dumped columns (columns()) and the records
    ref that Python's csv module read: a column of the wrong kind (the
    columns numbered in numbers, from 0, hold numbers), and each column's
    first cell that is not its field (an empty field a missing cell; a
    number within tolerance, relative to its size but at least 1)."""
    faults = []
    for j, (kind, cells) in enumerate(cols):
        if (kind in (0, 2)) == (j in numbers):
            faults.append(f"column {j + 1} has type {kind}")
            continue
        for i, cell in enumerate(cells):
            field = ref[i][j]
            if j in numbers:
                want = None if field == "" else float(field)
                ok = cell == want or (want is not None and cell is not None and
                                      abs(cell - want) <= tolerance * max(1.0, abs(want)))
            else:
                want = None if field == "" else field
                ok = cell == want
            if not ok:
                faults.append(f"row {i + 1} column {j + 1}: {cell!r}, csv {want!r}")
                break
    return faults


def run_program(torvik, prog, threads, cwd, tunables=None):
    """`torvik -nb -b prog` in cwd on the number of threads (and with
    GLIBC_TUNABLES as given, none otherwise): the finished process and the
    lines of its output that name an ERROR."""
    env = dict(os.environ, OMP_NUM_THREADS=str(threads), OPENBLAS_NUM_THREADS=str(threads))
    if tunables is not None:
        env.pop("GLIBC_TUNABLES", None)
        if tunables:
            env["GLIBC_TUNABLES"] = tunables
    r = subprocess.run([torvik, "-nb", "-b", prog], capture_output=True, text=True,
                       errors="replace", env=env, cwd=cwd, check=False)
    errors = [line for line in r.stderr.splitlines() + r.stdout.splitlines() if "ERROR" in line]
    return r, errors
