"""An independent reader of profrun's collector files, written from the
description of the report utility: it computes the procedure and line
reports that orvikprof must print, for comparison in orvikprof_test.py."""


def folded(text):
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in text)


class Profile:
    def __init__(self):
        self.files = {}
        self.procs = {}        # folded name -> [name, total, exclusive, calls]
        self.lines = {}        # (file, line) -> [time, start, count]
        self.stack = []
        self.last = None       # the last time stamp
        self.cur_file = 0
        self.cur_line = 0
        self.current = None    # key of the line being timed
        self.ret = None
        self.entered = False

    def proc(self, name):
        return self.procs.setdefault(folded(name), [name, 0.0, 0.0, 0.0])

    def close(self, t):
        if self.current is not None:
            rec = self.lines[self.current]
            rec[0] += t - rec[1]

    def visit(self, key, t, counted):
        rec = self.lines.setdefault(key, [0.0, 0.0, 0.0])
        rec[1] = t
        if counted:
            rec[2] += 1

    def stamp(self, t):
        # Time stamps never run backwards.
        if self.last is not None and t < self.last:
            t = self.last
        self.last = t
        return t

    def pop(self, t):
        entry_name, entry_t, f, l = self.stack.pop()
        elapsed = t - entry_t
        rec = self.proc(entry_name)
        rec[1] += elapsed
        rec[2] += elapsed
        if self.stack:
            self.proc(self.stack[-1][0])[2] -= elapsed
        return f, l

    def exit(self, name, t):
        # The nearest open entry of the name (any "(" name for a "(" exit);
        # what was entered after it is closed first; none: nothing happens.
        main = name.startswith("(")
        for i in range(len(self.stack) - 1, -1, -1):
            open_name = self.stack[i][0]
            if open_name.startswith("(") if main else folded(open_name) == folded(name):
                break
        else:
            return
        while len(self.stack) > i + 1:
            self.pop(t)
        self.ret = self.pop(t)
        if main and self.current is not None:
            self.close(t)
            self.current = None

    def finish(self):
        """Closes what is open at the last time stamp; True when something was."""
        if not self.stack:
            return False
        while self.stack:
            self.pop(self.last)
        if self.current is not None:
            self.close(self.last)
        self.current = None
        return True

    def feed(self, line):
        if line.startswith("! file "):
            number, _, name = line[7:].partition(" ")
            self.files[int(number)] = name
        elif line[:2] in ("+ ", "- ") and " " in line[2:]:
            name, _, rest = line[2:].partition(" ")
            t = self.stamp(float(rest))
            if line[0] == "+":
                self.proc(name)[3] += 1
                self.stack.append((name, t, self.cur_file, self.cur_line))
                self.entered = True
            else:
                self.exit(name, t)
                self.entered = False
        elif line.startswith("."):
            parts = line[1:].split()
            f = int(parts[0])
            self.cur_file = f
            if f == 0:
                return
            l, t = int(parts[1]), self.stamp(float(parts[2]))
            self.cur_line = l
            key = (f, l)
            if self.ret == key and l != 0:
                self.ret = None
                self.close(t)
                self.visit(key, t, False)
                self.current = key
            elif self.entered:
                self.visit(key, t, False)
                self.entered = False
            else:
                self.close(t)
                self.visit(key, t, True)
                self.current = key


def report(path, name_as_given, proc_order="dep", line_order="dtf",
           procs_on=True, lines_on=True, headers=True):
    p = Profile()
    with open(path, encoding="latin-1", newline="\n") as f:
        for line in f:
            if not line.endswith("\n"):
                break  # a record cut off by the end of the file
            p.feed(line.rstrip("\r\n"))
    p.finish()
    out = []
    if procs_on:
        if headers:
            out.append("=" * 78)
            if 1 in p.files:
                out.append("   Program file:        %s" % p.files[1])
            out.append("   Collector data file: %s" % name_as_given)
            out.append("=" * 78)
            out.append("")
            out.append("      exclusive       total           times       procedure")
            out.append("      time            time            called      name")
            out.append("-" * 78)
        procs = sorted(p.procs.values(), key=lambda r: folded(r[0]))

        def pkey(r):
            k = ""
            for c in proc_order:
                k += {"e": "%14.6f " % (r[2] / 1e6), "t": "%14.6f " % (r[1] / 1e6),
                      "c": "%14.0f " % r[3], "p": "%-40s " % r[0]}.get(c, "")
            return k
        for r in _sort(procs, pkey, proc_order):
            out.append("%14.6f  %14.6f  %12.0f      %s" % (r[2] / 1e6, r[1] / 1e6, r[3], r[0]))
    if lines_on and p.lines:
        if headers:
            out.append("")
            out.append("        time         count   line   file")
            out.append("-" * 78)
        recs = [(k, v) for k, v in sorted(p.lines.items())]

        def lkey(kv):
            (f, l), (t, _, c) = kv
            k = ""
            for ch in line_order:
                k += {"t": "%14.6f " % (t / 1e6), "c": "%14.0f " % c, "l": "%6d " % l,
                      "f": "%-1025s " % p.files.get(f, "")}.get(ch, "")
            return k
        for (f, l), (t, _, c) in _sort(recs, lkey, line_order):
            if c > 0:
                out.append("%14.6f  %10.0f  %5d   %s" % (t / 1e6, c, l, p.files.get(f, "")))
    if headers:
        out.append("")
    return "".join(line + "\n" for line in out)


def _sort(items, key, order):
    # Python's sort is stable in both directions: equal keys keep the table's
    # order (procedures by name, lines by file and line number).
    return sorted(items, key=lambda it: folded(key(it)), reverse="a" not in order)
