#!/usr/bin/python3
"""Keeps the top README a page a newcomer reads: under 250 lines, every path it
names (in backticks or as a link) present in the tree, every `make X` target
it names present in the Makefile, and every item of "What it does not do"
naming a test (a path under tests/ or bench/) that exists.

readme_test.py SOURCE_DIR
    Checks SOURCE_DIR/README.md.
readme_test.py --refusals SOURCE_DIR
    Checks that spoilt copies of that README are refused, each for its fault.
"""

import os
import re
import sys

MAX_LINES = 250
LIMITS_SECTION = "What it does not do"
# Paths below these folders are made by the build, not kept in the tree.
BUILD_TREES = ("build/", "build-asan/", "build-tsan/", "build-fuzz/")
# Words that stand for a name the reader fills in.
PLACEHOLDER = re.compile(r"NAME|AREA|REGEX|NNNN|<|>|\*|\.\.\.")


def code_spans(text):
    """The texts in backticks, fenced blocks left out, each with its line."""
    spans = []
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            continue
        for span in re.findall(r"`([^`]+)`", line):
            spans.append((number, span))
    return spans


def looks_like_path(word):
    """A word with a folder in it is a path of the tree; a bare file name
    (`prog.ov`, `orvik.cfg`) is a name the text talks about."""
    if PLACEHOLDER.search(word) or word.startswith(("-", "$", "~", ":", "/")):
        return False
    return re.fullmatch(r"[\w.+-]+(/[\w.+-]*)+", word) is not None


def named_paths(text):
    """(line, path) for each path the README names in backticks or links."""
    paths = []
    for number, span in code_spans(text):
        words = span.split()
        # A command names the paths among its words (`build/bin/torvik -b prog.ov`).
        for word in words:
            word = word.rstrip(",;:")
            if looks_like_path(word):
                paths.append((number, word))
    for number, line in enumerate(text.split("\n"), 1):
        for target in re.findall(r"\]\(([^)]+)\)", line):
            target = target.split("#")[0]
            if target and not re.match(r"[a-z]+:", target):
                paths.append((number, target))
    return paths


def makefile_targets(makefile):
    targets = set()
    for line in makefile.split("\n"):
        match = re.match(r"^([A-Za-z0-9_.$()/ -]+):(?!=)", line)
        if match and not line.startswith("\t"):
            targets.update(match.group(1).split())
    return targets


def named_targets(text):
    """(line, target) for each `make X` the README names, in backticks or in
    its fenced command blocks; `make VAR=value` names no target."""
    found = []
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("```"):
            fenced = not fenced
        pieces = [line] if fenced or line.startswith("    ") else re.findall(r"`([^`]+)`", line)
        for piece in pieces:
            for target in re.findall(r"(?:^|[\s`])make\s+([A-Za-z][\w-]*)(?!\s*=|[\w-]*=)", piece.strip()):
                found.append((number, target))
    return found


def limit_items(text):
    """The items of the section "What it does not do": (line, text)."""
    items = []
    inside = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("## "):
            inside = line[3:].strip() == LIMITS_SECTION
            continue
        if not inside:
            continue
        if line.startswith("- "):
            items.append([number, line[2:]])
        elif line.startswith("  ") and items:
            items[-1][1] += " " + line.strip()
    return [(number, item) for number, item in items]


def problems(text, root, makefile):
    found = []
    lines = text.count("\n") + (0 if text.endswith("\n") else 1)
    if lines >= MAX_LINES:
        found.append(f"README.md has {lines} lines, not under {MAX_LINES}")
    # A code span broken over two lines would hide its path from the checks.
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and line.count("`") % 2:
            found.append(f"line {number}: a code span runs on to the next line")
    for number, path in named_paths(text):
        if path.startswith(BUILD_TREES):
            continue
        if not os.path.exists(os.path.join(root, path)):
            found.append(f"line {number}: {path} does not exist")
    targets = makefile_targets(makefile)
    for number, target in named_targets(text):
        if target not in targets:
            found.append(f"line {number}: make {target} is no target of the Makefile")
    items = limit_items(text)
    if not items:
        found.append(f'no section "{LIMITS_SECTION}" with items')
    for number, item in items:
        tests = [w.rstrip(",;:") for _, s in code_spans(item) for w in s.split()]
        tests = [w for w in tests if w.startswith(("tests/", "bench/"))]
        if not tests:
            found.append(f"line {number}: the item names no test")
        for test in tests:
            if not os.path.exists(os.path.join(root, test)):
                found.append(f"line {number}: its test {test} does not exist")
    return found


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def check(root):
    found = problems(read(os.path.join(root, "README.md")), root, read(os.path.join(root, "Makefile")))
    for problem in found:
        print(problem)
    return 1 if found else 0


def refusals(root):
    """Each spoilt copy must be refused with the fault it holds, and the
    README itself accepted."""
    text = read(os.path.join(root, "README.md"))
    makefile = read(os.path.join(root, "Makefile"))
    if problems(text, root, makefile):
        print("the README itself is refused")
        return 1
    item = f"\n## {LIMITS_SECTION}\n"
    assert item in text
    spoilt = [
        ("too long", text + "filler\n" * MAX_LINES, "lines, not under"),
        ("a path that is gone", text + "\nSee `doc/gone-page.md`.\n", "doc/gone-page.md does not exist"),
        ("a link that is gone", text + "\nSee [it](kernel/GONE.md#top).\n", "kernel/GONE.md does not exist"),
        ("a target that is gone", text + "\nRun `make everything`.\n", "make everything is no target"),
        ("an item without a test", text.replace(item, item + "\n- a limit of no test\n"), "names no test"),
        ("an item whose test is gone",
         text.replace(item, item + "\n- a limit (`tests/lang/none/gone.ov`)\n"),
         "tests/lang/none/gone.ov does not exist"),
        ("no such section", text.replace(item, "\n## Other things\n"), "no section"),
        ("a code span over two lines", text + "\nRun `build/bin/torvik -b\ndoc/gone.ov` now.\n", "runs on to the next line"),
    ]
    status = 0
    for what, copy, expected in spoilt:
        found = problems(copy, root, makefile)
        if not any(expected in p for p in found):
            print(f"{what}: not refused ({found})")
            status = 1
    # Words that only look like commands or paths are not checked.
    fine = text + "\nA `make JOBS=4` run; `tests/lang/AREA/NAME.ov`; `build/bin/orvik`; the make of it.\n"
    if problems(fine, root, makefile):
        print(f"refused a README with no fault: {problems(fine, root, makefile)}")
        status = 1
    return status


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--refusals":
        sys.exit(refusals(sys.argv[2]))
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(check(sys.argv[1]))
