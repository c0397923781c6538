#!/usr/bin/env python3
"""A procedure, function and keyword saved by one torvik and loaded by
another (loadp, loadf, loadk): an error inside the loaded code names the
file it was loaded from, with the line of its source, never the loading
program's own file (which has the saving program's file id there) nor an
empty name (an id the loading program does not have); the loading
program's lines name its own file.

Cases: the kind x the saved code's source (the saving program's own file,
id 1, or a file it includes, id 2). CTest runs it once per code form.

Usage: loaded_code_file.py TORVIK SCRATCH"""
import os
import shutil
import subprocess
import sys

# The kind: the definition (its error on line 3 of its file), the loading
# statement, the placeholder the loading program defines first and the call.
KINDS = {
    "loadp": ("proc (1) = bad(x);\n  local m;\n  m = x[5];\n  retp(m);\nendp;\n",
              "loadp bad;", "proc (1) = bad(x);\n  retp(x);\nendp;", "print bad(1);", "bad"),
    "loadf": ("// a function\n\nfn bad(x) = x[5];\n",
              "loadf bad;", "fn bad(x) = x;", "print bad(1);", "bad"),
    "loadk": ("keyword bad(s);\n  local m; m = zeros(2, 2);\n  print m[5, 5];\nendp;\n",
              "loadk bad;", "keyword bad(s);\n  print s;\nendp;", "bad word;", "bad"),
}


def run(torvik, folder, name):
    p = subprocess.run([torvik, "-nb", "-nj", "-b", name], capture_output=True, text=True,
                       cwd=folder, timeout=60, stdin=subprocess.DEVNULL)
    return p.returncode, p.stdout, p.stderr


def case(torvik, scratch, kind, included):
    definition, load, placeholder, call, name = KINDS[kind]
    folder = os.path.join(scratch, f"{kind}_{'included' if included else 'own'}")
    os.makedirs(folder)
    if included:
        with open(os.path.join(folder, "defs.orv"), "w") as f:
            f.write(definition)
        saver = "#include defs.orv\nsave bad;\n"
    else:
        saver = definition + "save bad;\n"
    with open(os.path.join(folder, "saver.ov"), "w") as f:
        f.write(saver)
    rc, out, err = run(torvik, folder, "saver.ov")
    where = f"{kind} ({'included file' if included else 'own file'})"
    if rc != 0 or err.strip() or not os.path.exists(os.path.join(folder, "bad.fco")):
        return [f"{where}: save failed: rc {rc}: {(out + err).strip()}"]
    # The loading program: its call of the loaded code stands on line 5 or
    # later, never on line 3.
    user = f"{placeholder}\nprint \"loading\";\n{load}\n{call}\nprint \"not reached\";\n"
    with open(os.path.join(folder, "user.ov"), "w") as f:
        f.write(user)
    call_line = user.splitlines().index(call) + 1
    rc, out, err = run(torvik, folder, "user.ov")
    lines = err.splitlines()
    want = [
        "\tbad.fco, line 3",
        "Currently active call:",
        "\tbad.fco, Line 3 in " + name,
        "Traceback:",
        f"\t{os.path.join(folder, 'user.ov')}, Line {call_line} in  <main>",
    ]
    failures = []
    if not lines or not lines[0].startswith("error G0058 : Index out of range"):
        failures.append(f"{where}: expected error G0058 first, got {err.strip()!r}")
    elif lines[1:] != want:
        failures.append(f"{where}: expected {want!r}, got {lines[1:]!r}")
    if "not reached" in out or rc != 0:
        failures.append(f"{where}: went on after the error or rc {rc}: {out.strip()!r}")
    return failures


def main():
    torvik, scratch = os.path.abspath(sys.argv[1]), sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    failures = []
    count = 0
    for kind in KINDS:
        for included in (False, True):
            count += 1
            failures += case(torvik, scratch, kind, included)
    for f in failures:
        print(f)
    print(f"{count} cases, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
