#!/usr/bin/env python3
"""The terminal debugger driven through a pseudo-terminal: the listing, the
step commands and their counts, Enter repeating the last step, breakpoints
on lines (with periods) and procedures, runs to locations and counts, the
variable viewers of matrices, arrays (also of more dimensions than the plane
choice takes), strings and string arrays, and the closing messages.

    debugger_test.py TORVIK SOURCE_DIR
"""
import os
import re
import pty
import select
import shutil
import sys
import tempfile
import time
import unittest

TORVIK = None
SOURCE = None


class Session:
    """torvik -nb on a pseudo-terminal in a scratch directory."""

    def __init__(self, directory, env=None, options=()):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(directory)
            os.environ["HOME"] = directory
            os.environ.update(env or {})
            os.execv(TORVIK, [TORVIK, "-nb"] + list(options))
        self.seen = ""
        self.mark = 0
        self.expect("(orvik) ")

    def expect(self, text, timeout=15):
        end = time.time() + timeout
        while True:
            at = self.seen.find(text, self.mark)
            if at >= 0:
                got = self.seen[self.mark:at + len(text)]
                self.mark = at + len(text)
                return got
            left = end - time.time()
            if left <= 0:
                raise AssertionError("no %r in %r" % (text, self.seen[self.mark:]))
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    data = b""
                if not data:
                    raise AssertionError("end of output before %r in %r" %
                                         (text, self.seen[self.mark:]))
                self.seen += data.decode(errors="replace").replace("\r\n", "\n")

    def command(self, keys, until):
        """Types keys (a line ends with a carriage return) and returns the
        output up to and including until."""
        os.write(self.fd, keys.encode())
        out = self.expect(until)
        # A loaded machine may echo a line typed while the prompt's line
        # editor starts (the terminal's own echo, then the editor's): the
        # command's echo counts once.
        if keys.endswith("\r") and "\r" not in keys[:-1]:
            echo = keys[:-1] + "\n"
            while out.startswith(echo + echo):
                out = out[len(echo):]
        return out

    def drain(self, quiet=0.5):
        """The output that follows until none comes for quiet seconds."""
        while select.select([self.fd], [], [], quiet)[0]:
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                break
            if not data:
                break
            self.seen += data.decode(errors="replace").replace("\r\n", "\n")
        got = self.seen[self.mark:]
        self.mark = len(self.seen)
        return got

    def wait(self, timeout=15):
        """The exit status of the program once it has ended by itself."""
        end = time.time() + timeout
        while time.time() < end:
            self.drain(0.1)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
                return os.waitstatus_to_exitcode(status)
        raise AssertionError("still running after %r" % self.seen[-200:])

    def close(self):
        """Leaves a debugger still running, then the program."""
        if hasattr(self, "status"):
            os.close(self.fd)
            return
        try:
            for keys in (b"q\r", b"quit\r"):
                os.write(self.fd, keys)
                time.sleep(0.2)
        except OSError:
            pass
        for _ in range(50):
            if os.waitpid(self.pid, os.WNOHANG)[0]:
                break
            time.sleep(0.1)
        else:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def prompt(count, last=""):
    return "(DEBUG [%d] <%s>) " % (count, last)


PROMPT = re.compile(r"\(DEBUG \[(\d+)\] <([^>]*)>\) $")


def step(session, keys):
    """Types a debugger command: its output, the lines-executed count and
    the current line of the listing (0 when none was shown)."""
    out = session.command(keys, ">) ")
    out += session.drain()
    m = PROMPT.search(out)
    assert m, out
    arrow = re.findall(r"^->\s*(\d+)\.", out, flags=re.M)
    return out, int(m.group(1)), int(arrow[-1]) if arrow else 0


class Debugger(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="debugger."))
        for name in ("debug_prog.ov", "debug_views.ov", "debug_struct.ov", "debug_sparse.ov",
                     "debug_loop.ov"):
            shutil.copy(os.path.join(SOURCE, name), self.dir)
        self.session = Session(self.dir)
        self.prog = os.path.join(self.dir, "debug_prog.ov")

    def tearDown(self):
        self.session.close()
        shutil.rmtree(self.dir)

    def test_listing_and_steps(self):
        s = self.session
        out = s.command("debug debug_prog.ov\r", prompt(1))
        self.assertIn("<mps>(6)::%s\n" % self.prog, out)
        self.assertIn("      5. endp;\n->    6. a = 1;\n      7. b = twice(a);\n", out)
        out = s.command("n\r", prompt(2, "n"))
        self.assertIn("->    7. b = twice(a);\n", out)
        # Into the called procedure, where its argument is a local.
        out = s.command("s\r", prompt(3, "s"))
        self.assertIn("twice(3)::%s\n" % self.prog, out)
        self.assertIn("->    3.     y = 2*x;\n", out)
        out = s.command("v x\r", "[b] ")
        self.assertIn("\n1x1 matrix x from [1,1]:\n\n             1 \n\n", out)
        s.command("\r", prompt(3, "s"))
        # "l 4" shortens every later listing; Enter repeats "n 2".
        out = s.command("l 4\r", prompt(3, "s"))
        self.assertEqual(out.count("\n   ") + out.count("\n-> "), 4, out)
        s.command("l 30\r", prompt(3, "s"))
        # Out of the procedure: the line of the call, as the return marks it.
        out, count, line = step(s, "o\r")
        self.assertEqual((count, line), (5, 7))
        # Over the second call: its lines are not counted, its return line is.
        out, count, line = step(s, "n 2\r")
        self.assertEqual((count, line), (9, 8))
        self.assertIn(prompt(9, "n 2"), out)
        out, count, line = step(s, "\r")
        self.assertEqual((count, line), (11, 10))
        # After "-" Enter does nothing and the brackets are empty.
        s.command("-\r", prompt(11))
        s.command("\r", prompt(11))
        s.command("+\r", prompt(11, "n 2"))
        out = s.command("g\r", "(orvik) ")
        self.assertIn("Program done after", out)
        self.assertIn(" 10.000000 \n", out)

    def test_breakpoints_with_periods_and_procedures(self):
        s = self.session
        s.command("debug debug_prog.ov\r", prompt(1))
        out = s.command("lb\r", prompt(1))
        self.assertIn("No breakpoints\n" + prompt(1), out)
        self.assertNotIn("->", out)  # no listing before the next prompt
        s.command("b 10 2\r", prompt(1))
        s.command("b twice\r", prompt(1))
        out = s.command("lb\r", prompt(1))
        self.assertIn("Proc name                         Period   Count\n"
                      "--------------------------------  ------  ------\n"
                      "twice                                 1      0\n\n", out)
        self.assertIn("%-50s  %6d  %6d  %6d\n" % (self.prog, 10, 2, 0), out)
        # The procedure breakpoint stops at the first line inside each call.
        out, count, line = step(s, "g\r")
        self.assertEqual((count, line), (3, 3))
        self.assertIn("twice(3)::", out)
        out, count, line = step(s, "g\r")
        self.assertEqual((count, line), (7, 3))
        # The line breakpoint of period 2 fires on the second pass of line 10.
        out, count, line = step(s, "g\r")
        self.assertEqual(line, 10)
        out = s.command("v c\r", "[b] ")
        self.assertIn("             5 \n", out)  # 4 + 1 after the first pass
        s.command("b\r", ">) ")
        out = s.command("d 10\r", ">) ")
        out = s.command("lb\r", ">) ")
        self.assertNotIn("File name", out)
        s.command("ca\r", ">) ")
        out = s.command("lb\r", ">) ")
        self.assertIn("No breakpoints\n", out)
        out = s.command("q\r", "(orvik) ")
        self.assertIn("User interrupt during line of execution %d\n" % count, out)

    def test_statement_words_at_the_prompt_are_debugger_commands(self):
        """Orvik statements typed at the debugger's prompt are matched
        against the command table like any line: lib is "l" with a length
        that reads as 0, debug is "d" naming no file of the program, winprint
        matches nothing; none of them runs."""
        s = self.session
        s.command("debug debug_prog.ov\r", prompt(1))
        s.command("b 10\r", prompt(1))
        out = s.command("winprint 1\r", prompt(1))
        self.assertIn("->    6. a = 1;\n", out)
        # The listing of 0 lines: its heading alone.
        out = s.command("lib\r", prompt(1))
        self.assertTrue(out.endswith("\n<mps>(6)::%s\n%s" % (self.prog, prompt(1))), out)
        s.command("l 30\r", prompt(1))
        out = s.command("debug\r", prompt(1))
        out += s.command("lb\r", prompt(1))
        self.assertIn("%-50s  %6d  %6d  %6d\n" % (self.prog, 10, 1, 0), out)
        self.assertNotIn("mplemented", out)
        self.assertNotIn("Opcode", out)
        out = s.command("q\r", "(orvik) ")
        self.assertIn("User interrupt during line of execution 1\n", out)

    def test_runs_to_locations_and_counts(self):
        s = self.session
        s.command("debug debug_prog.ov\r", prompt(1))
        s.command("b 12\r", prompt(1))
        out, count, line = step(s, "g 10 3\r")
        self.assertEqual(line, 10)
        out = s.command("v c\r", "[b] ")
        self.assertIn("             7 \n", out)  # 4 + 1 + 2 after two passes
        s.command("b\r", ">) ")
        # x does nothing at or below the counter.
        self.assertEqual(step(s, "x 5\r")[1:], (count, 10))
        # A run to a procedure that is not called again stops at the
        # breakpoint on its way.
        out, count, line = step(s, "g twice\r")
        self.assertEqual(line, 12)
        out, after_count, line = step(s, "jx %d\r" % (count + 1))
        self.assertEqual((after_count, line), (count + 1, 13))
        out = s.command("g\r", "(orvik) ")
        self.assertIn("Program done after %d lines of execution\n" % (count + 1), out)

    def test_viewers_of_arrays_strings_and_string_arrays(self):
        s = self.session
        s.command("debug debug_views.ov\r", prompt(1))
        s.command("n 5\r", prompt(6, "n 5"))
        out = s.command("v arr\r", "Select plane 1-2 [1] ")
        self.assertIn("\n2x3x4 array arr\n", out)
        out = s.command("2\r", "[b] ")
        self.assertIn("\n3x4 plane in 2x3x4 array arr from [2,1,1]:\n\n", out)
        self.assertIn("             7              7              7              7 \n", out)
        s.command("q\r", prompt(6, "n 5"))
        # More dimensions than the plane choice takes: said, and bounded.
        out = s.command("v big\r", "]  ")
        self.assertIn("Array of 24 dimensions: the plane is chosen by its first 20 indices\n",
                      out)
        self.assertIn("[" + ",".join(["1"] * 20) + "]  ", out)
        out = s.command("2," + ",".join(["9"] * 30) + "\r", "[b] ")
        self.assertIn(" array big from [2," + "1," * 21 + "1,1]:\n\n             5 \n", out)
        s.command("b\r", prompt(6, "n 5"))
        out = s.command("v s sa\r", "[b] ")
        self.assertIn("5 char string s:\n\nhello\n\n", out)
        self.assertIn("\n1x2 string array sa from [1,1]:\n\n'ab'                 'c'", out)
        s.command("\r", prompt(6, "n 5"))
        out = s.command("v$ m\r", "[b] ")
        self.assertIn("\n2x2 matrix m from [1,1]:\n\n", out)
        s.command("q\r", prompt(6, "n 5"))
        out = s.command("v nosuch " + "x" * 33 + "\r", prompt(6, "n 5"))
        self.assertIn("\nSymbol not found\n", out)
        self.assertIn("\nSymbol too long\n", out)
        s.command("q\r", "(orvik) ")

    def test_structure_viewer_and_nested_quit(self):
        s = self.session
        s.command("debug debug_struct.ov\r", prompt(1))
        s.command("n 5\r", prompt(6, "n 5"))
        out = s.command("v o m2\r", "[b] ")
        self.assertIn("\nstruct outer o\n   1. struct        inner in\n   2. matrix        m\n"
                      "   3. scalar        k = 3\n"
                      "   4. string        s = 'abcdefghijklmnopqrst...\n", out)
        self.assertIn("\n ( #  Back  Quit ) [b] ", out)
        out = s.command("1\r", "[b] ")
        self.assertIn("\nstruct inner in\n   1. string        name = 'nm'\n", out)
        # "q" in the inner list ends both struct viewers; m2 follows.
        out = s.command("q\r", "[b] ")
        self.assertIn("\n1x1 matrix m2 from [1,1]:\n\n             5 \n", out)
        self.assertNotIn("struct outer", out)
        s.command("q\r", prompt(6, "n 5"))

    def test_sparse_viewer_by_position_and_by_entry(self):
        s = self.session
        s.command("debug debug_sparse.ov\r", prompt(1))
        s.command("n 6\r", prompt(7, "n 6"))
        entries = ["  #1              3        1        2 \n",
                   "  #2              5        2        4 \n",
                   "  #3              7        4        3 \n"]
        out = s.command("v sp\r", "[b] ")
        self.assertIn("\n5x5 sparse matrix sp, 88.0% sparse, non-zero values from [1,1]:\n\n" +
                      "".join(entries) + "\n", out)
        out = s.command("2\r", "[b] ")
        self.assertIn("non-zero values from #2:\n\n" + "".join(entries[1:]), out)
        out = s.command("2,4\r", "[b] ")
        self.assertIn("non-zero values from [2,4]:\n\n" + entries[1] + "\n", out)
        s.command("q\r", prompt(7, "n 6"))

    def test_a_line_with_a_call_is_one_pass(self):
        """The calling line is marked again behind each call so that the run
        knows where it is once the call returns: that marker is no second
        pass of the line, for breakpoints and for runs to a line."""
        s = self.session
        s.command("debug debug_prog.ov\r", prompt(1))
        s.command("b 7\r", prompt(1))
        s.command("b 8 2\r", prompt(1))
        s.command("b 12\r", prompt(1))
        self.assertEqual(step(s, "g\r")[1:], (2, 7))
        # On from line 7: the breakpoints of lines 7 and 8 stay quiet, line 8
        # having passed once; the next stop is line 12.
        out, count, line = step(s, "g\r")
        self.assertEqual(line, 12, out)
        out = s.command("lb\r", ">) ")
        for bp_line, period, passes in ((7, 1, 0), (8, 2, 1), (12, 1, 0)):
            self.assertIn("%-50s  %6d  %6d  %6d\n" % (self.prog, bp_line, period, passes), out)
        s.command("q\r", "(orvik) ")
        # A run to the line it starts on goes to its next pass, not to the
        # return of its own call.
        s.command("debug debug_prog.ov\r", prompt(1))
        s.command("b 12\r", prompt(1))
        self.assertEqual(step(s, "g 7\r")[1:], (2, 7))
        self.assertEqual(step(s, "g 7\r")[2], 12)
        s.command("q\r", "(orvik) ")
        # Begun inside the call, a run to the calling line comes to it when
        # the call returns.
        s.command("debug debug_prog.ov\r", prompt(1))
        s.command("n\r", prompt(2, "n"))
        out, count, line = step(s, "s\r")
        self.assertIn("twice(3)::", out)
        self.assertEqual(step(s, "g 7\r")[1:], (5, 7))

    def test_system_ends_the_debugged_run(self):
        with open(os.path.join(self.dir, "debug_system.ov"), "w") as f:
            f.write("a = 1;\nsystem 3;\nprint a;\n")
        s = self.session
        s.command("debug debug_system.ov\r", prompt(1))
        s.command("n\r", prompt(2, "n"))
        out = s.command("n\r", "(orvik) ")
        self.assertEqual(out, "n\nProgram done after 2 lines of execution\n(orvik) ")
        # The exit the statement asks for was the debugged run's: the
        # terminal goes on, command after command, and quits with status 0.
        for word in ("first", "second"):
            out = s.command('print "%s"\r' % word, "(orvik) ")
            self.assertEqual(out, 'print "%s"\n%s\n(orvik) ' % (word, word))
        os.write(s.fd, b"quit\r")
        self.assertEqual(s.wait(), 0)

    def test_a_stepped_thread_block_refuses_what_a_task_refuses(self):
        # The debugger runs a threadbegin block's body on its own thread, in
        # order, but it is a thread body all the same: a statement that a
        # task may not run ends the run with the error a task gets, and the
        # workspace is not reset.
        with open(os.path.join(self.dir, "inc.ov"), "w") as f:
            f.write("inc = 1;\n")
        path = os.path.join(self.dir, "debug_block.ov")
        s = self.session
        for statement, error in [
                ("new;", "error G0576 : Threading error 'new'"),
                ("system 3;", "error G0576 : Threading error 'system'"),
                ("compile inc.ov;", "error G0576 : Threading error 'compile'"),
                ("run inc.ov;", "error G0579 : Cannot call RUN from inside thread")]:
            with self.subTest(statement=statement):
                with open(path, "w") as f:
                    f.write("x = 1;\nthreadbegin;\n  %s\nthreadend;\nthreadjoin;\n"
                            "print \"after\";\n" % statement)
                s.command("debug debug_block.ov\r", prompt(1))
                # (A loaded machine may echo a command typed while the
                # prompt's line editor starts, so the echo may come twice.)
                out = s.command("g\r", "(orvik) ")
                self.assertRegex(out, r"^(g\n)+%s\n\t%s, line 3\n"
                                 r"Program abort during line of execution 3\n\(orvik\) $"
                                 % (re.escape(error), re.escape(path)))
                out = s.command("print x\r", "(orvik) ")
                self.assertRegex(out, r"^(print x\n)+       1\.0000000 \n\(orvik\) $")
        # Behind the block the statements are the program's own again: its
        # system statement ends the run as done.
        with open(path, "w") as f:
            f.write("x = 1;\nthreadbegin;\n  y = 2;\nthreadend;\nthreadjoin;\nsystem 3;\n"
                    "print x;\n")
        s.command("debug debug_block.ov\r", prompt(1))
        out = s.command("g\r", "(orvik) ")
        self.assertRegex(out, r"^(g\n)+Program done after \d+ lines of execution\n\(orvik\) $")

    def test_an_interrupt_ends_a_run(self):
        s = self.session
        s.command("debug debug_loop.ov\r", prompt(1))
        os.write(s.fd, b"g\r")
        time.sleep(1)
        out = s.command("\x03", "(orvik) ")
        # The interrupt lands inside the loop: on its for, its body or its endfor.
        self.assertRegex(out, r"<Break in line [234]>, ")
        self.assertRegex(out, r"User interrupt during line of execution \d+\n")

    def test_translated_programs_stop_at_their_own_lines(self):
        # With the data-loop translator on, the file compiled is the
        # translation, whose source markers name the program's lines.
        self.session.close()
        s = self.session = Session(self.dir, options=["-T"])
        out = s.command("debug debug_prog.ov\r", prompt(1))
        self.assertIn("<mps>(6)::%s\n" % self.prog, out)
        self.assertIn("->    6. a = 1;\n", out)
        self.assertNotIn("#srcfile", out)
        # A breakpoint and a run to a line of the program itself.
        s.command("b 10\r", prompt(1))
        out, count, line = step(s, "g\r")
        self.assertEqual((count, line), (11, 10))
        out, count, line = step(s, "j 12\r")
        self.assertEqual(line, 12)
        out, count, line = step(s, "s\r")
        self.assertEqual(line, 13)
        out = s.command("g\r", "(orvik) ")
        # 4 after the two calls, then 1 + 2 + 3.
        self.assertIn("\n       10.000000 \nProgram done after", out)

    def test_an_error_ends_the_run_as_failed_with_its_calls(self):
        # As a run without the debugger: the error, the call that was active
        # and the traceback, and the run closes as aborted, also where the
        # failing word ran a procedure of the program first (xhessp calls one
        # that returns two values, which ends with a stop of its own).
        with open(os.path.join(self.dir, "debug_fail.ov"), "w") as f:
            f.write("proc (2) = two(x);\n    retp(x, x);\nendp;\n"
                    "proc (1) = inner(x);\n    retp(xhessp(&two, x));\nendp;\n"
                    "h = inner(1);\nprint \"not reached\";\n")
        s = self.session
        s.command("debug debug_fail.ov\r", prompt(1))
        out = s.command("g\r", "(orvik) ")
        path = os.path.join(self.dir, "debug_fail.ov")
        self.assertEqual(out, "g\nerror G0168 : Wrong number of returns\n\t%s, line 5\n"
                         "Currently active call:\n\t%s, Line 5 in inner\n"
                         "Traceback:\n\t%s, Line 7 in  <main>\n"
                         "Program abort during line of execution 2\n(orvik) " % (path, path, path))

    def test_compile_errors_end_the_debugger(self):
        out = self.session.command("debug missing.ov\r", "(orvik) ")
        self.assertIn("missing.ov compile error\n", out)
        # A compiled-file name debugs its source.
        out = self.session.command("debug missing.OCG\r", "(orvik) ")
        self.assertIn("Debugging source file: missing\n", out)
        self.assertIn("missing compile error\n", out)


class ConfigMenus(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="config."))
        self.session = Session(self.dir)

    def tearDown(self):
        self.session.close()
        shutil.rmtree(self.dir)

    def test_menus_change_the_settings(self):
        s = self.session
        select = "Please enter selection [ Q ]: "
        out = s.command("config\r", select)
        self.assertIn("\n" + "=" * 40 + "\n" + "=" * 10 + " Configuration Menu " + "=" * 10 +
                      "\n" + "=" * 40 + "\n\n   1 - Run Options\n\n   2 - Compile Options\n"
                      "\n   Q - Quit\n\n" + "=" * 29 + "\n" + select, out)
        out = s.command("1\n", select)
        self.assertIn("=" * 20 + " Run Menu " + "=" * 20 + "\n", out)
        self.assertIn("\n   1 - %-35s [ Off ]\n" % "Translator", out)
        # Out of range and non-numbers are refused on the same line.
        out = s.command("4\n", select)
        self.assertTrue(out.endswith("[Invalid] " + select), out)
        s.command("0\n", "[Invalid] " + select)
        out = s.command("1\n", select)
        self.assertIn("\n" + "=" * 20 + "\nTranslator - [ Off ]\n" + "=" * 20 +
                      "\n\n   1 - On\n\n   2 - Off\n", out)
        out = s.command("1\n", select)
        self.assertIn("\n   1 - %-35s [ On ]\n" % "Translator", out)
        out = s.command("q\n", select)
        self.assertIn(" Configuration Menu ", out)
        out = s.command("2abc\n", select)
        self.assertIn("=" * 18 + " Compile Menu " + "=" * 18 + "\n", out)
        # Autodelete on turns autoload on; autoload off turns both off;
        # autodelete off keeps autoload on.
        s.command("2\n", select)
        out = s.command("1\n", select)
        self.assertIn("\n   1 - %-35s [ On ]\n\n   2 - %-35s [ On ]\n" % ("Autoload", "Autodelete"),
                      out)
        s.command("2\n", select)
        out = s.command("2\n", select)
        self.assertIn("\n   1 - %-35s [ On ]\n\n   2 - %-35s [ Off ]\n" % ("Autoload", "Autodelete"),
                      out)
        s.command("1\n", select)
        out = s.command("2\n", select)
        self.assertIn("\n   1 - %-35s [ Off ]\n\n   2 - %-35s [ Off ]\n" % ("Autoload", "Autodelete"),
                      out)
        out = s.command("6\n", select)
        self.assertIn("\n   1 - Off\n\n   2 - File\n\n   3 - Line\n\n   4 - Symbol\n", out)
        out = s.command("3\n", select)
        self.assertIn("\n   6 - %-35s [ Line ]\n" % "Compiler Trace", out)
        s.command("\n", select)
        s.command("quit\n", "(orvik) ")


class Browse(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="browse."))
        self.session = Session(self.dir)

    def tearDown(self):
        self.session.close()
        shutil.rmtree(self.dir)

    def test_prompts_and_unknown_names(self):
        s = self.session
        out = s.command("browse\r", "\nBrowse: ")
        s.command("\n", "(orvik) ")
        out = s.command("browse nosuch*thing\r", "\nBrowse: ")
        self.assertIn("nosuch*thing: no match found\n", out)
        s.command("\n", "(orvik) ")

    def session_with_library(self, settings):
        """A session whose configuration adds a library of the scratch
        directory, searches sources there and sets the given lines; "vi" is
        a script on PATH that writes down its arguments."""
        lib = os.path.join(self.dir, "lib")
        os.mkdir(lib)
        source = os.path.join(lib, "mine.src")
        with open(source, "w") as f:
            f.write("/*\n" + "   filler\n" * 10 + "**> myproc\n*/\n"
                    "proc myproc;\nendp;\n\n//> otherproc\nproc otherproc; endp;\n")
        with open(os.path.join(lib, "mine.lco"), "w") as f:
            f.write(source + "\n    myproc : proc : 14\n    MyProc : proc : 14\n"
                    "    otherproc : proc : 18\n")
        with open(os.path.join(self.dir, "zzz.o"), "w") as f:
            f.write("/*\n**> zzz\n*/\nproc zzz; endp;\n")
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        self.editor_log = os.path.join(self.dir, "editor.log")
        for name in ("vi", "editor"):
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write('#!/bin/sh\necho "%s $*" >> %s\n' % (name, self.editor_log))
            os.chmod(path, 0o755)
        with open(os.path.join(os.path.dirname(TORVIK), "orvik.cfg")) as f:
            kept = [line for line in f
                    if line.split("=")[0].strip() not in ("extra_lib_path", "src_path",
                                                          "autoload", "autodelete")]
        config = os.path.join(self.dir, "cfg")
        os.mkdir(config)
        with open(os.path.join(config, "orvik.cfg"), "w") as f:
            f.writelines(kept)
            f.write("extra_lib_path = %s\nsrc_path = %s\n" % (lib, self.dir))
            f.write("".join(line + "\n" for line in settings))
        self.session.close()
        self.session = Session(self.dir, {"ORVIK26_CFG": config,
                                          "PATH": bin_dir + ":" + os.environ["PATH"]})
        return source

    def editor_calls(self):
        with open(self.editor_log) as f:
            return f.read().splitlines()

    def test_the_editor_opens_at_the_heading_of_the_symbol(self):
        source = self.session_with_library(["autoload = on", "autodelete = on"])
        s = self.session
        s.command("library mine\r", "(orvik) ")
        # myproc and MyProc are one name: opened at once, at its "**> " line.
        s.command("browse my*\r", "\nBrowse: ")
        out = s.command("otherproc\r", "\nBrowse: ")
        self.assertNotIn("no match", out)
        # Not in the index: with autodelete on, the file of its name and ".o".
        s.command("zzz\r", "\nBrowse: ")
        s.command("\r", "(orvik) ")
        self.assertEqual(self.editor_calls(),
                         ["vi -c 12 " + source, "vi -c 17 " + source,
                          "vi -c 2 " + os.path.join(self.dir, "zzz.o")])

    def test_another_editor_gets_the_file_alone(self):
        source = self.session_with_library(
            ["autoload = on", "autodelete = off",
             "alt_editor = " + os.path.join(self.dir, "bin", "editor")])
        s = self.session
        s.command("library mine\r", "(orvik) ")
        s.command("browse otherproc\r", "\nBrowse: ")
        # Autoload without autodelete does not look for the ".o" file.
        out = s.command("zzz\r", "\nBrowse: ")
        self.assertIn("zzz: no match found\n", out)
        s.command("\r", "(orvik) ")
        self.assertEqual(self.editor_calls(), ["editor " + source])


if __name__ == "__main__":
    TORVIK = os.path.realpath(sys.argv[1])
    SOURCE = os.path.realpath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]], verbosity=2)
