"""The run-time refusals of dlibrary and dllcall, one small Orvik program per
case (run by tests/lang/error_cases.py): the errors checked before a foreign
call, each with exactly the messages given. The library dllfixture is found through the configuration's
dlib_path."""

# (name, program, expected messages and error line, expected standard output)
CASES = [
    ("unknown_function", 'dlibrary dllfixture;\nprint "before";\ndllcall no_such_function;',
     ["error G0433 : Cannot find DLL function 'no_such_function'"], "before\n"),
    ("missing_library", 'dlibrary ./absent.so;\nprint "not reached";',
     ["absent.so: cannot open shared object file: No such file or directory",
      "error G0432 : Error opening dynamic library 'absent.so'"], ""),
    # A joined path too long for a library entry is refused, never cut.
    ("path_too_long", "dlibrary ./" + "a" * 1100 + ".so;",
     ["error G0432 : Error opening dynamic library './" + "a" * 1100 + ".so'"], ""),
    ("never_assigned",
     "proc 0 = f;\n    local n;\n    dllcall return_code(n);\nendp;\ndlibrary dllfixture;\nf;",
     ["error G0152 : Variable not initialized", "Currently active call:",
      "\tnever_assigned.ov, Line 3 in f", "Traceback:", "\tnever_assigned.ov, Line 6 in  <main>"],
     ""),
    # The empty matrix holds a placeholder element, which no procedure may
    # be handed in its place.
    ("empty_matrix", 'x = {};\ndlibrary dllfixture;\nprint "before";\ndllcall return_code(x);',
     ["error G0152 : Variable not initialized"], "before\n"),
    ("structure_argument",
     "struct point { matrix x; };\nstruct point p;\np.x = 1;\ndlibrary dllfixture;\n"
     "dllcall return_code(p);",
     ["error G0675 : Illegal type for dllcall() 'structure (19)'"], ""),
]


def make_fixtures(source_dir):
    pass
