#!/usr/bin/env python3
"""A compiled program file loaded by a program that `run -r` started, while
its caller waits: every waiting place x every way of loading x both origins
of the file, on both code forms (ORVIK_DECODED=0 as well).

  waits    the caller's `run -r inner.ov;` stands at its main level, in a
           procedure or in a keyword; the caller has globals of its own (a
           matrix, a string, a structure) and checks them after the run.
  loads    inner.ov runs the file nested (`run -r X.ocg`), in place of
           itself (`run X.ocg`), or compiles a program that starts from it
           (`use X`) and runs that.
  origin   the file was compiled in the same workspace, by inner.ov itself
           just before (a nested writer's compile statement), or in another
           workspace (a separate torvik, so its globals stand at other
           records); or in another workspace whose program sets the
           caller's globals first, in the caller's order (so they stand at
           the same records), with another text, and once more with the
           structure's members in the other order.

Loading replaces every global. A waiting procedure or keyword call goes on
in its own code, which the load frees, so any load under it is refused with
G0073 naming that procedure. A waiting main level goes on reading its
globals at their records: a file from the same workspace keeps them there
(the program runs and the caller finds its globals as they were), one from
another workspace does not, and the load is refused with G0073 naming the
caller's first global. A file of another workspace that keeps them at their
records loads (the caller then reads the file's values: its text), unless a
structure definition differs, which is refused with G0073 naming it. A refused run fails its program and, through it, the
caller (G0493 where a program failed, G0511 where the one that uses the
file did not compile). No case may end the process otherwise.

Usage: nested_run_ocg_table.py TORVIK WORKDIR
"""

import os
import re
import shutil
import subprocess
import sys

X_SOURCE = """\
proc (1) = twice(v);
    retp(2 * v);
endp;
base = 21;
print "in x";
if twice(base) == 42;
    print "x ok";
endif;
"""

# The caller's globals come first, so that its first record is rdv_mat.
GLOBALS = """\
rdv_mat = {{ 1.5 -2, 3 4e5 }};
rdv_txt = "{text}";
struct rdv_rec {{ {members} }};
struct rdv_rec rdv_st;
rdv_st.m = 42;
rdv_st.s = "field text";
"""
MEMBERS = "matrix m; string s;"
CALLER_HEAD = GLOBALS.format(text="caller's text", members=MEMBERS) + 'print "caller before";\n'

# The programs of the other workspaces: X alone, and X after the caller's
# globals (the second with the members of the structure swapped).
OTHERS = {
    "other": X_SOURCE,
    "twin": GLOBALS.format(text="file's text", members=MEMBERS) + X_SOURCE,
    "twin_struct": GLOBALS.format(text="file's text", members="string s; matrix m;") + X_SOURCE,
}

CALLER_TAIL = """\
print "caller after";
if rdv_mat == { 1.5 -2, 3 4e5 }; print "mat kept"; else; print "mat changed"; endif;
if rdv_txt $== "caller's text"; print "text kept"; else; print "text changed"; endif;
if rdv_st.m == 42; print "member kept"; else; print "member changed"; endif;
if rdv_st.s $== "field text"; print "field kept"; else; print "field changed"; endif;
"""

KEPT = "caller after\nmat kept\ntext kept\nmember kept\nfield kept\n"
FAILED = "Program execute failed\n"

# Where the caller waits: its text and the line of its run statement.
WAITS = {
    "main": ("run -r inner.ov;\n", 8),
    "proc": ("proc (0) = wait_p;\n    run -r inner.ov;\nendp;\nwait_p;\n", 9),
    "keyword": ("keyword wait_k(s);\n    run -r inner.ov;\nendp;\nwait_k now;\n", 9),
}
WAITER = {"proc": "wait_p", "keyword": "wait_k"}

# How inner.ov loads the file: its statements after the writer's run (when
# the file comes from the same workspace) and what it prints when it goes
# on. The use form runs user.orv, whose use statement is its line 1.
LOADS = {
    "nested": ("run -r {x};\nprint \"inner back\";\n", "in x\nx ok\ninner back\n"),
    "inplace": ("run {x};\nprint \"never\";\n", "in x\nx ok\n"),
    "use": ("run -r user.orv;\nprint \"inner back\";\n", "in x\nx ok\nuser goes on\ninner back\n"),
}


def expected(wait, load, origin):
    """(standard output, error lines with their positions) the case must
    give: what the rules above say."""
    run_line = WAITS[wait][1]
    load_line = 2 if origin == "same" else 1
    if wait == "main" and origin == "same":
        return "caller before\n" + LOADS[load][1] + KEPT, []
    if wait == "main" and origin == "twin":
        return "caller before\n" + LOADS[load][1] + KEPT.replace("text kept", "text changed"), []
    refused = WAITER.get(wait, "rdv_rec" if origin == "twin_struct" else "rdv_mat")
    if load == "use":
        errors = [("G0073 : Redefinition of '%s'" % refused, "user.orv, line 1"),
                  ("G0511 : Program compile failed", "inner.ov, line %d" % load_line)]
    else:
        errors = [("G0073 : Redefinition of '%s'" % refused, "inner.ov, line %d" % load_line)]
    errors.append(("G0493 : Program execute failed", "caller.ov, line %d" % run_line))
    return "caller before\n" + FAILED, errors


POSITION = re.compile(r"^\t(\S+), line (\d+)$")


def error_lines(text, folder):
    """Each error line with the position line under it (the folder cut)."""
    lines = [l for l in text.splitlines() if l.strip()]
    found = []
    for i, line in enumerate(lines):
        if line.startswith("error G"):
            at = lines[i + 1].replace(folder + "/", "") if i + 1 < len(lines) else ""
            m = POSITION.match(at)
            found.append((line[len("error "):], "%s, line %s" % m.groups() if m else at))
    return found


def run(torvik, folder, program, env):
    p = subprocess.run([torvik, "-nb", "-b", program], cwd=folder, env=env,
                       capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    torvik, workdir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    env = dict(os.environ)
    env.pop("ORVIK_DECODED", None)

    # The files of other workspaces, each compiled by a torvik of its own.
    other_files = {}
    for origin, source in OTHERS.items():
        other = os.path.join(workdir, origin)
        os.makedirs(other)
        with open(os.path.join(other, "x.orv"), "w") as f:
            f.write(source)
        with open(os.path.join(other, "writer.ov"), "w") as f:
            f.write('compile "x.orv", "%s";\n' % os.path.join(other, "x"))
        rc, out, err = run(torvik, other, "writer.ov", env)
        other_files[origin] = os.path.join(other, "x.ocg")
        if rc != 0 or not os.path.exists(other_files[origin]):
            sys.exit("the %s workspace's file was not written:\n%s%s" % (origin, out, err))

    failures, cases = [], 0
    for decoded in (True, False):
        case_env = dict(env)
        if not decoded:
            case_env["ORVIK_DECODED"] = "0"
        for wait in WAITS:
            for load in LOADS:
                for origin in ["same"] + list(OTHERS):
                    cases += 1
                    name = "%s_%s_%s%s" % (wait, load, origin, "" if decoded else "_words")
                    folder = os.path.join(workdir, name)
                    os.makedirs(folder)
                    x = os.path.join(folder, "x.ocg") if origin == "same" else other_files[origin]
                    inner = LOADS[load][0].format(x=x)
                    if origin == "same":
                        with open(os.path.join(folder, "x.orv"), "w") as f:
                            f.write(X_SOURCE)
                        with open(os.path.join(folder, "writer.orv"), "w") as f:
                            f.write('compile "x.orv", "%s";\n' % x)
                        inner = "run -r writer.orv;\n" + inner
                    with open(os.path.join(folder, "inner.ov"), "w") as f:
                        f.write(inner)
                    with open(os.path.join(folder, "user.orv"), "w") as f:
                        f.write("use %s;\nprint \"user goes on\";\n" % x)
                    with open(os.path.join(folder, "caller.ov"), "w") as f:
                        f.write(CALLER_HEAD + WAITS[wait][0] + CALLER_TAIL)
                    rc, out, err = run(torvik, folder, "caller.ov", case_env)
                    want_out, want_err = expected(wait, load, origin)
                    got_err = error_lines(err, folder)
                    if rc != 0 or out != want_out or got_err != want_err:
                        failures.append("%s: exit code %d\n--- expected\n%s%s\n--- got\n%s%s\n%s"
                                        % (name, rc, want_out, want_err, out, got_err, err))
                    else:
                        shutil.rmtree(folder)
    for f in failures:
        print(f)
    print("%d of %d cases as the rules say" % (cases - len(failures), cases))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
