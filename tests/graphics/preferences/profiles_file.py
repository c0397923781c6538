#!/usr/bin/env python3
"""The settings file of the graph profiles, read independently of Qt.

usage: profiles_file.py TOOL SCRATCH_DIR

Runs the profile tool in processes of their own against a settings folder
(XDG_CONFIG_HOME) in SCRATCH_DIR and checks the INI file it writes with
configparser, then what later processes read back from it.
"""
import configparser
import os
import shutil
import subprocess
import sys

tool, scratch = sys.argv[1], sys.argv[2]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
env = dict(os.environ, XDG_CONFIG_HOME=scratch, QT_QPA_PLATFORM="offscreen")
failures = []


def check(what, ok):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(*args):
    out = subprocess.run([tool, *args], env=env, capture_output=True, text=True, timeout=30)
    check(f"{args} exits 0 ({out.stderr.strip()})", out.returncode == 0)
    return out.stdout


def profiles():
    rows = [line.split("|") for line in run("read").splitlines()]
    return {r[0]: r[1:] for r in rows}


check("no application: empty store", run("noapp").strip() == "0")

run("first")
ini = configparser.ConfigParser(interpolation=None, strict=False)
ini.optionxform = str
path = os.path.join(scratch, "OrvikTest", "graph-profiles.conf")
check("settings file written", ini.read(path) == [path])
keys = dict(ini["26"]) if ini.has_section("26") else {}
P = "x64\\Preferences\\"
check("layout version", keys.get(P + "GfxBaseVersion") == "1704196")
custom = P + "Themes\\Custom\\"
check("one custom entry", keys.get(custom + "size") == "1")
check("entry 1 name", keys.get(custom + "1\\GfxThemeName") == "My XY")
check("entry 1 type", keys.get(custom + "1\\GfxThemeType") == "XY")
check("no entry 2", not any(k.startswith(custom + "2\\") for k in keys))
entry = [k for k in keys if k.startswith(custom + "1\\") and "GfxTheme" not in k]
check(f"131 keys of entry 1 ({len(entry)})", len(entry) == 131)
expected = {"XY": 131, "Scatter": 131, "Polar": 131, "Bar": 131, "Box": 131, "Area": 131,
            "Contour": 138, "Surface": 68}
for theme, count in expected.items():
    prefix = P + "Themes\\Default\\" + theme + "\\"
    n = sum(1 for k in keys if k.startswith(prefix))
    check(f"{count} keys of built-in {theme} ({n})", n == count)
xy = P + "Themes\\Default\\XY\\"
check("own 'xy' stored as the built-in", keys.get(xy + "TitleCaption") == "Own XY")
check("curve keys numbered", keys.get(xy + "CurveLineColor4") == "#a6d854")
check("no curve 5", xy + "CurveLineColor5" not in keys)
check("level colours of Contour",
      keys.get(P + "Themes\\Default\\Contour\\ZLevelColors", "").split(", ")[0] == "#440154")
check("contour format letter", keys.get(P + "Themes\\Default\\Contour\\ContourLabelsFormat") == "g")

back = profiles()
check("nine profiles read back", sorted(back) == sorted(
    ["area", "bar", "box", "contour", "polar", "scatter", "surface", "xy", "my xy"]))
check("own profile read back", back.get("my xy") == ["My XY", "XY", "8", "Mine ä"])
check("built-in read back", back.get("xy") == ["XY", "XY", "8", "Own XY"])
check("Contour built-in", back.get("contour") == ["Contour", "Contour", "3", ""])

run("setversion", "1704195")
old = profiles()
check("older layout: built-ins from the defaults", old.get("xy") == ["XY", "XY", "8", ""])
check("older layout: own profiles still read", old.get("my xy") == ["My XY", "XY", "8", "Mine ä"])
run("setversion", "1704196")
check("current layout read", profiles().get("xy") == ["XY", "XY", "8", "Own XY"])

sys.exit(1 if failures else 0)
