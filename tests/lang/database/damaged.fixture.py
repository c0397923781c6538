# Damages a leaf page in the middle of table t in the SQLite file named by
# the first argument: its page-type byte becomes one that no b-tree page has,
# so that a scan of t reads the rows of the leaves before it, then meets the
# damage. Checks with SQLite's own shell that a scan delivers 100 rows and
# then fails (Python's module steps one row ahead and so hands back 99), with
# Python's sqlite3 that the error is the damaged file's, and that the rows of
# the first leaves still read whole.
import sqlite3
import subprocess
import sys

path = sys.argv[1]
with open(path, "r+b") as f:
    data = bytearray(f.read())
    page_size = int.from_bytes(data[16:18], "big")
    con = sqlite3.connect(path)
    root = con.execute("select rootpage from sqlite_master where name = 't'").fetchone()[0]
    con.close()
    header = (root - 1) * page_size
    assert data[header] == 0x05, "the root of t is an interior page"
    cells = int.from_bytes(data[header + 3 : header + 5], "big")
    at = header + 12 + 2 * (cells // 2)
    cell = (root - 1) * page_size + int.from_bytes(data[at : at + 2], "big")
    leaf = int.from_bytes(data[cell : cell + 4], "big")
    data[(leaf - 1) * page_size] = 0xFF
    f.seek(0)
    f.write(data)

shell = subprocess.run(["sqlite3", path, "select id from t"], capture_output=True, text=True)
assert shell.returncode != 0 and "database disk image is malformed" in shell.stderr, shell
assert shell.stdout.split() == [str(i) for i in range(1, 101)], shell.stdout

con = sqlite3.connect(path)
try:
    con.execute("select * from t").fetchall()
    sys.exit("the damage went unseen")
except sqlite3.DatabaseError as e:
    assert str(e) == "database disk image is malformed", e
assert len(con.execute("select * from t where id <= 90").fetchall()) == 90
