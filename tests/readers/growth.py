#!/usr/bin/env python3
"""loadd's time against the size of what it reads, as ratios with bounds:
  - a delimited file and a workbook of k and 4k columns (numbers and texts
    alternating): linear in the columns, so the ratio stays well below the
    16 of a loader quadratic in them;
  - a workbook whose one sheet part of many rows is listed once, and one
    that lists the same part 100 times: the sheet is parsed when asked for,
    so the second costs about what the first does.
Each time is the best of three runs of torvik; a ratio past its bound is
measured again, twice at most, as a machine busy with other tests can slow
one run of the pair: a loader that grows faster than it should is past the
bound every time. The files are written under the build tree.
Usage: growth.py TORVIK SCRATCH"""
import os
import shutil
import subprocess
import sys
import time
import zipfile

TORVIK = os.path.abspath(sys.argv[1])
SCRATCH = os.path.join(os.path.abspath(sys.argv[2]), "readers_growth")
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def column(j):
    name = ""
    j += 1
    while j:
        j, r = divmod(j - 1, 26)
        name = chr(65 + r) + name
    return name


def book(path, rows, listed):
    """A workbook of rows (lists of numbers and texts, the first the names)
    in one sheet part that the book lists `listed` times."""
    cells = []
    for i, row in enumerate(rows):
        out = [f'<row r="{i + 1}">']
        for j, v in enumerate(row):
            ref = f"{column(j)}{i + 1}"
            if isinstance(v, str):
                out.append(f'<c r="{ref}" t="inlineStr"><is><t>{v}</t></is></c>')
            else:
                out.append(f'<c r="{ref}"><v>{v}</v></c>')
        out.append("</row>")
        cells.append("".join(out))
    sheet = f'<worksheet xmlns="{MAIN}"><sheetData>{"".join(cells)}</sheetData></worksheet>'
    sheets = "".join(f'<sheet name="S{k + 1}" sheetId="{k + 1}" r:id="rId{k + 1}"/>'
                     for k in range(listed))
    rels = "".join(f'<Relationship Id="rId{k + 1}" Type="{REL}/worksheet" '
                   'Target="worksheets/sheet1.xml"/>' for k in range(listed))
    parts = {
        "[Content_Types].xml": '<Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                               'content-types"><Default Extension="xml" ContentType='
                               '"application/xml"/></Types>',
        "_rels/.rels": '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                       f'relationships"><Relationship Id="rId1" Type="{REL}/officeDocument" '
                       'Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>{sheets}</sheets>'
                           "</workbook>",
        "xl/_rels/workbook.xml.rels": '<Relationships xmlns="http://schemas.openxmlformats.org/'
                                      f'package/2006/relationships">{rels}</Relationships>',
        "xl/worksheets/sheet1.xml": sheet,
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def table(rows, k):
    head = [f"c{j}" for j in range(k)]
    body = [[(i * k + j) / 8 if j % 2 else f"t{(i + j) % 7}" for j in range(k)]
            for i in range(rows)]
    return [head] + body


def load_time(name):
    prog = os.path.join(SCRATCH, name + ".ov")
    with open(prog, "w") as f:
        f.write(f't0 = hsec;\nx = loadd("{name}");\nt1 = hsec;\n'
                f'print "TIME " $+ ntos((t1 - t0) / 100, 10) $+ " " $+ ntos(cols(x));\n')
    best = None
    for _ in range(3):
        run = subprocess.run([TORVIK, "-nb", "-b", prog], capture_output=True, text=True,
                             cwd=SCRATCH, check=False)
        words = [l.split() for l in run.stdout.splitlines() if l.strip().startswith("TIME")]
        if run.returncode != 0 or not words:
            print(f"{name}: loadd failed: {run.stderr.strip()[-300:]}")
            sys.exit(1)
        t = max(float(words[0][1]), 0.005)
        best = t if best is None else min(best, t)
    return best


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    failures = []
    small, large = 600, 2400
    for k in (small, large):
        rows = table(80, k)
        with open(os.path.join(SCRATCH, f"wide{k}.csv"), "w") as f:
            for r in rows:
                f.write(",".join(str(v) for v in r) + "\n")
        book(os.path.join(SCRATCH, f"wide{k}.xlsx"), rows, 1)
    for ext in ("csv", "xlsx"):
        for attempt in range(3):
            a, b = load_time(f"wide{small}.{ext}"), load_time(f"wide{large}.{ext}")
            ratio = b / a
            print(f"{ext}: {small} columns {a:.3f} s, {large} columns {b:.3f} s, "
                  f"ratio {ratio:.2f}")
            if ratio <= 8:
                break
        else:
            failures.append(f"{ext}: 4 times the columns take {ratio:.1f} times as long")
    rows = [["a", "b"]] + [[i, i / 4] for i in range(20000)]
    book(os.path.join(SCRATCH, "once.xlsx"), rows, 1)
    book(os.path.join(SCRATCH, "listed100.xlsx"), rows, 100)
    for attempt in range(3):
        a, b = load_time("once.xlsx"), load_time("listed100.xlsx")
        print(f"one sheet part: listed once {a:.3f} s, 100 times {b:.3f} s, ratio {b / a:.2f}")
        if b / a <= 3:
            break
    else:
        failures.append(f"a part listed 100 times takes {b / a:.1f} times as long as once")
    for line in failures:
        print("FAILED:", line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
