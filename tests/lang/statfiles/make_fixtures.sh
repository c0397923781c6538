#!/usr/bin/env bash
# Writes the statistics-package fixtures of this folder with writers other
# than the library Orvik reads them with, where Debian has one: Stata's
# people.dta and values.dta with pandas (to_stata), SPSS's people.sav with
# PSPP. Every people file holds the same four people: id, name, score (the
# second one missing: a system missing value in Stata, the user-defined
# missing value -99 in SPSS), group (value labels low, mid, high) and born
# (a date).
#
# PSPP's portable file (people_pspp.por) is one that ReadStat 1.1.8 cannot
# read (nor can the readstat command write a portable file of these
# lower-case names): it serves the tests of the library's messages. Debian
# has no SAS writer but the readstat command:
# people.sas7bdat and people.xpt are its copies of people.dta (checked by
# pandas' read_sas, which reads no XPORT file of version 8); the command copies values and
# formats as they are, so born keeps Stata's day numbers and format there.
set -euo pipefail
cd "$(dirname "$0")"
python=/usr/bin/python3

"$python" - <<'PY'
import pandas as pd

df = pd.DataFrame({
    "id": pd.Series([1, 2, 3, 4], dtype="int32"),
    "name": ["Ann", "Bob", "Cy", "Di"],
    "score": [1.5, float("nan"), -2.25, 1000000.0],
    "group": pd.Series([1, 2, 1, 3], dtype="int32"),
    "born": pd.to_datetime(["1960-01-01", "1970-01-01", "1999-12-31", "2020-02-29"]),
})
df.to_stata("people.dta", write_index=False, convert_dates={"born": "td"}, version=118,
            value_labels={"group": {1: "low", 2: "mid", 3: "high"}})

# Numbers whose shortest exact text is long or in exponent form, a missing
# one, date-times (%tc) and a text outside ASCII: values.dta.
pd.DataFrame({
    "x": [0.1 + 0.2, 1e-300, -1234.5, float("nan"), 123456789.125],
    "stamp": pd.to_datetime(["2021-03-04 05:06:07", "1960-01-01 00:00:00", "1999-12-31 23:59:59",
                             "2000-02-29 12:00:00", "1970-01-01 00:00:01"]),
    "label": ["a", "b\u00e9", "", "d", "e"],
}).to_stata("values.dta", write_index=False, convert_dates={"stamp": "tc"}, version=118)

# Stata's %tC times count leap seconds (23 of them between 1972 and 2006):
# leap.dta holds the %tC numbers of the times in "when" (one inside the leap
# second that ended 2005), written as %tc numbers and the format changed to
# %tC in the file.
times = ["1965-01-01 00:00:00", "1972-07-01 00:00:00", "1999-06-15 12:00:00",
         "2005-12-31 23:59:59.5", "2006-01-01 00:00:00", "2017-01-01 00:00:00"]
leaps = [0, 1, 22, 23, 23, 27]
stamps = [pd.Timestamp(t) + pd.Timedelta(seconds=k) for t, k in zip(times, leaps)]
when = times[:3] + ["2005-12-31 23:59:60.5"] + times[4:]
pd.DataFrame({"when": when, "stamp": stamps}).to_stata(
    "leap.dta", write_index=False, convert_dates={"stamp": "tc"}, version=118)
data = open("leap.dta", "rb").read()
assert data.count(b"%tc") == 1
open("leap.dta", "wb").write(data.replace(b"%tc", b"%tC"))
PY

# periods.dta: Stata's weekly, monthly, quarterly, half-yearly and yearly
# dates (each a period's first day, one before 1960 among them), and a
# double and a float holding minus infinity (Stata stores none, nor will
# pandas write one: -1234.5 is written and its bytes changed in the file).
"$python" - <<'PY'
import struct
import pandas as pd
pd.DataFrame({
    "w": pd.to_datetime(["2011-01-01", "1959-12-24", "2012-12-23", "1960-07-01"]),
    "m": pd.to_datetime(["2011-06-01", "1959-12-01", "2012-02-01", "1960-01-01"]),
    "q": pd.to_datetime(["2011-04-01", "1959-10-01", "2012-10-01", "1960-01-01"]),
    "h": pd.to_datetime(["2011-07-01", "1959-07-01", "2012-01-01", "1960-01-01"]),
    "y": pd.to_datetime(["2011-01-01", "1959-01-01", "2012-01-01", "1960-01-01"]),
    "d": [1.5, -1234.5, -2.0, 3.0],
    "f": pd.Series([-1234.5, 2.5, 0.0, -1.0], dtype="float32"),
}).to_stata("periods.dta", write_index=False, version=118,
            convert_dates={"w": "tw", "m": "tm", "q": "tq", "h": "th", "y": "ty"})
data = open("periods.dta", "rb").read()
for fmt in ("<d", "<f"):
    assert data.count(struct.pack(fmt, -1234.5)) == 1
    data = data.replace(struct.pack(fmt, -1234.5), struct.pack(fmt, float("-inf")))
open("periods.dta", "wb").write(data)
PY

cat >people.sps <<'SPS'
DATA LIST LIST /id (F4.0) name (A8) score (F8.2) group (F2.0) born (DATE11).
BEGIN DATA
1 Ann 1.5 1 01-JAN-1960
2 Bob -99 2 01-JAN-1970
3 Cy -2.25 1 31-DEC-1999
4 Di 1000000 3 29-FEB-2020
END DATA.
MISSING VALUES score (-99).
VALUE LABELS group 1 'low' 2 'mid' 3 'high'.
SAVE OUTFILE='people.sav'.
EXPORT OUTFILE='people_pspp.por'.
SPS
pspp -O format=txt -o /dev/null people.sps
rm -f people.sps

# strings.sav: a string column with value labels and one with user-missing
# texts, beside a number column with user-missing numbers.
cat >strings.sps <<'SPS'
DATA LIST LIST /id (F4.0) grp (A4) code (A4) num (F4.0).
BEGIN DATA
1 a a 1
2 b b 2
3 c x 8
4 a y 9
END DATA.
MISSING VALUES code ('a' 'b') /num (8 9).
VALUE LABELS grp 'a' 'Apple' 'b' 'Berry'.
SAVE OUTFILE='strings.sav'.
SPS
pspp -O format=txt -o /dev/null strings.sps
rm -f strings.sps

rm -f people.sas7bdat people.xpt
readstat people.dta people.sas7bdat >/dev/null
readstat people.dta people.xpt >/dev/null

"$python" - <<'PY'
import pandas as pd
df = pd.read_sas("people.sas7bdat")
# pandas 1.5 reads the last column's name of these files as empty; the
# values are checked by place.
assert list(df.columns)[:4] == ["id", "name", "score", "group"], list(df.columns)
assert df.iloc[:, 0].tolist() == [1, 2, 3, 4] and df.iloc[:, 4].tolist() == [0, 3653, 14609, 21974]
PY
