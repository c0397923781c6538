# Writes the texts of bench/editor_peers into FOLDER/files: COUNT copies of
# a generated 10,000-line Orvik program (procedures with locals, a loop, a
# comment) as .oss for Orvik, .m for Octave and .octave for Kate (which
# takes .m for Objective-C and would offer to start a language server for
# it), the stepping programs of 10,000 lines, Orvik's and Octave's, and a
# one-line file that Kate starts with.
import os
import sys

folder, count = sys.argv[1], int(sys.argv[2])


def generated(lines):
    out = []
    p = 0
    while len(out) < lines:
        i = str(p)
        out += ["// procedure " + i + " of the generated file",
                "proc (1) = f" + i + "(x, y);", "  local s;", "  s = 0;",
                "  for k(1, rows(x), 1);", "    s = s + x[k] * y; /* running sum */",
                "  endfor;", "  retp(s);", "endp;"]
        p += 1
    return "\n".join(out[:lines]) + "\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


text = generated(10000)
files = os.path.join(folder, "files")
for k in range(count):
    for extension in ("oss", "m", "octave"):
        write(os.path.join(files, "gen%d.%s" % (k, extension)), text)
write(os.path.join(files, "start.octave"), "% start\n")
body = ["s = 0;"] + ["s = s + 1;"] * 9999
write(os.path.join(files, "step.oss"), "\n".join(body) + "\n")
write(os.path.join(files, "step_prog.m"),
      "\n".join(["function step_prog()"] + body + ["end"]) + "\n")
