#!/usr/bin/env python3
"""Archive installation through the package core's installer.

Every archive is made here, by Python's zipfile or by Debian's zip, under the
build tree; the driver installs it into a scratch package directory and home
directory, and the test compares the message lines, the status and the
files written (walked and compared byte for byte).

    install_test.py PKG_DRIVER SCRATCH
"""
import json
import os
import shutil
import stat
import struct
import subprocess
import sys
import unittest
import zipfile

DRIVER = None
SCRATCH = None

IDLE, SUCCESS, NOT_FOUND, UNSUPPORTED, OPEN_FAILED = 0, 1, 2, 3, 4
READ_ERROR, WRITE_ERROR, NAME_ERROR = 6, 7, 8
LIMIT = 10485760
ZIP_ER_CRC = 7  # libzip's error code for a CRC mismatch (zip.h)

NO_METADATA = ("info: Package contains no metadata. You will not be able to remove this "
               "package using ovpkg. Performing extraction only to ORVIK installation directory")
LEGACY = "info: Found possible legacy package metadata (XML) file. Converting to new package"


def package_json(name="solver", version="1.0", **more):
    data = {"name": name, "version": version}
    data.update(more)
    return json.dumps(data).encode()


def walk(root):
    """Every file below root as {relative path: bytes}, and every directory."""
    files, dirs = {}, set()
    for base, dnames, fnames in os.walk(root):
        for d in dnames:
            dirs.add(os.path.relpath(os.path.join(base, d), root))
        for f in fnames:
            p = os.path.join(base, f)
            with open(p, "rb") as fh:
                files[os.path.relpath(p, root)] = fh.read()
    return files, dirs


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(SCRATCH, self.id().split(".")[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        self.pkg = os.path.join(self.dir, "packages")
        self.home = os.path.join(self.dir, "home")
        os.makedirs(self.pkg)
        os.makedirs(self.home)

    def archive(self, entries, name="a.zip", compression=zipfile.ZIP_DEFLATED):
        """A zip of (name, bytes) or (ZipInfo, bytes) entries, in that order."""
        path = os.path.join(self.dir, name)
        with zipfile.ZipFile(path, "w", compression) as z:
            for entry, data in entries:
                z.writestr(entry, data)
        return path

    def debian_zip(self, tree, top, name="d.zip", options=()):
        """Debian's zip of the folder tree/top, run in tree."""
        path = os.path.join(self.dir, name)
        subprocess.run(["zip", "-q", "-r", "-X", *options, path, top], cwd=tree, check=True)
        return path

    def install(self, path):
        out = subprocess.run([DRIVER, "install", self.pkg, self.home, path],
                             capture_output=True, check=True).stdout.decode()
        lines = out.splitlines()
        self.assertTrue(lines[-2].startswith("status: ") and lines[-1].startswith("result: "), out)
        return lines[:-2], int(lines[-2][8:]), lines[-1][8:]

    def p(self, *parts):
        return os.path.join(self.pkg, *parts)

    def h(self, *parts):
        return os.path.join(self.home, *parts)

    def assertFiles(self, root, expected):
        files, _ = walk(root)
        self.assertEqual(files, expected)


class Metadata(Scratch):
    SOLVER = b"proc solve(x); retp(x); endp;\n"

    def test_root_package_json(self):
        a = self.archive([("package.json", package_json()), ("src/solver.src", self.SOLVER)])
        lines, status, name = self.install(a)
        self.assertEqual(lines, [
            "info: Processing file package.json",
            f"info: Installing package 'solver <1.0>' at '{self.p('solver')}'",
            f"info: Extracting '{self.p('solver', 'package.json')}'",
            f"info: Extracting '{self.p('solver', 'src', 'solver.src')}'",
            "info: Package 'solver' installed successfully (2 files)",
        ])
        self.assertEqual((status, name), (SUCCESS, "solver"))
        self.assertFiles(self.pkg, {"solver/package.json": package_json(),
                                    "solver/src/solver.src": self.SOLVER})
        self.assertFiles(self.home, {})

    def test_nested_by_debian_zip(self):
        # Debian's zip adds the folders as directory entries of their own.
        tree = os.path.join(self.dir, "tree")
        os.makedirs(os.path.join(tree, "solver-1.0", "src"))
        with open(os.path.join(tree, "solver-1.0", "package.json"), "wb") as f:
            f.write(package_json())
        with open(os.path.join(tree, "solver-1.0", "src", "solver.src"), "wb") as f:
            f.write(self.SOLVER)
        a = self.debian_zip(tree, "solver-1.0")
        lines, status, name = self.install(a)
        self.assertEqual((status, name), (SUCCESS, "solver"))
        self.assertIn("info: Detected nested package structure. Stripping prefix 'solver-1.0/' "
                      "from paths.", lines)
        self.assertEqual(lines[-1], "info: Package 'solver' installed successfully (2 files)")
        self.assertFiles(self.pkg, {"solver/package.json": package_json(),
                                    "solver/src/solver.src": self.SOLVER})
        self.assertEqual(walk(self.pkg)[1], {"solver", "solver/src"})

    def nested(self, *extra):
        return [("solver-1.0/package.json", package_json()),
                ("solver-1.0/src/solver.src", self.SOLVER), *extra]

    def test_nested_exact_lines(self):
        lines, status, name = self.install(self.archive(self.nested()))
        self.assertEqual(lines, [
            "info: Processing file solver-1.0/package.json",
            "info: Processing file solver-1.0/src/solver.src",
            "info: Detected nested package structure. Stripping prefix 'solver-1.0/' from paths.",
            f"info: Installing package 'solver <1.0>' at '{self.p('solver')}'",
            f"info: Extracting '{self.p('solver', 'package.json')}'",
            f"info: Extracting '{self.p('solver', 'src', 'solver.src')}'",
            "info: Package 'solver' installed successfully (2 files)",
        ])
        self.assertEqual((status, name), (SUCCESS, "solver"))

    def test_second_top_level_name_means_no_metadata(self):
        lines, status, name = self.install(self.archive(self.nested(("README", b"r"))))
        self.assertEqual((status, name), (SUCCESS, ""))
        self.assertIn(NO_METADATA, lines)
        self.assertEqual(lines[-1], f"info: Archive extracted '{self.dir}/a.zip' successfully")
        self.assertFiles(self.pkg, {})
        self.assertFiles(self.home, {"README": b"r", "solver-1.0/package.json": package_json(),
                                     "solver-1.0/src/solver.src": self.SOLVER})

    def test_mac_entries_do_not_count(self):
        a = self.archive(self.nested(("__MACOSX/solver-1.0/._solver.src", b"mac"),
                                     ("solver-1.0/.DS_Store", b"ds")))
        lines, status, name = self.install(a)
        self.assertEqual((status, name), (SUCCESS, "solver"))
        self.assertEqual(lines[-1], "info: Package 'solver' installed successfully (3 files)")
        # Outside the prefix: skipped without a line.
        self.assertFalse(any("__MACOSX" in l for l in lines if not l.startswith("info: Processing")))
        self.assertFiles(self.pkg, {"solver/package.json": package_json(),
                                    "solver/src/solver.src": self.SOLVER,
                                    "solver/.DS_Store": b"ds"})

    def test_xml_entry_breaks_nesting_and_is_converted(self):
        xml = b"<app><name>legacy</name><source>solver.src</source></app>"
        a = self.archive(self.nested(("__MACOSX/meta.xml", xml)))
        lines, status, name = self.install(a)
        self.assertEqual((status, name), (SUCCESS, "legacy"))
        self.assertIn(LEGACY, lines)
        self.assertNotIn("Detected nested", "\n".join(lines))
        files, _ = walk(self.pkg)
        meta = json.loads(files.pop("legacy/package.json"))
        self.assertEqual((meta["name"], meta["src"]), ("legacy", ["solver.src"]))
        self.assertEqual(files, {"legacy/solver-1.0/package.json": package_json(),
                                 "legacy/solver-1.0/src/solver.src": self.SOLVER,
                                 "legacy/__MACOSX/meta.xml": xml})

    def test_flat_archive_extracts_mac_entries(self):
        a = self.archive([("package.json", package_json()), ("__MACOSX/._package.json", b"m"),
                          (".DS_Store", b"d")])
        lines, status, _ = self.install(a)
        self.assertEqual(status, SUCCESS)
        self.assertFiles(self.pkg, {"solver/package.json": package_json(),
                                    "solver/__MACOSX/._package.json": b"m",
                                    "solver/.DS_Store": b"d"})

    def test_first_reading_stops_at_root_package_json(self):
        a = self.archive([("src/a.src", b"a"), ("package.json", package_json()),
                          ("src/b.src", b"b")])
        lines, _, _ = self.install(a)
        self.assertEqual([l for l in lines if "Processing" in l],
                         ["info: Processing file src/a.src", "info: Processing file package.json"])

    def test_metadata_size_limit(self):
        def padded(size):
            text = package_json("big")
            return text[:-1] + b" " * (size - len(text)) + b"}"
        for size, where in ((LIMIT - 1, "package.json"), (LIMIT, "package.json"),
                            (LIMIT - 1, "big-1/package.json"), (LIMIT, "big-1/package.json")):
            with self.subTest(size=size, where=where):
                shutil.rmtree(self.pkg)
                os.makedirs(self.pkg)
                data = padded(size)
                self.assertEqual(len(data), size)
                lines, status, name = self.install(self.archive([(where, data)]))
                if size < LIMIT:
                    self.assertEqual((status, name), (SUCCESS, "big"))
                    self.assertFiles(self.pkg, {"big/package.json": data})
                else:
                    self.assertEqual((status, name), (READ_ERROR, ""))
                    self.assertEqual(lines[-1],
                                     f"error: Package metadata file is too large ({LIMIT} bytes)")
                    self.assertFiles(self.pkg, {})

    def test_package_names(self):
        for bad in ("a/b", "..", ".", "", "a\\b"):
            with self.subTest(name=bad):
                lines, status, name = self.install(self.archive([("package.json", package_json(bad))]))
                self.assertEqual((status, name), (NAME_ERROR, ""))
                self.assertEqual(lines[-1],
                                 f"error: The package name '{bad}' contains invalid characters")
                self.assertFiles(self.pkg, {})
        for good in ("my solver", "\u00e9tude \u03b1"):
            with self.subTest(name=good):
                a = self.archive([("package.json", package_json(good)),
                                  ("src/f\u00fcr mich.src", b"x")])
                lines, status, name = self.install(a)
                self.assertEqual((status, name), (SUCCESS, good))
                self.assertEqual(walk(self.p(good))[0]["src/f\u00fcr mich.src"], b"x")

    def test_invalid_metadata(self):
        lines, status, _ = self.install(self.archive([("package.json", b"[1, 2]")]))
        self.assertEqual(status, READ_ERROR)
        self.assertEqual(lines[-1], f"error: The package '{self.dir}/a.zip' metadata is invalid")

    def test_replacement_keeps_old_files(self):
        self.install(self.archive([("package.json", package_json(version="1.0")),
                                   ("src/a.src", b"old a"), ("src/b.src", b"old b")], "v1.zip"))
        v2 = package_json(version="2.0")
        lines, status, name = self.install(
            self.archive([("package.json", v2), ("src/a.src", b"new a")], "v2.zip"))
        self.assertEqual((status, name), (SUCCESS, "solver"))
        self.assertIn(f"info: Replacing existing package 'solver <1.0>' with new version '2.0' "
                      f"at '{self.p('solver')}'", lines)
        self.assertFiles(self.pkg, {"solver/package.json": v2, "solver/src/a.src": b"new a",
                                    "solver/src/b.src": b"old b"})

    def test_existing_folder_that_is_no_package(self):
        os.makedirs(self.p("solver"))
        lines, status, _ = self.install(self.archive([("package.json", package_json())]))
        self.assertEqual(status, NAME_ERROR)
        self.assertEqual(lines[-1], "error: Could not open existing package json file for "
                                    f"inspection: '{self.p('solver', 'package.json')}'")
        with open(self.p("solver", "package.json"), "wb") as f:
            f.write(package_json("Solver"))
        lines, status, _ = self.install(self.archive([("package.json", package_json())]))
        self.assertEqual(status, NAME_ERROR)
        self.assertEqual(lines[-1], "error: Package name conflict. Attempting to replace existing "
                                    "package 'Solver' with new package 'solver', but the names "
                                    "differ")
        self.assertFiles(self.pkg, {"solver/package.json": package_json("Solver")})

    def test_no_metadata_and_empty_archive(self):
        lines, status, name = self.install(self.archive([("bin/tool.src", b"t")]))
        self.assertEqual((status, name), (SUCCESS, ""))
        self.assertEqual(lines, ["info: Processing file bin/tool.src", NO_METADATA,
                                 f"info: Extracting '{self.h('bin', 'tool.src')}'",
                                 f"info: Archive extracted '{self.dir}/a.zip' successfully"])
        self.assertFiles(self.home, {"bin/tool.src": b"t"})
        lines, status, name = self.install(self.archive([], "empty.zip"))
        self.assertEqual((status, name), (SUCCESS, ""))
        self.assertEqual(lines, [NO_METADATA,
                                 f"info: Archive extracted '{self.dir}/empty.zip' successfully"])

    def test_paths_by_suffix(self):
        src = self.archive([("package.json", package_json())])
        cases = [("pkg.ZIP", SUCCESS, "solver", None), ("pkg.json", IDLE, "", []),
                 ("pkg.tar", UNSUPPORTED, "",
                  [f"error: Package '{self.dir}/pkg.tar' is not a zip archive: only .zip "
                   "packages can be installed"]),
                 ("missing.zip", NOT_FOUND, "", [f"error: Package '{self.dir}/missing.zip' does "
                                                 "not exist."])]
        for file, want_status, want_name, want_lines in cases:
            with self.subTest(file=file):
                path = os.path.join(self.dir, file)
                if file != "missing.zip":
                    shutil.copy(src, path)
                lines, status, name = self.install(path)
                self.assertEqual((status, name), (want_status, want_name))
                if want_lines is not None:
                    self.assertEqual(lines, want_lines)

    def test_legacy_xml(self):
        xml = b"<application><name>old</name><source>a.src</source></application>"
        a = self.archive([("src/a.src", b"a"), ("meta/package.xml", xml), (".", b"boom")])
        lines, status, name = self.install(a)
        # The converted metadata is written before any entry, but like every
        # entry it is kept only when the whole archive installs.
        self.assertEqual((status, name), (WRITE_ERROR, ""))
        self.assertIn(LEGACY, lines)
        self.assertEqual(lines[-1], "error: Cannot overwrite existing directory with file.")
        self.assertEqual(os.listdir(self.pkg), [])
        lines, status, name = self.install(self.archive([("src/a.src", b"a"),
                                                         ("meta/package.xml", xml)]))
        self.assertEqual((status, name), (SUCCESS, "old"))
        files, _ = walk(self.pkg)
        meta = json.loads(files.pop("old/package.json"))
        self.assertEqual(meta, {"author": "", "deps": [], "description": "Auto-generated package "
                                "from legacy XML application", "dlib": [], "keywords": [],
                                "license": "", "name": "old", "repo": "", "src": ["a.src"],
                                "version": "0.0.0"})
        self.assertEqual(files, {"old/src/a.src": b"a", "old/meta/package.xml": xml})

    def test_legacy_xml_without_name(self):
        xml = b"<application><source>a.src</source></application>"
        lines, status, name = self.install(self.archive([("meta/package.xml", xml)]))
        self.assertEqual((status, name), (SUCCESS, ""))
        self.assertEqual(lines[1:3], [LEGACY, NO_METADATA])
        self.assertFiles(self.pkg, {})
        self.assertFiles(self.home, {"meta/package.xml": xml})

    def test_broken_legacy_xml_reports_and_goes_on(self):
        xml = b"<app><name>cut</name><source>a.src</source><source>b.src</source><so"
        lines, status, name = self.install(self.archive([("x.xml", xml)]))
        self.assertEqual((status, name), (SUCCESS, "cut"))
        errors = [l for l in lines if l.startswith("error: ")]
        self.assertEqual(len(errors), 1)
        self.assertTrue(errors[0].startswith("error: XML Parse Error: "))
        self.assertEqual(json.loads(walk(self.pkg)[0]["cut/package.json"])["src"],
                         ["a.src", "b.src"])


class Atomic(Scratch):
    """A refused archive leaves nothing of itself behind: no package folder,
    no staging folder, no file in the home directory."""

    def assertNothingLeft(self):
        self.assertEqual(os.listdir(self.pkg), [])
        self.assertEqual(os.listdir(self.home), [])

    def damaged_second_entry(self, first):
        data = b"0123456789" * 5000
        a = self.archive([first, ("src/data.bin", data), ("src/after.bin", b"after")],
                         compression=zipfile.ZIP_STORED)
        with open(a, "rb") as f:
            raw = bytearray(f.read())
        raw[raw.find(data) + 20000] ^= 0xFF
        with open(a, "wb") as f:
            f.write(raw)
        return a

    def test_failures_leave_nothing(self):
        tree = os.path.join(self.dir, "tree")
        os.makedirs(os.path.join(tree, "pkg"))
        with open(os.path.join(tree, "pkg", "package.json"), "wb") as f:
            f.write(package_json("linked"))
        os.symlink("..", os.path.join(tree, "pkg", "up"))
        linked = self.debian_zip(tree, "pkg", options=("-y",))
        # An entry below the link's name, which is written as a plain file.
        with zipfile.ZipFile(linked, "a") as z:
            z.writestr("pkg/up/escape.txt", b"x")
        cases = [
            ("symbolic link", linked, WRITE_ERROR, "error: There was an error for the package "
             f"'{linked}': Could not create directory '{self.p('linked', 'up')}'"),
            ("damaged data", self.damaged_second_entry(("package.json", package_json())),
             READ_ERROR, None),
            ("no metadata", self.damaged_second_entry(("README", b"r")), READ_ERROR, None),
            ("two package.json", self.archive([("package.json", package_json()),
                                               ("src/a.src", b"a"),
                                               ("package.json", package_json("other", "6.6"))],
                                              "twice.zip"),
             READ_ERROR, f"error: The package '{self.dir}/twice.zip' holds the file "
                         "'package.json' more than once"),
            ("empty package.json", self.archive([("package.json", b""), ("bin/x", b"x")],
                                                "empty.zip"),
             READ_ERROR, f"error: The package '{self.dir}/empty.zip' has an empty package.json"),
        ]
        for what, archive, want_status, want_last in cases:
            with self.subTest(what=what):
                lines, status, name = self.install(archive)
                self.assertEqual((status, name), (want_status, ""), lines)
                errors = [l for l in lines if l.startswith("error: ")]
                self.assertEqual(len(errors), 1, lines)
                if want_last:
                    self.assertEqual(lines[-1], want_last)
                self.assertNothingLeft()

    def test_failed_replacement_keeps_the_old_version(self):
        v1 = [("package.json", package_json(version="1.0", dlib=["l.so"])),
              ("src/a.src", b"old a"), ("dlib/l.so", b"old lib")]
        self.install(self.archive(v1, "v1.zip"))
        before = walk(self.dir)
        a = self.damaged_second_entry(("package.json", package_json(version="2.0")))
        lines, status, _ = self.install(a)
        self.assertEqual(status, READ_ERROR)
        os.remove(a)
        self.assertEqual(walk(self.dir), before)

    def test_duplicate_destinations(self):
        # Two names for one file: a repeated entry, and a tagged name that
        # loses its tag on this platform.
        for entries, file in (([("src/a.src", b"1"), ("src/a.src", b"2")], "src/a.src"),
                              ([("lib.so", b"1"), ("lib-linux64.so", b"2")], "lib-linux64.so")):
            with self.subTest(file=file):
                a = self.archive([("package.json", package_json()), *entries])
                lines, status, _ = self.install(a)
                self.assertEqual(status, READ_ERROR)
                self.assertEqual(lines[-1], f"error: The package '{a}' holds the file '{file}' "
                                            "more than once")
                self.assertNothingLeft()

    def test_entry_larger_than_its_header(self):
        # A deflated entry whose headers state a tenth of what it holds.
        data = b"A" * 100000
        a = self.archive([("package.json", package_json()), ("src/big.bin", data)])
        with open(a, "rb") as f:
            raw = bytearray(f.read())
        local = raw.find(b"PK\x03\x04", 1)
        central = raw.find(b"PK\x01\x02", raw.find(b"PK\x01\x02") + 4)
        raw[local + 22:local + 26] = struct.pack("<I", 10000)
        raw[central + 24:central + 28] = struct.pack("<I", 10000)
        with open(a, "wb") as f:
            f.write(raw)
        lines, status, _ = self.install(a)
        self.assertEqual(status, READ_ERROR)
        self.assertEqual(lines[-1], f"error: The file 'src/big.bin' of the package '{a}' holds "
                                    "more data than the 10000 bytes its header declares")
        self.assertNothingLeft()


class EntryRules(Scratch):
    def test_unsafe_and_absolute_names(self):
        a = self.archive([("../evil", b"e"), ("a/../../b", b"b"), ("/", b""),
                          (zipfile.ZipInfo(""), b"z"), ("/abs/path.txt", b"p"),
                          ("\\abs2\\path.txt", b"q"), ("package.json", package_json())])
        lines, status, name = self.install(a)
        skipped = ["info: Skipping unsafe archive entry: '../evil'",
                   "info: Skipping unsafe archive entry: 'a/../../b'",
                   "info: Skipping unsafe archive entry: '/'",
                   "info: Skipping unsafe archive entry: ''"]
        self.assertEqual(lines[:4], skipped)
        self.assertEqual(lines[4:7], ["info: Processing file abs/path.txt",
                                      "info: Processing file abs2/path.txt",
                                      "info: Processing file package.json"])
        self.assertEqual(lines[8:12], skipped)  # again in the second reading
        self.assertEqual((status, name), (SUCCESS, "solver"))
        self.assertFiles(self.dir + "/packages", {"solver/abs/path.txt": b"p",
                                                  "solver/abs2/path.txt": b"q",
                                                  "solver/package.json": package_json()})
        self.assertFalse(os.path.exists(os.path.join(self.dir, "evil")))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "b")))

    def test_dot_entries(self):
        lines, status, _ = self.install(self.archive([("package.json", package_json()),
                                                      ("./a.txt", b"a")]))
        self.assertEqual(status, SUCCESS)
        self.assertFiles(self.pkg, {"solver/package.json": package_json(), "solver/a.txt": b"a"})
        lines, status, _ = self.install(self.archive([("package.json", package_json()),
                                                      (".", b"x"), ("after.txt", b"y")]))
        self.assertEqual(status, WRITE_ERROR)
        self.assertEqual(lines[-1], "error: Cannot overwrite existing directory with file.")
        self.assertFalse(os.path.exists(self.p("solver", "after.txt")))

    def test_platform_files(self):
        meta = package_json(dlib=["lib.so"])
        a = self.archive([("package.json", meta), ("src/tool-linux64.so", b"1"),
                          ("src/tool-win64.dll", b"2"), ("src/tool-linux32.so", b"3"),
                          ("src/tool-any.src", b"4"), ("src/setup-window.src", b"5"),
                          ("src/setup-anything.src", b"6"), ("src/Lib-Linux64.so", b"7"),
                          ("src/data.old-win64.csv", b"8"), ("src/s-win64-linux64.so", b"9"),
                          ("dlib/lib-linux64.so", b"dl"), ("dlib/lib-win64.so", b"no")])
        lines, status, _ = self.install(a)
        self.assertEqual(status, SUCCESS)
        refused = [l for l in lines if "Does not meet" in l]
        self.assertEqual(refused, [
            f"info: Skipping file src/{n}. Does not meet criteria for this platform/architecture."
            for n in ("tool-win64.dll", "tool-linux32.so")] + [
            "info: Skipping file dlib/lib-win64.so. Does not meet criteria for this "
            "platform/architecture."])
        self.assertFiles(self.pkg, {
            "solver/package.json": meta, "solver/src/tool.so": b"1", "solver/src/tool.src": b"4",
            "solver/src/setup-window.src": b"5", "solver/src/setup-anything.src": b"6",
            "solver/src/Lib-Linux64.so": b"7", "solver/src/data.old-win64.csv": b"8",
            "solver/src/s.so": b"9"})
        # The dynamic library loses its folder and its tag and goes to <home>/dlib.
        self.assertFiles(self.home, {"dlib/lib.so": b"dl"})
        self.assertIn(f"info: Extracting '{self.h('dlib', 'lib.so')}'", lines)
        self.assertEqual(lines[-1], "info: Package 'solver' installed successfully (9 files)")

    def test_symbolic_link_entries_are_plain_files(self):
        tree = os.path.join(self.dir, "tree")
        os.makedirs(os.path.join(tree, "pkg"))
        with open(os.path.join(tree, "pkg", "package.json"), "wb") as f:
            f.write(package_json("linked"))
        os.symlink("/etc/passwd", os.path.join(tree, "pkg", "passwd"))
        os.symlink("..", os.path.join(tree, "pkg", "up"))
        a = self.debian_zip(tree, "pkg", options=("-y",))
        lines, status, name = self.install(a)
        self.assertEqual((status, name), (SUCCESS, "linked"))
        for link, text in (("passwd", b"/etc/passwd"), ("up", b"..")):
            path = self.p("linked", link)
            self.assertFalse(os.path.islink(path))
            self.assertTrue(stat.S_ISREG(os.lstat(path).st_mode))
            with open(path, "rb") as f:
                self.assertEqual(f.read(), text)

    def test_non_ascii_names_by_debian_zip(self):
        tree = os.path.join(self.dir, "tree")
        os.makedirs(os.path.join(tree, "m\u00fcsli", "src"))
        with open(os.path.join(tree, "m\u00fcsli", "package.json"), "wb") as f:
            f.write(package_json("m\u00fcsli"))
        with open(os.path.join(tree, "m\u00fcsli", "src", "\u00e4 b.src"), "wb") as f:
            f.write(b"x")
        lines, status, name = self.install(self.debian_zip(tree, "m\u00fcsli"))
        self.assertEqual((status, name), (SUCCESS, "m\u00fcsli"))
        self.assertFiles(self.pkg, {"m\u00fcsli/package.json": package_json("m\u00fcsli"),
                                    "m\u00fcsli/src/\u00e4 b.src": b"x"})


class Damaged(Scratch):
    def stored_archive(self):
        data = b"0123456789" * 5000
        a = self.archive([("package.json", package_json()), ("src/data.bin", data),
                          ("src/after.bin", b"after")], compression=zipfile.ZIP_STORED)
        with open(a, "rb") as f:
            raw = bytearray(f.read())
        return a, raw, data

    def test_crc_damage(self):
        a, raw, data = self.stored_archive()
        at = raw.find(data) + 20000
        raw[at] ^= 0xFF
        # Placeholders in the archive's name stay as they are in the message.
        a = os.path.join(self.dir, "da%1ma%2ged.zip")
        with open(a, "wb") as f:
            f.write(raw)
        lines, status, name = self.install(a)
        self.assertEqual((status, name), (READ_ERROR, ""))
        self.assertEqual(lines[-1], f"error: There was an error reading data from the package "
                                    f"'{a}': {ZIP_ER_CRC}")
        # Nothing of the package stays, not even the entries before the damage.
        self.assertEqual(os.listdir(self.pkg), [])

    def test_damaged_metadata(self):
        padding = b" " * 4000
        cases = [("package.json", package_json()[:-1] + padding + b"}", "json"),
                 ("meta/package.xml", b"<app><name>x</name>" + padding + b"</app>", "XML")]
        for entry, data, kind in cases:
            with self.subTest(entry=entry):
                a = self.archive([(entry, data)], compression=zipfile.ZIP_STORED)
                with open(a, "rb") as f:
                    raw = bytearray(f.read())
                raw[raw.find(padding) + 100] ^= 0x01
                with open(a, "wb") as f:
                    f.write(raw)
                lines, status, name = self.install(a)
                self.assertEqual((status, name), (READ_ERROR, ""))
                self.assertEqual(lines[-1], f"error: There was an error reading the package "
                                            f"{kind} metadata from '{a}': {ZIP_ER_CRC}")
                self.assertFiles(self.pkg, {})
                self.assertFiles(self.home, {})

    def test_truncated_archive_cannot_be_opened(self):
        a, raw, _ = self.stored_archive()
        for keep in (len(raw) // 2, 30, 0):
            with self.subTest(keep=keep):
                with open(a, "wb") as f:
                    f.write(raw[:keep])
                lines, status, name = self.install(a)
                self.assertEqual((status, name), (OPEN_FAILED, ""))
                self.assertEqual(lines, [f"error: Could not get open package '{a}'"])

    def test_lying_sizes(self):
        # The central directory states sizes that the data does not have.
        a, raw, data = self.stored_archive()
        entries = []
        pos = raw.find(b"PK\x01\x02")
        while pos >= 0:
            entries.append(pos)
            pos = raw.find(b"PK\x01\x02", pos + 4)
        # libzip's codes for such data (zip.h): read error, CRC mismatch, end
        # of file, inconsistent archive.
        codes = {5, 7, 17, 21}
        for field, value in (("uncompressed", 10 ** 6), ("uncompressed", 3),
                             ("compressed", 10 ** 6), ("compressed", 3)):
            with self.subTest(field=field, value=value):
                shutil.rmtree(self.pkg)
                os.makedirs(self.pkg)
                bad = bytearray(raw)
                offset = entries[1] + (24 if field == "uncompressed" else 20)
                bad[offset:offset + 4] = struct.pack("<I", value)
                with open(a, "wb") as f:
                    f.write(bad)
                lines, status, name = self.install(a)
                self.assertEqual((status, name), (READ_ERROR, ""))
                prefix = f"error: There was an error reading data from the package '{a}': "
                longer = (f"error: The file 'src/data.bin' of the package '{a}' holds more data "
                          "than the ")
                if lines[-1].startswith(longer):
                    self.assertRegex(lines[-1][len(longer):], r"^\d+ bytes its header declares$")
                else:
                    self.assertTrue(lines[-1].startswith(prefix), lines[-1])
                    self.assertIn(int(lines[-1][len(prefix):]), codes)
                self.assertEqual(os.listdir(self.pkg), [])

    def test_random_damage_never_crashes(self):
        # Seeded byte damage anywhere in a small archive (headers, names,
        # sizes, data): each run ends with a status and, on failure, one
        # error line; the driver itself never fails.
        import random
        rng = random.Random(63)
        a = self.archive([("package.json", package_json(src=["s.src"], dlib=["l.so"])),
                          ("src/s.src", b"proc (1) = s(x); retp(x); endp;\n" * 20),
                          ("dlib/l-linux64.so", os.urandom(300)), ("x.xml", b"<a><name>n</name></a>")])
        with open(a, "rb") as f:
            raw = f.read()
        for n in range(150):
            bad = bytearray(raw)
            for _ in range(rng.randint(1, 4)):
                bad[rng.randrange(len(bad))] = rng.randrange(256)
            damaged = os.path.join(self.dir, "damaged.zip")
            with open(damaged, "wb") as f:
                f.write(bad)
            shutil.rmtree(self.pkg)
            os.makedirs(self.pkg)
            lines, status, name = self.install(damaged)
            self.assertIn(status, (SUCCESS, OPEN_FAILED, READ_ERROR, WRITE_ERROR, NAME_ERROR), n)
            errors = [l for l in lines if l.startswith("error: ") and "XML Parse" not in l]
            self.assertEqual(len(errors), 0 if status == SUCCESS else 1, (n, lines))

    def test_deflate_damage(self):
        data = os.urandom(1000) * 50
        a = self.archive([("package.json", package_json()), ("src/z.bin", data)])
        with open(a, "rb") as f:
            raw = bytearray(f.read())
        start = raw.find(b"src/z.bin") + len("src/z.bin")
        for i in range(start + 200, start + 400):
            raw[i] = 0xFF
        with open(a, "wb") as f:
            f.write(raw)
        lines, status, name = self.install(a)
        self.assertEqual((status, name), (READ_ERROR, ""))
        self.assertRegex(lines[-1], r"^error: There was an error reading data from the package "
                                    r"'.*': [1-9][0-9]*$")


if __name__ == "__main__":
    DRIVER, SCRATCH = sys.argv[1], os.path.abspath(sys.argv[2])
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    unittest.main(argv=sys.argv[:1], verbosity=1)
