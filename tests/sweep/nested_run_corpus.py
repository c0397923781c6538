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
  --sample N     a seeded sample of N programs (all when 0, the default),
                 plus every program under the --area folders
  --seed S       the sample's seed (ORVIK_SWEEP_SEED, else 5105)
  --area A       (repeated) an area run in full whatever the sample
  --only REGEX   only the programs whose area.name matches
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compiled_file_corpus import (LOCALE_ENV, FOREIGN, environment, excluded, plain_stderr, sampled,
                                  torvik_run)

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


def caller_excluded(name):
    for pattern, reason in WHOLE_WORKSPACE:
        if re.search(pattern, name):
            return reason
    return None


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


def expected(base):
    want_out = open(base + ".out", encoding="utf-8", errors="replace").read()
    want_rc = 0
    if os.path.exists(base + ".rc"):
        want_rc = int(open(base + ".rc").read().strip())
    want_err = None
    if os.path.exists(base + ".err"):
        want_err = open(base + ".err", encoding="utf-8", errors="replace").read().splitlines()
    return want_out, want_rc, want_err


def reference(torvik, workdir):
    """What the caller prints itself, from a run of it around an empty program."""
    folder = os.path.join(workdir, "reference")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "empty.ov"), "w") as f:
        f.write("\n")
    with open(os.path.join(folder, "caller.ov"), "w") as f:
        f.write(CALLER_HEAD + "run -r empty.ov;\n" + CALLER_TAIL)
    r = torvik_run([torvik, "-nb", "-b", "caller.ov"], folder, dict(os.environ))
    head, sep, tail = r[1].partition("caller after\n")
    if r[0] != 0 or not sep:
        sys.exit("the caller does not run:\n" + r[1] + r[2])
    return head, sep + tail


def compare(road, got, want, strict_err=True):
    rc, out, err = got
    want_out, want_rc, want_err = want
    problems = []
    if rc != want_rc:
        problems.append("%s: exit code %d, expected %d" % (road, rc, want_rc))
    if out != want_out:
        problems.append("%s: standard output differs:\n--- expected\n%s--- got\n%s"
                        % (road, want_out[-1500:], out[-1500:]))
    if want_err is not None and err != want_err:
        problems.append("%s: standard error differs:\n--- expected\n%s\n--- got\n%s"
                        % (road, "\n".join(want_err)[-1500:], "\n".join(err)[-1500:]))
    elif want_err is None and problems and err:
        problems.append("%s: --- stderr:\n%s" % (road, "\n".join(err)[-1500:]))
    return problems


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


def run_one(torvik, prog, name, earlier, workdir, roads, plain, head, tail):
    folder = os.path.dirname(prog)
    base = prog[:-3]
    source = os.path.basename(prog)
    scratch = os.path.join(workdir, name)
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    want = expected(base)
    text = open(prog, encoding="utf-8", errors="replace").read()
    stdin = base + ".stdin" if os.path.exists(base + ".stdin") else None
    problems = []
    whole = caller_excluded(name)
    if whole:
        return None, whole
    for decoded in ((True, False) if plain else (True,)):
        env = environment(name, folder, decoded)
        tag = "" if decoded else " (words)"
        if "nested" in roads and not whole:
            caller = os.path.join(scratch, "nested.ov")
            with open(caller, "w") as f:
                f.write(CALLER_HEAD + "run -r %s;\n" % source + CALLER_TAIL)
            r = torvik_run([torvik, "-nb", "-b", caller], folder, env, stdin)
            if r is None:
                problems.append("nested%s: timed out" % tag)
            else:
                out = r[1]
                if out.startswith(head):
                    out = out[len(head):]
                else:
                    problems.append("nested%s: the caller's own output is lost" % tag)
                err, cut = caller_errors_cut(plain_stderr(r[2], folder), "nested.ov")
                road_want = want
                if cut == 511 and not want[0].endswith(BATCH_FAILED):
                    road_want = (want[0] + BATCH_FAILED,) + want[1:]
                if cut == 540 and want[0].endswith(BATCH_END):
                    road_want = (want[0][:-len(BATCH_END)] + BATCH_FAILED,) + want[1:]
                ok = want[1] == 0 and not want[0].endswith(BATCH_FAILED) and cut == 0
                if ok and not CHANGES_CALLER.search(text):
                    if out.endswith(tail):
                        out = out[:-len(tail)]
                    else:
                        problems.append("nested%s: the caller's output after the run differs:"
                                        "\n--- expected\n%s--- got\n%s" % (tag, tail, out[-600:]))
                elif ok:
                    out = out.partition("caller after\n")[0]
                problems += compare("nested" + tag, (r[0], out, err), road_want)
        if "inplace" in roads and not whole:
            caller = os.path.join(scratch, "inplace.ov")
            with open(caller, "w") as f:
                f.write(CALLER_HEAD + "run %s;\nprint \"never\";\n" % source)
            r = torvik_run([torvik, "-nb", "-b", caller], folder, env, stdin)
            if r is None:
                problems.append("inplace%s: timed out" % tag)
            else:
                out = r[1]
                if out.startswith(head):
                    out = out[len(head):]
                else:
                    problems.append("inplace%s: the caller's own output is lost" % tag)
                err, cut = caller_errors_cut(plain_stderr(r[2], folder), "inplace.ov")
                road_want = want
                if cut == 511 and not want[0].endswith(BATCH_FAILED):
                    road_want = (want[0] + BATCH_FAILED,) + want[1:]
                elif cut:
                    err.append("(the caller's error %d)" % cut)
                problems += compare("inplace" + tag, (r[0], out, err), road_want)
        if "session" in roads and earlier and not stdin and not whole:
            feed = os.path.join(scratch, "session.in")
            with open(feed, "w") as f:
                f.write("run %s\nrun %s\nquit\n" % (os.path.basename(earlier), source))
            r = torvik_run([torvik, "-nb"], folder, env, feed)
            if r is None:
                problems.append("session%s: timed out" % tag)
            else:
                parts = session_sections(r[1], [os.path.basename(earlier), source])
                if parts is None:
                    problems.append("session%s: the session lost a run:\n%s" % (tag, r[1][-1500:]))
                else:
                    # The errors: those of the earlier program, then NAME's.
                    err = plain_stderr(r[2], folder)
                    first = expected(earlier[:-3])[2] or []
                    if want[2] is not None:
                        err = err[len(first):] if err[:len(first)] == first else err
                    # A session goes on after a failed program: no exit code,
                    # and the failure is not reported on standard output.
                    out = want[0]
                    for said in (BATCH_FAILED, BATCH_END):
                        if out.endswith(said):
                            out = out[:-len(said)]
                    problems += compare("session after %s%s" % (os.path.basename(earlier), tag),
                                        (want[1], parts[1], err), (out, want[1], want[2]))
    if problems:
        return "\n".join(problems), None
    shutil.rmtree(scratch, ignore_errors=True)
    return None, None


def main():
    ap = argparse.ArgumentParser(usage=__doc__)
    ap.add_argument("torvik")
    ap.add_argument("lang_dir")
    ap.add_argument("workdir")
    ap.add_argument("-j", type=int, default=6)
    ap.add_argument("--road", action="append", choices=("nested", "inplace", "session"))
    ap.add_argument("--plain", action="store_true")
    ap.add_argument("--sample", type=int, default=0)
    ap.add_argument("--seed", type=int, default=int(os.environ.get("ORVIK_SWEEP_SEED", "5105")))
    ap.add_argument("--area", action="append", default=[])
    ap.add_argument("--only")
    a = ap.parse_args()
    roads = set(a.road or ("nested", "inplace", "session"))
    lang = os.path.abspath(a.lang_dir)
    torvik = os.path.abspath(a.torvik)
    workdir = os.path.abspath(a.workdir)
    os.makedirs(workdir, exist_ok=True)

    programs, skipped = [], []
    for root, _, files in os.walk(lang):
        tests = sorted(f for f in files if f.endswith(".ov") and os.path.exists(
            os.path.join(root, f[:-3] + ".out")))
        # The earlier program of a session: the nearest test before it in
        # its folder that ends well, leaves no print state behind and
        # defines none of the names this one uses (a session's workspace
        # keeps every global with its kind from one run to the next).
        candidates = []
        for f in tests:
            prog = os.path.join(root, f)
            name = os.path.relpath(prog, lang)[:-3].replace("/", ".")
            text = open(prog, encoding="utf-8", errors="replace").read()
            words = set(w.lower() for w in WORD.findall(text))
            reason = excluded(name)
            for pattern, why in EXCLUDED:
                if not reason and re.search(pattern, name):
                    reason = why
            if a.only and not re.search(a.only, name):
                reason = reason or "not asked for"
            earlier = next((c for c, defined in reversed(candidates) if not defined & words),
                           None)
            if reason:
                skipped.append((name, reason))
            else:
                programs.append((name, prog, earlier))
            base = prog[:-3]
            if (not reason and not LEAVES_STATE.search(text) and not os.path.exists(base + ".rc")
                    and not os.path.exists(base + ".stdin") and not os.path.exists(base + ".err")
                    and not open(base + ".out", errors="replace").read().endswith(BATCH_FAILED)):
                candidates.append((prog, defined_names(text)))
    programs.sort()
    if any(name.startswith("strings.locale.") for name, _, _ in programs):
        locales = os.path.join(workdir, "locales")
        os.makedirs(locales, exist_ok=True)
        made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                               os.path.join(locales, "de_DE.UTF-8")], capture_output=True)
        if made.returncode == 0:
            LOCALE_ENV.update(LOCPATH=locales, LC_ALL="de_DE.UTF-8")
        else:
            programs = [p for p in programs if not p[0].startswith("strings.locale.")]
    programs = sampled(programs, a.sample, a.seed, a.area)

    head, tail = reference(torvik, workdir)
    failed = []
    with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
        jobs = {pool.submit(run_one, torvik, prog, name, earlier, workdir, roads, a.plain, head,
                            tail): name
                for name, prog, earlier in programs}
        for job in concurrent.futures.as_completed(jobs):
            problem, reason = job.result()
            if problem:
                failed.append((jobs[job], problem))
            if reason:
                skipped.append((jobs[job], reason))
    for name, problem in sorted(failed):
        print("FAIL %s\n%s\n" % (name, problem))
    left_out = [s for s in skipped if s[1] != "not asked for"]
    whole = len([s for s in left_out if caller_excluded(s[0])])
    print("%d programs by the roads %s, %d passed, %d failed, %d excluded (%d of them "
          "showing the whole workspace)"
          % (len(programs) - whole, ", ".join(sorted(roads)), len(programs) - whole - len(failed),
             len(failed), len(left_out), whole))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
