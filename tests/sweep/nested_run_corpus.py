#!/usr/bin/env python3
"""Every language test started by another program and after another program.

Three roads, each in the test's folder as its runner runs it:
  nested   a caller (written under WORKDIR) sets globals of its own (a
           matrix, a string, a structure), prints them under a format of
           its own, puts the format back to the start-up one and runs
           `run -r NAME.ov;`, then prints a marker and its globals again.
           The test prints what NAME.out says; a nested program shares the
           caller's workspace and hands its failure on to the caller, so a
           test that fails ends the caller with its errors and exit code,
           and a test that ends well lets the caller go on: its globals as
           they were (unless the test itself assigns or clears them) and
           its format back, the start-up one.
  inplace  the same caller with `run NAME.ov;` in place of the run -r: the
           caller's own output, then exactly the test's.
  session  one interactive torvik fed by a pipe: `run EARLIER`, then
           `run NAME.ov`, then `quit`. EARLIER is the test before NAME in
           its folder that leaves no print state behind (a run's format,
           output file and width outlast it); NAME's section of the
           session's output must be NAME.out, its errors those of NAME.err.

Usage: nested_run_corpus.py TORVIK LANG_DIR WORKDIR [options]
  -j N           programs side by side (6)
  --road R       (repeated) nested, inplace, session (all three by default)
  --plain        every road on the code words too (the decoded form off)
  --sample N     a seeded sample of N programs (ORVIK_CORPUS_SAMPLE; all
                 when 0, the default), plus every program under the areas
  --seed S       the sample's seed (ORVIK_SWEEP_SEED, else 5105)
  --area A       (repeated) an area run in full whatever the sample
                 (ORVIK_CORPUS_AREAS, comma-separated, when none is given)
  --only REGEX   only the programs whose area.name matches (no sample then)
"""

import os
import re
import sys

# The shared helpers are imported without leaving compiled files beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from lang_corpus import (OWN_RUNNER, Corpus, compare, expected, reason_of, report,  # noqa: E402
                         run_all, run_program, stderr_lines, tree_parser, tree_sample,
                         tree_tests)

# Programs that cannot take these roads by their nature, beside those the
# compiled-file road leaves out (runners of their own).
EXCLUDED = [
    (r"^database\.", "its runner builds a fixture database per run in a scratch folder"),
    (r"^graphics\.", "runs on torvik bound to the graphics stub library"),
    (r"^(foreign\.|lifetime\.foreign_|procedures\.shadow$)",
     "its fixture library's configuration comes from the build"),
    (r"^terminal\.no_workspace\.", "its configuration lets no workspace, so no caller, start"),
]

# Programs whose output shows the whole workspace or depends on all of it:
# started by a caller, that holds the caller's globals and structure
# definition too (a nested or replacing program shares its workspace).
WHOLE_WORKSPACE = [
    (r"^datafns\.save$", "saves every global of the workspace by a pattern"),
    (r"^(library\.structures|structs\.definitions)$", "lists every structure definition"),
    (r"^statements\.(show|show_one|listing\.global_refs)$",
     "lists the workspace's globals and their counts"),
    (r"^structs\.files\.damaged$",
     "patches a structure file at offsets of a workspace with one definition"),
    (r"^print\.spool\.", "the printer page is spooled when the workspace goes, after the caller"),
    (r"^library\.userfirst$",
     "looks up a procedure that the earlier program's library file defined"),
]


# The caller's globals: names no test uses.
CALLER_HEAD = """\
rdv_mat = { 1.5 -2, 3 4e5 };
rdv_txt = "caller's text";
struct rdv_rec { matrix m; string s; };
struct rdv_rec rdv_st;
rdv_st.m = 42;
rdv_st.s = "field text";
format /rd 9,3;
print "caller before";
print rdv_mat;
print rdv_st.m;
format /m1 /ro 16,8;
"""

CALLER_TAIL = """\
print "caller after";
print rdv_mat;
print rdv_txt;
print rdv_st.m;
print rdv_st.s;
"""

# A test that names the caller's globals, clears the workspace or ends the
# whole session changes what the caller prints after it, as it should.
CHANGES_CALLER = re.compile(r"\b(new|clear|clearg|rdv_\w+|end|system|shell|dos|exec)\b")

# A program that leaves print or output state behind for the next run.
LEAVES_STATE = re.compile(r"\b(format|output|outwidth|screen|trap|ndpcntrl|rndseed|end|"
                          r"system|chdir|changedir)\b", re.I)


# What the batch runner prints after a program that failed; a program run
# at the interactive prompt has its failure reported by its own errors only.
BATCH_FAILED = "Program execute failed\n"
# What the batch runner prints after a program that ended with end; started
# by run -r, such a program's end is the caller's error 540.
BATCH_END = "Program terminated with END\n"


def caller_errors_cut(err, caller):
    """The errors without the caller's own report of the program it ran:
    error 493 at its run statement when that program failed, 511 when it
    did not compile (then the caller fails too, where the batch runner
    says nothing of a program that did not compile). Gives the errors left
    and the number cut (0 when none)."""
    if len(err) >= 2 and re.search(r"%s, line \d+$" % re.escape(caller), err[-1]):
        for number, text in ((493, "Program execute failed"), (511, "Program compile failed"),
                             (540, "Program terminated with END")):
            if err[-2] == "error G%04d : %s" % (number, text):
                return err[:-2], number
    return err, 0


WORD = re.compile(r"[A-Za-z_]\w*")

# Names a program gives a meaning: assigned at the start of a statement,
# defined as procedures, keywords, functions or structure types, declared.
DEFINED = re.compile(r"(?:^|;)\s*(?:\{\s*)?([A-Za-z_]\w*(?:\s*,\s*[A-Za-z_]\w*)*)\s*\}?\s*=(?!=)"
                     r"|\b(?:proc|keyword|fn)\b(?:\s*\(\s*\d+\s*\)\s*=)?\s*([A-Za-z_]\w*)"
                     r"|\b(?:struct|declare|let|string|matrix|array|external|sparse\s+matrix)"
                     r"\s+(?:\w+\s+)?\**([A-Za-z_]\w*)", re.M)


def defined_names(text):
    names = set()
    for groups in DEFINED.findall(text):
        for g in groups:
            names.update(w.lower() for w in WORD.findall(g))
    # Every word of a declaration line counts: lists, types and pointers.
    for line in re.findall(r"^\s*(?:struct|declare|external|local)\b.*$", text, re.M):
        names.update(w.lower() for w in WORD.findall(line))
    return names - {"struct", "declare", "external", "local", "matrix", "string", "array",
                    "sparse", "proc", "keyword", "fn", "let", "scalar"}


def reference(torvik, workdir):
    """What the caller prints itself, from a run of it around an empty program."""
    folder = os.path.join(workdir, "reference")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "empty.ov"), "w") as f:
        f.write("\n")
    with open(os.path.join(folder, "caller.ov"), "w") as f:
        f.write(CALLER_HEAD + "run -r empty.ov;\n" + CALLER_TAIL)
    r = run_program([torvik, "-nb", "-b", "caller.ov"], folder, dict(os.environ))
    head, sep, tail = r[1].partition("caller after\n")
    if r[0] != 0 or not sep:
        sys.exit("the caller does not run:\n" + r[1] + r[2])
    return head, sep + tail


def session_sections(text, names):
    """The output of each `run NAME` of an interactive session, by prompt."""
    sections = []
    rest = text
    for name in names:
        marker = "(orvik) run %s\n" % name
        at = rest.find(marker)
        if at < 0:
            return None
        rest = rest[at + len(marker):]
        end = rest.find("(orvik) ")
        sections.append(rest[:end] if end >= 0 else rest)
        rest = rest[end:] if end >= 0 else ""
    return sections


def run_caller(torvik, test, want, scratch, road, tag, env, stdin, head, last):
    """A caller of the test, its globals set and printed first, then the
    statement last (and what follows it): (exit code, output after the
    caller's head, error lines without the caller's report of the run, the
    number of that report, what the road expects of the test), with the
    problems of the road so far. A test that did not compile fails its
    caller, where the batch runner says nothing of it."""
    caller = os.path.join(scratch, road + ".ov")
    with open(caller, "w") as f:
        f.write(CALLER_HEAD + last)
    r = run_program([torvik, "-nb", "-b", caller], test.folder, env, stdin)
    if r is None:
        return None, ["%s%s: timed out" % (road, tag)]
    out, problems = r[1], []
    if out.startswith(head):
        out = out[len(head):]
    else:
        problems.append("%s%s: the caller's own output is lost" % (road, tag))
    err, cut = caller_errors_cut(stderr_lines(r[2], test.folder), road + ".ov")
    if cut == 511 and not want.out.endswith(BATCH_FAILED):
        want = want._replace(out=want.out + BATCH_FAILED)
    return (r[0], out, err, cut, want), problems


def run_one(corpus, torvik, test, roads, plain, head, tail):
    """The differences of the test on the roads."""
    source = os.path.basename(test.prog)
    scratch = corpus.scratch(test.name)
    want = expected(test.base)
    with open(test.prog, encoding="utf-8", errors="replace") as f:
        text = f.read()
    stdin = test.base + ".stdin" if os.path.exists(test.base + ".stdin") else None
    failed = want.out.endswith(BATCH_FAILED)
    problems = []
    for decoded in ((True, False) if plain else (True,)):
        env = corpus.tree_environment(test.name, test.folder, decoded)
        tag = "" if decoded else " (words)"
        if "nested" in roads:
            r, said = run_caller(torvik, test, want, scratch, "nested", tag, env, stdin, head,
                                 "run -r %s;\n" % source + CALLER_TAIL)
            problems += said
            if r:
                rc, out, err, cut, road_want = r
                if cut == 540 and want.out.endswith(BATCH_END):
                    road_want = want._replace(out=want.out[:-len(BATCH_END)] + BATCH_FAILED)
                ok = want.rc == 0 and not failed and cut == 0
                if ok and not CHANGES_CALLER.search(text):
                    if out.endswith(tail):
                        out = out[:-len(tail)]
                    else:
                        problems.append("nested%s: the caller's output after the run differs:"
                                        "\n--- expected\n%s--- got\n%s" % (tag, tail, out[-600:]))
                elif ok:
                    out = out.partition("caller after\n")[0]
                problems += compare("nested" + tag, (rc, out, err), road_want)
        if "inplace" in roads:
            r, said = run_caller(torvik, test, want, scratch, "inplace", tag, env, stdin, head,
                                 "run %s;\nprint \"never\";\n" % source)
            problems += said
            if r:
                rc, out, err, cut, road_want = r
                # A report of the caller's own about the run is a difference
                # (it stands in the errors), but for a test that did not
                # compile, whose failure the road expects.
                if cut and (cut != 511 or failed):
                    err.append("(the caller's error %d)" % cut)
                problems += compare("inplace" + tag, (rc, out, err), road_want)
        earlier = test.earlier
        if "session" in roads and earlier and not stdin:
            feed = os.path.join(scratch, "session.in")
            with open(feed, "w") as f:
                f.write("run %s\nrun %s\nquit\n" % (os.path.basename(earlier), source))
            r = run_program([torvik, "-nb"], test.folder, env, feed)
            if r is None:
                problems.append("session%s: timed out" % tag)
                continue
            parts = session_sections(r[1], [os.path.basename(earlier), source])
            if parts is None:
                problems.append("session%s: the session lost a run:\n%s" % (tag, r[1][-1500:]))
                continue
            # The errors: those of the earlier program, then the test's.
            err = stderr_lines(r[2], test.folder)
            first = expected(earlier[:-3]).err or []
            if want.err is not None and err[:len(first)] == first:
                err = err[len(first):]
            # A session goes on after a failed program: no exit code, and
            # the failure is not reported on standard output.
            out = want.out
            for said in (BATCH_FAILED, BATCH_END):
                if out.endswith(said):
                    out = out[:-len(said)]
            problems += compare("session after %s%s" % (os.path.basename(earlier), tag),
                                (want.rc, parts[1], err), want._replace(out=out))
    if not problems:
        corpus.done(test.name)
    return problems


def main():
    ap = tree_parser(__doc__, 5105)
    ap.add_argument("--road", action="append", choices=("nested", "inplace", "session"))
    ap.add_argument("--plain", action="store_true")
    a = ap.parse_args()
    roads = set(a.road or ("nested", "inplace", "session"))
    torvik = os.path.abspath(a.torvik)
    corpus = Corpus(a.workdir)

    programs, excluded = [], {}
    # The earlier program of a session: the nearest test before it in its
    # folder that ends well, leaves no print state behind and defines none
    # of the names this one uses (a session's workspace keeps every global
    # with its kind from one run to the next).
    candidates, folder = [], None
    for test in tree_tests(os.path.abspath(a.lang_dir)):
        if test.folder != folder:
            candidates, folder = [], test.folder
        with open(test.prog, encoding="utf-8", errors="replace") as f:
            text = f.read()
        words = set(w.lower() for w in WORD.findall(text))
        reason = reason_of(test.name, OWN_RUNNER, EXCLUDED)
        if a.only and not re.search(a.only, test.name):
            reason = reason or "not asked for"
        test.earlier = next((c for c, defined in reversed(candidates) if not defined & words),
                            None)
        if reason:
            if reason != "not asked for":
                excluded.setdefault(reason, []).append(test.name)
        elif test.name.startswith("strings.locale.") and corpus.locale_env() is None:
            excluded.setdefault("no de_DE locale", []).append(test.name)
        else:
            programs.append(test)
        base = test.base
        if (not reason and not LEAVES_STATE.search(text) and not os.path.exists(base + ".rc")
                and not os.path.exists(base + ".stdin") and not os.path.exists(base + ".err")
                and not expected(base).out.endswith(BATCH_FAILED)):
            candidates.append((test.prog, defined_names(text)))
    programs = tree_sample(programs, a)
    # Tests that show the whole workspace are left out after the sample is
    # drawn, so that the sample stays that of every program.
    whole = [t for t in programs if reason_of(t.name, WHOLE_WORKSPACE)]
    for t in whole:
        excluded.setdefault(reason_of(t.name, WHOLE_WORKSPACE), []).append(t.name)
    programs = [t for t in programs if t not in whole]

    head, tail = reference(torvik, corpus.workdir)
    results = run_all(programs, lambda t: run_one(corpus, torvik, t, roads, a.plain, head, tail),
                      a.j)
    return report(results, excluded, "programs by the roads " + ", ".join(sorted(roads)))


if __name__ == "__main__":
    sys.exit(main())
