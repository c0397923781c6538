#!/usr/bin/env python3
"""csvguessdialectf and csvguessdialect against a reference of the dialect
sniffer written here from its rules: the four quote patterns and their
counts, the doubled-quote pattern, the per-line character frequencies in
chunks of ten lines with the falling consistency, the preferred delimiters,
the blank lines skipped at a file's start and the combination of the two
guesses; with this system's own conventions (tabs at the ends of a line are
counted; a text without quoted fields takes the frequency guess).

A seeded generator writes samples of every delimiter, quote, line end and
leading blank lines, ragged rows and quoted fields holding delimiters and
doubled quotes, under the build tree; one program sniffs them all, by file
(with 200, 3 and 1 lines) and by text, and every dialect is compared.
Usage: dialect_sweep.py TORVIK SCRATCH [COUNT SEED]"""
import os
import random
import re
import shutil
import subprocess
import sys

PATS = [(rb'([^\w\r\n"\'])( ?)(["\']).*\3\1', {0:1,1:2,2:3}),
        (rb'(?:^|\r?\n)(["\']).*\1([^\w\r\n"\'])( ?)', {0:2,1:3,2:1}),
        (rb'([^\w\r\n"\'])( ?)(["\']).*\3(?:\Z|\r?\n)', {0:1,1:2,2:3}),
        (rb'(?:^|\r?\n)(["\']).*\1(?:\Z|\r?\n)', {2:1})]
PREF = [ord(','), 9, ord(';'), ord(' '), ord(':')]
def sc(c): return c - 256 if c > 127 else c
def defaults(): return dict(delimiter=0, quote=ord('"'), dq=0, sp=-1, skipped=0)
def esc(c):
    if c == 0: return b'\\0'
    b = bytes([c])
    return b'\\' + b if b in b'\\.^$|?*+()[]{}/' else b
def best(counter):
    return sorted(counter.items(), key=lambda kv: (-kv[1], sc(kv[0])))[0][0]
def sniff(text, allowed=()):
    d = defaults()
    for pat, roles in PATS:
        rx = re.compile(pat)
        quotes, delims, spaces = {}, {}, 0
        rest = text
        while True:
            m = rx.search(rest)
            if not m: break
            for role, g in roles.items():
                s = m.group(g)
                if s is None or s == b'' or s[0] == 0: continue
                c = s[0]
                if role == 0:
                    if allowed and c not in allowed: continue
                    delims[c] = delims.get(c, 0) + 1
                elif role == 2: quotes[c] = quotes.get(c, 0) + 1
                else: spaces += 1
            rest = rest[m.end():]
            if m.end() == 0 and not rest: break
        if quotes: break
    else:
        return d
    d['quote'] = best(quotes)
    if not delims:
        d['delimiter'] = 0; d['sp'] = 0; d['dq'] = 0
    else:
        dl = best(delims)
        d['delimiter'] = dl
        d['sp'] = 1 if delims[dl] == spaces else 0
        D, Q = esc(dl), esc(d['quote'])
        p = b'((' + D + b')|^|\r?\n)\\W*' + Q + b'[^' + D + b'\r\n]*' + Q + b'[^' + D + b'\r\n]*' + Q + b'\\W*((' + D + b')|\r?\n|\\Z)'
        d['dq'] = 1 if re.search(p, text) else 0
    return d
def split_lines(text):
    parts = re.split(rb'[\r\n]+', text)
    if parts and parts[-1] == b'': parts = parts[:-1]
    return parts
def space_after(line, c):
    n = line.count(bytes([c]))
    m = line.count(bytes([c]) + b' ')
    return 1 if n == m else 0
def guess(text, allowed=()):
    d = defaults()
    lines = split_lines(text)
    n = len(lines)
    if n == 0:
        d['delimiter'] = 0; d['sp'] = 0; return d
    k = min(10, n); start, end, total = 0, k, k
    freq = {}; mode = {}; cand = {}
    while True:
        for ln in lines[start:end]:
            s = ln.strip(b' \n\v\f\r')
            if not s: continue
            for c in range(127):
                cnt = s.count(bytes([c]))
                freq.setdefault(c, {})
                freq[c][cnt] = freq[c].get(cnt, 0) + 1
        for c in sorted(freq):
            m = freq[c]
            if len(m) == 1:
                (f, l), = m.items()
                if f == 0: continue
                mode[c] = (f, l)
            else:
                f, l = sorted(m.items(), key=lambda kv: (-kv[1], kv[0]))[0]
                mode[c] = (f, l - (sum(m.values()) - l))
        if not cand:
            cons = 1.0
            for _ in range(30):
                if cand or not mode: break
                for c in sorted(mode):
                    f, a = mode[c]
                    if f > 0 and a > 0 and a / total >= cons and (not allowed or c in allowed):
                        cand[c] = (f, a)
                cons -= 0.01
        if len(cand) == 1:
            c = next(iter(cand)); d['delimiter'] = c; d['sp'] = space_after(lines[0], c); return d
        start = end; end = min(end + k, n); total += k
        if start >= n: break
    if not cand:
        d['delimiter'] = 0; d['sp'] = 0; return d
    for c in PREF:
        if c in cand:
            d['delimiter'] = c; d['sp'] = space_after(lines[0], c); return d
    c = sorted(cand.items(), key=lambda kv: kv[1])[-1][0]
    d['delimiter'] = c; d['sp'] = space_after(lines[0], c); return d
def sniff_file(data, maxlines=200):
    sample = b''; skipped = 0; seen = False; count = 0
    lines = data.split(b'\n')
    if lines and lines[-1] == b'': lines = lines[:-1]
    for ln in lines[:max(0, maxlines)]:
        if not seen and ln.strip(b' \t\n\v\f\r') == b'':
            skipped += 1; continue
        seen = True
        sample += ln + b'\n'
    if not sample: return defaults()
    f = guess(sample, PREF); r = sniff(sample)
    d = defaults()
    if r['delimiter'] == f['delimiter']:
        d['delimiter'] = f['delimiter']; d['quote'] = r['quote']; d['dq'] = r['dq']
    elif f['delimiter'] != 0 and f['delimiter'] in PREF:
        d['delimiter'] = f['delimiter']; d['quote'] = f['quote']; d['dq'] = f['dq']
    else:
        d['delimiter'] = r['delimiter']; d['quote'] = f['quote']; d['dq'] = f['dq']
    d['sp'] = f['sp']
    if d['quote'] == 0: d['quote'] = ord('"')
    d['skipped'] = skipped
    return d


def text_dialect(data):
    """csvguessdialect: the quote patterns, and for a text in which they
    read no quoted field the frequency guess of its delimiter."""
    d = sniff(data)
    if d['delimiter'] == 0 and d['sp'] == -1:
        f = guess(data, PREF)
        if f['delimiter']:
            d['delimiter'], d['sp'], d['dq'] = f['delimiter'], f['sp'], 0
    return d


def main():
    torvik = os.path.abspath(sys.argv[1])
    work = os.path.join(os.path.abspath(sys.argv[2]), "readers_dialect_sweep")
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 20270104
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    rnd = random.Random(seed)

    def field():
        k = rnd.random()
        alph = 'ab1 2_x' + rnd.choice(['', ',', ';', '"', "'", '|', ':'])
        s = ''.join(rnd.choice(alph) for _ in range(rnd.randint(0, 5)))
        if k < 0.3:
            s = '"' + s.replace('"', '""') + '"'
        elif k < 0.4:
            s = "'" + s + "'"
        return s

    def sample():
        d = rnd.choice([',', ';', '\t', '|', ' ', ':', ', ', '#'])
        nl = rnd.choice(['\n', '\r\n', '\n\n'])
        cols = rnd.randint(1, 5)
        lines = []
        for _ in range(rnd.randint(0, 25)):
            c = cols if rnd.random() < 0.85 else rnd.randint(1, 6)
            lines.append(d.join(field() for _ in range(c)))
        lead = '\n' * rnd.choice([0, 0, 0, 1, 3]) + (' \n' if rnd.random() < 0.1 else '')
        return (lead + nl.join(lines) + (nl if rnd.random() < 0.8 else '')).encode()

    prog, expect, shown = [], [], []
    pick = 'dv = vals(chrs(1) $+ d); dv = dv[rows(dv)];'
    for i in range(count):
        data = sample()
        path = os.path.join(work, f"s{i}.csv")
        with open(path, "wb") as f:
            f.write(data)
        lines = rnd.choice([200, 200, 3, 1])
        prog.append(f'{{ d, q, dq, sp, sk }} = csvguessdialectf("{path}", {lines});')
        prog.append(pick + ' print sprintf("F %d %d %d %d %d", dv, vals(q), dq, sp, sk);')
        e = sniff_file(data, lines)
        expect.append("F %d %d %d %d %d" % (e['delimiter'] or 1, e['quote'], e['dq'], e['sp'],
                                            e['skipped']))
        shown.append(f"{path} with {lines} lines")
        codes = ','.join(str(b) for b in data)
        prog.append(f't = chrs({{ {codes} }});' if data else 't = "";')
        prog.append('{ d, q, dq, sp } = csvguessdialect(t);')
        prog.append(pick + ' print sprintf("T %d %d %d %d", dv, vals(q), dq, sp);')
        e = text_dialect(data)
        expect.append("T %d %d %d %d" % (e['delimiter'] or 1, e['quote'], e['dq'], e['sp']))
        shown.append(f"the text of {path}")
    program = os.path.join(work, "sniff.ov")
    with open(program, "w") as f:
        f.write("\n".join(prog) + "\n")
    run = subprocess.run([torvik, "-b", program], capture_output=True, text=True, timeout=300)
    got = [l.strip() for l in run.stdout.splitlines() if l.startswith(("F ", "T "))]
    bad = 0
    if len(got) != len(expect):
        print(f"FAIL: {len(got)} dialects printed of {len(expect)}")
        print(run.stdout[-2000:], run.stderr[-2000:])
        bad += 1
    for what, e, g in zip(shown, expect, got):
        if e != g:
            bad += 1
            if bad <= 20:
                print(f"FAIL {what}: expected '{e}', got '{g}'")
    print(f"{len(expect)} dialects compared, {bad} differ (delimiter quote doubled space skipped)")
    if bad == 0:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
