#!/usr/bin/env python3
"""Comments and strings through the data-loop translator, generated.

The translator reads a statement of at most 81,871 characters; a comment
longer than that comes back in pieces. Each case is a program with one long
comment (a block comment, a nested block comment, a line comment or an
at-comment) whose body is full of statements (`a = 99;`) that must never run,
with code before and after it on its line or not, outside a data loop or in
its body, and of a length that puts a piece's end near the comment's end (on
its last characters, on the code after it, just past it) or anywhere. Half
the comments also hold the marks of the other constructs ("//" or a URL in a
block comment, a quote, ";", "@", "/*"), and some cases are strings holding
them (an escaped quote too), printed as written.

Each program runs through the translator (`torvik -T`) and must print exactly
what its text says: the value the code around the comment computes, or the
data set the loop writes.

The cases are made from a seed (ORVIK_SWEEP_SEED, default 206); after the
cases at the piece ends, random ones run until ORVIK_SWEEP_SECONDS (default 5)
have passed.

Usage: comment_pieces.py TORVIK SCRATCH"""
import os
import random
import shutil
import subprocess
import sys
import time

LIMIT = 81871
BODY = " a = 99; print 99;"

# The procedures the generated loop code calls.
LIBRARY = """proc (1) = getpath(name);
    retp(name);
endp;
proc (1) = getnamesa(name);
    local h, n;
    open h = ^name;
    n = getnamef(h);
    call close(h);
    retp(n);
endp;
proc (1) = getnr(factor, columns);
    retp(4);
endp;
proc (1) = x_indsav(want, have, mode);
    local a, b, idx, i, j;
    if mode == 3;
        a = have;
        b = want;
    else;
        a = want;
        b = have;
    endif;
    idx = zeros(rows(a), 1);
    for i (1, rows(a), 1);
        for j (1, rows(b), 1);
            if a[i] $== b[j];
                idx[i] = j;
            endif;
        endfor;
    endfor;
    retp(idx);
endp;
proc (1) = setdifsa(a, b);
    retp(a);
endp;
"""


# Texts that a comment of each kind may hold, its own end aside: the marks
# of the other constructs among them.
INSIDE = {
    "block": ["//", "@", ";", '"', "(", "{", "http://x.org", "#", "'"],
    "at": ["//", "/*", "*/", ";", '"', "(", "{", "#"],
    "line": ["//", "/*", "*/", "@", ";", '"', "(", "{", "#"],
}
INSIDE["nested"] = INSIDE["block"]
# Texts of a string literal: the same marks, an escaped quote among them.
IN_STRING = ["//", "/*", "*/", "@", ";", "\\\"", "(", ")", "{", "}", "#", " a = 99;"]


def comment(kind, length, rnd=None):
    """A comment of kind, `length` characters long in all; with rnd its body
    mixes in the other constructs' marks."""
    if kind == "block":
        start, end = "/*", "*/"
    elif kind == "nested":
        start, end = "/* /* inner */", "**/"
    elif kind == "at":
        start, end = "@", "@"
    else:
        start, end = "//", ""
    fill = max(0, length - len(start) - len(end))
    body = BODY
    if rnd:
        body = "".join(rnd.choice(INSIDE[kind] + [BODY]) for _ in range(8))
    text = (body * (fill // len(body) + 1))[:fill]
    if end.startswith("*") and text.endswith("/"):
        # "/" + "*/" would open a nested comment.
        text = text[:-1] + " "
    return start + text + end


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            i += 1
        out.append(text[i])
        i += 1
    return "".join(out)


def string_case(place, rnd, src, dst):
    """A string holding the other constructs' marks, printed as written."""
    text = "".join(rnd.choice(IN_STRING) for _ in range(rnd.randint(1, 8)))
    if place == "outside":
        program = 'a = 10;\ns = "%s"; a = a + 1;\nprint s;\nprint a;\n' % text
        return program, unescape(text) + "\n" + number(11) + "\n"
    program, want, _ = in_loop("block", "alone", 10, src, dst)
    program = program.replace("    make y = x + w;", '    # print "%s";\n    make y = x + w;' % text)
    return program, unescape(text) + "\n" + want


def number(v):
    # The default print format of a whole number: eight significant digits.
    return "%16.*f " % (8 - len(str(int(abs(v)))), v)


def phase0(kind, shape, length, rnd=None):
    """Outside a loop: a = 10, then the comment with code around it."""
    c = comment(kind, length, rnd)
    if kind == "line":
        # A line comment ends its line: code may stand only before it.
        shapes = {"alone": ("", "", 10), "before": ("a = a + 1; ", "", 11),
                  "around": ("a = a + 1; ", "", 11)}
    else:
        shapes = {"alone": ("", "", 10), "before": ("a = a + ", " 1;", 11),
                  "around": ("a = 2 * ", " a; a = a + 1;", 21)}
    pre, post, want = shapes[shape]
    text = "a = 10;\n" + pre + c + post + "\nprint a;\nprint \"end\";\n"
    return text, number(want) + "\nend\n", len(pre)


def in_loop(kind, shape, length, src, dst, rnd=None):
    """In a data loop's body: y = x + w with the comment inside or beside it."""
    c = comment(kind, length, rnd)
    if kind == "line" or shape == "alone":
        pre, post = "", ""
        line = "    " + pre + c + "\n    make y = x + w;\n"
        offset = 4
    elif shape == "before":
        pre, post = "    make y = x + ", " w;"
        line = pre + c + post + "\n"
        offset = len(pre)
    else:
        pre, post = "    make y = ", " x + w;"
        line = pre + c + post + "\n"
        offset = len(pre)
    text = (LIBRARY + 'src = "%s";\ndst = "%s";\n' % (src, dst)
            + 'names = "x" $| "w";\ncreate f = ^src with ^names, 0, 8, 1|1;\n'
            + "call writer(f, (1~2)|(3~4));\ncall close(f);\n"
            + "external proc loop_001;\ndataloop ^src ^dst;\n" + line + "endata;\n"
            + "open g = ^dst;\nprint readr(g, 10);\ncall close(g);\nprint \"end\";\n")
    want = "\n" + "".join(number(x) + number(w) + number(x + w) + "\n"
                          for x, w in ((1, 2), (3, 4))) + "end\n"
    return text, want, offset


def run(torvik, scratch, name, text):
    path = os.path.join(scratch, name + ".ov")
    with open(path, "w") as f:
        f.write(text)
    p = subprocess.run([torvik, "-nb", "-T", "-b", path], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, cwd=scratch, stdin=subprocess.DEVNULL,
                       timeout=60)
    return p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def main():
    torvik, scratch = sys.argv[1], sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    rnd = random.Random(int(os.environ.get("ORVIK_SWEEP_SEED", "206")))
    seconds = float(os.environ.get("ORVIK_SWEEP_SECONDS", "5"))
    kinds = ["block", "nested", "at", "line"]
    shapes = ["alone", "before", "around"]
    places = ["outside", "loop"]

    # The comment's end (its last characters, and the code after it) against a
    # piece's end at one and two buffers; then any length.
    fixed = []
    for place in places:
        for kind in kinds:
            for edge in (LIMIT, 2 * LIMIT):
                for d in (-12, -3, -2, -1, 0, 1, 2):
                    fixed.append((place, kind, rnd.choice(shapes), edge, d))
    rnd.shuffle(fixed)
    failures, cases = [], 0
    start = time.monotonic()
    i = 0
    while True:
        if i < len(fixed):
            place, kind, shape, edge, d = fixed[i]
        elif time.monotonic() - start < seconds:
            place, kind, shape = rnd.choice(places), rnd.choice(kinds), rnd.choice(shapes)
            edge, d = 0, rnd.randrange(LIMIT // 2, 3 * LIMIT)
        else:
            break
        i += 1
        name = "case%03d" % i
        src = os.path.join(scratch, name + "_in.dat")
        dst = os.path.join(scratch, name + "_out.dat")
        # Every other case mixes the other constructs' marks into its
        # comment; among the random ones some are strings instead.
        mix = rnd if i % 2 else None
        if i > len(fixed) and i % 3 == 0:
            kind, shape, d = "string", "-", 0
            text, want = string_case(place, rnd, src, dst)
        elif place == "outside":
            _, _, offset = phase0(kind, shape, 10)
            text, want, _ = phase0(kind, shape, max(8, edge + d - offset), mix)
        else:
            _, _, offset = in_loop(kind, shape, 10, src, dst)
            text, want, _ = in_loop(kind, shape, max(8, edge + d - offset), src, dst, mix)
        out, err = run(torvik, scratch, name, text)
        cases += 1
        if out != want:
            failures.append("%s: %s comment, %s, %s, ends at a piece end %+d:\n"
                            "expected:\n%s\ngot:\n%s\nstderr:\n%s"
                            % (name, kind, shape, place, d, want, out, err[-600:]))
        else:
            for f in (name + ".ov", src, dst):
                if os.path.exists(os.path.join(scratch, f)):
                    os.remove(os.path.join(scratch, f))
    print("%d cases, %d failed" % (cases, len(failures)))
    for f in failures[:10]:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
