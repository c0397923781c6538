#!/usr/bin/env python3
"""The statements that end a run (`end`, `stop`, `system`, `new`) inside a
procedure that a built-in function calls back (the minimiser's objective in
both of its gradient modes, its iteration printer, the Hessian routine), on
the first call and after a few, end the run as they do inside the same
procedure called plainly: the same output, exit code (with and without -x)
and no error of the built-in function after the workspace has gone. Both
code forms (ORVIK_DECODED=0 runs the words).

    callback_run_ends.py TORVIK WORKDIR
"""
import concurrent.futures
import itertools
import os
import subprocess
import sys

STATEMENTS = ["end", "stop", "system 3", "system", "new"]

# Each site: the procedure's header and return (its body gets the statement),
# the minimiser working on Rosenbrock's function (many calls and iterations),
# the call through the built-in function, and the plain calls of the same
# procedure, both on one line.
SITES = {
    "objective": ("proc (1) = cb(x);", "retp(100 * (x[2] - x[1]^2)^2 + (1 - x[1])^2);",
                  "ctl = { 10, 100, 1e7, 1e-8, 0, 0 }; "
                  "{ x, f, g, st, it, ev } = __lbfgsbsolve(&cb, { -1.2, 1 }, -1e300, 1e300, ctl, 0);",
                  "y = cb({ -1.2, 1 }); y = cb({ -1.2, 1 }); y = cb({ -1.2, 1 }); y = cb({ -1.2, 1 });"),
    "gradient": ("proc (2) = cb(x);",
                 "retp(100 * (x[2] - x[1]^2)^2 + (1 - x[1])^2, "
                 "(-400 * x[1] * (x[2] - x[1]^2) - 2 * (1 - x[1])) | (200 * (x[2] - x[1]^2)));",
                 "ctl = { 10, 100, 1e7, 1e-8, 0, 1 }; "
                 "{ x, f, g, st, it, ev } = __lbfgsbsolve(&cb, { -1.2, 1 }, -1e300, 1e300, ctl, 0);",
                 "{ a, b } = cb({ -1.2, 1 }); { a, b } = cb({ -1.2, 1 }); { a, b } = cb({ -1.2, 1 }); "
                 "{ a, b } = cb({ -1.2, 1 });"),
    "printer": ("proc (1) = __minimize_print_iter(it, f, pg, step, x, l, u, nbd);", "retp(0);",
                "ctl = { 10, 100, 1e7, 1e-12, 1, 0 }; "
                "{ x, f, g, st, it, ev } = __lbfgsbsolve(&obj, { -1.2, 1 }, -1e300, 1e300, ctl, 0);",
                "y = __minimize_print_iter(1, 0, 0, 0, 0, 0, 0, 0); "
                "y = __minimize_print_iter(1, 0, 0, 0, 0, 0, 0, 0); "
                "y = __minimize_print_iter(1, 0, 0, 0, 0, 0, 0, 0); "
                "y = __minimize_print_iter(1, 0, 0, 0, 0, 0, 0, 0);"),
    "hessian": ("proc (1) = cb(x);", "retp(sumc((x - 2)^2));",
                "h = xhessp(&cb, { 1, 1 });",
                "y = cb({ 1, 1 }); y = cb({ 1, 1 }); y = cb({ 1, 1 }); y = cb({ 1, 1 });"),
}


def program(site, statement, after, road):
    header, ret, through, plain = SITES[site]
    return "\n".join([
        "calls = 0;",
        "proc (1) = obj(x);",
        "    retp(100 * (x[2] - x[1]^2)^2 + (1 - x[1])^2);",
        "endp;",
        header,
        "    calls = calls + 1;",
        f"    if calls > {after};",
        f"        {statement};",
        "    endif;",
        f"    {ret}",
        "endp;",
        'print "before";',
        through if road == "through" else plain,
        'print "after" calls;',
        "",
    ])


def run(torvik, path, decoded, exit_codes):
    env = dict(os.environ, HOME=os.path.dirname(path))
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    args = [torvik, "-nb", "-nj"] + (["-x"] if exit_codes else []) + ["-b", path]
    try:
        p = subprocess.run(args, capture_output=True, stdin=subprocess.DEVNULL, timeout=60,
                           env=env, cwd=os.path.dirname(path))
    except subprocess.TimeoutExpired:
        return None
    return p.returncode, (p.stdout + p.stderr).decode("utf-8", "replace").replace(path, "PROG")


def case(torvik, work, site, statement, after, decoded):
    results = {}
    for road in ("through", "plain"):
        name = f"{site}_{statement.replace(' ', '')}_{after}_{int(decoded)}_{road}.ov"
        path = os.path.join(work, name)
        with open(path, "w") as f:
            f.write(program(site, statement, after, road))
        results[road] = (run(torvik, path, decoded, False), run(torvik, path, decoded, True))
    label = f"{site} / {statement} after {after} calls / {'decoded' if decoded else 'words'}"
    if None in results["through"]:
        return f"{label}: no end within 60 s"
    if results["through"] != results["plain"]:
        return (f"{label}:\n  through the built-in: {results['through']}\n"
                f"  plain calls: {results['plain']}")
    return None


def main():
    torvik, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    cases = list(itertools.product(SITES, STATEMENTS, (0, 3), (True, False)))
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        failures = [r for r in pool.map(lambda c: case(torvik, work, *c), cases) if r]
    for f in failures:
        print("FAIL", f)
    print(f"{len(cases) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
