#!/usr/bin/env python3
"""Elements of a string array compared with constant texts.

    element_text_compares.py TORVIK WORKDIR [SEED [COUNT]]

Generates COUNT (default 20) programs from SEED (default 178), each a string
array of random texts (0 to 40 characters, many of them sharing a start or
an end, of one length or neighbouring ones, so that a text compared beyond
its end or a word short of it shows) and a loop whose body compares
its element k with constant texts through procedures that compare their two
string parameters ($==, $/=, $!=, the parameters either way round or one of
them twice), `c = c + f(sa[k], "text")`; then the same elements compared
in if statements (`if sa[k] $== "text"`, with and without an else), by a
variable's position, by a loop's counter, and inside a procedure on its
parameter. Each program runs with the decoded form on and off
(ORVIK_DECODED=0, the words alone): both must print the counts that Python
finds for the same compares.
"""

import os
import random
import subprocess
import sys

HEAD = """\
proc (1) = same_as(a, b);
    retp(a $== b);
endp;
proc (1) = differs(a, b);
    retp(a $/= b);
endp;
proc (1) = differs2(a, b);
    retp(a $!= b);
endp;
proc (1) = swapped(a, b);
    retp(b $== a);
endp;
proc (1) = first_twice(a, b);
    retp(a $== a);
endp;
proc (1) = second_twice(a, b);
    retp(b $/= b);
endp;
"""

# name: the truth of a call with the element a and the constant b.
PROCS = {
    "same_as": lambda a, b: a == b,
    "differs": lambda a, b: a != b,
    "differs2": lambda a, b: a != b,
    "swapped": lambda a, b: b == a,
    "first_twice": lambda a, b: True,
    "second_twice": lambda a, b: False,
}

# The operators of the compares in if statements and their truth.
OPERATORS = {
    "$==": lambda a, b: a == b,
    "$/=": lambda a, b: a != b,
    "$!=": lambda a, b: a != b,
}

ALPHABET = "abcxyz019_"


def random_text(rng, stems):
    kind = rng.random()
    if kind < 0.15 or not stems:
        return "".join(rng.choice(ALPHABET) for _ in range(rng.randint(0, 40)))
    stem = rng.choice(stems)
    if kind < 0.45:
        return stem
    if kind < 0.6 and stem:
        return stem[:-1]
    if kind < 0.75:
        return stem + rng.choice(ALPHABET)
    if stem:
        # One character changed: at its start, its end or anywhere.
        j = rng.choice([0, len(stem) - 1, rng.randrange(len(stem))])
        return stem[:j] + rng.choice(ALPHABET.replace(stem[j], "")) + stem[j + 1:]
    return rng.choice(ALPHABET)


def program(rng):
    stems = [
        "".join(rng.choice(ALPHABET) for _ in range(n))
        for n in rng.sample([0, 1, 2, 3, 7, 8, 9, 11, 14, 15, 16, 17, 23, 24, 31, 40], 6)
    ]
    words = [random_text(rng, stems) for _ in range(rng.randint(3, 14))]
    constants = [random_text(rng, stems) for _ in range(rng.randint(4, 9))]
    passes = len(words) * rng.randint(2, 5)
    calls = [(rng.choice(list(PROCS)), k) for k in constants]
    lines = [HEAD, "sa = " + " $| ".join(f'"{w}"' for w in words) + ";"]
    lines.append(f"n = rows(sa);")
    counts = " ".join(f"c{j} = 0;" for j in range(len(calls)))
    lines.append(counts)
    lines.append(f"for i (1, {passes}, 1);")
    lines.append("    k = (i - 1) % n + 1;")
    for j, (name, k) in enumerate(calls):
        lines.append(f'    c{j} = c{j} + {name}(sa[k], "{k}");')
    lines.append("endfor;")
    for j in range(len(calls)):
        lines.append(f'print ftos(c{j}, "%*.*lf", 1, 0);')
    expected = []
    for name, k in calls:
        expected.append(str(sum(PROCS[name](words[i % len(words)], k) for i in range(passes))))
    # The compares in if statements: a hit counts 1, a miss (where the if
    # has an else) 1000, so that a branch taken the wrong way shows.
    tests = [(rng.choice(list(OPERATORS)), k, rng.random() < 0.5) for k in constants]

    def body(element, count, indent):
        out = []
        for j, (op, k, other) in enumerate(tests):
            out.append(f'{indent}if {element} {op} "{k}";')
            out.append(f"{indent}    {count}{j} = {count}{j} + 1;")
            if other:
                out.append(f"{indent}else;")
                out.append(f"{indent}    {count}{j} = {count}{j} + 1000;")
            out.append(f"{indent}endif;")
        return out

    def counts(texts, rounds):
        result = []
        for op, k, other in tests:
            hits = sum(OPERATORS[op](texts[i % len(texts)], k) for i in range(rounds))
            result.append(str(hits + (1000 * (rounds - hits) if other else 0)))
        return result

    rounds = rng.randint(2, 4)
    lines.append(f"proc (0) = inside(names, rounds);")
    lines.append("    local " + ", ".join([f"p{j}" for j in range(len(tests))] + ["r", "j"]) + ";")
    lines.append("    " + " ".join(f"p{j} = 0;" for j in range(len(tests))))
    lines.append("    for r (1, rounds, 1);")
    lines.append("        for j (1, rows(names), 1);")
    lines.extend(body("names[j]", "p", "            "))
    lines.append("        endfor;")
    lines.append("    endfor;")
    for j in range(len(tests)):
        lines.append(f'    print ftos(p{j}, "%*.*lf", 1, 0);')
    lines.append("endp;")
    lines.append(" ".join(f"v{j} = 0;" for j in range(len(tests))))
    lines.append(f"for i (1, {passes}, 1);")
    lines.append("    k = (i - 1) % n + 1;")
    lines.extend(body("sa[k]", "v", "    "))
    lines.append("endfor;")
    lines.append(" ".join(f"w{j} = 0;" for j in range(len(tests))))
    lines.append(f"for r (1, {rounds}, 1);")
    lines.append("    for j (1, n, 1);")
    lines.extend(body("sa[j]", "w", "        "))
    lines.append("    endfor;")
    lines.append("endfor;")
    for name in ("v", "w"):
        for j in range(len(tests)):
            lines.append(f'print ftos({name}{j}, "%*.*lf", 1, 0);')
    lines.append(f"inside(sa, {rounds});")
    expected += counts(words, passes)
    expected += counts(words, rounds * len(words))
    expected += counts(words, rounds * len(words))
    return "\n".join(lines) + "\n", "\n".join(expected) + "\n"


def main():
    torvik, workdir = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 178
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    os.makedirs(workdir, exist_ok=True)
    rng = random.Random(seed)
    failures = 0
    for p in range(count):
        text, expected = program(rng)
        path = os.path.join(workdir, f"element_text_{p}.ov")
        with open(path, "w") as f:
            f.write(text)
        for road, env in (("decoded", {}), ("words", {"ORVIK_DECODED": "0"})):
            run = subprocess.run([torvik, "-nb", "-b", path], capture_output=True, text=True,
                                 env={**os.environ, **env}, timeout=60, cwd=workdir)
            if run.returncode != 0 or run.stdout != expected:
                failures += 1
                print(f"{path} ({road}): exit {run.returncode}\nexpected:\n{expected}"
                      f"printed:\n{run.stdout}{run.stderr}")
    print(f"{count} programs, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
