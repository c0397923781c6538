#!/usr/bin/env python3
"""The ovpkg program end to end: the real build/bin/ovpkg run with a scratch
home (its orvik.cfg names a package directory in the scratch folder, beside
the built liborvik), without a display, and its exit status, standard output
and standard error compared whole.

    ovpkg_test.py OVPKG LIBORVIK SCRATCH SHIPPED_CFG [TORVIK]
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest
import zipfile

OVPKG = LIBORVIK = SCRATCH = SHIPPED_CFG = TORVIK = BUILD_HOME = None

MISSING_NAME = "Missing package name or URL\n"
NO_HOME = ("Could not determine home directory. ORVIK executable not found in PATH "
           "environment variable entries.\n")


def clean_env(**more):
    """The environment of a machine without a display, Qt's message handler
    in its standard form, and no home or configuration from outside."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ORVIKHOME26",
                        "ORVIK26_CFG", "QT_MESSAGE_PATTERN", "QT_LOGGING_RULES")}
    env["LC_ALL"] = "C.UTF-8"
    env.update(more)
    return env


def make_home(path, package_dir=True, more=()):
    """A home directory: orvik.cfg, the run-time procedure library and dlib."""
    os.makedirs(os.path.join(path, "dlib"), exist_ok=True)
    lines = ["src_path =", f"err_path = {path}", f"tmp_path = {path}", "user_lib = off",
             "orvik_lib = off", *more]
    if package_dir:
        lines.insert(0, f"PACKAGEDIR = {os.path.join(path, 'packages')}")
    with open(os.path.join(path, "orvik.cfg"), "w") as f:
        f.write("\n".join(lines) + "\n")
    os.symlink(LIBORVIK, os.path.join(path, "liborvik.so"))
    return path


def fake_orvik(directory):
    """An executable named orvik, which is all that the home lookup asks."""
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, "orvik")
    with open(path, "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(path, 0o755)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(SCRATCH, self.id().split(".")[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.home = make_home(os.path.join(self.dir, "home"))
        self.packages = os.path.join(self.home, "packages")

    def ovpkg(self, *args, program=None, env=None):
        run = subprocess.run([program or OVPKG, *args], capture_output=True, cwd=self.dir,
                             env=env or clean_env(ORVIKHOME26=self.home), timeout=60)
        return run.returncode, run.stdout.decode(), run.stderr.decode()

    def assertRun(self, args, status, out, err, **kw):
        self.assertEqual(self.ovpkg(*args, **kw), (status, out, err), args)

    def assertRefused(self, args, message, **kw):
        """Exit status 1, nothing on standard output, and the message as the
        last line of standard error: the engine, which runs without host
        hooks, may have written its own log lines before it."""
        status, out, err = self.ovpkg(*args, **kw)
        self.assertEqual((status, out), (1, ""), err)
        self.assertTrue(err.endswith("\n" + message) or err == message, err)


class CommandLine(Scratch):
    def test_refusals_and_empty_results(self):
        long_home = "/" + "h" * 1100
        cases = [
            (["search", "x"], 1, "", "Command 'search' not recognized\n"),
            (["search"], 1, "", MISSING_NAME),
            (["LIST"], 1, "", MISSING_NAME),
            (["refresh"], 1, "", MISSING_NAME),
            (["install"], 1, "", MISSING_NAME),
            (["Info", "x"], 1, "", "Command 'Info' not recognized\n"),
            (["info", "nosuch"], 0, "", "Package: nosuch\nState: not found\n"),
            (["info", "a", "b"], 0, "",
             "Package: a\nState: not found\n\nPackage: b\nState: not found\n"),
            (["list"], 0, "", "Found 0 installed packages\n"),
            (["remove", "ghost"], 1, "", "Package 'ghost' not found\n"),
            (["refresh", "ghost"], 1, "",
             "Building package ghost...\nCould not locate installed package ghost\n"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                self.assertRun(args, status, out, err)
        self.assertRefused(["-m", long_home, "list"], f'Error setting ORVIK Home to "{long_home}"\n')

    def test_help_version_and_options(self):
        for args in ([], ["--help"], ["-h"]):
            with self.subTest(args=args):
                status, out, err = self.ovpkg(*args)
                self.assertEqual((status, err), (0, ""))
                lines = [l.strip() for l in out.splitlines()]
                self.assertTrue(lines[0].endswith(
                    "[options] [install|search|remove|list|refresh] [name|zip]"), out)
                self.assertEqual(lines[1], "ORVIK Package Manage Utility (ovpkg)")
                self.assertRegex(out, r"-m, --home <directory>\s+ORVIK Home Directory\n")
                self.assertRegex(out, r"\n\s+command\s+Command to perform\n")
                self.assertRegex(out, r"\n\s+name\s+Package name\(s\) or file \(install only\)")
        for args in (["-v"], ["--version"]):
            with self.subTest(args=args):
                self.assertRun(args, 0, "ORVIK Package Manager (ovpkg) 26\n", "")
        status, out, err = self.ovpkg("--bogus", "list")
        self.assertEqual((status, out), (1, ""))
        self.assertIn("bogus", err)
        # The home option takes the directory as it is given.
        other = make_home(os.path.join(self.dir, "other"))
        os.makedirs(os.path.join(other, "packages", "x"))
        with open(os.path.join(other, "packages", "x", "package.json"), "w") as f:
            json.dump({"name": "x", "version": "3"}, f)
        self.assertRun(["--home", other, "list"], 0, "", "Found 1 installed packages\n\tx : 3\n")
        self.assertRun(["-m", other + "/", "list"], 0, "", "Found 1 installed packages\n\tx : 3\n")

    def test_home_lookup(self):
        # A copy of the program in a folder of its own, so that no orvik
        # of the build tree stands beside it.
        bin_dir = os.path.join(self.dir, "bin")
        os.makedirs(bin_dir)
        program = os.path.join(bin_dir, "ovpkg")
        shutil.copy(OVPKG, program)
        empty = os.path.join(self.dir, "empty")
        os.makedirs(empty)
        # No ORVIKHOME26 and no orvik anywhere; an empty variable counts as unset.
        for env in (clean_env(PATH=empty), clean_env(PATH=empty, ORVIKHOME26="")):
            self.assertRun(["list"], 1, "", NO_HOME, program=program, env=env)
        # An orvik on PATH: its directory is the home.
        on_path = make_home(os.path.join(self.dir, "onpath"))
        fake_orvik(on_path)
        self.assertRun(["list"], 0, "", "Found 0 installed packages\n", program=program,
                       env=clean_env(PATH=f"{empty}:{on_path}"))
        # An orvik beside the program comes first: that home lacks the
        # run-time procedure library, so the engine does not start.
        fake_orvik(bin_dir)
        self.assertRefused(["list"], "Could not initialize ORVIK: Cannot stat file\n",
                           program=program, env=clean_env(PATH=f"{empty}:{on_path}"))
        # ORVIKHOME26 wins over both.
        self.assertRun(["list"], 0, "", "Found 0 installed packages\n", program=program,
                       env=clean_env(PATH=on_path, ORVIKHOME26=self.home))

    def test_no_package_directory(self):
        bare = make_home(os.path.join(self.dir, "bare"), package_dir=False)
        self.assertRun(["-m", bare, "list"], 1, "", "Could not create initial workspace\n")

    def test_shipped_configuration(self):
        # The configuration that the build ships, alone, and a user whose
        # home holds nothing yet: the package directory is made there.
        shipped = os.path.join(self.dir, "shipped")
        os.makedirs(shipped)
        shutil.copy(SHIPPED_CFG, os.path.join(shipped, "orvik.cfg"))
        os.symlink(LIBORVIK, os.path.join(shipped, "liborvik.so"))
        user = os.path.join(self.dir, "user")
        os.makedirs(user)
        env = clean_env(ORVIKHOME26=shipped, HOME=user)
        env.pop("XDG_DATA_HOME", None)
        self.assertRun(["list"], 0, "", "Found 0 installed packages\n", env=env)
        self.assertTrue(os.path.isdir(os.path.join(user, ".local", "share", "orvik", "packages")))
        # An installed package loads by its name in a program that torvik
        # runs with the same configuration.
        archive = os.path.join(self.dir, "tally.zip")
        with zipfile.ZipFile(archive, "w") as z:
            z.writestr("package.json", json.dumps({"name": "tally", "version": "1.0",
                                                   "src": ["tally.src"]}))
            z.writestr("src/tally.src", 'proc (1) = tally(who);\n    retp("tallied " $+ who);\nendp;\n')
        status, _, err = self.ovpkg("install", archive, env=env)
        self.assertEqual(status, 0, err)
        if TORVIK:
            # The standard library that the build places beside the programs.
            os.symlink(os.path.join(os.path.dirname(TORVIK), "lib"), os.path.join(shipped, "lib"))
            with open(os.path.join(self.dir, "use.ov"), "w") as f:
                f.write('library tally;\nprint tally("by name");\n')
            run = subprocess.run([TORVIK, "-b", "use.ov"], capture_output=True, cwd=self.dir,
                                 env=env, timeout=60)
            out = run.stdout.decode()
            self.assertEqual(run.returncode, 0, out + run.stderr.decode())
            self.assertIn("tallied by name\n", out)
            self.assertNotIn("G0290", out + run.stderr.decode())

    def test_the_build_is_a_home(self):
        # The folder that the build fills beside the programs serves as the
        # home as it stands, with the shipped configuration: a package is
        # installed and removed again (the removal enters the home's dlib).
        user = os.path.join(self.dir, "user")
        os.makedirs(user)
        env = clean_env(HOME=user)
        env.pop("XDG_DATA_HOME", None)
        archive = os.path.join(self.dir, "plain.zip")
        with zipfile.ZipFile(archive, "w") as z:
            z.writestr("package.json", json.dumps({"name": "plain", "version": "1.0",
                                                   "src": ["plain.src"]}))
            z.writestr("src/plain.src", "proc (1) = plain(x);\n    retp(x);\nendp;\n")
        status, _, err = self.ovpkg("-m", BUILD_HOME, "install", archive, env=env)
        self.assertEqual(status, 0, err)
        installed = os.path.join(user, ".local", "share", "orvik", "packages", "plain")
        self.assertTrue(os.path.isdir(installed))
        status, _, err = self.ovpkg("-m", BUILD_HOME, "remove", "plain", env=env)
        self.assertEqual((status, err.splitlines()[-1:]),
                         (0, ["Successfully removed directory for package plain"]))
        self.assertFalse(os.path.exists(installed))


class ShippedPackages(Scratch):
    def test_every_package_file_of_the_tree_installs(self):
        # The package archives under the tests' seeds, each into a home of
        # its own.
        seeds = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "seeds",
                             "package")
        archives = sorted(f for f in os.listdir(seeds) if f.endswith(".zip"))
        self.assertTrue(archives)
        for name in archives:
            with self.subTest(archive=name):
                home = make_home(os.path.join(self.dir, name[:-4]))
                status, _, err = self.ovpkg("install", os.path.join(seeds, name),
                                            env=clean_env(ORVIKHOME26=home))
                self.assertEqual(status, 0, err)


def package_archive(path, name, version="1.0.0", description="Greets people", deps=None,
                    procs=("greet",), dlib=None, dlib_bytes=b"\x7fELF"):
    """A package archive in the installer's format: package.json at the root,
    Orvik sources in src and a dynamic library for this platform in dlib
    (lib<name>.so unless dlib names another)."""
    library = dlib or f"lib{name}.so"
    meta = {"name": name, "version": version, "author": "Kari Nordmann",
            "description": description, "src": [f"{p}.src" for p in procs],
            "dlib": [library]}
    if deps:
        meta["deps"] = [{k: v} for k, v in deps]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("package.json", json.dumps(meta))
        for p in procs:
            z.writestr(f"src/{p}.src",
                       f'proc (1) = {p}(who);\n    retp("{p} " $+ who);\nendp;\n')
        stem, dot, suffix = library.partition(".")
        z.writestr(f"dlib/{stem}-linux64{dot}{suffix}", dlib_bytes)
    return path


class Packages(Scratch):
    def lco(self, name):
        return os.path.join(self.packages, name, "lib", f"{name}.lco")

    def test_install_list_info_refresh_remove(self):
        a = package_archive(os.path.join(self.dir, "greeter.zip"), "greeter",
                            deps=[("a", "1.0"), ("b", "2.0")])
        status, out, err = self.ovpkg("install", a)
        self.assertEqual(status, 0, err)
        self.assertIn("Resetting source paths\n", out)  # the engine's own output
        lines = err.splitlines()
        self.assertTrue(any(l.startswith("Package 'greeter' installed successfully")
                            for l in lines), err)
        self.assertEqual(lines[-3:], ["Building package greeter...",
                                      "Successfully built package greeter",
                                      "Package 'greeter' installed successfully (3 files)"])
        with open(self.lco("greeter")) as f:
            self.assertRegex(f.read(), r"\n\s+greet\s+:\s*proc")
        # The build's lib statements replace the index; a build that succeeds
        # keeps no backup of it beside the index.
        lib = os.path.dirname(self.lco("greeter"))
        self.assertEqual(os.listdir(lib), ["greeter.lco"])
        self.assertTrue(os.path.exists(os.path.join(self.home, "dlib", "libgreeter.so")))

        self.assertRun(["list"], 0, "", "Found 1 installed packages\n\tgreeter : 1.0.0\n")
        self.assertRun(["info", "GREETER", "nope"], 0, "",
                       "Package: greeter\nState: valid\nVersion: 1.0.0\nAuthor: Kari Nordmann\n"
                       "Depends: a (1.0), b (2.0)\nDescription: Greets people\n\n"
                       "Package: nope\nState: not found\n")

        # refresh writes the library index again from the sources.
        with open(self.lco("greeter"), "r+") as f:
            text = f.read()
            f.seek(0)
            f.truncate()
            f.write(text[:text.index("*/") + 2] + "\n")
        status, out, err = self.ovpkg("refresh", "greeter")
        self.assertEqual((status, err), (0, "Building package greeter...\n"
                                            "Successfully built package greeter\n"))
        self.assertTrue(out.startswith("Resetting source paths\n"), out)
        with open(self.lco("greeter")) as f:
            self.assertRegex(f.read(), r"\n\s+greet\s+:\s*proc")
        self.assertEqual(os.listdir(lib), ["greeter.lco"])

        self.assertRun(["remove", "greeter"], 0, "",
                       "Successfully removed directory for package greeter\n"
                       "[2/2] Successfully removed dlibrary for package greeter\n")
        self.assertEqual(os.listdir(self.packages), [])
        self.assertEqual(os.listdir(os.path.join(self.home, "dlib")), [])
        self.assertRun(["remove", "greeter"], 1, "", "Package 'greeter' not found\n")

    def test_messages_are_not_formats(self):
        a = package_archive(os.path.join(self.dir, "pct.zip"), "pct",
                            description="100% %s %1 %n")
        self.assertEqual(self.ovpkg("install", a)[0], 0)
        self.assertRun(["info", "pct"], 0, "",
                       "Package: pct\nState: valid\nVersion: 1.0.0\nAuthor: Kari Nordmann\n"
                       "Description: 100% %s %1 %n\n")

    def test_the_users_language_does_not_change_the_build(self):
        # A package whose source holds decimal numbers builds under languages
        # that write a decimal comma as under C: the engine reads "0.5".
        for lang in ("C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8"):
            with self.subTest(lang=lang):
                path = os.path.join(self.dir, "half.zip")
                with zipfile.ZipFile(path, "w") as z:
                    z.writestr("package.json", json.dumps(
                        {"name": "half", "version": "1.0.0", "src": ["half.src"]}))
                    z.writestr("src/half.src", "proc (1) = half(x);\n"
                               "    retp(x * 0.5 + 1e-3 - .25);\nendp;\n")
                env = clean_env(ORVIKHOME26=self.home, LC_ALL=lang, LANG=lang)
                status, out, err = self.ovpkg("install", path, env=env)
                self.assertEqual(status, 0, err)
                self.assertIn("Successfully built package half", err)
                with open(self.lco("half")) as f:
                    self.assertRegex(f.read(), r"\n\s+half\s+:\s*proc")
                self.assertEqual(self.ovpkg("remove", "half", env=env)[0], 0)

    def test_failed_installs_exit_1(self):
        good = package_archive(os.path.join(self.dir, "good.zip"), "good")
        damaged = os.path.join(self.dir, "damaged.zip")
        with open(good, "rb") as f:
            data = f.read()
        with open(damaged, "wb") as f:
            f.write(data[: len(data) // 2])
        missing = os.path.join(self.dir, "missing.zip")
        unsafe = os.path.join(self.dir, "unsafe.zip")
        with zipfile.ZipFile(unsafe, "w") as z:
            z.writestr("package.json", json.dumps({"name": "../evil", "version": "1"}))
        for archive in (damaged, missing, unsafe):
            with self.subTest(archive=os.path.basename(archive)):
                status, out, err = self.ovpkg("install", archive)
                self.assertEqual((status, out), (1, ""), err)
                self.assertTrue(err, "no message")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "evil")))
        self.assertEqual(os.listdir(self.packages), [])
        # One good archive among failed ones is installed; the command still fails.
        status, _, err = self.ovpkg("install", damaged, good)
        self.assertEqual(status, 1, err)
        self.assertIn("Successfully built package good", err.splitlines())
        self.assertRun(["list"], 0, "", "Found 1 installed packages\n\tgood : 1.0.0\n")
        # remove stops at the first name that is not installed.
        self.assertRun(["remove", "ghost", "good"], 1, "", "Package 'ghost' not found\n")
        self.assertEqual(os.listdir(self.packages), ["good"])


    def test_a_shared_library_belongs_to_one_package(self):
        dlib = os.path.join(self.home, "dlib")
        shared = os.path.join(dlib, "libshared.so")
        first = package_archive(os.path.join(self.dir, "first.zip"), "first",
                                dlib="libshared.so", dlib_bytes=b"first")
        second = package_archive(os.path.join(self.dir, "second.zip"), "second",
                                 dlib="libshared.so", dlib_bytes=b"second")
        self.assertEqual(self.ovpkg("install", first)[0], 0)
        # A second package that ships the same library is refused whole.
        self.assertRefused(["install", second],
                           "The dynamic library 'libshared.so' of the package 'second' belongs "
                           "to the installed package 'first'\n")
        with open(shared, "rb") as f:
            self.assertEqual(f.read(), b"first")
        self.assertEqual(sorted(os.listdir(self.packages)), ["first"])
        # The package's own new version replaces it.
        again = package_archive(os.path.join(self.dir, "first2.zip"), "first", version="2.0.0",
                                dlib="libshared.so", dlib_bytes=b"first 2")
        self.assertEqual(self.ovpkg("install", again)[0], 0)
        with open(shared, "rb") as f:
            self.assertEqual(f.read(), b"first 2")

        # Two packages that list one library (installed before the refusal):
        # removing one keeps it for the other, removing both takes it.
        os.makedirs(os.path.join(self.packages, "second"))
        with zipfile.ZipFile(second) as z:
            meta = z.read("package.json")
        with open(os.path.join(self.packages, "second", "package.json"), "wb") as f:
            f.write(meta)
        self.assertRun(["remove", "second"], 0, "",
                       "Successfully removed directory for package second\n"
                       "[2/2] Keeping dlibrary 'libshared.so' of package 'second': package "
                       "'first' lists it too\n")
        self.assertTrue(os.path.exists(shared))
        os.makedirs(os.path.join(self.packages, "second"))
        with open(os.path.join(self.packages, "second", "package.json"), "wb") as f:
            f.write(meta)
        status, out, err = self.ovpkg("remove", "first", "second")
        self.assertEqual((status, out), (0, ""), err)
        self.assertEqual(os.listdir(dlib), [])
        self.assertEqual(os.listdir(self.packages), [])

    def test_archive_without_metadata_is_a_success(self):
        # Extracted below the home directory: the command has done its work.
        plain = os.path.join(self.dir, "plain.zip")
        with zipfile.ZipFile(plain, "w") as z:
            z.writestr("examples/plain.ov", "print 1;\n")
        status, out, err = self.ovpkg("install", plain)
        self.assertEqual((status, out), (0, ""), err)
        self.assertEqual(err.splitlines()[-1], f"Archive extracted '{plain}' successfully")
        with open(os.path.join(self.home, "examples", "plain.ov")) as f:
            self.assertEqual(f.read(), "print 1;\n")


class KilledInstalls(Scratch):
    """An install killed part-way leaves its staging folder; the next install
    removes it, and never one that a running install still writes."""

    def slow_install(self, known=()):
        """Starts the install of a package with one large file and returns
        the process and its staging folder (not one of known) once it is
        extracting."""
        big = os.path.join(self.dir, "big.zip")
        if not os.path.exists(big):
            with zipfile.ZipFile(big, "w", zipfile.ZIP_DEFLATED) as z:
                z.writestr("package.json", json.dumps({"name": "big", "version": "1.0"}))
                with z.open("data/zeros.bin", "w", force_zip64=True) as f:
                    block = bytes(1 << 20)
                    for _ in range(256):
                        f.write(block)
        run = subprocess.Popen([OVPKG, "install", big], cwd=self.dir,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=clean_env(ORVIKHOME26=self.home))
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            listed = os.listdir(self.packages) if os.path.isdir(self.packages) else []
            stages = [n for n in listed if n.startswith(".ovpkg-")
                      and os.path.join(self.packages, n) not in known]
            if stages and os.path.exists(os.path.join(self.packages, stages[0], "package",
                                                      "data", "zeros.bin")):
                # Held there, alive, until the test ends it.
                run.send_signal(signal.SIGSTOP)
                return run, os.path.join(self.packages, stages[0])
            if run.poll() is not None:
                break
            time.sleep(0.002)
        run.kill()
        run.wait()
        self.fail("the install ended before its extraction could be seen")

    def test_the_next_install_removes_stale_staging_folders(self):
        small = package_archive(os.path.join(self.dir, "small.zip"), "small")
        run, stage = self.slow_install()
        run.kill()
        run.wait()
        self.assertTrue(os.path.isdir(stage))
        # A running install's folder stays while another install runs.
        live, live_stage = self.slow_install(known=(stage,))
        try:
            status, out, err = self.ovpkg("install", small)
            self.assertEqual(status, 0, err)
            self.assertFalse(os.path.exists(stage), "a killed install's staging folder stayed")
            self.assertTrue(os.path.isdir(live_stage), "a running install's folder was removed")
        finally:
            live.kill()
            live.wait()
        self.assertEqual(self.ovpkg("install", small)[0], 0)
        self.assertEqual(sorted(os.listdir(self.packages)), ["small"])


class Refusals(Scratch):
    """Archives and packages that ovpkg refuses: one line that says why, exit
    status 1, and nothing of the package left."""

    def source_archive(self, name, source):
        path = os.path.join(self.dir, f"{name}.zip")
        with zipfile.ZipFile(path, "w") as z:
            z.writestr("package.json", json.dumps({"name": name, "version": "1",
                                                   "src": [f"{name}.src"]}))
            if source is not None:
                z.writestr(f"src/{name}.src", source)
        return path

    def test_archives_refused(self):
        tar = os.path.join(self.dir, "pkg.tar")
        with open(tar, "wb") as f:
            f.write(b"\0" * 1024)
        missing = self.source_archive("nosrc", None)
        cases = [
            (tar, f"Package '{tar}' is not a zip archive: only .zip packages can be installed"),
            (missing, "Source 'nosrc.src' of package 'nosrc' is missing from its src directory"),
        ]
        for archive, message in cases:
            with self.subTest(archive=os.path.basename(archive)):
                self.assertRefused(["install", archive], message + "\n")
                self.assertEqual(os.listdir(self.packages), [])

    def test_size_limit(self):
        # One megabyte and one byte of zeros, past a limit of one megabyte,
        # however small the archive is.
        limited = make_home(os.path.join(self.dir, "limited"),
                            more=["package_size_limit = 1"])
        big = os.path.join(self.dir, "big.zip")
        meta = json.dumps({"name": "big", "version": "1"})
        with zipfile.ZipFile(big, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("package.json", meta)
            z.writestr("data.bin", b"\0" * (1 << 20))
        self.assertLess(os.path.getsize(big), 10000)
        self.assertRefused(["install", big],
                           f"The package '{big}' unpacks to {(1 << 20) + len(meta)} bytes, more than "
                           f"the limit of {1 << 20} bytes\n",
                           env=clean_env(ORVIKHOME26=limited))
        self.assertEqual(os.listdir(os.path.join(limited, "packages")), [])
        # The default limit takes it.
        status, _, err = self.ovpkg("install", big)
        self.assertEqual(status, 0, err)

    def test_names_a_later_step_cannot_handle(self):
        # A hidden folder that the scan skips, and names that the library
        # build refuses: each refused before anything is written, so that
        # list and remove never meet half a package.
        for name in (".hid", "*", "a;b", "line\nbreak", "c++"):
            with self.subTest(name=name):
                archive = os.path.join(self.dir, "named.zip")
                with zipfile.ZipFile(archive, "w") as z:
                    z.writestr("package.json", json.dumps({"name": name, "version": "1",
                                                           "src": ["a.src"]}))
                    z.writestr("src/a.src", "proc (1) = a(x);\n    retp(x);\nendp;\n")
                self.assertRefused(["install", archive],
                                   f"The package name '{name}' contains invalid characters\n")
                self.assertEqual(os.listdir(self.packages), [])
                self.assertRun(["list"], 0, "", "Found 0 installed packages\n")

    def test_build_failures_fail_the_command(self):
        broken = self.source_archive("broken", "proc (1) = broken(x);\n    retp(x +);\nendp;\n")
        status, _, err = self.ovpkg("install", broken)
        self.assertEqual(status, 1, err)
        # The package whose library does not build is taken out again: it
        # is not listed, and nothing of it is left.
        self.assertEqual(err.splitlines()[-2:], [
            "Could not refresh library for package 'broken': the engine reported errors in its "
            "sources", "The package 'broken' was removed again"])
        self.assertNotIn("Successfully built", err)
        self.assertNotIn("installed successfully", err)
        self.assertEqual(os.listdir(self.packages), [])
        self.assertRun(["list"], 0, "", "Found 0 installed packages\n")
        # A source that went missing after the install.
        good = self.source_archive("good", "proc (1) = good(x);\n    retp(x);\nendp;\n")
        self.assertEqual(self.ovpkg("install", good)[0], 0)
        os.remove(os.path.join(self.packages, "good", "src", "good.src"))
        self.assertRun(["refresh", "good"], 1, "",
                       "Building package good...\n"
                       "Source 'good.src' of package 'good' is missing from its src directory\n")


class Binding(unittest.TestCase):
    def test_stubs_come_first(self):
        dynamic = subprocess.run(["readelf", "-d", OVPKG], capture_output=True,
                                 check=True).stdout.decode()
        needed = [l.split("[")[1].rstrip("]") for l in dynamic.splitlines() if "(NEEDED)" in l]
        at = needed.index
        for real in ("libdbq.so", "libovgraphics.so"):
            if real in needed:
                self.assertLess(at("libovgraphics_stubs.so"), at(real), needed)
                self.assertLess(at("libdbq_stubs.so"), at(real), needed)
        self.assertIn("libdbq.so", needed)

    def bindings(self):
        """The dynamic linker's binding of every symbol at start, as
        "symbol: library" for the GUI_ and _db names."""
        env = clean_env(LD_DEBUG="bindings", LD_BIND_NOW="1")
        run = subprocess.run([OVPKG, "--version"], capture_output=True, env=env, timeout=60)
        found = {}
        for line in run.stderr.decode().splitlines():
            if "binding file" not in line or "normal symbol" not in line:
                continue
            symbol = line.split("`")[1].split("'")[0]
            if symbol.startswith(("GUI_", "_db")):
                target = line.split(" to ")[1].split(" [")[0]
                found.setdefault(symbol, set()).add(os.path.basename(target))
        return found

    def test_names_bind_to_the_stubs(self):
        found = self.bindings()
        self.assertEqual(found.get("_dbOpen"), {"libdbq_stubs.so"}, found)
        for symbol, libraries in found.items():
            with self.subTest(symbol=symbol):
                self.assertLessEqual(libraries, {"libdbq_stubs.so", "libovgraphics_stubs.so"})

    def test_graph_names_resolve_to_the_stubs(self):
        """No code of this build calls the graphics interface yet, so no
        binding of a GUI_ name shows at start: the first library of the
        program's lookup scope that defines the name is the one that a
        reference binds to."""
        env = clean_env(LD_DEBUG="scopes")
        run = subprocess.run([OVPKG, "--version"], capture_output=True, env=env, timeout=60)
        scopes = [l.split("scope 0:")[1].split() for l in run.stderr.decode().splitlines()
                  if "scope 0:" in l]
        self.assertTrue(scopes, run.stderr.decode()[:2000])
        for symbol, stub in (("GUI_AddGraph", "libovgraphics_stubs.so"),
                             ("GUI_SaveLastGraph", "libovgraphics_stubs.so"),
                             ("_dbOpen", "libdbq_stubs.so")):
            with self.subTest(symbol=symbol):
                definer = None
                for path in scopes[0][1:]:
                    names = subprocess.run(["nm", "-D", "--defined-only", path],
                                           capture_output=True).stdout.decode().split()
                    if symbol in names:
                        definer = os.path.basename(path)
                        break
                self.assertEqual(definer, stub, scopes[0])


if __name__ == "__main__":
    OVPKG, LIBORVIK = sys.argv[1], os.path.realpath(sys.argv[2])
    # The run-time library is named beside the programs, in the build's home.
    BUILD_HOME = os.path.dirname(os.path.abspath(sys.argv[2]))
    SCRATCH, SHIPPED_CFG = os.path.abspath(sys.argv[3]), sys.argv[4]
    TORVIK = sys.argv[5] if len(sys.argv) > 5 else None
    unittest.main(argv=sys.argv[:1], verbosity=1)
