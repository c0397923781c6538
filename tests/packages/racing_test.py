#!/usr/bin/env python3
"""Package installs, removals and engine starts racing, as real processes:
two ovpkg installs of one package at once (versions 1.0 and 2.0), an install
beside a removal, and torvik starts beside them and beside package folders
that come and go; and lib statements of several torvik runs updating one
library index at once. Installs one after another must work as before, and leave
the package's lib folder holding its index alone.

    racing_test.py OVPKG LIBORVIK TORVIK SCRATCH

Replacements are killed by SIGTERM and SIGKILL once the new version is in
place (the package must come out whole, the old version back, and a later
install must leave nothing of the killed build), and a rebuild is killed
while it writes the index.

ORVIK_STRESS_ROUNDS sets the rounds of racing installs, of eleven lib
statements at once and (twice as many) of kills (2 by default; a long hunt
runs 50 or more), and ORVIK_STRESS_SECONDS how long folders come and go
beside the starts (2).
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest
import zipfile

OVPKG = LIBORVIK = TORVIK = SCRATCH = None
ROUNDS = int(os.environ.get("ORVIK_STRESS_ROUNDS", "2"))
SECONDS = float(os.environ.get("ORVIK_STRESS_SECONDS", "2"))
SOURCES, PER_SOURCE = 10, 20  # 200 procedures


def clean_env(**more):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ORVIKHOME26",
                        "ORVIK26_CFG", "QT_MESSAGE_PATTERN", "QT_LOGGING_RULES")}
    env["LC_ALL"] = "C.UTF-8"
    env.update(more)
    return env


def procedure(number):
    return f"p{number:03d}"


def archive(path, version):
    """The package cc: 200 procedures in 10 sources, each procedure giving
    its version and number."""
    with zipfile.ZipFile(path, "w") as z:
        sources = [f"s{k:02d}.src" for k in range(SOURCES)]
        z.writestr("package.json", json.dumps({"name": "cc", "version": version,
                                               "src": sources}))
        for k, source in enumerate(sources):
            text = "".join(
                f'proc (1) = {procedure(n)};\n    retp("{version}:{n}");\nendp;\n'
                for n in range(k * PER_SOURCE + 1, (k + 1) * PER_SOURCE + 1))
            z.writestr("src/" + source, text)


class Racing(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(SCRATCH, self.id().split(".")[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        self.home = os.path.join(self.dir, "home")
        self.packages = os.path.join(self.home, "packages")
        os.makedirs(os.path.join(self.home, "dlib"))
        os.makedirs(self.packages)
        with open(os.path.join(self.home, "orvik.cfg"), "w") as f:
            f.write(f"PACKAGEDIR = {self.packages}\nextra_lib_path = $(PACKAGEDIR)/*/lib\n"
                    f"src_path =\nerr_path = {self.dir}\ntmp_path = {self.dir}\n"
                    "user_lib = off\norvik_lib = off\nautoload = on\nautodelete = on\n")
        os.symlink(LIBORVIK, os.path.join(self.home, "liborvik.so"))
        self.archives = {}
        for version in ("1.0", "2.0"):
            self.archives[version] = os.path.join(self.dir, f"cc-{version}.zip")
            archive(self.archives[version], version)

    def start(self, *args):
        return subprocess.Popen([OVPKG, *args], cwd=self.dir, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=clean_env(ORVIKHOME26=self.home))

    def finish(self, process):
        out, err = process.communicate(timeout=300)
        return process.returncode, out.decode() + err.decode()

    def ovpkg(self, *args):
        return self.finish(self.start(*args))

    def torvik(self, text, name="use.ov"):
        prog = os.path.join(self.dir, name)
        with open(prog, "w") as f:
            f.write(text)
        run = subprocess.run([TORVIK, "-nb", "-b", prog], capture_output=True, cwd=self.dir,
                             env=clean_env(ORVIK26_CFG=self.home), timeout=120)
        return run.returncode, run.stdout.decode(), run.stderr.decode()

    def assertWhole(self, label, version=None):
        """cc installed whole: the version it says, its index listing every
        procedure of every source, nothing else in lib, and the procedures
        called by a program."""
        root = os.path.join(self.packages, "cc")
        with open(os.path.join(root, "package.json")) as f:
            installed = json.load(f)["version"]
        if version:
            self.assertEqual(installed, version, label)
        lib = os.path.join(root, "lib")
        with open(os.path.join(lib, "cc.lco")) as f:
            index = f.read()
        names = re.findall(r"^\s+(p\d{3})\s+:\s*proc", index, re.M)
        self.assertEqual(sorted(names), [procedure(n) for n in range(1, 201)], label)
        files = [l for l in index.splitlines() if l.endswith(".src")]
        self.assertEqual(len(files), SOURCES, label)
        rc, out, err = self.torvik(f"library cc;\nprint {procedure(1)};\nprint {procedure(200)};\n")
        self.assertEqual((rc, out), (0, f"{installed}:1\n{installed}:200\n"), label + err)
        self.assertEqual(sorted(os.listdir(lib)), ["cc.lco"], label)
        self.assertEqual([n for n in os.listdir(self.packages) if n.startswith(".")], [], label)
        return installed

    def test_installs_one_after_another(self):
        for version in ("1.0", "2.0", "1.0"):
            rc, text = self.ovpkg("install", self.archives[version])
            self.assertEqual(rc, 0, text)
            self.assertWhole(f"install {version} alone", version)
        rc, text = self.ovpkg("remove", "cc")
        self.assertEqual(rc, 0, text)
        self.assertEqual(os.listdir(self.packages), [])

    def test_two_installs_and_an_install_beside_a_removal(self):
        for round_number in range(ROUNDS):
            label = f"round {round_number}: "
            both = [self.start("install", self.archives[v]) for v in ("1.0", "2.0")]
            for process in both:
                rc, text = self.finish(process)
                self.assertEqual(rc, 0, label + text)
            self.assertWhole(label + "two installs")
            # An install beside a removal: one comes after the other, so the
            # package is there whole or not at all.
            install, remove = self.start("install", self.archives["2.0"]), self.start("remove", "cc")
            for process in (install, remove):
                rc, text = self.finish(process)
                self.assertEqual(rc, 0, label + text)
            if os.path.exists(os.path.join(self.packages, "cc")):
                self.assertWhole(label + "install beside removal", "2.0")
            else:
                self.assertEqual(os.listdir(self.packages), [], label)

    def test_starts_beside_packages_that_come_and_go(self):
        # Folders shaped like packages appear and vanish while torvik starts
        # walk the package folder for the extra library path; an install and
        # a removal of a real package run beside them.
        stop = threading.Event()

        def churn():
            n = 0
            while not stop.is_set():
                n += 1
                folder = os.path.join(self.packages, f"zz{n % 4}")
                for part in ("lib/a/b", "src/c/d", "e/f/g"):
                    os.makedirs(os.path.join(folder, part), exist_ok=True)
                shutil.rmtree(folder, ignore_errors=True)

        def rounds():
            while not stop.is_set():
                self.ovpkg("install", self.archives["1.0"])
                self.ovpkg("remove", "cc")

        workers = [threading.Thread(target=churn), threading.Thread(target=rounds)]
        for w in workers:
            w.start()
        failures, starts = [], 0
        try:
            ends = time.monotonic() + SECONDS
            while time.monotonic() < ends or starts < 10:
                starts += 1
                rc, out, err = self.torvik("print 42;\n", "start.ov")
                if (rc, out.split()) != (0, ["42.000000"]):
                    failures.append(f"start {starts}: exit {rc}, {out!r} {err!r}")
        finally:
            stop.set()
            for w in workers:
                w.join()
        self.assertEqual(failures, [], f"{len(failures)} of {starts} starts failed")

    def test_installs_killed_after_the_move_into_place(self):
        """A replacement killed while its library builds in place: by
        SIGTERM the install is rolled back before ovpkg ends; by SIGKILL the
        next ovpkg run puts the old version back. Either way the package is
        whole, and a later install leaves nothing of the killed build."""
        rc, text = self.ovpkg("install", self.archives["1.0"])
        self.assertEqual(rc, 0, text)
        random = __import__("random").Random(175)
        json_path = os.path.join(self.packages, "cc", "package.json")
        for round_number in range(max(ROUNDS, 2) * 2):
            for sig in (signal.SIGTERM, signal.SIGKILL):
                label = f"round {round_number}, {sig.name}: "
                process = self.start("install", self.archives["2.0"])
                # The new version is in place once its package.json says so.
                ends = time.monotonic() + 60
                while process.poll() is None and time.monotonic() < ends:
                    try:
                        with open(json_path) as f:
                            if json.load(f)["version"] == "2.0":
                                break
                    except (OSError, ValueError, KeyError):
                        pass
                    time.sleep(0.0005)
                time.sleep(random.choice((0, 0.002, 0.01, 0.03, 0.08)))
                process.send_signal(sig)
                rc, text = self.finish(process)
                self.assertIn(rc, (0, -sig), label + text)
                listed = ""
                if sig == signal.SIGKILL:
                    rc, listed = self.ovpkg("list")
                    self.assertEqual(rc, 0, label + listed)
                installed = self.assertWhole(label + "after the kill")
                if sig == signal.SIGKILL and installed == "1.0":
                    self.assertIn("The install of the package 'cc' did not finish: the package "
                                  "was put back as it was before", listed, label)
                if installed == "2.0":
                    rc, text = self.ovpkg("install", self.archives["1.0"])
                    self.assertEqual(rc, 0, label + text)
                    self.assertWhole(label + "a whole install after the kill", "1.0")

    def test_refresh_killed_leaves_nothing_to_a_later_install(self):
        """A rebuild killed while it writes the index leaves its unfinished
        files in lib; the next install of the package removes them."""
        rc, text = self.ovpkg("install", self.archives["1.0"])
        self.assertEqual(rc, 0, text)
        lib = os.path.join(self.packages, "cc", "lib")
        left = []
        for attempt in range(20):
            process = self.start("refresh", "cc")
            ends = time.monotonic() + 60
            while process.poll() is None and time.monotonic() < ends:
                if any(n.endswith(".tmp") for n in os.listdir(lib)):
                    break
            process.send_signal(signal.SIGKILL)
            self.finish(process)
            left = [n for n in os.listdir(lib) if n.endswith(".tmp")]
            if left:
                break
        self.assertNotEqual(left, [], "no kill came while the index was written")
        rc, text = self.ovpkg("install", self.archives["2.0"])
        self.assertEqual(rc, 0, text)
        self.assertWhole("a whole install after the killed rebuild", "2.0")


class LibraryUpdates(unittest.TestCase):
    """Eleven lib statements on one library index at once, each adding a
    source of its own to an index that lists one: every source and every
    procedure must be in the index afterwards, however they interleave."""
    UPDATES = 11

    def setUp(self):
        self.dir = os.path.join(SCRATCH, "lib_" + self.id().split(".")[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        self.src = os.path.join(self.dir, "src")
        os.makedirs(self.src)
        with open(os.path.join(self.dir, "orvik.cfg"), "w") as f:
            f.write(f"src_path = {self.src}\nerr_path = {self.dir}\ntmp_path = {self.dir}\n"
                    "user_lib = off\norvik_lib = off\n")
        for k in range(self.UPDATES + 1):
            with open(os.path.join(self.src, f"f{k:02d}.src"), "w") as f:
                f.write("".join(f"proc (1) = q{k:02d}_{n};\n    retp({n});\nendp;\n"
                                for n in range(20)))

    def torvik(self, text, name):
        prog = os.path.join(self.dir, name)
        with open(prog, "w") as f:
            f.write(text)
        return subprocess.Popen([TORVIK, "-nb", "-b", prog], cwd=self.dir, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=clean_env(ORVIK26_CFG=self.dir))

    def lib(self, index, k):
        return self.torvik(f'lib "{index}" "{self.src}/f{k:02d}.src" -leavepath;\n', f"u{k:02d}.ov")

    def test_updates_at_once_keep_every_file(self):
        for round_number in range(ROUNDS):
            label = f"round {round_number}: "
            index = os.path.join(self.dir, f"r{round_number}.lco")
            first = self.lib(index, 0)
            out, err = first.communicate(timeout=120)
            self.assertEqual(first.returncode, 0, label + (out + err).decode())
            runs = [self.lib(index, k) for k in range(1, self.UPDATES + 1)]
            for run in runs:
                out, err = run.communicate(timeout=300)
                self.assertEqual(run.returncode, 0, label + (out + err).decode())
            with open(index) as f:
                text = f.read()
            files = sorted(os.path.basename(l) for l in text.splitlines() if l.endswith(".src"))
            self.assertEqual(files, [f"f{k:02d}.src" for k in range(self.UPDATES + 1)],
                             label + text)
            names = re.findall(r"^\s+(q\d\d_\d+)\s+:\s*proc", text, re.M)
            self.assertEqual(len(names), 20 * (self.UPDATES + 1), label + text)
            left = [n for n in os.listdir(self.dir)
                    if n.startswith(f"r{round_number}.lco") and n not in
                    (f"r{round_number}.lco", f"r{round_number}.lco.BAK")]
            self.assertEqual(left, [], label)


if __name__ == "__main__":
    OVPKG, LIBORVIK, TORVIK = sys.argv[1:4]
    SCRATCH = os.path.abspath(sys.argv[4])
    unittest.main(argv=sys.argv[:1], verbosity=2)
