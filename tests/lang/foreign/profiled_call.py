#!/usr/bin/env python3
"""Under profrun a foreign call counts as a built-in call under its own name.

Runs a program that calls scale_matrix of the tests' shared library twice
with profrun -profile-json in a scratch folder and checks, with Python's json
module, that the profile holds the function with two calls and one edge from
the main program carrying them."""
import json
import os
import subprocess
import sys
import tempfile

PROFRUN = sys.argv[1]
PROGRAM = """dlibrary dllfixture;
x = { 1 2, 3 4 };
r = rows(x);
c = cols(x);
f = 10;
dllcall scale_matrix(x, r, c, f);
dllcall scale_matrix(x, r, c, f);
print x;
"""

with tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(tmp, "p.ov"), "w") as f:
        f.write(PROGRAM)
    run = subprocess.run([PROFRUN, "-nb", "-b", "-profile-json", "p.json", "p.ov"], cwd=tmp,
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        sys.exit("profrun failed: " + run.stdout + run.stderr)
    with open(os.path.join(tmp, "p.json")) as f:
        profile = json.load(f)
procs = {p["name"]: p for p in profile["procedures"]}
edges = [e for e in profile["edges"] if e["callee"] == "scale_matrix"]
ok = "scale_matrix" in procs and procs["scale_matrix"]["calls"] == 2
ok = ok and len(edges) == 1 and edges[0]["caller"] is None and edges[0]["calls"] == 2
if not ok:
    sys.exit("unexpected profile: " + json.dumps(profile))
