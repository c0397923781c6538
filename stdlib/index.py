#!/usr/bin/env python3
"""The standard library index and its sources.

Without arguments: prints, for each source file of src/, the index block that
lists its symbols (procedures, keywords, structure types and declared
globals, the helpers whose names begin with "__" too, so that one file can
call another's), with the line of each definition.

With --write: rewrites orvik.lco as its leading comment and those blocks.

With --check: compares those blocks with the entries of orvik.lco and prints
every difference (a symbol missing from the index, an entry that names no
definition, a wrong kind or line); the exit status is 1 when there is any.
"""
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent

DEFINITIONS = [
    (re.compile(r"^\s*proc\s*(?:\(\s*\d+\s*\)\s*=\s*)?([A-Za-z_][A-Za-z0-9_]*)\s*\(", re.I), "proc"),
    (re.compile(r"^\s*keyword\s+([A-Za-z_][A-Za-z0-9_]*)\s*\(", re.I), "keyword"),
    (re.compile(r"^\s*struct\s+([A-Za-z_][A-Za-z0-9_]*)\s*\{", re.I), "struct"),
    (re.compile(r"^\s*declare\s+(matrix|string)\s+([A-Za-z_][A-Za-z0-9_]*)", re.I), "declare"),
]


def definitions(path):
    """(name, kind, line) of each definition of a source file."""
    found = []
    in_comment = False
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        text = line
        if in_comment:
            end = text.find("*/")
            if end < 0:
                continue
            text = text[end + 2:]
            in_comment = False
        start = text.find("/*")
        if start >= 0:
            in_comment = text.find("*/", start + 2) < 0
            text = text[:start]
        for pattern, kind in DEFINITIONS:
            m = pattern.match(text)
            if not m:
                continue
            if kind == "declare":
                kind, name = m.group(1).lower(), m.group(2)
            else:
                name = m.group(1)
            found.append((name, kind, number))
            break
    return found


def entry_text(name, kind, line):
    if kind == "struct":
        return f"    struct {name} : definition : {line}"
    return f"    {name} : {kind} : {line}"


def expected_blocks():
    blocks = {}
    for path in sorted((HERE / "src").glob("*.src")):
        blocks[f"src/{path.name}"] = [entry_text(*d) for d in definitions(path)]
    return blocks


def index_blocks(text):
    """The entry lines of each file line of the index, comments left out."""
    blocks = {}
    current = None
    in_comment = False
    for line in text.splitlines():
        if in_comment:
            in_comment = "*/" not in line
            continue
        if line.startswith("/*"):
            in_comment = "*/" not in line[2:]
            continue
        if not line.strip():
            continue
        if line[0] not in " \t":
            current = blocks.setdefault(line.strip(), [])
        elif current is not None:
            current.append("    " + " ".join(line.split()))
    return blocks


def main():
    want = expected_blocks()
    if len(sys.argv) == 1:
        for name, entries in want.items():
            print(name)
            print("\n".join(entries))
        return 0
    index = HERE / "orvik.lco"
    if sys.argv[1] == "--write":
        text = index.read_text(encoding="utf-8")
        head = text[: text.index("*/") + 3] if text.startswith("/*") else ""
        body = "\n".join(n + "\n" + "\n".join(e) for n, e in want.items())
        index.write_text(head + body + "\n", encoding="utf-8")
        return 0
    have = index_blocks(index.read_text(encoding="utf-8"))
    problems = []
    for name in sorted(set(want) | set(have)):
        if name not in have:
            problems.append(f"{name}: no block in orvik.lco")
            continue
        if name not in want:
            problems.append(f"{name}: listed in orvik.lco, but there is no such source")
            continue
        for e in want[name]:
            if e not in have[name]:
                problems.append(f"{name}: missing or different entry '{e.strip()}'")
        for e in have[name]:
            if e not in want[name]:
                problems.append(f"{name}: entry '{e.strip()}' matches no definition")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
