#!/usr/bin/env python3
"""Every intrinsic whose result depends on its arguments alone, called from
thread tasks: the result of each call in the tasks of a threadfor loop (8
threads, many iterations per thread) and of four thread blocks (each
calling it several times) must equal, exactly, the result of the same call
in the main program; no run may fail, end by a signal, hang or bring a
sanitizer report.

The names are read from the engine's intrinsic name table. Each intrinsic
is tried first with the argument sets written for it below or, for the
others, with a generic set of numbers, matrices and texts: an interactive
torvik makes every call twice in the main program and keeps the sets whose
call succeeds and gives the same result twice (at most three per name).
The kept calls are then run in programs of a few dozen calls each; half of
the programs (by the seed) make the main program's call first, the others
let the tasks meet the intrinsic first, while its caches are cold. A
program that fails is run again one call per program, so that the failing
call is named. Each name is also called once with large operands (compared
whole with the main program's value, the main program's call first), and
once with a vector of edge values given as variables and as temporaries,
which must give the same result (an intrinsic may overwrite a temporary
with its result). The programs run the BLAS on one thread in the main
program as in the workers.

ORVIK_SWEEP_SEED (default 1105) picks the order and the road of each
program; ORVIK_SWEEP_SAMPLE (default 1) the share of the names that run;
ORVIK_SWEEP_REPEATS (default 6) the calls per thread and per block.

Usage: intrinsics_in_tasks.py TORVIK NAME_TABLE WORKDIR [NAME-PATTERN]"""
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lang", "threads"))
from intrinsic_table import DIGEST, REPORTS, run  # noqa: E402

# Names left out, each group with its reason: their results differ from
# call to call by design, or they act on the world outside the call.
LEFT_OUT = [
    ("draw random numbers: each call advances the workspace's stream "
     "(the stream-taking forms are in lang.threads.intrinsic_table)",
     lambda n: n.startswith(("rnd", "_rnd")) or n in {"sampledata"}),
    ("allocate without setting the elements: they hold what the memory held",
     lambda n: n in {"arrayalloc", "matalloc"}),
    ("read clocks, the memory left or the calling thread's identity",
     lambda n: n in {"date", "time", "hsec", "timeutc", "coreleft", "threadself", "sleep"}),
    ("read or move the terminal, or write to the output",
     lambda n: n in {"con", "cons", "key", "keyav", "keyw", "editm", "csrcol", "csrlin",
                     "csrtype", "lpos", "tab", "color", "setvmode", "printfm"}),
    ("touch files, folders, data sets, archives or other programs",
     lambda n: n.startswith(("oda", "h5", "__rs")) or n in FILE_NAMES),
    ("reach databases, the network or an MPI pool (this engine is built without MPI)",
     lambda n: n.startswith(("db", "mpi")) or n in {"__httpget"}),
    ("draw or reach graphs, windows, fonts and palettes",
     lambda n: n.startswith(("plot", "__plot", "_plot", "win", "doswin", "font", "graph"))
     or n in {"openhrx", "showhrx", "getcolorpalette", "gethslpalette", "gethsluvpalette",
              "blendcolorpalette", "listcolorpalettes"}),
    ("set the workspace's settings or its variables by name, read the "
     "floating-point status of the calling thread or a procedure's locals by "
     "name, compile text, or take over their arguments (commandeer, move, "
     "the dynamic arguments of the procedure that calls them)",
     lambda n: n in {"sysstate", "ndpcntrl", "ndpchk", "register_off", "register_on",
                     "register_reset", "register_show", "registercleanuphandler",
                     "resetsourcepaths", "mulmethod", "vargetl", "varput",
                     "varputl", "eval", "vfor", "commandeerm", "commandeersa", "move",
                     "dynargscount", "dynargsget", "dynargstypes"}),
]

FILE_NAMES = {
    "fopen", "close", "fgets", "fgetsa", "fgetsat", "fgetst", "fputs", "fputst", "fseek",
    "ftell", "eof", "fflush", "fcheckerr", "fclearerr", "fstrerror", "files", "filesa",
    "fileinfo", "deletefile", "renamefile", "changedir", "cdir", "dfree", "tempname",
    "dataload", "datasave", "loadstruct", "savestruct", "asciiload", "readr", "seekr",
    "writer", "csvguessdialectf", "__sniffdata", "getname", "getnamef", "typef", "colsf",
    "rowsf", "iscplxf", "vartypef", "exec", "execbg", "gdtfastcat", "indexcat",
    "winconverthrx", "getf",
}


def left_out(name):
    for reason, rule in LEFT_OUT:
        if rule(name):
            return reason
    return None


# The globals every call may read (no task writes them).
SETUP = """rndseed 20270105;
g0 = 0.375;
gi = 3;
gv = { 0.25, 0.5, 1.5, 2 };
gr = { 1 2 3 4 };
gm = { 4 1 0.5, 1 3 0.25, 0.5 0.25 2 };
gk = { 3, 1, 2, 3, 1 };
gs = "alpha1,beta22;gamma333 delta";
gw = "beta";
gsa = "banana" $| "apple" $| "cherry" $| "date";
gdt = 20270104123045;
gpx = 1798978245;
gdf = asdf(gm, "a" $| "b" $| "c");
gcat = asdf("k1" $| "m1" $| "k1" $| "n1", "c1");
sparse matrix gsp;
gsp = densetosp(eye(4) * 4 + (seqa(1, 1, 4) .== seqa(2, 1, 4)'), 0);
ga = areshape(seqa(1, 1, 24), 2|3|4);
gz = complex(gv, rev(gv));
gfv = sin(seqa(1, 1, 40000)) * 1000;
gbv = gfv[1:6000];
gbm = reshape(gbv[1:6000], 1200, 5);
gbk = 1 + floor(abs(gbv[1:5000]) / 50);
gbsa = ftostrc(gbk, "w%1.0lf") $+ "x";
gsv = { 0, -0.5, 0.5, 1, -1, 2.5, -3, 700, -700, 745, -745, 1000, -1000, 1e308, -1e308, 1e-310 };
gsv = gsv | (1 / 0) | (-1 / 0) | seqa(-4, 0.125, 64);
sparse matrix ps1, ps2, ps3, ps4, ms1, ms2, ms3, ms4, as1, as2, as3, as4;
sparse matrix b1xs1, b1xs2, b1xs3, b2xs1, b2xs2, b2xs3, b3xs1, b3xs2, b3xs3, b4xs1, b4xs2, b4xs3;
"""


# Argument sets written for the common families whose generic sets do not
# reach their main roads (each argument an expression over the globals).
HAND = {
    "dttostr": [["gdt", '"YYYY-MO-DD HH:MI:SS"'], ["gdt | 19991231235959", '"DD/MO/YYYY"']],
    "dttostrc": [["gdt", '"%Y-%m-%d %H:%M:%S"']],
    "strtodt": [['"2027-01-04 12:30:45"', '"YYYY-MO-DD HH:MI:SS"'], ['"04/01/2027"', '"DD/MO/YYYY"']],
    "strctodt": [['"2027-01-04 12:30:45"', '"%Y-%m-%d %H:%M:%S"']],
    "strctoposix": [['"2027-01-04 12:30:45"', '"%Y-%m-%d %H:%M:%S"']],
    "posixtostrc": [["gpx", '"%Y-%m-%d %H:%M:%S"'], ["gpx | 0", '"%A %d %B %Y"']],
    "dttoposix": [["gdt"], ["gdt | 19700101000000"]],
    "seqadt": [["gdt", "2", '"days"', "4"], ["gdt", "1", '"months"', "3"]],
    "seqaposix": [["gpx", "3", '"hours"', "4"]],
    "timediffdt": [["gdt", "20260104123000", '"seconds"'], ["gdt", "20250101000000", '"days"']],
    "timediffposix": [["gpx", "gpx - 86400 * 3", '"hours"']],
    "timedeltadt": [["gdt", "5", '"days"'], ["gdt", "-3", '"months"']],
    "timedeltaposix": [["gpx", "7", '"minutes"']],
    "guessdateformat": [['"2027-01-04"'], ['"04/01/2027 12:30"']],
    "ftos": [["g0 * 1000", '"%*.*lf"', "10", "3"], ["-gi", '"%*.*e"', "1", "4"]],
    "ftostrc": [["gv", '"%8.3lf"'], ["gm", '"%.17lg"']],
    "ftocv": [["gr'", "3", "0"], ["gv * 100", "1", "2"]],
    "ntos": [["gm"], ["gv * 1000", "3"]],
    "sprintf": [['"%8.3f|%-5d|%s|%e"', "g0", "gi", "gs", "1 / 7"], ['"%x %o %g"', "255", "8", "1e-20"]],
    "__formatstr": [['"{}|{}"', '"d" $| "s"', '""', '""', '""', "gi", "gs"]],
    "strsplit": [["gs", '","'], ["gsa", '"a"']],
    "__strsplit": [["gs", '","']],
    "strsplitpad": [["gs", "3"]],
    "strsect": [["gs", "2", "5"], ["gsa", "2", "3"]],
    "strindx": [["gs", '"a"', "3"], ["gsa", '"an"', "1"]],
    "strrindx": [["gs", '"a"', "20"]],
    "strreplace": [["gs", '"a"', '"XY"'], ["gsa", '"an"', '""']],
    "strtrunc": [["gs", "5"], ["gsa", "3"]],
    "strtruncpad": [["gs", "40"], ["gsa", "7"]],
    "strtof": [['"2.5" $| "-1e3" $| "0x10"'], ['"3.25"']],
    "strtofcplx": [['"1+2i" $| "-3.5-0.5i"']],
    "stof": [['"3 4.5 -1e2"']],
    "__regex_match": [['"^[a-z]+[0-9]*$"', "gsa"], ['"(a|b){2}"', '"aab" $| "xy"']],
    "__regex_replace": [["gs", '"([a-z]+)([0-9]+)"', '"\\\\2\\\\1"']],
    "__jsonparse": [['"{\\"k\\": 3, \\"s\\": \\"x\\", \\"v\\": [1, 2.5]}"'],
                    ['"[{\\"a\\": 1, \\"b\\": \\"p\\"}, {\\"a\\": 2, \\"b\\": \\"q\\"}]"']],
    "__jsondump": [["gdf"], ["gm"]],
    "csvguessdialect": [['"a;b;c\\n1;2;3\\n4;5;6\\n"']],
    "urlencode": [['"a b&c=d/e?f"']],
    "tokenizeinstruction": [['"a = b + 3;"'], ['"x = { 1 2 }; print x;"']],
    "chrs": [["gr + 64"], ["{ 72 105 }"]],
    "vals": [["gs"]],
    "upper": [["gs"], ["gsa"]],
    "lower": [["gs $+ \"ABC\""], ["gsa"]],
    "cvtos": [["ftocv(gr', 2, 0)"]],
    "cvtosa": [["ftocv(gr', 2, 0)"]],
    "stocv": [['"abcdefgh"']],
    "satocv": [["gsa"]],
    "convertstrtosa": [["gs"]],
    "sortcc": [["gsa", "1"], ["ftocv(gk, 1, 0)", "1"]],
    "sortc": [["gm", "2"], ["gdf", "1"]],
    "sorthc": [["gm", "3"]],
    "sortind": [["gk"], ["gsa"]],
    "sortindc": [["ftocv(gk, 1, 0)"]],
    "__sortc": [["gm", "1"]],
    "union": [["gk", "gv", "1"]],
    "unique": [["gk", "1"], ["gsa $| \"apple\"", "0"]],
    "uniqindx": [["gk", "1"]],
    "ismember": [["gk", "1 | 3"], ["gsa", '"apple" $| "x"']],
    "indnv": [["2 | 3", "gk"]],
    "counts": [["gk", "seqa(1, 1, 3)"]],
    "asdf": [["gm", '"a" $| "b" $| "c"'], ["gsa", '"fruit"']],
    "setcolnames": [["gdf", '"q" $| "r"', "1 | 2"]],
    "getcolnames": [["gdf"], ["gcat"]],
    "getcollabels": [["gcat", "1"]],
    "dfname": [["gdf", '"z"', "2"]],
    "selif": [["gdf", "gdf[., 1] .> 0.75"], ["gm", "gm[., 2] .> 0.5"]],
    "delif": [["gm", "gm[., 2] .> 0.5"]],
    "aggregate": [["gm[., 1] ~ gk[1:3]", '"mean"']],
    "__aggregate": [["gm[., 1] ~ gk[1:3]", '"mean"']],
    "sptodense": [["gsp"]],
    "densetosp": [["gm", "0.3"]],
    "spsubmat": [["gsp", "1 | 2", "2 | 3"]],
    "spsol": [["gv", "gsp"]],
    "spsolpd": [["gv", "gsp + gsp'"]],
    "spnumnze": [["gsp"]],
    "areshape": [["seqa(1, 1, 8)", "2|2|2"]],
    "amean": [["ga", "2"]],
    "asum": [["ga", "3"]],
    "atranspose": [["ga", "3|1|2"]],
    "getmatrix": [["ga", "2"]],
    "aconcat": [["ga", "ga", "1"]],
    "amult": [["ga", "atranspose(ga, 1|3|2)"]],
    "inv": [["gm"]], "invpd": [["gm"]], "det": [["gm"]], "chol": [["gm"]],
    "eigh": [["gm"]], "eig": [["gm"]], "svds": [["gm"]], "lu": [["gm"]],
    "solpd": [["gv[1:3]", "gm"]], "cholsol": [["gv[1:3]", "chol(gm)"]],
    "fft": [["gv"]], "ffti": [["gv"]], "rfft": [["gv"]],
    "cdfn": [["gv"]], "cdfni": [["gv / 3"]], "cdfchic": [["gv", "gi"]],
    "cdftc": [["gv", "gi"]], "cdffc": [["gv", "gi", "2"]], "cdfbeta": [["gv / 3", "2", "3"]],
    "cdfgam": [["gi", "gv"]], "cdfbvn": [["gv", "rev(gv)", "0.3"]],
    "cdftvn": [["gv", "rev(gv)", "gv", "0.1", "0.2", "0.3"]],
    "cdfpoisson": [["gk", "2.5"]], "cdfbinomial": [["gk", "6", "0.3"]],
    "moment": [["gm", "0"]], "movingave": [["gv", "2"]], "modec": [["gk"]],
    "seqa": [["1", "0.5", "5"]], "seqm": [["2", "1.5", "5"]],
    "reshape": [["seqa(1, 1, 12)", "3", "4"]],
    "rev": [["gm"]], "zeros": [["2", "3"]], "ones": [["3", "2"]], "eye": [["gi"]],
    "miss": [["gk", "3"]], "missrv": [["miss(gk, 3)", "-1"]],
    "packr": [["miss(gm, 0.25)"]], "recserar": [["gv", "gv[1]", "0.5"]],
    "recsercp": [["gv", "gv[1]", "0.5"]], "conv": [["gv", "gr'", "0", "0"]],
    "submat": [["gm", "1 | 3", "2"]], "diag": [["gm"]], "diagrv": [["gm", "gv[1:3]"]],
    "xpnd": [["vech(gm)"]], "vech": [["gm"]], "vecr": [["gm"]], "vec": [["gm"]],
    "cumsumc": [["gm"]], "cumprodc": [["gm"]],
    "trim": [["gm", "1", "0"]], "trimr": [["gm", "1", "0"]], "shiftr": [["gm", "1 | 0 | -1", "0"]],
    "rotater": [["gm", "1 | 0 | 2"]], "lagtrim": [["gv", "1"]],
    "besselj": [["gi", "gv"]], "bessely": [["gi", "gv"]], "besselk": [["gi", "gv"]],
    "gamma": [["gv"]], "lngamma": [["gv"]], "digamma": [["gv"]], "trigamma": [["gv"]],
    "erf": [["gv"]], "erfc": [["gv"]], "erfinv": [["gv / 3"]], "erfcinv": [["gv / 3"]],
    "fmod": [["gv * 7", "gi"]], "atan2": [["gv", "rev(gv)"]], "round": [["gv * 3.3"]],
    "rankindx": [["gk", "1"]], "boxcox": [["gv", "0.5"]],
    "europeanbscall": [["100", "90 | 110", "0.05", "0", "0.2", "0.5"]],
    "europeanbsput": [["100", "90 | 110", "0.05", "0", "0.2", "0.5"]],
    "europeanbinomcall": [["100", "90 | 110", "0.05", "0", "0.2", "0.5", "30"]],
    "americanbinomput": [["100", "90 | 110", "0.05", "0", "0.2", "0.5", "30"]],
    "dot": [["gm", "gm"]], "norm": [["gm", "1"]], "sylvester": [["gm", "gm", "gm"]],
    "qz": [["gm", "gm + eye(3)"]], "schur": [["gm"]], "hess": [["gm"]], "balance": [["gm"]],
    "ldl": [["gm"]], "qr_new": [["gm"]], "olsqr": [["gv[1:3]", "gm"]],
    "linsolve": [["gv[1:3]", "gm"]], "svdsol": [["gv[1:3]", "gm"]],
    "crout": [["gm"]], "croutp": [["gm"]], "invswp": [["gm"]],
    "findsequence": [["gk", "1"]], "isunique": [["gk"]], "isrowunique": [["gm"]],
    "rowcontains": [["gm", "0.5"]], "where": [["gk .> 1", "gk", "0"]],
    "indsav": [['"apple"', "gsa"]], "typecv": [['"gm"']], "type": [["gsa"]],
    "error": [["gi"]], "scalmiss": [["miss(gi, 3)"]], "ismiss": [["miss(gk, 3)"]],
    "isinfnanmiss": [["gv ./ (gv - 0.5)"]], "scalinfnanmiss": [["1 / 0"]],
    "dtvnormal": [["2027 ~ 13 ~ 40 ~ 25 ~ 61 ~ 61 ~ 0 ~ 0"]],
    "utctodtv": [["gpx"]], "dtvtoutc": [["2027 ~ 1 ~ 4 ~ 12 ~ 30 ~ 45 ~ 0 ~ 0"]],
    "strtodtd": [['"2027-01-04"', '"YYYY-MO-DD"']],
    "asdate": [["gdf", '"%Y"', "1"]], "hasmetadata": [["gdf"]],
    "getcoltypes": [["gdf"]], "__getcoltypes": [["gdf"]],
    "__reshape": [["seqa(1, 1, 12)", "3", "4"]],
    "outerjoin": [["gdf", "1", "gdf", "1"]], "dfappend": [["gdf", "gdf"]],
    "cdftci": [["gv / 3", "gi"]], "cdfbvn2e": [["gv", "gv + 1", "rev(gv)", "rev(gv) + 1", "0.3"]],
    "lncdfbvn2": [["gv", "gv + 1", "rev(gv)", "rev(gv) + 1", "0.3"]],
    "_interim_cdftvn_v806": [["gv", "rev(gv)", "gv", "0.1", "0.2", "0.3"]],
    "getmatrix4d": [["areshape(seqa(1, 1, 48), 2|2|3|4)", "1", "2"]],
    "getscalar3d": [["ga", "1", "2", "3"]],
    "getscalar4d": [["areshape(seqa(1, 1, 48), 2|2|3|4)", "1", "2", "3", "4"]],
    "arraytomat": [["ga[1, ., .]"]],
    "keymatchmc": [["gk", "gk", "1"]], "lapeighi": [["gm'gm", "1", "2", "0"]],
    "lapeighvi": [["gm'gm", "1", "2", "0"]], "lapgeigv": [["gm", "gm + eye(3)"]],
    "lapsvdcusv": [["gm"]], "spcreate": [["3", "3", "gv[1:3]", "seqa(1, 1, 3)", "seqa(1, 1, 3)"]],
    "spdensesubmat": [["gsp", "1 | 2", "2 | 3"]], "sptscalar": [["gsp", "2", "1", "3"]],
    "americanbinomcall": [["100", "90 | 110", "0.05", "0", "0.2", "0.5", "30"]],
    "europeanbinomput": [["100", "90 | 110", "0.05", "0", "0.2", "0.5", "30"]],
    "subvec": [["gm", "gr[1:3]'"]], "walkindex": [["1|1|1", "2|3|4", "-1"]],
    "getcollabelvalues": [["gcat", "1"]], "trapchk": [["1"]], "varget": [['"gm"'], ['"gsa"']],
    "envget": [['"PATH"']],
}

# The generic argument sets, each tried where no set is written for the name.
GENERIC = [
    [], ["gv"], ["gm"], ["g0"], ["gi"], ["gs"], ["gsa"], ["gdf"], ["gsp"], ["gz"],
    ["gv", "g0"], ["gm", "gm"], ["gm", "gi"], ["gv", "gv"], ["gi", "gi"], ["gs", "gi"],
    ["gs", "gw"], ["gsa", "gs"], ["gsa", "gi"], ["gm", "gv[1:3]"], ["gk", "gv"],
    ["gv", "g0", "g0"], ["gi", "gi", "gi"], ["gs", "gi", "gi"], ["gm", "gi", "gi"],
    ["gv", "gv", "gv"], ["gm", "gm", "gm"], ["gv", "gi", "g0", "g0"], ["gi", "gi", "gi", "gi"],
]
KEEP = 3

# The operands given once as variables and once as temporaries (which an
# intrinsic may overwrite with its result): a vector of edge values, alone
# and beside a scalar or itself.
OWNED_SETS = [["gsv"], ["gsv", "2.5"], ["2.5", "gsv"], ["gsv", "gsv"]]

# Large operands, which take the intrinsics' long roads (blocked and
# parallel loops, sorts, caches): compared whole with the main program's
# value (the digests of so many elements would cost too much), the main
# program's call first. One of these per name besides the small sets.
BIG_GENERIC = [["gbv"], ["gbm"], ["gbm", "gi"], ["gbv", "gbv"], ["gbsa"], ["gbk"], ["gbm", "2"],
               ["gbsa", "gw"], ["gbk", "1"]]
# Results of more elements are not compared (a banded or outer form of a
# long vector would take the tasks minutes).
BIG_RESULT = 50000
# Left out of the large operands (none at present).
BIG_LEFT_OUT = set()
BIG_HAND = {
    "sortc": [["gbm", "2"]], "sortcc": [["gbsa", "1"]], "sorthc": [["gbm", "3"]],
    "sortind": [["gbv"], ["gbsa"]], "sortmc": [["gbm", "2 | 1"]], "unique": [["gbk", "1"], ["gbsa", "1"]],
    "uniqindx": [["gbk", "1"]], "union": [["gbk", "gbv", "1"]], "counts": [["gbk", "seqa(1, 1, 30)"]],
    "fft": [["gfv"]], "ffti": [["gfv"]], "rfft": [["gfv"]], "fftn": [["gfv"]],
    "__regex_match": [['"^w[0-9]*2x$"', "gbsa"]], "__regex_replace": [["gbsa", '"w([0-9]+)"', '"\\\\1-"']],
    "strsplit": [["gbsa", '"1"']], "strreplace": [["gbsa", '"1"', '"one"']],
    "upper": [["gbsa"]], "lower": [["gbsa"]], "strindx": [["gbsa", '"2"', "1"]],
    "ismember": [["gbk", "seqa(1, 3, 10)"], ["gbsa", '"w3x" $| "w7x"']],
    "aggregate": [["gbk ~ gbv[1:5000]", '"mean"']], "__aggregate": [["gbk ~ gbv[1:5000]", '"sum"']],
    "selif": [["gbm", "gbm[., 1] .> 0"]], "delif": [["gbm", "gbm[., 2] .> 0"]],
    "rankindx": [["gbv", "1"]], "conv": [["gbv[1:3000]", "gbv[1:2000]", "0", "0"]],
    "asdf": [["gbm", '"a" $| "b" $| "c" $| "d" $| "e"']], "ftostrc": [["gbv", '"%12.6lf"']],
    "strtof": [["ftostrc(gbv, \"%.17lg\")"]], "amean": [["areshape(gfv, 10|40|100)", "2"]],
    "asum": [["areshape(gfv, 10|40|100)", "3"]], "cumsumc": [["gbm"]], "movingave": [["gbv", "5"]],
    "isunique": [["gbk"]], "isrowunique": [["gbm"]], "indcv": [["gbsa[7]", "gbsa"]],
    "dttostr": [["20270101000000 + gbk * 100", '"YYYY-MO-DD HH:MI:SS"']],
    "posixtostrc": [["1798978245 + gbk * 3600", '"%Y-%m-%d %H"']],
    "strtodt": [["dttostr(20270101000000 + gbk * 100, \"YYYY-MO-DD HH:MI:SS\")", '"YYYY-MO-DD HH:MI:SS"']],
    "sprintf": [['"%8.3f|%d"', "gbv", "gbk"]], "ntos": [["gbv[1:2000]"]],
    "cdfn": [["gbv / 1000"]], "cdfchic": [["abs(gbv)", "3"]], "cdftvn": [["gbv / 1000", "gbv / 900", "gbv / 800", "0.1", "0.2", "0.3"]],
    "cdfbvn": [["gbv / 1000", "gbv / 700", "0.3"]], "cdfni": [["abs(gbv) / 1001"]],
}


def names(table_source):
    text = open(table_source, encoding="utf-8").read()
    return sorted(set(re.findall(r'\{"([A-Za-z_][A-Za-z0-9_]*)",\s*entry\(', text)))


def arg_name(prefix, k, expression):
    """The variable that holds argument k: sparse matrices have globals of
    their own, declared sparse."""
    return f"{prefix}s{k + 1}" if expression.startswith("gsp") else f"{prefix}{k + 1}"


def call_text(name, args, prefix):
    """The call with each argument given by a variable of its own."""
    return f"{name}({', '.join(arg_name(prefix, k, a) for k, a in enumerate(args))})"


def copies(args, prefix):
    return " ".join(f"{arg_name(prefix, k, a)} = {a};" for k, a in enumerate(args))


def call_digest(name, args, nret, prefix):
    """(statements, expression): the copies of the arguments and the call,
    and the digest of what the call gave."""
    call = call_text(name, args, prefix)
    if nret == 1:
        return copies(args, prefix), f"dg({call})"
    targets = [f"{prefix}r{j + 1}" for j in range(nret)]
    return (f"{copies(args, prefix)} {{ {', '.join(targets)} }} = {call};",
            ' $+ "&" $+ '.join(f"dg({t})" for t in targets))


class Probe:
    """An interactive torvik over the probe commands, one per line, each
    followed by its marker; a call that ends the session by a signal, an
    error of the session or a hang is skipped and the session started
    again after it."""

    def __init__(self, torvik, work, setup_path, limit):
        self.torvik, self.work, self.setup_path, self.limit = torvik, work, setup_path, limit

    def run(self, commands, differ=None):
        passed = set()
        first = 0
        while first < len(commands):
            # A line that ends in a semicolon goes on to the next one: each
            # command ends without one.
            lines = [f"run {self.setup_path}"]
            for k in range(first, len(commands)):
                lines.append(f'print "@@ {k}"')
                lines.append(commands[k])
            lines.append('print "@@ end"')
            env = dict(os.environ, HOME=self.work)
            env.pop("ORVIK_DECODED", None)
            p = subprocess.Popen([self.torvik, "-nb"], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 cwd=self.work, env=env, start_new_session=True, text=True)
            state = {"at": first - 1, "since": time.monotonic(), "end": False}

            def reader():
                for raw in p.stdout:
                    m = re.search(r"@@ (\d+|end)$", raw.rstrip("\n"))
                    if m and m.group(1) == "end":
                        state["end"] = True
                    elif m:
                        state["at"] = int(m.group(1))
                        state["since"] = time.monotonic()
                    m = re.search(r"@@(ok|diff) (\d+)$", raw.rstrip("\n"))
                    if m:
                        (passed if m.group(1) == "ok" else differ).add(int(m.group(2)))

            t = threading.Thread(target=reader, daemon=True)
            t.start()
            try:
                p.stdin.write("\n".join(lines) + "\n")
                p.stdin.close()
            except BrokenPipeError:
                pass
            while p.poll() is None:
                time.sleep(0.05)
                if time.monotonic() - state["since"] > self.limit:
                    os.killpg(p.pid, 9)
                    p.wait()
                    break
            t.join(5)
            if state["end"]:
                break
            first = max(state["at"], first) + 1
        return passed


def probe_commands(cases):
    out = []
    for k, (name, args, nret) in enumerate(cases):
        if nret == -1:
            # The call on a variable and on a fresh temporary of the same
            # elements (which the intrinsic may overwrite with its result).
            on_vars = call_text(name, args, "p")
            on_temps = f"{name}({', '.join(f'rev(rev(p{j + 1}))' if a == 'gsv' else f'p{j + 1}' for j, a in enumerate(args))})"
            out.append(f"{copies(args, 'p')} pv = {on_vars}; pw = {on_temps}; "
                       f'if same(pv, pw); print "@@ok {k}"; else; print "@@diff {k}"; endif')
            continue
        if nret == 0:
            out.append(f"{copies(args, 'p')} pv = {call_text(name, args, 'p')}; "
                       f"{copies(args, 'p')} if same({call_text(name, args, 'p')}, pv) "
                       f"and size(pv) <= {BIG_RESULT}; "
                       f'print "@@ok {k}"; endif')
            continue
        pre, digest = call_digest(name, args, nret, "p")
        out.append(f"{pre} pd = {digest}; {pre} pe = {digest}; "
                   f'if pd $== pe; print "@@ok {k}"; endif')
    return out


def big_case_code(k, name, args, repeats):
    """A case over large operands (nret 0): the main program's value first,
    which each task compares with its own result."""
    n = 8 * repeats
    out = [f'print "@@ {k}";', f"{copies(args, 'm')} gval = {call_text(name, args, 'm')};",
           f"rt = zeros({n}, 1); rb = zeros({4 * repeats}, 1);",
           f"threadfor i(1, {n}, 1);",
           f"    {copies(args, 'a')}",
           f"    rt[i] = same({call_text(name, args, 'a')}, gval);",
           "threadendfor;"]
    for b in range(1, 5):
        pre = f"b{b}x"
        out += ["threadbegin;",
                f"    for j{b}(1, {repeats}, 1);",
                f"        {copies(args, pre)}",
                f"        rb[{(b - 1) * repeats} + j{b}] = same({call_text(name, args, pre)}, gval);",
                "    endfor;",
                "threadend;"]
    out += ["threadjoin;",
            f'print "@@r {k} " $+ ftos(sumc(rt .== 0), "%*.*lf", 1, 0) $+ " " $+ '
            f'ftos(sumc(rb .== 0), "%*.*lf", 1, 0) $+ " (large operands)";']
    return out


def case_code(k, name, args, nret, repeats, tasks_first):
    """The statements of one case: the main program's call, the threadfor
    over 8 threads and the four blocks, then the report line."""
    if nret == 0:
        return big_case_code(k, name, args, repeats)
    n = 8 * repeats
    pre, digest = call_digest(name, args, nret, "m")
    main = f"{pre} gd = {digest};"
    pre, digest = call_digest(name, args, nret, "a")
    tasks = [f"rt = ftostrc(zeros({n}, 1), \"%1.0lf\"); rb = ftostrc(zeros({4 * repeats}, 1), \"%1.0lf\");",
             f"threadfor i(1, {n}, 1);",
             f"    {pre}",
             f"    rt[i] = {digest};",
             "threadendfor;"]
    for b in range(1, 5):
        pre, digest = call_digest(name, args, nret, f"b{b}x")
        tasks += ["threadbegin;",
                  f"    for j{b}(1, {repeats}, 1);",
                  f"        {pre}",
                  f"        rb[{(b - 1) * repeats} + j{b}] = {digest};",
                  "    endfor;",
                  "threadend;"]
    tasks.append("threadjoin;")
    report = (f'print "@@r {k} " $+ ftos(misses(rt, gd), "%*.*lf", 1, 0) $+ " " $+ '
              f'ftos(misses(rb, gd), "%*.*lf", 1, 0) $+ " main=" $+ gd $+ " task=" $+ '
              f'firstmiss(rt $| rb, gd);')
    body = (tasks + [main]) if tasks_first else ([main] + tasks)
    return [f'print "@@ {k}";'] + body + [report]


def program_text(cases, repeats, tasks_first):
    # 8 threads for threadfor; the BLAS on one thread in the main program as
    # in the workers (its sums' order, and so their last bits, follow its
    # thread count).
    out = ["call sysstate(42, 8 | 0);", "call sysstate(41, 1 | 1);", SETUP, DIGEST]
    for k, name, args, nret in cases:
        out += case_code(k, name, args, nret, repeats, tasks_first)
    out.append('print "@@ end";')
    return "\n".join(out) + "\n"


def run_program(torvik, path, cases, repeats, tasks_first, decoded, timeout):
    """{case index: problem} of one program over some cases; None when the
    run itself failed (a signal, an error, a hang, a sanitizer report)."""
    with open(path, "w") as f:
        f.write(program_text(cases, repeats, tasks_first))
    result = run(torvik, path, decoded, timeout)
    if result is None:
        return None, "the run did not end"
    rc, out, err = result
    if rc != 0 or re.search(r"error G\d+", err) or any(r in err for r in REPORTS) \
            or "@@ end" not in out:
        lines = [l for l in err.splitlines() if re.search(r"error|Sanitizer|#[0-4] ", l, re.I)]
        what = f"signal {-rc}" if rc < 0 else f"exit code {rc}"
        return None, what + ": " + " / ".join(lines[:10])
    problems = {}
    seen = set()
    for line in out.splitlines():
        m = re.match(r"@@r (\d+) (\d+) (\d+) (.*)$", line)
        if m:
            k = int(m.group(1))
            seen.add(k)
            if m.group(2) != "0" or m.group(3) != "0":
                problems[k] = (f"{m.group(2)} threadfor and {m.group(3)} block results differ: "
                               f"{m.group(4)[:300]}")
    for k, _, _, _ in cases:
        if k not in seen:
            problems[k] = "no result line"
    return problems, None


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    torvik, table, work = (os.path.abspath(a) for a in sys.argv[1:4])
    pattern = re.compile(sys.argv[4]) if len(sys.argv) > 4 else None
    os.makedirs(work, exist_ok=True)
    seed = int(os.environ.get("ORVIK_SWEEP_SEED", "1105"))
    sample = float(os.environ.get("ORVIK_SWEEP_SAMPLE", "1"))
    repeats = int(os.environ.get("ORVIK_SWEEP_REPEATS", "6"))
    timeout = float(os.environ.get("ORVIK_SWEEP_TIMEOUT", "120"))
    jobs = int(os.environ.get("ORVIK_SWEEP_JOBS", "4"))
    rng = random.Random(seed)
    start = time.monotonic()

    all_names = names(table)
    chosen, skipped = [], {}
    for n in all_names:
        reason = left_out(n)
        if reason:
            skipped.setdefault(reason, []).append(n)
        elif (not pattern or pattern.search(n)) and rng.random() < sample:
            chosen.append(n)

    setup_path = os.path.join(work, "setup.orv")
    with open(setup_path, "w") as f:
        f.write(SETUP + DIGEST)
    # Each set with one result and, where the intrinsic gives more, two to
    # four (hand-written sets) or two and three (the short generic sets).
    candidates = []
    for n in chosen:
        sets = HAND.get(n) or GENERIC
        for args in sets:
            for nret in ((1, 2, 3, 4) if n in HAND else (1,)):
                candidates.append((n, args, nret))
        # A vector of edge values on a variable and on a temporary (-1).
        for args in OWNED_SETS:
            candidates.append((n, args, -1))
        # Large operands: one result, compared whole (result count 0).
        for args in ([] if n in BIG_LEFT_OUT else BIG_HAND.get(n) or BIG_GENERIC):
            candidates.append((n, args, 0))
    # The probe in four sessions side by side.
    kept = {}
    owned = []

    def probe(part):
        differ = set()
        passed = Probe(torvik, work, setup_path, 20).run(probe_commands(part), differ)
        return part, passed, differ

    def probe_all(candidates):
        parts = [candidates[k::jobs] for k in range(jobs)]
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            results = list(pool.map(probe, parts))
        for part, passed, differ in results:
            for k in sorted(passed):
                name, args, nret = part[k]
                if nret >= 0:
                    kept.setdefault(name, []).append((args, nret))
            owned.extend(part[k] for k in sorted(differ))

    probe_all(candidates)
    # Then the generic sets of at most two arguments with two and three
    # results, for the names that none of the sets with one result fitted.
    probe_all([(n, args, nret) for n in chosen if n not in HAND
               and not any(a[1] > 0 for a in kept.get(n, []))
               for args in GENERIC if len(args) <= 2 for nret in (2, 3)])
    cases = []
    for n in chosen:
        # In the order of the table, one result count per set; at most KEEP
        # sets per name.
        small = [a for a in kept.get(n, []) if a[1] > 0]
        sets = sorted(small, key=lambda a: ((HAND.get(n) or GENERIC).index(a[0]), a[1]))
        taken = []
        for args, nret in sets:
            if args not in [t[0] for t in taken] and len(taken) < KEEP:
                taken.append((args, nret))
        big = [a for a in kept.get(n, []) if a[1] == 0]
        big.sort(key=lambda a: (BIG_HAND.get(n) or BIG_GENERIC).index(a[0]))
        taken += big[:1 if n not in BIG_HAND else 2]
        for args, nret in taken:
            cases.append((len(cases), n, args, nret))
    hand_failing = [n for n in chosen if n in HAND and HAND[n]
                    and not any(a[1] > 0 for a in kept.get(n, []))]
    probe_seconds = time.monotonic() - start

    batch = 30
    batches = [cases[k:k + batch] for k in range(0, len(cases), batch)]
    plans = [(b, rng.random() < 0.5, rng.random() < 0.8) for b in batches]
    failures = {}

    def run_batch(index, plan):
        part, tasks_first, decoded = plan
        path = os.path.join(work, f"batch{index}.ov")
        began = time.monotonic()
        problems, failed = run_program(torvik, path, part, repeats, tasks_first, decoded, timeout)
        if os.environ.get("ORVIK_SWEEP_VERBOSE"):
            print(f"note: program {index} ran {time.monotonic() - began:.1f} s", flush=True)
        found = {}
        if failed is None:
            for k, what in problems.items():
                found[k] = what
            return found, tasks_first, decoded
        # The whole run failed: one program per call names the failing ones.
        for case in part:
            one = os.path.join(work, f"case{case[0]}.ov")
            problems, failed = run_program(torvik, one, [case], repeats, tasks_first, decoded,
                                           timeout)
            if failed is not None:
                found[case[0]] = failed
            elif problems:
                found.update(problems)
        return found, tasks_first, decoded

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for found, tasks_first, decoded in pool.map(lambda ip: run_batch(*ip), enumerate(plans)):
            for k, what in found.items():
                _, name, args, nret = cases[k]
                order = "tasks first" if tasks_first else "main first"
                road = "decoded" if decoded else "words"
                failures[k] = (f"{call_text(name, args, 'x')} with x = {args}, {nret} results "
                               f"({order}, {road}): {what}")

    print(f"{len(all_names)} intrinsics, {sum(map(len, skipped.values()))} left out by rule, "
          f"{len(chosen)} tried, {len(kept)} with argument sets that run in the main program, "
          f"{len(cases)} calls in {len(batches)} programs, {len(failures)} failing "
          f"(seed {seed}, probe {probe_seconds:.0f} s, all {time.monotonic() - start:.0f} s)")
    for n, args, _ in sorted(owned):
        print(f"FAIL {n}({', '.join(args)}) on temporaries differs from the call on variables")
    for n in hand_failing:
        print(f"FAIL {n}: none of the argument sets written for it runs in the main program")
    for k in sorted(failures):
        print("FAIL " + failures[k])
    if os.environ.get("ORVIK_SWEEP_VERBOSE"):
        for n in chosen:
            if n not in kept:
                print(f"note: {n} ran with none of its argument sets")
    return 1 if failures or hand_failing or owned else 0


if __name__ == "__main__":
    sys.exit(main())
