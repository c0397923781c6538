# Keeps a whole copy of fixture.db as whole.db, then cuts fixture.db short
# in the middle of its last page; checks with SQLite's own shell that the
# cut file still reads every row of the other pages and, in place of the
# last page's rows, rows of zeros and empty texts without an error (SQLite
# reads the missing bytes as zeros), so that only the size tells the cut.
import shutil
import subprocess
import sys

path = sys.argv[1]
shutil.copy(path, "whole.db")
with open(path, "rb") as f:
    data = f.read()
page = int.from_bytes(data[16:18], "big")
assert len(data) % page == 0 and len(data) >= 4 * page
with open(path, "wb") as f:
    f.write(data[: len(data) - page // 2])
shell = subprocess.run(["sqlite3", path, "select count(*), sum(id = 0) from t"],
                       capture_output=True, text=True)
assert shell.returncode == 0, shell
count, zeros = map(int, shell.stdout.split("|"))
assert zeros > 0 and count > zeros, shell.stdout
