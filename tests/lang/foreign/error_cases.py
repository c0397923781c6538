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
    # Fewer arguments than the library's table says the function takes:
    # refused before the call, which would read parameters never passed.
    ("too_few_arguments",
     'x = { 1 2, 3 4 };\nr = 2;\ndlibrary dllfixture;\nprint "before";\n'
     'dllcall scale_matrix(x, r);\nprint "not reached";',
     ["error G0159 : Wrong number of parameters 'scale_matrix'"], "before\n"),
    ("no_arguments_for_one",
     'dlibrary dllfixture;\ndllcall calls_made;\nprint "not reached";',
     ["error G0159 : Wrong number of parameters 'calls_made'"], ""),
    # The run-time procedure library declares its procedures' counts too.
    ("liborvik_too_few", 'p = "x.txt";\ndllcall putf(p);\nprint "not reached";',
     ["error G0159 : Wrong number of parameters 'putf'"], ""),
    ("structure_argument",
     "struct point { matrix x; };\nstruct point p;\np.x = 1;\ndlibrary dllfixture;\n"
     "dllcall return_code(p);",
     ["error G0675 : Illegal type for dllcall() 'structure (19)'"], ""),
]


def make_fixtures(source_dir):
    pass
