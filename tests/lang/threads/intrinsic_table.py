#!/usr/bin/env python3
"""A table of intrinsic calls from every family, each run by the tasks of a
threadfor loop and of thread blocks and again in a plain for loop: the calls
read shared globals that no task writes, and each iteration or block stores
a digest of its result in its own element of a result (r[i] = ...). The
program runs the tasks first (the workspace's caches, tables and handles are
cold when the tasks meet them), then the plain loop; every digest of the
tasks must equal the plain loop's, the run must end in time, by no signal,
with no error, and the decoded runner must print what the words print
(ORVIK_DECODED=0 runs the words).

The programs are made from a seed (ORVIK_SWEEP_SEED, default 1104): the
number of iterations, the thread count and the operands an iteration picks
change from round to round. Every call runs once on each road in the first
round, with ORVIK_SWEEP_ITERATIONS (default 200) iterations; more rounds run
until ORVIK_SWEEP_SECONDS (default 8) have passed.

Usage: intrinsic_table.py TORVIK WORKDIR [NAME-PATTERN]"""
import os
import random
import re
import subprocess
import sys
import time

# Each entry: (family, name, statements). The statements assign {t}, the
# value whose digest the iteration stores; {t} and names that begin with it
# are each task's own. {i} is the iteration (or block) number, {f} a file
# name of this iteration's own in the work folder, {p} a number the seed
# picks for the whole run.
TABLE = [
    # numbers
    ("numbers", "arith", "{t} = g[1 + {i} % 20, .] * 2 + sqrt({i}) - g[1 + ({i} + {p}) % 20, .] ./ 3;"),
    ("numbers", "inv", "{t} = inv(gm + eye(3) * {i});"),
    ("numbers", "det", "{t} = det(gm + eye(3) * ({i} % 7));"),
    ("numbers", "chol", "{t} = chol(gm'gm + eye(3) * {i});"),
    ("numbers", "eigh", "{t} = eigh(gm'gm + eye(3) * ({i} % 5));"),
    ("numbers", "svds", "{t} = svds(gm + {i});"),
    ("numbers", "special", "{t} = lngamma(g[., 1] + {i}) + exp(-g[., 2]) + fmod({i}, 7) + round(g[., 3] * 100) + floor({i} / 3);"),
    ("numbers", "solve", "{t} = (gm + eye(3) * {i}) / (1 | 2 | {i});"),
    ("numbers", "fft", "{t} = real(fft(g[., 1] + {i}));"),
    ("numbers", "cumsum", "{t} = cumsumc(g[., 1 + {i} % 3]);"),
    # strings
    ("strings", "case", "{t} = upper(gs $+ chrs(65 + {i} % 26)) $+ lower(\"ABC\");"),
    ("strings", "search", "{t} = strindx(gs, \"a\", 1 + {i} % 5) ~ strrindx(gs, \"a\") ~ strlen(gs);"),
    ("strings", "sect", "{t} = strsect(gs, 1 + {i} % 9, 4) $+ strreplace(gs, \"a\", chrs(97 + {i} % 26));"),
    ("strings", "trim", "{t} = strtrim(\"  \" $+ gs $+ \"  \") $+ strtrunc(gs, 1 + {i} % 6);"),
    ("strings", "split", "{t} = strsplit(gs, \",\");"),
    ("strings", "starts", "{t} = startsWith(gsa, \"b\") ~ endsWith(gsa, \"a\");"),
    # string arrays
    ("string arrays", "sortcc", "{t} = sortcc(gsa $+ chrs(65 + {i} % 3), 1);"),
    ("string arrays", "unique", "{t} = unique(gsa $| chrs(97 + {i} % 4));"),
    ("string arrays", "join", "{t} = (gsa $+ \"x\") $~ (\"y\" $+ gsa);"),
    ("string arrays", "convert", "{t} = cvtosa(ftocv(seqa({i}, 1, 3), 1, 0)) $+ gsa[1 + {i} % 4];"),
    ("string arrays", "padded", "{t} = strsplitpad(\"a b,c\" $+ chrs(32) $+ gsa[1 + {i} % 4], 4);"),
    # dates
    ("dates", "dttostr", "{t} = dttostr(20270104123000 + {i}, \"YYYY-MO-DD HH:MI:SS\");"),
    ("dates", "strtodt", "{t} = strtodt(\"2027-01-\" $+ ftos(10 + {i} % 18, \"%*.*lf\", 1, 0), \"YYYY-MO-DD\");"),
    ("dates", "posix", "{t} = posixtostrc(86400 * {i}, \"%Y-%m-%d\") $+ ftos(dttoposix(20270104000000 + {i}), \"%*.*lf\", 1, 0);"),
    ("dates", "seqadt", "{t} = seqadt(20270101000000, 1 + {i} % 3, \"days\", 4);"),
    ("dates", "parts", "{t} = dtYear(20270104123000) ~ dtMonth(20270104123000) ~ dtDayName(20270104123000 + {i} * 1000000);"),
    ("dates", "diff", "{t} = timediffdt(20270104123000, 20260104123000 + {i}, \"seconds\");"),
    # sorting
    ("sorting", "sortc", "{t} = sortc(g, 1 + {i} % 3);"),
    ("sorting", "sorthc", "{t} = sorthc(g, 1 + {i} % 3);"),
    ("sorting", "sortind", "{t} = sortind(g[., 1 + {i} % 3]) ~ rankindx(g[., 1], 1);"),
    ("sorting", "sortmc", "{t} = sortcc(ftostrc(gk, \"%1.0lf\"), 1 + {i} % 2);"),
    ("sorting", "rev", "{t} = rev(sortc(g[., 2] + {i}, 1));"),
    # sets
    ("sets", "union", "{t} = union(gk[., 1], gk[., 2] + {i} % 3, 1);"),
    ("sets", "intersect", "{t} = unique(gk[., 1] | {i} % 11, 1);"),
    ("sets", "member", "{t} = ismember(1 + {i} % 9, gk[., 1]) ~ indnv(3, gk[., 1]);"),
    ("sets", "uniqindx", "{t} = uniqindx(gk[., 1] + {i} % 2, 1);"),
    ("sets", "counts", "{t} = counts(gk[., 1], seqa(1, 1, 9));"),
    # statistics
    ("statistics", "meanc", "{t} = meanc(g + {i}) ~ stdc(g) ~ maxc(g) ~ minc(g);"),
    ("statistics", "moment", "{t} = moment(g + {i}, 0);"),
    ("statistics", "median", "{t} = maxindc(g + {i}) ~ minindc(g) ~ prodc(g) ~ sumc(g);"),
    ("statistics", "aggregate", "{t} = aggregate(g[., 1] ~ gk[., 1], \"mean\");"),
    ("statistics", "corr", "{t} = modec(gk[., 1] + {i} % 2);"),
    ("statistics", "movingave", "{t} = movingave(g[., 1], 1 + {i} % 4);"),
    # distributions
    ("distributions", "cdfn", "{t} = cdfn(g[., 1] * {i} / 50) ~ cdfni(g[., 2] * 0.9 + 0.05) ~ pdfn(g[., 3]);"),
    ("distributions", "chi", "{t} = cdfchic(g[., 1] * 5, 1 + {i} % 7) ~ cdfbeta(g[., 2], 2, 3) ~ cdftc(g[., 3], 1 + {i} % 9);"),
    ("distributions", "gamma", "{t} = cdfgam(1 + {i} % 4, g[., 1] * 3) ~ cdfpoisson({i} % 6, g[., 2] * 4 + 0.1);"),
    ("distributions", "bvn", "{t} = cdfbvn(g[., 1], g[., 2], 0.3) ~ cdftvn(g[., 1], g[., 2], g[., 3], 0.1, 0.2, 0.3);"),
    ("distributions", "rndstate", "{{ {t}, {t}s }} = rndn(3, 2, 1000 + {i}); {{ {t}u, {t}s }} = rndu(2, 2, {t}s); {t} = {t} | {t}u;"),
    ("distributions", "rndkind", "{{ {t}, {t}s }} = rndgamma(3, 1, 2, 1, 77 + {i}); {{ {t}p, {t}s }} = rndpoisson(3, 1, 4, {t}s); {t} = {t} | {t}p;"),
    # dataframes and their metadata
    ("dataframes", "names", "{t} = getcolnames(gdf) $+ ftos({i}, \"%*.*lf\", 1, 0);"),
    ("dataframes", "select", "{t} = gdf[1 + {i} % 6, \"b\" $| \"a\"];"),
    ("dataframes", "labels", "{{ {t}, {t}v }} = getcollabels(gcat, 1); {t} = {t} $+ ftostrc({t}v, \"%1.0lf\");"),
    ("dataframes", "asdf", "{t} = getcolnames(asdf(g[., 1:2] * {i}, \"x\" $| \"y\"));"),
    ("dataframes", "setnames", "{t} = getcolnames(setcolnames(gdf, \"q\" $+ ftos({i} % 5, \"%*.*lf\", 1, 0), 1));"),
    ("dataframes", "types", "{t} = __getcoltypes(gdf)' ~ hasmetadata(gcat) ~ {i};"),
    ("dataframes", "sortdf", "{t} = sortc(gdf, 1 + {i} % 2);"),
    ("dataframes", "selif", "{t} = selif(gdf, gdf[., 1] .> 0.5 * ({i} % 2));"),
    ("dataframes", "dfcopy", "{t} = getcolnames(copymetadata(g[1:6, 1:2] * {i}, gdf));"),
    # Cells of category columns read by one scalar subscript, which the
    # tasks' stores into rt must not turn into plain codes; then operators
    # that turn texts into a shared column's keys, and a task's own copy of
    # a shared column given a new label.
    ("dataframes", "catcol", "{t} = gcat[1 + {i} % 4] $+ \"\";"),
    ("dataframes", "catrow", "{t} = grow[1 + {i} % 3] $+ \"|\" $+ grow[1, 1 + {i} % 3];"),
    ("dataframes", "catcompare", "{t}c = gcat[1 + {i} % 4]; {t} = ({t}c $== \"k1\") ~ ({t}c .$== \"m1\") ~ ({t}c $< \"m1\") ~ (gcat .$== \"n1\")';"),
    ("dataframes", "catstore", "{t} = relabel(gcat, 1 + {i} % 4, \"z\" $+ ftos({i} % 5, \"%*.*lf\", 1, 0)) $+ relabel(gcat, 1 + {i} % 4, \"k1\");"),
    ("dataframes", "catupper", "{t} = upper(gcat) $+ \"\";"),
    ("dataframes", "catmember", "{t} = ismember(gcat, \"m1\" $| \"n1\")' ~ indcv(\"n1\", gcat);"),
    # sparse matrices
    ("sparse", "dense", "{t} = sptodense(gsp * (1 + {i} % 3));"),
    ("sparse", "sub", "{t} = vecr(sptodense(spsubmat(gsp, 1 | 2, 2 | 3)))' ~ spnumnze(gsp);"),
    ("sparse", "product", "{t} = sptodense(gsp * gsp') + {i};"),
    ("sparse", "solve", "{t} = spsol(g[1:4, 1] + {i}, gsp + speye(4));"),
    ("sparse", "create", "{t} = sptodense(densetosp(eye(3) * {i}, 0) + speye(3));"),
    # N-d arrays
    ("N-d arrays", "reshape", "{t} = arraytomat(areshape(seqa({i}, 1, 8), 2|2|2)[1, ., .]);"),
    ("N-d arrays", "amean", "{t} = amean(ga, 1 + {i} % 3);"),
    ("N-d arrays", "asum", "{t} = asum(ga * {i}, 3);"),
    ("N-d arrays", "atranspose", "{t} = getorders(atranspose(ga, 3|1|2))' ~ vecr(arraytomat(atranspose(ga, 3|1|2)[1, ., .]))';"),
    ("N-d arrays", "getarray", "{t} = getmatrix(ga, 1 + {i} % 2) ~ getorders(aconcat(ga, ga, 1 + {i} % 3));"),
    ("N-d arrays", "amult", "{t} = arraytomat(amult(ga, atranspose(ga, 1|3|2))[2, ., .]);"),
    # structures
    ("structures", "copy", "struct P {t}q; {t}q = gpst; {t}q.v = {t}q.v + {i}; {t}q.name = {t}q.name $+ \"x\"; {t} = sumc({t}q.v) ~ strlen({t}q.name);"),
    ("structures", "array", "{t} = sumc(gparr[1 + {i} % 3].v) ~ strlen(gparr[1 + {i} % 3].name);"),
    # files and archives, each task its own file
    ("files", "stream", "{t}h = fopen({f} $+ \".txt\", \"w\"); call fputs({t}h, \"line \" $+ ftos({i}, \"%*.*lf\", 1, 0) $+ \"\\n\" $+ gs); call close({t}h); {t}h = fopen({f} $+ \".txt\", \"r\"); {t} = fgetsa({t}h, 5); call close({t}h);"),
    ("files", "structfile", "struct P {t}p; {t}p = gpst; {t}p.v = {t}p.v * {i}; {t}r = savestruct({t}p, {f} $+ \".fsr\"); {{ {t}p, {t}r }} = loadstruct({f} $+ \".fsr\", \"P\"); {t} = {t}p.v;"),
    ("files", "archive", "{t}r = odacreate({f} $+ \".oda\", 1); {t}r = odawrite({f} $+ \".oda\", g * {i}, \"g\"); {t} = odaread({f} $+ \".oda\", \"g\");"),
    ("files", "dataset", "{t}r = datasave({f} $+ \".fmt\", g[., 1:2] + {i}); {t} = dataload({f} $+ \".fmt\");"),
    ("files", "info", "{t}h = fopen({f} $+ \".inf\", \"w\"); call fputs({t}h, gs); call close({t}h); {t} = filesa({f} $+ \".inf\") $+ \"\"; {t} = strlen({t}) ~ deletefile({f} $+ \".inf\");"),
    ("files", "csv", "{t}h = fopen({f} $+ \".csv\", \"w\"); call fputs({t}h, \"a,b\\n1,\" $+ ftos({i}, \"%*.*lf\", 1, 0) $+ \"\\n2,3\\n\"); call close({t}h); {t} = loadd({f} $+ \".csv\");"),
    # text formatting
    ("formatting", "ntos", "{t} = ntos(g[1 + {i} % 20, .] * {i}) $+ ntos({i}, 4);"),
    ("formatting", "sprintf", "{t} = sprintf(\"%8.3f|%-5d|%s|%e\", g[1 + {i} % 20, 1], {i}, gs, {i} / 7);"),
    ("formatting", "ftos", "{t} = ftos(g[1 + {i} % 20, 1] * {i}, \"%*.*lf\", 12, 1 + {i} % 8) $+ ftos(-{i}, \"%*.*e\", 1, 3);"),
    ("formatting", "ftostrc", "{t} = ftostrc(g[., 1] * {i}, \"%10.4lf\");"),
    ("formatting", "ftocv", "{t} = ftocv(seqa({i}, 1, 4), 3, 0) $+ cvtos(ftocv({i}, 1, 0));"),
    ("formatting", "formatstr", "{t} = __formatstr(\"{}|{}\", \"d\" $| \"s\", \"\", \"\", \"\", {i}, gs);"),
    # parsing
    ("parsing", "strtof", "{t} = strtof(\"2.5\" $| ftos({i}, \"%*.*lf\", 1, 0) $| \"1e3\")' ~ stof(\"3 4 \" $+ ftos({i}, \"%*.*lf\", 1, 0))';"),
    ("parsing", "tokenize", "{{ {t}, {t}k }} = tokenizeinstruction(\"a = b + \" $+ ftos({i}, \"%*.*lf\", 1, 0) $+ \";\"); {t} = {t} $+ ftostrc({t}k, \"%1.0lf\");"),
    ("parsing", "guessdate", "{t} = guessdateformat(\"2027-01-\" $+ ftos(10 + {i} % 18, \"%*.*lf\", 1, 0));"),
    ("parsing", "dialect", "{{ {t}, {t}q, {t}d, {t}s }} = csvguessdialect(\"a;b;c\\n1;2;\" $+ ftos({i}, \"%*.*lf\", 1, 0) $+ \"\\n4;5;6\\n\");"),
    ("parsing", "urlencode", "{t} = urlencode(\"a b&c=\" $+ ftos({i}, \"%*.*lf\", 1, 0));"),
    # regex
    ("regex", "match", "{t} = __regex_match(\"^[a-z]+\" $+ ftos({i} % 10, \"%*.*lf\", 1, 0), gsa $+ ftos({i} % 7, \"%*.*lf\", 1, 0));"),
    ("regex", "replace", "{t} = __regex_replace(gs $+ ftos({i}, \"%*.*lf\", 1, 0), \"([a-z])([0-9]+)\", \"\\\\2\\\\1\");"),
    ("regex", "patterns", "{t} = __regex_match(\"(a|b){\" $+ ftos(1 + {i} % 40, \"%*.*lf\", 1, 0) $+ \"}\", \"ab\" $| \"aab\");"),
    # JSON
    ("JSON", "parse", "{t} = __jsonparse(\"{\\\"k\\\": \" $+ ftos({i}, \"%*.*lf\", 1, 0) $+ \", \\\"s\\\": \\\"x\\\"}\");"),
    ("JSON", "records", "{t} = __jsonparse(\"[{\\\"a\\\": 1, \\\"b\\\": \\\"p\\\"}, {\\\"a\\\": \" $+ ftos({i}, \"%*.*lf\", 1, 0) $+ \", \\\"b\\\": \\\"q\\\"}]\");"),
    ("JSON", "dump", "{t} = __jsondump(gdf[1 + {i} % 6, .]);"),
    # eval and the workspace by name
    ("eval", "eval", "{t} = eval(\"call sumc(gm + \" $+ ftos({i}, \"%*.*lf\", 1, 0) $+ \");\");"),
    ("eval", "library", "{t} = eval(gcalls[1 + {i} % 4]);"),
    ("eval", "varget", "{t} = varget(\"gm\") + {i};"),
]

# Calls that still fail now and then (a few runs in a hundred), left out of
# the table until they are mended; ORVIK_SWEEP_OPEN=1 runs them too.
OPEN = [
]

SETUP = """rndseed 20270104;
g = rndu(20, 3);
gm = g[1:3, .];
gk = 1 + floor(9 * rndu(20, 2));
gs = "alpha1,beta22;gamma333 delta";
gsa = "banana" $| "apple" $| "cherry" $| "date";
gdf = asdf(g[1:6, 1:2], "a" $| "b");
gcat = asdf("k1" $| "m1" $| "k1" $| "n1", "c1");
grow = asdf("p" $~ "q" $~ "r", "x" $~ "y" $~ "z");
proc (1) = relabel(x, k, s);
    x[k] = s;
    retp(x);
endp;
sparse matrix gsp;
gsp = densetosp(eye(4) + (seqa(1, 1, 4) .== seqa(2, 1, 4)') * 3, 0);
ga = areshape(seqa(1, 1, 24), 2|3|4);
struct P { matrix v; string name; };
struct P gpst, gparr;
gpst.v = seqa(1, 1, 3); gpst.name = "base";
gparr = gpst;
gparr = gparr ~ gpst;
gparr = gparr ~ gpst;
gparr[2].v = 5; gparr[3].name = "third";
gcalls = "call dtquarter(20270104000000);" $| "call cumsumc(1|2|3);" $|
         "call strtrim(gs);" $| "call movingave(seqa(1, 1, 5), 2);";
"""

# The digest of a value: its kind, its shape, its column names and every
# element, doubles to 17 digits, so that every difference shows.
DIGEST = r"""proc (1) = dg(x);
    local t, s, k, v;
    t = type(x);
    if t == 13;
        retp("s:" $+ x);
    endif;
    s = ftos(t, "%*.*lf", 1, 0) $+ ":";
    if t == 21;
        v = getorders(x);
        for k(1, rows(v), 1);
            s = s $+ ftos(v[k], "%*.*lf", 1, 0) $+ ",";
        endfor;
        x = arraytomat(areshape(x, prodc(v) | 1));
    endif;
    if t == 38;
        x = sptodense(x);
    endif;
    s = s $+ ftos(rows(x), "%*.*lf", 1, 0) $+ "x" $+ ftos(cols(x), "%*.*lf", 1, 0);
    if t == 15;
        for k(1, rows(x) * cols(x), 1);
            s = s $+ "|" $+ x[1 + floor((k - 1) / cols(x)), 1 + (k - 1) % cols(x)];
        endfor;
        retp(s);
    endif;
    if hasmetadata(x);
        v = getcolnames(x);
        for k(1, rows(v), 1);
            s = s $+ "#" $+ v[k];
        endfor;
        x = asmatrix(x);
    endif;
    if iscplx(x);
        s = s $+ "c";
        x = real(x) ~ imag(x);
    endif;
    v = vecr(x);
    for k(1, rows(v), 1);
        if ismiss(v[k]);
            s = s $+ "|.";
        else;
            s = s $+ "|" $+ ftos(v[k], "%*.*lg", 1, 17);
        endif;
    endfor;
    retp(s);
endp;
proc (1) = same(x, y);
    local t, o;
    t = type(x);
    if t /= type(y);
        retp(0);
    endif;
    if t == 13;
        retp(x $== y);
    endif;
    if t == 21;
        o = getorders(x);
        if rows(o) /= rows(getorders(y));
            retp(0);
        endif;
        if not (o == getorders(y));
            retp(0);
        endif;
        x = arraytomat(areshape(x, prodc(o) | 1));
        y = arraytomat(areshape(y, prodc(o) | 1));
    endif;
    if t == 38;
        x = sptodense(x);
        y = sptodense(y);
    endif;
    if rows(x) /= rows(y) or cols(x) /= cols(y);
        retp(0);
    endif;
    if t == 15;
        retp(x $== y);
    endif;
    if hasmetadata(x) /= hasmetadata(y);
        retp(0);
    endif;
    if hasmetadata(x);
        if not (getcolnames(x) $== getcolnames(y));
            retp(0);
        endif;
        x = asmatrix(x);
        y = asmatrix(y);
    endif;
    if iscplx(x) /= iscplx(y);
        retp(0);
    endif;
    if iscplx(x);
        x = real(x) ~ imag(x);
        y = real(y) ~ imag(y);
    endif;
    retp(ftostrc(vecr(x), "%.17lg") $== ftostrc(vecr(y), "%.17lg"));
endp;
proc (1) = size(x);
    if type(x) == 21;
        retp(prodc(getorders(x)));
    endif;
    if type(x) == 13;
        retp(1);
    endif;
    retp(rows(x) * cols(x));
endp;
proc (1) = misses(r, d);
    local k, n;
    n = 0;
    for k(1, rows(r), 1);
        if r[k] $/= d;
            n = n + 1;
        endif;
    endfor;
    retp(n);
endp;
proc (1) = firstmiss(r, d);
    local k;
    for k(1, rows(r), 1);
        if r[k] $/= d;
            retp(r[k]);
        endif;
    endfor;
    retp("");
endp;
"""

BLOCKS = 4
ITERATIONS = [150, 240, 300, 400]


def body_lines(statements, i, t, f, p):
    s = statements.replace("{t}", t).replace("{i}", i).replace("{f}", f).replace("{p}", str(p))
    return s.replace("{{", "{").replace("}}", "}")


def program(entry, work, n, threads, p):
    family, name, statements = entry
    stem = os.path.join(work, re.sub(r"\W", "_", f"{family}_{name}"))
    file_of = lambda tag, i: f'("{stem}_{tag}" $+ ftos({i}, "%*.*lf", 1, 0))'
    out = [f"call sysstate(42, {threads} | 0);", SETUP, DIGEST]
    out.append(f'rt = ftostrc(zeros({n}, 1), "%1.0lf"); rb = ftostrc(zeros({BLOCKS}, 1), "%1.0lf");')
    out.append('rs = rt; rp = rb;')
    out.append(f"threadfor i(1, {n}, 1);")
    out.append("    " + body_lines(statements, "i", "tv", file_of("t", "i"), p))
    out.append("    rt[i] = dg(tv);")
    out.append("threadendfor;")
    for k in range(1, BLOCKS + 1):
        out.append("threadbegin;")
        out.append("    " + body_lines(statements, str(k), f"tb{k}", file_of("b", k), p))
        out.append(f"    rb[{k}] = dg(tb{k});")
        out.append("threadend;")
    out.append("threadjoin;")
    out.append(f"for i(1, {n}, 1);")
    out.append("    " + body_lines(statements, "i", "tv", file_of("s", "i"), p))
    out.append("    rs[i] = dg(tv);")
    out.append("endfor;")
    for k in range(1, BLOCKS + 1):
        out.append("    " + body_lines(statements, str(k), f"tb{k}", file_of("c", k), p))
        out.append(f"rp[{k}] = dg(tb{k});")
    out.append('print "threadfor";')
    out.append(f"for i(1, {n}, 1); print rt[i]; endfor;")
    out.append('print "for";')
    out.append(f"for i(1, {n}, 1); print rs[i]; endfor;")
    out.append('print "blocks";')
    out.append(f"for i(1, {BLOCKS}, 1); print rb[i]; endfor;")
    out.append('print "plain";')
    out.append(f"for i(1, {BLOCKS}, 1); print rp[i]; endfor;")
    return "\n".join(out) + "\n"


REPORTS = ("ERROR: AddressSanitizer", "WARNING: ThreadSanitizer", "ERROR: LeakSanitizer",
           "runtime error:", "double free", "corrupted")


def run(torvik, path, decoded, timeout, threads=None):
    env = dict(os.environ, OMP_NUM_THREADS=threads or os.environ.get("OMP_NUM_THREADS", "4"))
    env.pop("ORVIK_DECODED", None)
    if not decoded:
        env["ORVIK_DECODED"] = "0"
    try:
        p = subprocess.run([torvik, "-nb", "-b", path], env=env, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return p.returncode, p.stdout, p.stderr


def sections(out):
    parts = {}
    current = None
    for line in out.splitlines():
        if line in ("threadfor", "for", "blocks", "plain"):
            current = line
            parts[current] = []
        elif current:
            parts[current].append(line)
    return parts


def check(entry, result):
    """The problem of one run, or None."""
    if result is None:
        return "the run did not end"
    rc, out, err = result
    if rc < 0:
        return f"ended by signal {-rc}"
    if rc != 0 or "Program execute failed" in err or re.search(r"error G\d+", err) or \
            any(r in err for r in REPORTS):
        lines = [l for l in err.splitlines() if "error" in l.lower() or "sanitizer" in l.lower()
                 or l.startswith("\t")]
        return f"exit code {rc}, errors: " + " / ".join(lines[:8])
    parts = sections(out)
    if set(parts) != {"threadfor", "for", "blocks", "plain"}:
        return "output incomplete"
    for tasks, plain in (("threadfor", "for"), ("blocks", "plain")):
        bad = [k + 1 for k, (a, b) in enumerate(zip(parts[tasks], parts[plain])) if a != b]
        if len(parts[tasks]) != len(parts[plain]) or bad:
            k = bad[0] - 1 if bad else 0
            return (f"{tasks} differs from {plain} in {len(bad)} of {len(parts[plain])} "
                    f"(first, {bad[:1]}): {parts[tasks][k:k + 1]!r} against {parts[plain][k:k + 1]!r}")
    return None


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    torvik, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    pattern = re.compile(sys.argv[3]) if len(sys.argv) > 3 else None
    os.makedirs(work, exist_ok=True)
    seed = int(os.environ.get("ORVIK_SWEEP_SEED", "1104"))
    budget = float(os.environ.get("ORVIK_SWEEP_SECONDS", "8"))
    timeout = float(os.environ.get("ORVIK_SWEEP_TIMEOUT", "60"))
    first = int(os.environ.get("ORVIK_SWEEP_ITERATIONS", "200"))
    # ORVIK_SWEEP_ROADS=decoded runs the decoded road alone (the slow trees).
    roads = (True,) if os.environ.get("ORVIK_SWEEP_ROADS") == "decoded" else (True, False)
    rng = random.Random(seed)
    calls = TABLE + (OPEN if os.environ.get("ORVIK_SWEEP_OPEN") == "1" else [])
    # ORVIK_SWEEP_SKIP names families ("eval") or calls ("files csv") left
    # out, comma-separated: the sanitizer stage leaves out those whose races
    # doc/limits.md names.
    skip = set(filter(None, os.environ.get("ORVIK_SWEEP_SKIP", "").split(",")))
    table = [e for e in calls if (not pattern or pattern.search(f"{e[0]} {e[1]}"))
             and e[0] not in skip and f"{e[0]} {e[1]}" not in skip]
    start = time.monotonic()
    failures = {}
    runs = 0
    round_no = 0
    while round_no == 0 or time.monotonic() - start < budget:
        for entry in table:
            if round_no > 0 and time.monotonic() - start >= budget:
                break
            n = rng.choice(ITERATIONS) if round_no else first
            threads = rng.choice([2, 3, 4, 8])
            p = rng.randrange(1, 100)
            key = f"{entry[0]} {entry[1]}"
            path = os.path.join(work, re.sub(r"\W", "_", key) + ".ov")
            with open(path, "w") as f:
                f.write(program(entry, work, n, threads, p))
            results = [run(torvik, path, d, timeout) for d in roads]
            runs += len(roads)
            problem = next((p for p in (check(entry, r) for r in results) if p), None)
            if not problem and len(results) == 2 and results[0][1] != results[1][1]:
                problem = "the decoded runner's output differs from the words'"
            if problem and key not in failures:
                failures[key] = f"{key} ({n} iterations, {threads} threads, {path}): {problem}"
        round_no += 1
    families = len({e[0] for e in table})
    print(f"{len(table)} calls of {families} families, {runs} runs in {round_no} rounds, "
          f"{len(failures)} failing (seed {seed})")
    for text in failures.values():
        print("FAIL " + text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
