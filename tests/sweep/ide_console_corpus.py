#!/usr/bin/env python3
"""The language tests run as the IDE runs a program: each prints in the
IDE's console what torvik prints, and each numbered error reaches the IDE's
error pane as the terminal shows it.

    ide_console_corpus.py IDE_CONSOLE_HOST CTEST BUILD_DIR WORKDIR [NAME-REGEX]

IDE_CONSOLE_HOST (tests/ide/engine/console_host.cpp) starts the IDE's engine
bridge with a real console widget on the offscreen platform and sends the
bridge the run command of the editor's Run action; it prints the console's
text after the echoed command and, on standard error, each numbered error
record of the run in the terminal's two lines. Each run is held to the
test's own expected files:
- standard output to NAME.out exactly, but for the text of the run's result
  that ends a failed or ended run ("Program execute failed", "Program
  terminated with END"), which the terminal prints after the run and the
  IDE puts in its status bar instead;
- where NAME.err exists, the error records to its numbered errors: each
  "error GNNNN : ..." line in order, each with the file-and-line line that
  follows it there;
- the exit code to NAME.rc (a `system` statement's code ends the IDE too).

The tests whose runner makes a fixture or environment of its own (the
database files, a comma-decimal locale) get the same here; those bound to a
stub library, those with a runner of their own kind, and those that read the
console are left out (EXCLUDED, RUNNERS). ORVIK_CORPUS_JOBS sets the parallel
runs (6); ORVIK_CORPUS_SAMPLE and ORVIK_CORPUS_AREAS draw a sample as the
other corpus roads do. Exits 1 when any test differs, listing each.
"""

import os
import re
import sys

# The shared helpers are imported without leaving compiled files beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from lang_corpus import (STUB_BOUND, ctest_road, expected, finish, read,  # noqa: E402
                         run_program, stderr_lines, unified)

# Tests that cannot run in the IDE as their runner runs torvik: the name
# after "lang." (a regular expression) and the reason.
EXCLUDED = STUB_BOUND + [
    (r"^terminal\.", "the terminal's own answers (cursor type, screen size, keys)"),
    (r"^(statements\.shell\.|system\.exec$|print\.spool\.|files\.stream_modes$)",
     "child processes and the standard streams' file handles write to the process's own "
     "streams, which the IDE's console does not show"),
    (r"^statements\.locate$",
     "the console places text where `locate` says; the terminal passes the codes on"),
    (r"^system\.con_end_of_input$", "reads the console to an end that a console never has"),
]

# Runners whose fixture or environment this driver makes itself; a pipe on
# standard input has no counterpart in the IDE's console.
RUNNERS = ("lang-test", "db-test", "locale-test")

# Texts of a run's result that the terminal prints on standard output after
# a failed run (the IDE shows "An error occurred during program execution"
# in its status bar instead).
RESULT_TEXTS = ("Program execute failed", "Program terminated with END",
                "Program terminated with STOP")

ERROR_HEAD = re.compile(r"^error G\d{4} : ")
FILE_LINE = re.compile(r"^\t.*, line \d+$")


def numbered_errors(lines):
    """Each numbered error's line and the file-and-line line after it."""
    out = []
    for i, line in enumerate(lines):
        if ERROR_HEAD.match(line):
            out.append(line)
            if i + 1 < len(lines) and FILE_LINE.match(lines[i + 1]):
                out.append(lines[i + 1])
    return out


def without_result(text):
    """The terminal's output without the text of a run's result that ends
    it. Where the run left a line unfinished, the terminal writes the text
    after it and the console ends the line for its next prompt."""
    for result in RESULT_TEXTS:
        if text.endswith(result + "\n"):
            text = text[:-len(result) - 1]
            return text if not text or text.endswith("\n") else text + "\n"
    return text


def run_one(corpus, host, test, scratch, env, cwd, stdin):
    """The differences of one test run through the IDE's console."""
    if stdin is not None:
        return None
    r = run_program([host, "-nb", "-b", test.prog], cwd, env)
    if r is None:
        return ["timed out"]
    rc, out, err = r
    want = expected(test.base)
    diffs = []
    if "ide_console_host: the program waits" in err:
        diffs.append("the program waited for console input")
    if rc != want.rc:
        diffs.append("exit code %d, expected %d" % (rc, want.rc))
    want_out = without_result(want.out)
    if out != want_out:
        diffs.append("console:\n" + unified(want_out, out))
    if want.err is not None:
        want_errors = numbered_errors(want.err)
        got_errors = numbered_errors(stderr_lines(err, test.folder))
        if got_errors != want_errors:
            diffs.append("error pane:\n" + unified("".join(e + "\n" for e in want_errors),
                                                    "".join(e + "\n" for e in got_errors)))
    return finish(corpus, test, cwd, err, want, diffs)


if __name__ == "__main__":
    sys.exit(ctest_road(__doc__, RUNNERS, EXCLUDED, run_one, "run through the IDE's console"))
