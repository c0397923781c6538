#!/usr/bin/env python3
"""atok end to end: each case writes a command file and an input file, runs the
real program, compares its standard output and error exactly, and reads the
data set back with an independent reader (dataset_reader.py) and, for a few
cases, with the engine itself.

    atok_test.py ATOK TORVIK
"""
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dataset_reader import MISSING_BITS, read_dataset  # noqa: E402

ATOK = None
TORVIK = None

SUMMARY = [
    "",
    " =========================== ATOK command summary ============================",
    "",
    "INput VARiables:        $ character,  # numeric(default) toggle",
    "  soft delimited -> INVAR age $sex #pay nvar[1:10] $svar[005];",
    "  hard delimited -> INVAR DELIMIT(,N) age $sex svar[01:3];",
    "  packed ASCII   -> INVAR RECORD = 80 $(1,1) sex #(*,8.2) vol[4] (60,10) total;",
    "",
    "OUTput VARiables for delimited input files:",
    "  OUTVAR age svar001 svar003 nvar[02-6];",
    "",
    "INPUT input_file;                  ASCII input file",
    "OUTPUT output_file;                ORVIK data set",
    "OUTTYP D;      [ D ]               I - integer,  F - float,  D - double",
    "APPEND;        [ NOAPPEND ]        append data to existing data file",
    "NOCHECK;       [ CHECK ]           don't check/reset record length and type",
    "PRESERVECASE;  [ NOPRESERVECASE ]  preserve case of variable names",
    "MSYM &;        [ . ]               missing value character",
    "COMPLEX;       [ REAL ]            convert as complex data ( x + yi )",
    "",
]


class Case(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="atok."))
        self.input = os.path.join(self.dir, "in.asc")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())

    def atok(self, commands, data=None, args=("job", "-noc"), name="job.cmd"):
        self.write(name, commands)
        if data is not None:
            self.write("in.asc", data)
        r = subprocess.run([ATOK, *args], cwd=self.dir, capture_output=True, timeout=60)
        return r.stdout.decode("latin-1"), r.stderr.decode("latin-1"), r.returncode

    def convert(self, invar, data, extra="", out="out"):
        """A run over in.asc into out.dat; returns (stdout, stderr, rc)."""
        return self.atok("input in.asc;\noutput %s;\n%s%s;\n" % (out, extra, invar), data)

    def rows(self, out="out.dat"):
        return read_dataset(self.path(out))[4]

    def leftover_work_files(self):
        return [f for f in os.listdir(self.dir) if f.startswith("out_")]

    def body(self, out="out.dat"):
        """The bytes of the data set's rows."""
        hl = read_dataset(self.path(out))[0]["header_length"]
        with open(self.path(out), "rb") as f:
            return f.read()[hl:]

    def rows_or_none(self, out="out.dat"):
        """The rows of the data set, or None when there is none (and no work
        file either); the data set is removed for the next run."""
        self.assertEqual(self.leftover_work_files(), [])
        if not os.path.exists(self.path(out)):
            return None
        rows = self.rows(out)
        os.remove(self.path(out))
        return rows


class CommandLine(Case):
    def test_no_argument_prints_banner_and_summary(self):
        r = subprocess.run([ATOK], cwd=self.dir, capture_output=True, text=True, timeout=60)
        lines = r.stdout.split("\n")
        self.assertEqual(r.returncode, 0)
        self.assertEqual(lines[0], "")
        self.assertTrue(lines[1].startswith("ATOK"))
        self.assertEqual(lines[2], "ASCII Conversion Utility")
        self.assertEqual(lines[5], "")
        self.assertEqual(lines[6:26], SUMMARY)
        self.assertEqual(lines[26:], [""])

    def test_command_file_names_and_closing_report(self):
        self.write("in.asc", "1\n")
        self.write("job.cmd", "input in.asc; output o1; invar a;")
        self.write("job.txt", "input in.asc; output o2; invar a;")
        r = subprocess.run([ATOK, "job"], cwd=self.dir, capture_output=True, text=True)
        lines = r.stdout.split("\n")
        self.assertEqual(r.returncode, 0)
        self.assertEqual(lines[0], "")
        self.assertEqual(lines[2], "ASCII Conversion Utility")
        self.assertEqual(lines[6:], ["Command file:  %s/job.cmd" % self.dir,
                                     "Input file:    %s/in.asc" % self.dir,
                                     "Output file:   %s/o1.dat" % self.dir, ""])
        r = subprocess.run([ATOK, "job.txt", "-nocheck"], cwd=self.dir, capture_output=True,
                           text=True)
        self.assertEqual((r.stdout, r.returncode), ("", 0))
        self.assertTrue(os.path.exists(self.path("o2.dat")))
        r = subprocess.run([ATOK, "missing"], cwd=self.dir, capture_output=True, text=True)
        self.assertEqual(r.returncode, 255)
        self.assertTrue(r.stdout.endswith("ATOK - Command file <missing.cmd> not found\n"))

    def test_file_names_too_long_end_the_run(self):
        long_name = "x" * 1100
        r = subprocess.run([ATOK, long_name, "-noc"], cwd=self.dir, capture_output=True, text=True)
        self.assertEqual((r.stdout, r.returncode),
                         ("ATOK - File name too long: %s.cmd\n" % long_name, 255))
        out, _, rc = self.atok("input %s; output o; invar a;" % ("y" * 1021))
        self.assertEqual((out, rc), ("ATOK - File name too long: %s\n" % ("y" * 1021), 255))


class Statements(Case):
    def names(self, out="out.dat"):
        return read_dataset(self.path(out))[1]

    def test_comments_join_and_keywords_match_by_their_length(self):
        out, _, rc = self.atok("inputs in.asc; Output out; INVAR a@ comment @b;", "1\n")
        self.assertEqual((out, rc), ("", 0))
        self.assertEqual(self.names(), ["AB"])

    def test_missing_semicolon_drops_the_last_statement(self):
        out, _, rc = self.atok("output out; invar a; input in.asc", "1\n")
        self.assertEqual((out, rc), ("ATOK - No input file\n", 255))
        out, _, rc = self.atok("INPUT; output out; invar a;", "1\n")
        self.assertEqual((out, rc), ("ATOK - No input file\n", 255))

    def test_pass_one_errors_are_counted_then_fatal(self):
        out, _, rc = self.atok("bogus 1; nodata;")
        self.assertEqual(out, "ATOK - Illegal command: bogus 1\n"
                              "ATOK - No output file\n"
                              "ATOK - NODATA command not supported.\n")
        self.assertEqual(rc, 255)
        out, _, rc = self.atok("input in.asc; output out; msym; invar a;", "1\n")
        self.assertEqual((out, rc), ("ATOK - Missing value symbol not found\n", 255))

    def test_output_name_gets_dat(self):
        os.mkdir(self.path("dir.a"))
        for given, made in (("result.txt", "result.dat"), ("dir.a/result", "dir.a/result.dat")):
            out, _, rc = self.atok("input in.asc; output %s; invar a;" % given, "1\n")
            self.assertEqual((out, rc), ("", 0))
            self.assertTrue(os.path.exists(self.path(made)), made)

    def test_variable_lists_ranges_and_case(self):
        invar = "invar age $sex #pay nvar[1:10] $svar[005];"
        data = " ".join(["1"] * 18) + "\n"
        cases = (
            ("", ["AGE", "sex", "PAY"] + ["NVAR%02d" % i for i in range(1, 11)] +
             ["svar%03d" % i for i in range(1, 6)]),
            ("novpad;", ["AGE", "sex", "PAY"] + ["NVAR%d" % i for i in range(1, 11)] +
             ["svar%03d" % i for i in range(1, 6)]),
            ("preservecase;", ["age", "sex", "pay"] + ["nvar%02d" % i for i in range(1, 11)] +
             ["svar%03d" % i for i in range(1, 6)]),
        )
        for extra, names in cases:
            out, _, rc = self.atok("input in.asc; output out; %s %s" % (extra, invar), data)
            self.assertEqual((out, rc), ("", 0), extra)
            header, got, types, _, _, _ = read_dataset(self.path("out.dat"))
            self.assertEqual(got, names, extra)
            self.assertEqual(types, [1, 0, 1] + [1] * 10 + [0] * 5)

    def test_delimit_forms(self):
        cases = (
            ("invar delimit(,N) age $sex svar[01:3];", "1,a,b,c,d,", ["AGE", "sex", "svar01", "svar02", "svar03"]),
            ("invar delimit age;", "1,2", ["AGE"]),
            ("invar delimit(\\R) a b;", "1,2\n", ["A", "B"]),
            ("invar record x y;", "1 2 3\n", ["RECORD", "X", "Y"]),
        )
        for invar, data, names in cases:
            out, _, rc = self.atok("input in.asc; output out; %s" % invar, data)
            self.assertEqual((out, rc), ("", 0), invar)
            self.assertEqual(self.names(), names, invar)

    def test_syntax_errors(self):
        cases = (
            ("invar delimit(\\t) x;", "ATOK - Invalid delimiter\nATOK - Syntax error at: \\t) x\n"),
            ("invar x[3-1];", "ATOK - Syntax error at: ]\n"),
            ("invar x[1+3];", "ATOK - Syntax error at: +3]\n"),
            ("invar a $ $b;", "ATOK - Syntax error at: $b\n"),
            ("invar %s;" % ("n" * 33), "ATOK - Syntax error at: n\n"),
            ("invar record=80 averylongname;",
             "ATOK - Syntax error at: gname\nATOK - No input variables\n"),
            ("invar record=80 x[3-1];", "ATOK - Syntax error at: ]\nATOK - No input variables\n"),
            ("invar record=0 x;", "ATOK - Record length must be 1-131072 bytes\n"
                                  "ATOK - No input variables\n"),
            ("complex; invar record=8 x;", "ATOK - Can't read packed ASCII (COMPLEX specified)\n"),
        )
        for invar, message in cases:
            out, _, rc = self.atok("input in.asc; output out; %s" % invar, "1\n")
            self.assertEqual((out, rc), (message, 255), invar)
            self.assertEqual(self.leftover_work_files(), [])

    def test_packed_fields_that_do_not_fit_are_syntax_errors(self):
        cases = (
            ("invar record=200 (1,100) a;", "a"),   # wider than a field's text
            ("invar record=10 (1,4.4) a;", "a"),    # no digit before the point
            ("invar record=8 (5,8) a b;", "a b"),   # past the record's end
        )
        for invar, at in cases:
            out, _, rc = self.atok("input in.asc; output out; %s" % invar, "1\n")
            self.assertEqual((out, rc), ("ATOK - Syntax error at: %s\nATOK - No input variables\n" % at,
                                         255), invar)

    def test_outvar_selection(self):
        data = " ".join(str(i) for i in range(1, 19)) + "\n"
        out, _, rc = self.atok("input in.asc; output out; invar age $sex #pay nvar[1:10] $svar[005];"
                               "outvar age svar001 svar003 nvar[02-6];", data)
        self.assertEqual((out, rc), ("", 0))
        header, names, types, _, rows, _ = read_dataset(self.path("out.dat"))
        self.assertEqual(names, ["AGE", "svar001", "svar003", "NVAR02", "NVAR03", "NVAR04",
                                 "NVAR05", "NVAR06"])
        self.assertEqual(types, [1, 0, 0, 1, 1, 1, 1, 1])
        self.assertEqual(rows[0][0], 1.0)
        self.assertEqual(rows[0][3:], (5.0, 6.0, 7.0, 8.0, 9.0))
        out, _, rc = self.atok("input in.asc; output out; invar a b; outvar a q r;", "1 2\n")
        self.assertEqual((out, rc), ("ATOK - Undefined variable q\nATOK - Undefined variable r\n", 255))
        out, _, rc = self.atok("input in.asc; output out; invar a b; outvar b; outvar a;", "1 2\n")
        self.assertEqual((out, rc), ("IGNORING: outvar a\n", 0))
        self.assertEqual(self.names(), ["B"])
        out, _, rc = self.atok("input in.asc; output out; invar record=2 (1,1) a b; outvar b;", "1212")
        self.assertEqual((out, rc), ("IGNORING: outvar b\n", 0))
        self.assertEqual(self.names(), ["A", "B"])

    def test_outvar_lookup_takes_linear_time(self):
        # Each OUTVAR name is looked up among the input variables.
        def seconds(inputs, outputs):
            commands = "input in.asc; output out; invar $b[1:%d]; outvar v[01:%d];" % (inputs, outputs)
            best = None
            for _ in range(3):
                # The program's own processor time: time spent waiting for a
                # processor on a busy machine does not count.
                before = resource.getrusage(resource.RUSAGE_CHILDREN)
                out, _, rc = self.atok(commands, "")
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                elapsed = (after.ru_utime + after.ru_stime -
                           before.ru_utime - before.ru_stime)
                best = elapsed if best is None else min(best, elapsed)
            lines = out.splitlines()
            self.assertEqual((rc, len(lines), lines[0], lines[-2], lines[-1]),
                             (255, outputs + 1, "ATOK - Undefined variable v01",
                              "ATOK - Undefined variable v%02d" % outputs,
                              "ATOK - Can't write variable names to header (2)"))
            return best

        # The larger is the 99-byte command file of a million inputs and
        # 99,999 outputs, the smaller an eighth of it, whose run takes some
        # hundredths of a second, many ticks of the processor time. A scan
        # per name takes 64 times as long for eight times the names; the
        # linear lookup about 13 on an idle machine and up to 20 on a loaded
        # one (the larger tables leave the processor's caches, which a loaded
        # machine shares), so 35 parts them with room on both sides (four
        # times the names, with 11 between the 4 to 8 and the 16, failed on
        # a loaded machine at 11.4).
        small, large = seconds(125000, 12500), seconds(1000000, 99999)
        self.assertLess(large / small, 35.0, (small, large))
        self.assertLess(large, 20.0)

    def test_outtyp_and_v96(self):
        out, _, rc = self.atok("input in.asc; output out; v96; outtyp X; invar a;", "1\n")
        self.assertEqual(out, "ATOK - Invalid output type X\n\n"
                              "       Use: I or 2 - for 2 byte integer\n"
                              "            F or 4 - for 4 byte floating point\n"
                              "            D or 8 - for 8 byte floating point\n\n"
                              "       Defaulting to 8 byte floating point...\n")
        self.assertEqual(rc, 0)
        self.assertEqual(read_dataset(self.path("out.dat"))[0]["element_size"], 8)


class Delimited(Case):
    def test_soft_delimited(self):
        out, err, rc = self.convert("invar a b", "1 2\n3,4\n")
        self.assertEqual((out, err, rc), ("", "", 0))
        self.assertEqual(self.rows(), [(1.0, 2.0), (3.0, 4.0)])
        out, _, rc = self.convert("invar a b", "1 2 3")
        self.assertEqual(out, "End of file %s\nLast row incomplete - line 1,  file offset 5 hex,"
                              "  5 decimal\n" % self.input)
        self.assertEqual(self.rows(), [(1.0, 2.0)])

    def test_missing_values_and_text_in_numbers(self):
        out, _, rc = self.convert("invar a b c", ". .5 *\n", "msym *;\n")
        self.assertEqual((out, rc, self.rows()), ("", 0, [(".", 0.5, ".")]))
        # ".I" is missing; the field ends after the symbol, so "I" is the next
        # field, read as text.
        cases = ((".I", "a b", struct.pack("<Q", MISSING_BITS) + b"I\0\0\0\0\0\0\0"),
                 ("12abc 1", "a b c", struct.pack("<d", 12.0) + b"abc\0\0\0\0\0" +
                  struct.pack("<d", 1.0)))
        for data, names, body in cases:
            out, _, rc = self.convert("invar " + names, data + "\n")
            self.assertEqual((out, rc), ("ATOK - Found character data in numeric field\n", 0))
            hl = read_dataset(self.path("out.dat"))[0]["header_length"]
            with open(self.path("out.dat"), "rb") as f:
                self.assertEqual(f.read()[hl:], body, data)

    def test_character_fields(self):
        out, _, rc = self.convert("invar $s #n", "abcdefghij NA\n")
        self.assertEqual(out, "ATOK - Found character data in numeric field\n"
                              "ATOK - Character data longer than 8 bytes were truncated\n")
        with open(self.path("out.dat"), "rb") as f:
            data = f.read()
        hl = read_dataset(self.path("out.dat"))[0]["header_length"]
        self.assertEqual(data[hl:hl + 16], b"abcdefghNA\0\0\0\0\0\0")

    def test_hard_delimited(self):
        # A data error ends the run with status 255 and no data set.
        n = self.input
        cases = (
            ("", "1,,3", "", 0, [(1.0, ".", 3.0)]),
            ("", "1,2,3,4,5,6", "", 0, [(1.0, 2.0, 3.0), (4.0, 5.0, 6.0)]),
            ("", "1,2,3\n4,5,6",
             "Missing delimiter - file %s,  line 2,  file offset 6 hex,  6 decimal:\n"
             "   Hex:    34 2c 35 2c 36 \n   ASCII: \"4,5,6\"\n" % n, 255, None),
            ("", "1,2,3,",
             "Unexpected delimiter - file %s,  line 1,  file offset 5 hex,  5 decimal:\n"
             "   Hex:    2c \n   ASCII: \",\"\n" % n, 255, None),
            ("N", "1,2,3,", "", 0, [(1.0, 2.0, 3.0)]),
            ("N", "1,2,3", "End of file %s\nLast row incomplete - line 1,  file offset 5 hex,"
                           "  5 decimal\n" % n, 0, []),
        )
        for option, data, message, status, rows in cases:
            out, _, rc = self.convert("invar delimit(,%s) a b c" % option, data)
            self.assertEqual((out, rc), (message, status), data)
            self.assertEqual(self.rows_or_none(), rows, data)

    def test_delimiter_ends_text_and_missing_fields(self):
        # With a delimiter other than the comma, text, a missing-value symbol
        # and text in a numeric field all end at it.
        text = lambda t: t.encode().ljust(8, b"\0")
        cases = (
            ("invar delimit(|) $s #n $t", "abc|1|def|xy|.|.", "",
             text("abc") + struct.pack("<d", 1.0) + text("def") + text("xy") +
             struct.pack("<QQ", MISSING_BITS, MISSING_BITS)),
            ("msym *;\ninvar delimit(|,N) $s #n", "ab|NA|\n*|2|\n",
             "ATOK - Found character data in numeric field\n",
             text("ab") + text("NA") + struct.pack("<Qd", MISSING_BITS, 2.0)),
        )
        for invar, data, message, body in cases:
            out, _, rc = self.convert(invar, data)
            self.assertEqual((out, rc), (message, 0), invar)
            self.assertEqual(self.body(), body, invar)

    def test_line_delimited(self):
        n = self.input
        cases = (
            ("", "1\n2", "", 0, [(1.0, 2.0)]),
            ("", "1\n2\n", "Unexpected delimiter - file %s,  line 3,  file offset 3 hex,  3 decimal:\n"
                           "   Hex:    0a \n   ASCII: \"\x04\"\n" % n, 255, None),
            ("N", "1\n2\n", "", 0, [(1.0, 2.0)]),
            ("", "1\n\n3\n4", "", 0, [(1.0, "."), (3.0, 4.0)]),
            ("", "1 2\n", "Missing delimiter - file %s,  line 1,  file offset 2 hex,  2 decimal:\n"
                          "   Hex:    32 0a \n   ASCII: \"2\x04\"\n" % n, 255, None),
        )
        for option, data, message, status, rows in cases:
            out, _, rc = self.convert("invar delimit(\\N%s) a b" % (" " + option if option else ""), data)
            self.assertEqual((out, rc), (message, status), repr(data))
            self.assertEqual(self.rows_or_none(), rows, repr(data))

    def test_row_delimited(self):
        warning = "WARNING:  Partial record(s) found, completed with missing values.\n"
        out, err, rc = self.convert("invar delimit(\\R) a b c", "1,2\n4,5,6\n")
        self.assertEqual((out, err, rc), ("", warning, 0))
        self.assertEqual(self.rows(), [(1.0, 2.0, "."), (4.0, 5.0, 6.0)])
        out, err, rc = self.convert("invar delimit(\\R) a b c", "1,2,3\n\n7,8")
        self.assertEqual((out, err), ("", warning))
        self.assertEqual(self.rows(), [(1.0, 2.0, 3.0), (".", ".", "."), (7.0, 8.0, ".")])
        os.remove(self.path("out.dat"))
        out, err, rc = self.convert("invar delimit(\\R) a b c", "1,2,3,4\n")
        self.assertEqual(out, "Unexpected delimiter - file %s,  line 1,  file offset 5 hex,  5 decimal:\n"
                              "   Hex:    2c 34 0a \n   ASCII: \",4\x04\"\n" % self.input)
        self.assertEqual((err, rc, self.rows_or_none()), ("", 255, None))

    def test_complex(self):
        out, _, rc = self.convert("invar a", "1 2 3 4\n", "complex;\n")
        self.assertEqual((out, rc), ("", 0))
        header, _, _, _, rows, _ = read_dataset(self.path("out.dat"))
        self.assertEqual(header["complex"], 1)
        self.assertEqual(rows, [(1.0, 2.0), (3.0, 4.0)])

    def test_element_sizes(self):
        for size, expected in (("2", [(3, -2, ".")]), ("4", [(2.5, -2.5, ".")])):
            out, _, rc = self.convert("invar a b c", "2.5 -2.5 .\n", "outtyp %s;\n" % size)
            self.assertEqual((out, rc), ("", 0))
            header, _, _, _, rows, body = read_dataset(self.path("out.dat"))
            self.assertEqual(header["element_size"], int(size))
            self.assertEqual(header["element_type"], {"2": 12, "4": 1004}[size])
            self.assertEqual(rows, expected)
            self.assertEqual(body, 3 * int(size))
        with open(self.path("out.dat"), "rb") as f:
            f.seek(-4, 2)
            self.assertEqual(struct.unpack("<I", f.read())[0], 0x7FFFFFF8)

    def test_numbers_read_exactly(self):
        # Every value is the correctly rounded double of its text, as Python's
        # float gives it: short decimals, long ones, exponents near and past
        # the exactly representable powers of ten, signs and zeros.
        import random
        rng = random.Random(7)
        texts = ["0", "-0", "+1", "1.", ".5", "-.25", "1e22", "1e23", "9007199254740993",
                 "123456789012345678901234", "1e-22", "3e-23", "2.2250738585072014e-308",
                 "1.7976931348623157e308", "4.9e-324", "0.1", "0.3", "1E5", "7e+2", "-1.5e-2"]
        for _ in range(3000):
            digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 21)))
            point = rng.randint(0, len(digits))
            t = digits[:point] + "." + digits[point:]
            if rng.random() < 0.4:
                t += "e%d" % rng.randint(-30, 30)
            texts.append(rng.choice(["", "-"]) + t)
        texts = [t for t in texts if t not in (".", "-.")]
        self.convert("invar a", "\n".join(texts) + "\n")
        hl = read_dataset(self.path("out.dat"))[0]["header_length"]
        with open(self.path("out.dat"), "rb") as f:
            data = f.read()[hl:]
        got = struct.unpack("<%dQ" % len(texts), data)
        for t, bits in zip(texts, got):
            self.assertEqual(bits, struct.unpack("<Q", struct.pack("<d", float(t)))[0], t)

    def test_bad_data_ends_the_run_without_a_data_set(self):
        # The rows before the bad field are not enough: the run fails, the
        # old data set stays and no work file is left.
        self.write("out.dat", "old contents")
        out, _, rc = self.convert("invar a b", "1 2\n" * 10 + "1 @\n3 4\n")
        self.assertEqual(out, "Bad data - file %s,  line 11,  file offset 2a hex,  42 decimal:\n"
                              "   Hex:    40 0a 33 20 34 0a \n   ASCII: \"@\x04" "3 4\x04\"\n" % self.input)
        self.assertEqual(rc, 255)
        with open(self.path("out.dat")) as f:
            self.assertEqual(f.read(), "old contents")
        self.assertEqual(self.leftover_work_files(), [])
        os.remove(self.path("out.dat"))
        # Offsets count from the start of the file across refills of the
        # window; rows already written to the work file go with it.
        out, _, rc = self.convert("invar a b", "1 2\n" * 35000 + "@\n")
        self.assertEqual(out, "Bad data - file %s,  line 35001,  file offset 222e0 hex,  140000 decimal:\n"
                              "   Hex:    40 0a \n   ASCII: \"@\x04\"\n" % self.input)
        self.assertEqual((rc, self.rows_or_none()), (255, None))
        # A row wider than the output buffer cannot be converted at all.
        out, _, rc = self.convert("invar v[16385]", "1\n")
        self.assertEqual((out, rc, self.rows_or_none()), ("ATOK - Out of memory 2\n", 255, None))
        # A zero byte is bad data too.
        out, _, rc = self.convert("invar a b", b"1 2\n3 \x004\n")
        self.assertEqual(out, "Bad data - file %s,  line 2,  file offset 6 hex,  6 decimal:\n"
                              "   Hex:    00 34 0a \n   ASCII: \"\x04" "4\x04\"\n" % self.input)
        self.assertEqual((rc, self.rows_or_none()), (255, None))


class Packed(Case):
    def test_numbers_missing_values_and_blanks(self):
        for size, missing in (("8", "."), ("4", "."), ("2", ".")):
            out, _, rc = self.convert("invar record=8 (1,8) a",
                                      "      12  -1.5e2       .        ", "outtyp %s;\n" % size)
            self.assertEqual((out, rc), ("", 0))
            self.assertEqual(self.rows(), [(12,), (-150,), (missing,), (missing,)])

    def test_implied_decimals(self):
        # The point goes before the last two columns; a field with its own
        # point reads as written; a short number padded in front keeps its
        # columns (so "    1" is 0.01).
        fields = (("12345", 123.45), ("  1.5", 1.5), ("   .5", 0.5), ("1.5  ", 1.5),
                  ("    1", 0.01), ("   12", 0.12), ("   -1", -0.01), ("  -12", -0.12),
                  (" 1234", 12.34), ("    .", "."), ("     ", "."), ("  +.5", 0.5))
        out, _, rc = self.convert("invar record=5 (1,5.2) a", "".join(f for f, _ in fields))
        self.assertEqual((out, rc), ("", 0))
        self.assertEqual(self.rows(), [(v,) for _, v in fields])
        os.remove(self.path("out.dat"))
        out, _, rc = self.convert("invar record=5 (1,5.2) a", "12345  ..5")
        self.assertEqual(out, "Bad data - file %s,  line 2,  file offset 5 hex, 5 decimal:\n"
                              "   Hex:    20 20 2e 2e 35 \n   ASCII: \"  ..5\"\n" % self.input)
        self.assertEqual((rc, self.rows_or_none()), (255, None))

    def test_two_byte_elements_cut_toward_zero(self):
        out, _, rc = self.convert("invar record=5 (1,5) a", " 12.7-12.7", "outtyp I;\n")
        self.assertEqual((out, rc, self.rows()), ("", 0, [(12,), (-12,)]))

    def test_text_in_numeric_and_character_fields(self):
        out, _, rc = self.convert("invar record=4 (1,4) a", "NA    NA")
        self.assertEqual((out, rc), ("ATOK - Found character data in numeric field\n", 0))
        with open(self.path("out.dat"), "rb") as f:
            data = f.read()
        hl = read_dataset(self.path("out.dat"))[0]["header_length"]
        self.assertEqual(data[hl:], b"NA\0\0\0\0\0\0" + b"\0" * 8)
        out, _, rc = self.convert("invar record=3 $(1,3) s", "abc")
        self.assertEqual((out, rc), ("", 0))
        with open(self.path("out.dat"), "rb") as f:
            self.assertEqual(f.read()[-8:], b"abc\0\0\0\0\0")
        out, _, rc = self.convert("invar record=12 $(1,12) s", "abcdefghijkl")
        self.assertEqual((out, rc), ("ATOK - Character data longer than 8 bytes were truncated\n", 0))
        with open(self.path("out.dat"), "rb") as f:
            self.assertEqual(f.read()[-8:], b"abcdefgh")

    def test_layout_of_the_summary_example(self):
        record = "m" + "  123456" + "  234567" + "  345678" + "  456789"
        record = record.ljust(59) + "       100" + " " * 11
        out, _, rc = self.convert("invar record = 80 $(1,1) sex #(*,8.2) vol[4] (60,10) total",
                                  record * 2)
        self.assertEqual((out, rc), ("", 0))
        header, names, types, _, rows, _ = read_dataset(self.path("out.dat"))
        self.assertEqual(names, ["sex", "VOL1", "VOL2", "VOL3", "VOL4", "TOTAL"])
        self.assertEqual(types, [0, 1, 1, 1, 1, 1])
        self.assertEqual(rows[0][1:], (1234.56, 2345.67, 3456.78, 4567.89, 100.0))

    def test_extra_bytes_and_bad_records(self):
        out, _, rc = self.convert("invar record=10 (1,10) a", "00000000010000000002abc")
        self.assertEqual(out, "3 extra bytes at end of file %s:\n"
                              "   Hex:    61 62 63 \n   ASCII: \"abc\"\n" % self.input)
        self.assertEqual((rc, self.rows()), (0, [(1.0,), (2.0,)]))
        out, _, rc = self.convert("invar record=4 (1,4) a", "   1   2   3   4  ?1")
        self.assertEqual(out, "Bad data - file %s,  line 5,  file offset 10 hex, 16 decimal:\n"
                              "   Hex:    20 20 3f 31 \n   ASCII: \"  ?1\"\n" % self.input)
        self.assertEqual(rc, 255)

    def test_record_ends(self):
        rec = "       1".ljust(80)
        out, _, rc = self.convert("invar record=80 (1,8) a", (rec + "\n") * 3)
        self.assertEqual((out, rc), ("Records beginning with newline... Setting record length to 81\n", 0))
        self.assertEqual(self.rows(), [(1.0,)] * 3)
        out, _, rc = self.convert("invar record=80 (1,8) a", (rec + "\r\n") * 3)
        self.assertEqual((out, rc), ("Records beginning with CR/LF... Setting record length to 82\n", 0))
        self.assertEqual(self.rows(), [(1.0,)] * 3)
        out, _, rc = self.convert("invar record=8 (1,8) a", "       1\n", "nocheck;\n")
        self.assertEqual((out, rc), ("ATOK WARNING: some records begin with newlines\n", 0))
        self.assertEqual(self.rows(), [(1.0,)])

    def test_zero_byte_in_a_numeric_field_is_bad_data(self):
        out, _, rc = self.convert("invar record=4 (1,4) a", b"  12 1\x002")
        self.assertEqual(out, "Bad data - file %s,  line 2,  file offset 4 hex, 4 decimal:\n"
                              "   Hex:    20 31 00 32 \n   ASCII: \" 1\x04" "2\"\n" % self.input)
        self.assertEqual(rc, 255)


def header_bytes(variables, rows, byte_order=0, kind=0xABCDEF02, size=8):
    words = [0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, byte_order, 0, kind, 1, 0, 1,
             1008 if size == 8 else 12, size, 0, 1, 2, 1, 0, (128 + 33 * variables + 7) // 8 * 8,
             0, rows, variables] + [0] * 10
    return struct.pack("<32I", *words)


class DataSets(Case):
    def test_header_fields_and_lengths(self):
        for names, length in (("a b c", 232), ("a b c d e f g h", 392)):
            count = len(names.split())
            out, _, rc = self.convert("invar " + names, " ".join(["1"] * count) + "\n")
            header, _, types, padding, rows, _ = read_dataset(self.path("out.dat"))
            self.assertEqual(header["marks"], (0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF))
            self.assertEqual((header["byte_order"], header["type"], header["version"]),
                             (0, 0xABCDEF02, 1))
            self.assertEqual((header["w40"], header["w56"], header["w60"], header["w64"]), (1, 1, 2, 1))
            self.assertEqual((header["header_length"], header["variables"], header["rows"]),
                             (length, count, 1))
            self.assertEqual(padding, b"\0" * (length - 128 - 33 * count))

    def test_character_variables_and_element_size(self):
        out, _, _ = self.convert("invar $name x", "bob 1\n", "outtyp 4;\n")
        self.assertEqual(out, "ATOK - Character data in output file\n"
                              "       Setting output file to double precision\n")
        self.assertEqual(read_dataset(self.path("out.dat"))[0]["element_size"], 8)
        out, _, _ = self.convert("invar $name x", "bob 1\n", "outtyp 4; nocheck;\n")
        self.assertEqual(out, "ATOK - OUTput TYPe D required for character data\n"
                              "       Character data in output file will be lost\n")
        self.assertEqual(read_dataset(self.path("out.dat"))[0]["element_size"], 4)

    def test_replacing_only_with_a_complete_data_set(self):
        self.write("out.dat", "old contents")
        out, _, rc = self.convert("invar record=4 (1,4) a", "  ?1")
        self.assertEqual(rc, 255)
        with open(self.path("out.dat")) as f:
            self.assertEqual(f.read(), "old contents")
        self.assertEqual(self.leftover_work_files(), [])
        out, _, rc = self.convert("invar a", "5\n")
        self.assertEqual((rc, self.rows()), (0, [(5.0,)]))
        self.assertEqual(self.leftover_work_files(), [])

    def test_failed_rename_keeps_the_old_output(self):
        os.mkdir(self.path("out.dat"))
        self.write("out.dat/keep", "x")
        out, _, rc = self.convert("invar a", "5\n")
        self.assertEqual((out, rc), ("ATOK - Can't rename temporary output file\n", 255))
        self.assertEqual(os.listdir(self.path("out.dat")), ["keep"])
        self.assertEqual(self.leftover_work_files(), [])

    def test_append(self):
        out, _, rc = self.convert("invar a", "".join("%d\n" % i for i in range(10)), "append;\n")
        self.assertEqual((out, rc), ("", 0))
        self.assertEqual(len(self.rows()), 10)
        out, _, rc = self.convert("invar a", "10\n11\n", "append;\n")
        self.assertEqual((out, rc), ("", 0))
        header, _, _, _, rows, _ = read_dataset(self.path("out.dat"))
        self.assertEqual((header["rows"], rows), (12, [(float(i),) for i in range(12)]))

    def test_append_refusals_leave_the_file_alone(self):
        for contents, message in (
                (header_bytes(1, 0, byte_order=1, kind=0x02EFCDAB),
                 "atok -- byte order reversed, use dsetconv before appending\n"),
                (struct.pack("<10I", 0, 0xEECACACA, 0, 0, 0, 0, 0, 0, 0, 0),
                 "atok -- v92 file format, use dsetconv before appending\n"),
                (b"not a data set at all" * 3, "atok -- unrecognized output file type, cannot append\n")):
            self.write("out.dat", contents)
            out, _, rc = self.convert("invar a", "1\n", "append;\n")
            self.assertEqual((out, rc), (message, 255))
            with open(self.path("out.dat"), "rb") as f:
                self.assertEqual(f.read(), contents)

    def test_failed_append_puts_the_data_set_back(self):
        self.convert("invar a", "1\n2\n", "append;\n")
        with open(self.path("out.dat"), "rb") as f:
            before = f.read()
        # Bad packed data ends the run after whole blocks of rows were written
        # behind the old ones, and after the new name replaced the old one.
        out, _, rc = self.convert("invar record=4 (1,4) b", "   3" * 20000 + "  ?1", "append;\n")
        self.assertEqual(rc, 255)
        with open(self.path("out.dat"), "rb") as f:
            self.assertEqual(f.read(), before)
        # So does bad delimited data, whose rows before it were written too.
        out, _, rc = self.convert("invar a", "3\n" * 20000 + "@\n", "append;\n")
        self.assertEqual(rc, 255)
        with open(self.path("out.dat"), "rb") as f:
            self.assertEqual(f.read(), before)
        for invar, extra in (("invar a b", ""), ("invar a", "outtyp 4;\n"), ("invar a", "complex;\n")):
            out, _, rc = self.convert(invar, "1 2\n", "append;\n" + extra)
            self.assertEqual((out, rc), ("atok -- data set layout differs, cannot append\n", 255))
            with open(self.path("out.dat"), "rb") as f:
                self.assertEqual(f.read(), before)

    def test_engine_reads_what_atok_writes(self):
        self.convert("invar x $s #y", "1.5 abc .\n-2 defghijk 3e2\n")
        self.write("read.ov", "open f = out;\nx = readr(f, 5);\nprint rows(x) ~ cols(x);\n"
                              "print x[1, 1 3];\nprint x[2, 1 3];\nprint $x[., 2];\n"
                              "print $getnamef(f);\ncall close(f);\n")
        r = subprocess.run([TORVIK, "-b", "read.ov"], cwd=self.dir, capture_output=True, text=True,
                           timeout=60)
        self.assertEqual(r.stdout,
                         "       2.0000000        3.0000000 \n"
                         "       1.5000000                . \n"
                         "      -2.0000000        300.00000 \n"
                         "\n             abc \n        defghijk \n"
                         "\n               X \n               s \n               Y \n")


if __name__ == "__main__":
    ATOK = sys.argv.pop(1)
    TORVIK = sys.argv.pop(1)
    unittest.main(verbosity=1)
