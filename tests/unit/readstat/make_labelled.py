#!/usr/bin/env python3
"""Writes Stata files with value labels into the folder given: pandas'
to_stata in the formats 114, 117 and 118, and haven's write_dta (through
Rscript) in 115, 117 and 118. Each holds id, group (labels low, mid, high)
and size (labels small, large) over four rows. Beside each NAME.dta,
NAME.cuts lists the lengths at which a cut copy of it is still a whole file
of fewer value-label tables: for 113 to 115, whose tables run to the end of
the file, the end of each table (found here by the format's own layout);
for 117 and later none but the lengths from the closing </value_labels>
on."""
import os
import subprocess
import sys

import pandas as pd

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
os.chdir(out)

df = pd.DataFrame({
    "id": pd.Series([1, 2, 3, 4], dtype="int32"),
    "group": pd.Series([1, 2, 1, 3], dtype="int32"),
    "size": pd.Series([2, 1, 1, 2], dtype="int32"),
})
labels = {"group": {1: "low", 2: "mid", 3: "high"}, "size": {1: "small", 2: "large"}}
for version in (114, 117, 118):
    df.to_stata(f"pandas{version}.dta", write_index=False, version=version, value_labels=labels)

subprocess.run(["Rscript", "-e", """
library(haven)
df <- data.frame(id = 1:4,
                 group = labelled(c(1, 2, 1, 3), c(low = 1, mid = 2, high = 3)),
                 size = labelled(c(2, 1, 1, 2), c(small = 1, large = 2)))
for (v in 12:14) write_dta(df, sprintf("haven%d.dta", c(115, 117, 118)[v - 11]), version = v)
"""], check=True)


def whole_lengths(data):
    release = data[0]
    if data[:1] == b"<":
        end = data.rindex(b"</value_labels>")
        return list(range(end + len(b"</value_labels>"), len(data) + 1))
    order = "little" if data[1] == 2 else "big"
    nvar = int.from_bytes(data[4:6], order)
    nobs = int.from_bytes(data[6:10], order)
    widths = {251: 1, 252: 2, 253: 4, 254: 4, 255: 8}
    width = sum(t if t <= 244 else widths[t] for t in data[109:109 + nvar])
    at = 109 + nvar + 33 * nvar + 2 * (nvar + 1) + (12 if release == 113 else 49) * nvar
    at += 33 * nvar + 81 * nvar
    while True:
        kind, length = data[at], int.from_bytes(data[at + 1:at + 5], order)
        at += 5
        if kind == 0 and length == 0:
            break
        at += length
    at += nobs * width
    ends = [at]
    while at < len(data):
        at += 4 + 33 + 3 + int.from_bytes(data[at:at + 4], order)
        ends.append(at)
    assert ends[-1] == len(data), (ends, len(data))
    return ends


for name in ["pandas114", "haven115", "pandas117", "haven117", "pandas118", "haven118"]:
    with open(name + ".dta", "rb") as f:
        data = f.read()
    with open(name + ".cuts", "w") as f:
        f.write(" ".join(map(str, whole_lengths(data))) + "\n")
