"""Errors that name a place (run by tests/lang/error_cases.py): each error
below is raised in each of four places, and its report names the file and
line where the statement stands (or only the file, where the report has no
line):

- main: the program's own file;
- include: a file that the program includes;
- included_proc: a procedure of an included file, called by the program;
- library: a procedure of a library file, found through the user library's
  index and called by the program.

The programs run with autoloading on and autodelete off. Compile errors
end the compilation before anything runs. A library procedure whose body
failed to compile is not defined, so its call is reported as an undefined
symbol at the end (its file is compiled once). A run-time error inside a
procedure also gives the active call and the traceback, in the file of the
procedure and of the call."""

POSITIONS = True

# (key, statement lines, line of the error within them, when it is found,
# the error's line): "compile" errors fail the statement, "end" errors are
# found when the program's file or the procedure ends, "run" errors when the
# statement runs.
ERRORS = [
    ("operand", ["z = 1 +;"], 0, "compile", ["error G0064 : Operand missing"]),
    ("relabel", ["again: z = 1;", "again: z = 2;"], 1, "compile",
     ["error G0073 : Redefinition of 'again'"]),
    ("include", ["#include nosuch.src"], 0, "compile",
     ["error G0014 : File not found 'nosuch.src'"]),
    ("undefined", ["y = nosuch + 1;"], 0, "compile",
     ["error G0025 : Undefined symbol 'nosuch'"]),
    ("label", ["goto nowhere;"], 0, "end", ["error G0090 : Label undefined 'nowhere'"]),
    ("block", ["if 1;"], 0, "end", []),
    ("dims", ["x = ones(2, 2) + ones(3, 3);"], 0, "run",
     ["error G0036 : Matrix dimensions are incompatible"]),
    ("index", ["x = ones(2, 2);", "y = x[3, 1];"], 1, "run", ["error G0058 : Index out of range"]),
    # Left open, it skips the rest of the program; in a procedure, its endp.
    ("conditional", ["#ifdef NOT_DEFINED"], 0, "end", ["error : #IF without #ENDIF"]),
]
# The places of each error; a conditional opened in a procedure leaves the
# procedure open, which is another error.
PLACES = {"conditional": ("main", "include")}

FILES = {}
LIBRARY_INDEX = []
CASES = []


def proc_text(name, lines):
    body = "".join("    " + line + "\n" for line in lines)
    return "proc (0) = %s();\n    local x, y, z;\n%sendp;\n" % (name, body)


def block_report(found, found_at, opened_at):
    return ["error G1001 : found %s : Expected keyword 'ENDIF' " % found, "\t" + found_at,
            "\tPossible start of statement: " + opened_at]


for key, lines, at, when, head in ERRORS:
    text = "\n".join(lines)
    for place in PLACES.get(key, ("main", "include", "included_proc", "library")):
        name = "%s_%s" % (place, key)
        prog = name + ".ov"
        if place == "main":
            program = 'print "start";\n%s\nprint "after";' % text
            where, first, proc, call = prog, 2, None, None
        elif place == "include":
            where, first, proc, call = "inc_%s.src" % key, 2, None, None
            FILES[where] = "x0 = 0;\n%s\n" % text
            program = 'print "start";\n#include %s\nprint "after";' % where
        elif place == "included_proc":
            where, first, proc, call = "incp_%s.src" % key, 3, "i" + key, 3
            FILES[where] = proc_text(proc, lines)
            program = 'print "start";\n#include %s\n%s();\nprint "after";' % (where, proc)
        else:
            where, first, proc, call = "lib/src/l%s.src" % key, 3, "l" + key, 2
            FILES[where] = proc_text(proc, lines)
            LIBRARY_INDEX.append("%s\n    %-33s: proc : 1\n" % (where, proc))
            program = 'print "start";\n%s();\nprint "after";' % proc
        line = first + at
        endp = first + len(lines)
        at_line = "\t%s, line %d" % (where, line)
        out = ""
        if when == "compile":
            messages = head + [at_line]
            if place == "library":
                messages += ["error G0025 : Undefined symbol: '%s'" % proc,
                             "\t%s, line %d" % (prog, call)]
        elif key == "label":
            # The end of the program names the file of the jump; the end of
            # a procedure its endp.
            messages = head + (["\t%s, line %d" % (where, endp)] if proc else ["\t" + where])
        elif key == "conditional":
            # The end of the program's file finds it open.
            messages = head + ["\t" + prog]
        elif key == "block":
            opened = "%s, line %d" % (where, line)
            if proc:
                messages = block_report("End of Procedure", "%s, line %d" % (where, endp), opened)
            else:
                # The end of the program's file finds the block open.
                messages = block_report("'End of File'", prog, opened)
        else:
            messages = head + [at_line]
            if proc:
                messages += ["Currently active call:", "\t%s, Line %d in %s" % (where, line, proc),
                             "Traceback:", "\t%s, Line %d in  <main>" % (prog, call)]
            out = "start\nProgram execute failed\n"
        CASES.append((name, program, messages, out))


def make_fixtures(source_dir):
    import os
    os.makedirs("lib/src")
    for path, text in FILES.items():
        with open(path, "w") as f:
            f.write(text)
    with open("lib/user.lco", "w") as f:
        f.write("".join(LIBRARY_INDEX))
    # The user library is active and found in lib/; the error log stays in
    # the scratch folder.
    with open("orvik.cfg", "w") as f:
        f.write("src_path =\nerr_path = .\ntmp_path = .\nlib_path = lib\n"
                "autoload = on\nautodelete = off\n")
