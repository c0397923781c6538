#!/usr/bin/python3
"""The help pages' checks refuse what they must: each case copies the files
that scripts/help reads into a scratch tree, spoils one thing and expects the
check to fail naming it; the untouched copy passes.

check_refusals.py SOURCE_DIR SCRATCH_DIR [TORVIK]
With TORVIK, an example whose page shows another output than it prints, and
one whose error differs, fail the example run too.
"""

import os
import re
import shutil
import subprocess
import sys

READ = ["kernel/values/name_tables.cpp", "kernel/values/name_tables_intrinsic.cpp",
        "kernel/scanner/orvik.flex", "kernel/compiler/sgcompil_pre.cpp", "terminal/main_loop.cpp",
        "stdlib/orvik.lco", "graphics/resources/ORVIK.api"]


# When every name has its page, the copy takes this page out and lists its
# name as still to come, so that the cases about a name without a page have
# one to work on.
SPARE_PAGE, SPARE_NAME = "doc/reference/08-files.md", "odacreate"


def listed_names(tree):
    with open(os.path.join(tree, "doc/reference/unwritten.txt"), encoding="utf-8") as f:
        return [line.strip() for line in f
                if line.strip() and not line.startswith("# ") and line.strip() != "#"]


def fresh(src, tree):
    shutil.rmtree(tree, ignore_errors=True)
    for path in READ:
        os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
        shutil.copy(os.path.join(src, path), os.path.join(tree, path))
    shutil.copytree(os.path.join(src, "doc"), os.path.join(tree, "doc"))
    if not listed_names(tree):
        edit(tree, SPARE_PAGE, lambda t: re.sub(
            r"^## " + SPARE_NAME + r"\n.*?(?=^## )", "", t, count=1, flags=re.M | re.S))
        edit(tree, "doc/reference/unwritten.txt", lambda t: t + SPARE_NAME + "\n")
        run([os.path.join(src, "scripts/help"), "--write-api", tree])


def edit(tree, path, change):
    full = os.path.join(tree, path)
    with open(full, encoding="utf-8") as f:
        text = f.read()
    with open(full, "w", encoding="utf-8") as f:
        f.write(change(text))


PAGE = "doc/reference/01-matrices.md"
EXAMPLE = "\n```orvik\nprint 1;\n```\n\n```output\n       1.0000000\n```\n"
CASES = [
    ("a page for a name that does not exist",
     PAGE, lambda t, first: t + "\n## nosuchname\n\nNothing.\n" + EXAMPLE,
     "a page for nosuchname, which the system does not define"),
    ("a page without an example",
     PAGE, lambda t, first: t + f"\n## {first}\n\nA page.\n",
     "{first}: no example"),
    ("a link to a name that does not exist",
     PAGE, lambda t, first: t.replace("See also: `eye`,", "See also: `nosuchlink`, `eye`,", 1),
     "links to nosuchlink, which the system does not define"),
    ("a name with neither a page nor a line of the list",
     "doc/reference/unwritten.txt",
     lambda t, first: re.sub("^" + re.escape(first) + "\n", "", t, flags=re.M),
     "{first} has no page and is not in doc/reference/unwritten.txt"),
    ("a name with a page still on the list",
     "doc/reference/unwritten.txt", lambda t, first: t + "inv\n",
     "inv has a page now"),
    ("a name on the list that does not exist",
     "doc/reference/unwritten.txt", lambda t, first: t + "nosuchlisted\n",
     "nosuchlisted is not defined by the system"),
    ("a defined name among the names not available",
     "doc/not-available.txt", lambda t, first: t + "ones\n",
     "ones is defined now"),
    ("a completion list that is not the pages'",
     "graphics/resources/ORVIK.api", lambda t, first: t + "xlsReadM?1 (file)\n",
     "ORVIK.api is not what the pages give"),
    ("an example not run on a page that is not a prompt command's",
     PAGE, lambda t, first: t.replace("```orvik\n", "```notrun\nprint 2;\n```\n\n```orvik\n", 1),
     "an example not run, on a page that is not a prompt command's"),
    ("a prompt command's page without any example",
     "doc/reference/15-prompt.md",
     lambda t, first: re.sub(r"```notrun\n.*?```\n", "", t, flags=re.S),
     "prompt: config: no example"),
    ("a call form the completion list lacks",
     PAGE, lambda t, first: t.replace("y = cumsumc(x)\n", "y = cumsumc(x)\ny = cumsumc(x, n)\n", 1),
     "ORVIK.api is not what the pages give"),
]

EXAMPLE_CASES = [
    ("an output the example does not print",
     lambda t, first: t.replace("       9.0000000        12.000000", "       9.0000000        13.000000", 1),
     "+       9.0000000        12.000000"),
    ("an error the example does not report",
     lambda t, first: t.replace("error G0039 : Matrix must be square to invert",
                         "error G0048 : Matrix singular", 1),
     "+error G0039 : Matrix must be square to invert"),
]


def collection_toc(src, out, helper):
    """The table of contents that the help collection of SRC ships (the help
    generator itself is not run: /bin/true stands for it)."""
    shutil.rmtree(out, ignore_errors=True)
    rc, text = run([helper, src, out, "/bin/true"])
    if rc != 0:
        return None, text
    with open(os.path.join(out, "src/orvik.qhp"), encoding="utf-8") as f:
        return f.read(), ""


def pages_to_come_problems(src, scratch, tree, helper):
    """The section of pages to come is shipped while it names a page, and
    only then: the pages as they are, and a copy that has one to come."""
    problems = []
    for spare in (False, True):
        if spare:
            fresh(src, tree)
        else:
            shutil.rmtree(tree, ignore_errors=True)
            for path in READ + ["doc"]:
                os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
                copy = shutil.copytree if os.path.isdir(os.path.join(src, path)) else shutil.copy
                copy(os.path.join(src, path), os.path.join(tree, path))
        for folder in ("examples", "tests/lang"):
            shutil.copytree(os.path.join(src, folder), os.path.join(tree, folder))
        names = listed_names(tree)
        toc, out = collection_toc(tree, os.path.join(scratch, "collection"), helper)
        if toc is None:
            problems.append(f"the help pages were not written:\n{out}")
        elif not names and ("Pages to come" in toc or "unwritten.html" in toc):
            problems.append("an empty list of pages to come is shipped as a section")
        elif names and ('<section title="Pages to come"' not in toc
                        or not all(f'name="{n}"' in toc for n in names)):
            problems.append(f"the pages to come ({', '.join(names)}) are not shipped")
    return problems


def run(args):
    done = subprocess.run(["/usr/bin/python3"] + args, capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    src, scratch = sys.argv[1], sys.argv[2]
    torvik = sys.argv[3] if len(sys.argv) > 3 else None
    helper = os.path.join(src, "scripts/help")
    tree = os.path.join(scratch, "tree")
    failures = []
    fresh(src, tree)
    # "{first}" stands for the first name still without a page.
    first = listed_names(tree)[0]
    rc, out = run([helper, "--check", tree])
    if rc != 0:
        failures.append(f"the untouched copy fails the check:\n{out}")
    for title, path, change, want in CASES:
        fresh(src, tree)
        edit(tree, path, lambda t: change(t, first))
        want = want.replace("{first}", first)
        rc, out = run([helper, "--check", tree])
        if rc == 0 or want not in out:
            failures.append(f"{title}: exit {rc}, no \"{want}\" in:\n{out}")
    if torvik:
        for title, change, want in EXAMPLE_CASES:
            fresh(src, tree)
            for page in ("doc/reference/01-matrices.md", "doc/reference/02-linalg.md"):
                edit(tree, page, lambda t: change(t, first))
            rc, out = run([helper, "--examples", tree, torvik, os.path.join(scratch, "run")])
            if rc == 0 or want not in out:
                failures.append(f"{title}: exit {rc}, no \"{want}\" in:\n{out}")
    failures.extend(pages_to_come_problems(src, scratch, tree, helper))
    shutil.rmtree(tree, ignore_errors=True)
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
