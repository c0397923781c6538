#!/usr/bin/env python3
"""File names near and past the engine's limit of 1023 characters: every
writer either makes the file under the very name it was given (with its own
extension added) or refuses the name (a handle -1, datasave -1, or error
G0553 "Path too long"); none writes a file under the name cut short
(create, save, datasave, output file, comlog, h5create, saveall, compile). The
readers (open, loadm, h5open, h5write to a file that exists, __rsopen)
refuse a name that does not fit instead of opening another file. A table of
names of 1000 to 1045 characters and one of 1100, in a folder of the scratch
directory deep enough to hold them.

    long_names.py TORVIK SCRATCH
"""
import os
import shutil
import subprocess
import sys

TORVIK, SCRATCH = sys.argv[1], sys.argv[2]
HERE = os.path.dirname(os.path.abspath(__file__))
DATA_SET = os.path.join(HERE, "..", "datasets", "fixtures", "be_mixed.dat")
MATRIX_FILE = os.path.join(HERE, "fixtures", "be_matrix.fmt")
STATA_FILE = os.path.join(HERE, "..", "statfiles", "people.dta")

# writer, Orvik statements (n is the name), the extension the file gets.
WRITERS = [
    ("create", "create f = ^n with X, 1, 8; print f;", ".dat"),
    ("create .d", 'm = n $+ ".d"; create f = ^m with X, 1, 8; print f;', ".d"),
    ("save", "x = 1; save ^n = x;", ".fmt"),
    ("datasave", "x = 1; print datasave(n, x);", ".fmt"),
    ("output", "output file = ^n reset; print 1; output off;", ""),
    ("comlog", "comlog file = ^n reset;", ""),
    ("h5create", 'call h5create(n, "/x", 2|2);', ""),
    ("saveall", "saveall ^n;", ".ocg"),
    ("compile", "compile SOURCE ^n;", ".ocg"),
]
# readers (statements, the longest name each takes, how its file is made): a
# file under the name cut short exists; they must not open it.
READERS = [
    ("open", "open f = ^n; print f;", 1023, (DATA_SET, "", False)),
    ("loadm", "loadm x = ^n; print x;", 1023, (MATRIX_FILE, ".fmt", False)),
    ("__rsopen", 'h = __rsopen(n, "", "UTF-8"); print h;', 1023, (STATA_FILE, "", True)),
    ("h5open", 'h = h5open(n, "/x", "read"); print h;', 1031, 'call h5create(n, "/x", 2|2);'),
    ("h5write", 'call h5write(n, "/x", ones(2, 2)); print 0;', 1031,
     'call h5create(n, "/x", 2|2);'),
]

shutil.rmtree(SCRATCH, ignore_errors=True)
os.makedirs(SCRATCH)
base = os.path.realpath(SCRATCH)
folder = base
while len(folder) < 990 - 200:
    folder = os.path.join(folder, "d" * 200)
folder = os.path.join(folder, "e" * (990 - len(folder) - 1))
os.makedirs(folder)
assert len(folder) == 990

failed = 0
cases = 0


source = os.path.join(base, "s.orv")
with open(source, "w") as f:
    f.write("x = 5;\n")


def run(statements, name):
    program = os.path.join(base, "p.ov")
    with open(program, "w") as f:
        f.write(f'n = "{name}";\n{statements.replace("SOURCE", source)}\n')
    return subprocess.run([TORVIK, "-nb", "-b", program], cwd=base, capture_output=True,
                          text=True, timeout=60)


def refused(out):
    words = out.stdout.split()
    return "G0553" in out.stderr or (len(words) > 0 and words[0] == "-1.0000000")


for total in list(range(1000, 1046, 3)) + [1100]:
    name = os.path.join(folder, "n" * (total - len(folder) - 1))
    assert len(name) == total
    for writer, statements, ext in WRITERS:
        cases += 1
        out = run(statements, name)
        files = sorted(os.listdir(folder))
        wanted = os.path.basename(name) + ext
        ok = files == [wanted] or (files == [] and refused(out))
        if not ok:
            failed += 1
            print(f"FAIL {writer} {total}: files {[len(f) for f in files]} (wanted {len(wanted)}), "
                  f"printed {out.stdout.split()} {out.stderr.strip().splitlines()[-2:]}")
        for f in files:
            os.remove(os.path.join(folder, f))
    for reader, statements, limit, make in READERS:
        if total <= limit:
            continue
        cases += 1
        # A file under the name cut short (a data set where the name is cut
        # before ".dat" could be added). A reader that goes by the extension
        # gets a name whose cut ends in it.
        long_name = name
        if isinstance(make, str):
            run(make, name[:limit])
        elif not make[2]:
            shutil.copyfile(make[0], name[:limit] + make[1])
        else:
            ext = os.path.splitext(make[0])[1]
            long_name = name[:limit - len(ext)] + ext + name[limit:]
            shutil.copyfile(make[0], long_name[:limit])
        before = sorted(os.listdir(folder))
        out = run(statements, long_name)
        ok = refused(out) and len(before) == 1 and sorted(os.listdir(folder)) == before
        if not ok:
            failed += 1
            print(f"FAIL {reader} {total}: printed {out.stdout.split()} {out.stderr.strip()[-300:]}")
        for f in os.listdir(folder):
            os.remove(os.path.join(folder, f))
shutil.rmtree(SCRATCH, ignore_errors=True)
print(f"{cases} cases, {failed} failures")
sys.exit(1 if failed else 0)
