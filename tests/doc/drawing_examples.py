#!/usr/bin/python3
"""The help pages' examples that draw, run by torvik on a screen (the X
server that DISPLAY names): each runs to its end without an error or a
warning, prints what its page shows, and leaves a picture, which the
example saved once more after its last statement shows: several colours,
not a blank page. The page of such an example shows no error, and shows
the picture (doc/reference/images/NAME-N.png, the picture.png that this
test leaves in WORK_DIR/NAME-N/, copied there).

drawing_examples.py SOURCE_DIR TORVIK WORK_DIR
"""

import concurrent.futures
import importlib.machinery
import importlib.util
import os
import re
import subprocess
import sys

# The commands that draw a graph (or add to the one drawn last): every plot
# command but those that only set, save, lay out or close.
NOT_DRAWING = {"plotgetdefaults", "plotsetlegend", "plotcanvassize", "plotlayout",
               "plotcustomlayout", "plotclearlayout", "plotsave", "plotopenwindow",
               "plotcloseall", "plottextstyle", "plotlinestyle", "plotsym"}
# The commands after which no graph is left to save.
CLOSING = re.compile(r"\bplot(CloseAll|ClearLayout)\s*\(", re.I)


def help_script(src):
    loader = importlib.machinery.SourceFileLoader("helpscript", os.path.join(src, "scripts/help"))
    spec = importlib.util.spec_from_loader("helpscript", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def draws(code):
    calls = re.findall(r"\b(plot\w*)\s*\(", code, re.I)
    return any(c.lower() not in NOT_DRAWING for c in calls)


def colours(png):
    """The number of distinct colours of a PNG (ImageMagick's count)."""
    done = subprocess.run(["convert", png, "-alpha", "off", "-unique-colors", "-format", "%w",
                           "info:"], capture_output=True, text=True)
    return int(done.stdout) if done.returncode == 0 and done.stdout.strip().isdigit() else 0


def main():
    src, torvik, work = (os.path.abspath(a) for a in sys.argv[1:4])
    if not os.environ.get("DISPLAY"):
        print("no DISPLAY: the examples that draw need a screen")
        return 1
    helper = help_script(src)
    jobs = []
    for area in helper.read_pages(src):
        for entry in area.entries:
            for n, (code, output, error) in enumerate(entry.examples(), 1):
                if draws(code):
                    jobs.append((f"{helper.slug(entry.names[0])}-{n}", area.stem,
                                 entry.names[0], code, output, error, entry.text))
    environment = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
    os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)

    def run(job):
        stem, area, name, code, output, error, page = job
        where = f"{area}/{name} ({stem})"
        folder = os.path.join(work, stem)
        os.makedirs(folder, exist_ok=True)
        problems = []
        if error is not None:
            problems.append("its page shows an error")
        # The picture of the graph drawn last, saved after the example.
        saved = code
        if not CLOSING.search(code):
            saved += '\nplotSave("picture.png", { 480, 360 });\n'
        helper.write(os.path.join(folder, "example.ov"), saved)
        picture = os.path.join(folder, "picture.png")
        if os.path.exists(picture):
            os.unlink(picture)
        try:
            done = subprocess.run([torvik, "-nb", "-b", "example.ov"], cwd=folder, timeout=60,
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  errors="replace", env=environment)
        except subprocess.TimeoutExpired:
            return f"{where}: ran for more than 60 seconds"
        if done.returncode != 0 or "Program execute failed" in done.stdout:
            problems.append(f"ended with status {done.returncode}: {done.stdout}")
        said = [line for line in done.stderr.splitlines()
                if re.search(r"\berror\b|WARNING", line)]
        if said:
            problems.append("reported:\n" + "\n".join(said))
        if helper.plain(done.stdout) != helper.plain(output) and error is None:
            problems.append(f"printed {done.stdout!r}, its page shows {output!r}")
        if not CLOSING.search(code):
            count = colours(picture) if os.path.exists(picture) else 0
            if count < 3:
                problems.append(f"left no picture ({count} colours in picture.png)")
            shown = os.path.join(src, "doc/reference/images", stem + ".png")
            if f"](images/{stem}.png)" not in page:
                problems.append(f"its page shows no picture (images/{stem}.png)")
            elif (colours(shown) if os.path.exists(shown) else 0) < 3:
                problems.append(f"its page's picture doc/reference/images/{stem}.png is missing "
                                "or blank")
        return f"{where}: " + "; ".join(problems) if problems else None

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        failures = [f for f in pool.map(run, jobs) if f]
    for failure in failures:
        print(failure)
    print(f"{len(jobs) - len(failures)} of {len(jobs)} examples that draw run to their end "
          "and leave their picture")
    return 1 if failures or not jobs else 0


if __name__ == "__main__":
    sys.exit(main())
