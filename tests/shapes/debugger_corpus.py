#!/usr/bin/env python3
"""The language tests run under the terminal debugger: each prints what
torvik -b prints.

    debugger_corpus.py TORVIK CTEST BUILD_DIR WORKDIR [NAME-REGEX]

Reads the language tests that CTest knows in BUILD_DIR (their programs,
runners and environments) and runs each program as a user debugs it: torvik
with the commands "debug PROGRAM", "g" (run to the end) and "quit" on its
standard input, in the program's folder. What the debugger prints itself is
taken out (the command lines echoed after their prompts, the listing of the
first line before the run, the closing line with the count of lines run,
which stands for the terminal's "Program execute failed" after an error
and its "Program terminated with END" after an end statement);
what is left is held to the test's expected files: the standard output to
NAME.out exactly and, where NAME.err exists, the error lines to it. A run
that ended in an error closes with the debugger's abort line, one that did
not with its done line; torvik itself ends with status 0 (an exit the
program asks for ends the debugged run, not the terminal).

The tests whose runner makes a fixture or an environment of its own (the
database files, a comma-decimal locale) get the same here; those that read
their standard input (the debugger's commands come that way) or need a
runner of their own kind are left out, by the table EXCLUDED and by their
runner.

ORVIK_CORPUS_JOBS sets the parallel runs (6), ORVIK_DECODED=0 in the
environment runs every program on its words alone. ORVIK_CORPUS_SAMPLE=N
runs N tests drawn by ORVIK_SWEEP_SEED (178 unless set) beside every test of
the areas in ORVIK_CORPUS_AREAS (comma-separated); unset runs them all.
Prints each difference and the counts; exits 1 on a difference.
"""

import os
import re
import sys

# The shared helpers are imported without leaving compiled files beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from lang_corpus import (STUB_BOUND, ctest_road, expected, finish, read,  # noqa: E402
                         run_program, stderr_lines, unified)

# Tests that the debugger cannot run as their runner runs torvik, by test
# name (a regular expression over the name after "lang.") and the reason.
EXCLUDED = STUB_BOUND + [
    (r"^terminal\.no_workspace\.", "the terminal never starts: there is no prompt to debug from"),
    (r"^system\.con_end_of_input$", "reads the console, where the debugger's commands come"),
    # The debugger steps the body of a thread block on its own thread, one
    # block after the other, over the caller's locals and output, and not as
    # a task: what a test holds of the tasks' own copies of locals, of their
    # output and of the statements a task refuses is not there.
    (r"^threads\.(local_string_elements|output_off_in_task)$",
     "thread blocks step in order over the caller's locals and output"),
    (r"^threads\.(new_in_task|compile_in_thread_block)$",
     "a thread block stepped by the debugger is no task: new and compile are not refused"),
]

# Runners whose fixture or environment this driver makes itself; any other
# runner (a pipe on standard input, HDF5 files made by h5py, palettes,
# pictures read back by Python, a local HTTP server, Python drivers) is left
# out by its nature.
RUNNERS = ("lang-test", "db-test", "locale-test")

# The debugger's own lines: the echoed command that starts the run and the
# listing up to the prompt where "g" is typed; the line that closes the run
# and the terminal's prompt with "quit" after it.
# What the compiler printed (a structure listing) comes before the listing.
OPENING = re.compile(r"\A\(orvik\) debug [^\n]*\n(?P<out>.*?)<mps>\(\d+\)::[^\n]*\n.*?"
                     r"\(DEBUG \[\d+\] <[^>]*>\) g\n", re.S)
CLOSING = re.compile(r"(Program done after|Program abort during line of execution|"
                     r"User interrupt during line of execution) ?\d+(?: lines of execution)?\n"
                     r"\(orvik\) quit\n")

FAILED = "Program execute failed\n"
ENDED = "Program terminated with END\n"


# A program that does not compile never reaches the debugger's prompt: the
# "g" that follows is a command of the terminal's, which does not compile.
# What the compiler printed before it gave up is the program's output.
UNCOMPILED = re.compile(r"\A\(orvik\) debug [^\n]*\n(?P<out>.*?)[^\n]* compile error\n"
                        r"\(orvik\) g\n(?:Compile error for command: \"g\"\n)?\n?"
                        r"\(orvik\) quit\n(?P<tail>.*)\Z", re.S)
UNDEFINED_G = re.compile(r"error G0025 : Undefined symbol:? 'g'\n\Z")


def strip_debugger(out):
    """(the program's own output, the closing word: done, abort, interrupt,
    compile or None) of the debugger session's standard output."""
    u = UNCOMPILED.match(out)
    if u:
        return u.group("out") + u.group("tail"), "compile"
    m = OPENING.match(out)
    if not m:
        return out, None
    compiled, out = m.group("out"), out[m.end():]
    c = CLOSING.search(out)
    if not c:
        return out, None
    word = {"Program done after": "done", "Program abort during line of execution": "abort"}
    # What the terminal writes as it ends (a spool file's text) follows.
    return compiled + out[:c.start()] + out[c.end():], word.get(c.group(1), "interrupt")


def run_one(corpus, torvik, test, scratch, env, cwd, stdin):
    """The differences of one test run under the debugger, whose commands
    come on standard input (the runners of the tests that read it are not
    among RUNNERS)."""
    # The prompt history goes to the scratch folder, not the user's.
    env["HOME"] = scratch
    commands = ("debug %s\ng\nquit\n" % test.prog).encode()
    r = run_program([torvik, "-nb"], cwd, env, input=commands)
    if r is None:
        return ["timed out"]
    rc, out, err = r
    want = expected(test.base)
    diffs = []
    if rc != 0:
        diffs.append("exit code %d, expected 0" % rc)
    got, closing = strip_debugger(out)
    if closing is None:
        diffs.append("the debugger's session did not end as a run does:\n" + out[-3000:])
    else:
        want_out = want.out
        # The terminal's own line after a run that failed: the
        # debugger's abort line stands for it.
        if closing == "done" and want_out.endswith(ENDED):
            want_out = want_out[:-len(ENDED)]
        if closing == "abort":
            if want_out.endswith(FAILED):
                want_out = want_out[:-len(FAILED)]
            else:
                diffs.append("the run closed as failed, but it did not fail")
        if got != want_out:
            diffs.append("stdout:\n" + unified(want_out, got))
        elif want_out.endswith(FAILED) and closing != "compile":
            diffs.append("the run ended in an error but closed as %s" % closing)
        if closing == "compile":
            err = UNDEFINED_G.sub("", err)
        if want.err is not None:
            plain = stderr_lines(err, test.folder)
            if plain != want.err:
                diffs.append("stderr:\n" + unified(read(test.base + ".err"),
                                                    "".join(line + "\n" for line in plain)))
    return finish(corpus, test, cwd, err, want, diffs)


if __name__ == "__main__":
    sys.exit(ctest_road(__doc__, RUNNERS, EXCLUDED, run_one, "run under the debugger"))
