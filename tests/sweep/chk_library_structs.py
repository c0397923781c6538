#!/usr/bin/env python3
"""Structure types, structure variables and structure pointers in a library
that the lib command builds, and programs that use them.

    chk_library_structs.py TORVIK WORKDIR

A library names a structure type only when its own source file defines it
(a statement "struct NAME {"), at that statement's line: a type the source
took from an #include'd file or from another library is not listed there,
so that a program that uses both libraries, in either order, still finds
the type where it is defined. A global structure variable and a global
structure pointer are listed with their type and the line of the struct
statement that declares them ("struct T" and "struct T *"), and a program
finds them through the library. Each case is a pair (the library's lines
or a program and the exact output it must print), on both code forms.
"""
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True

SOURCES = {
    "shapes.src": "struct pt { scalar x; scalar y; };\n"
                  "struct pt origin;\n"
                  "struct pt *cursor;\n"
                  "#include hidden.inc\n"
                  "proc (1) = norm2(struct pt p); retp(sqrt(p.x^2 + p.y^2)); endp;\n",
    "hidden.inc": "struct hidden { matrix m; };\n",
    "base.src": "// the type another library builds on\n"
                "struct pa { scalar x; };\n",
    "outer.src": "library base;\n"
                 "\n"
                 "struct pb { struct pa inner; scalar y; };\n",
}

CONFIG = """src_path =
err_path = {tmp}
tmp_path = {tmp}
lib_path = {lib}
autoload = on
autodelete = on
orvik_lib = off
user_lib = off
"""


def entry(name, kind, line):
    return "    %-32.32s : %s : %d" % (name, kind, line)


def definition(name, line):
    return "    struct %-32.32s : definition : %d" % (name, line)


# Each library's whole index as the lib command writes it (procedure headers
# first, as they compile, then the data symbols in name order).
LIBRARIES = {
    "shapes": ["shapes.src",
               entry("norm2", "proc", 5),
               entry("cursor", "struct pt *", 3),
               entry("origin", "struct pt", 2),
               definition("pt", 1)],
    "base": ["base.src", definition("pa", 2)],
    "outer": ["outer.src", definition("pb", 3)],
}

NUMBER = "%16.7f \n"

# (program, exact standard output)
PROGRAMS = [
    # The type of the library's own file, through a declaration and a call.
    ("library shapes;\nstruct pt q;\nq.x = 3; q.y = 4;\nprint norm2(q);\n", NUMBER % 5),
    # The pointer global is found through the library (it holds no value yet).
    ("library shapes;\nstruct pt *r;\nr = cursor;\nprint \"unreached\";\n",
     "Program execute failed\n"),
    # A type from another library is found there whichever library comes first.
    ("library outer, base;\nstruct pa a;\na.x = 5;\nprint a.x;\n", NUMBER % 5),
    ("library base, outer;\nstruct pa a;\na.x = 6;\nprint a.x;\n", NUMBER % 6),
    # The type built on it loads both definitions.
    ("library outer, base;\nstruct pb b;\nb.inner.x = 7;\nprint b.inner.x;\n", NUMBER % 7),
]

# The error each program above prints on standard error, if any.
ERRORS = {1: "G0152"}


def torvik(exe, cwd, env, args, stdin=None):
    return subprocess.run([exe, "-nb"] + args, input=stdin, capture_output=True, text=True,
                          cwd=cwd, env=env, timeout=60)


def run(exe, workdir, decoded):
    shutil.rmtree(workdir, ignore_errors=True)
    lib = os.path.join(workdir, "lib")
    tmp = os.path.join(workdir, "tmp")
    os.makedirs(lib)
    os.makedirs(tmp)
    for name, text in SOURCES.items():
        with open(os.path.join(workdir, name), "w") as f:
            f.write(text)
    with open(os.path.join(workdir, "orvik.cfg"), "w") as f:
        f.write(CONFIG.format(tmp=tmp, lib=lib))
    env = dict(os.environ, ORVIK26_CFG=workdir, ORVIK_DECODED=decoded)
    failures = []
    typed = "".join("lib %s %s\n" % (n, LIBRARIES[n][0]) for n in ("base", "shapes", "outer"))
    torvik(exe, workdir, env, [], typed + "quit\n")
    for name, want in LIBRARIES.items():
        path = os.path.join(lib, name + ".lco")
        got = open(path).read().rstrip("\n").split("\n") if os.path.exists(path) else []
        if got != want:
            failures.append("library %s: expected %r, got %r" % (name, want, got))
    for i, (text, want) in enumerate(PROGRAMS):
        prog = os.path.join(workdir, "use%d.ov" % i)
        with open(prog, "w") as f:
            f.write(text)
        p = torvik(exe, workdir, env, ["-nj", "-b", prog], "")
        if p.stdout != want:
            failures.append("program %d: expected %r, got %r (stderr %r)"
                            % (i, want, p.stdout, p.stderr))
        err = ERRORS.get(i)
        if (err is None and "error G" in p.stderr) or (err and err not in p.stderr):
            failures.append("program %d: expected error %s, stderr %r" % (i, err, p.stderr))
    return failures


def main():
    exe, workdir = sys.argv[1], sys.argv[2]
    failures = []
    for decoded in ("1", "0"):
        for f in run(exe, os.path.join(workdir, "decoded" + decoded), decoded):
            failures.append("ORVIK_DECODED=%s %s" % (decoded, f))
    for f in failures:
        print(f)
    cases = 2 * (len(LIBRARIES) + len(PROGRAMS))
    print("%d cases, %d failures" % (cases, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
