"""The refusals of the old graph commands and window intrinsics, one small
program per case (run by tests/lang/error_cases.py). The graph commands are
called with their settings spelled out by the procedures of
hrx_settings.inc, so that each case changes only what it refuses."""
import os
import shutil
import sys


def err(number, text):
    return f"error G{number:04d} : {text}"


def msg(text):
    return f"error : {text}"


def refused(graph, position):
    return msg(f"graphsev3: {graph} graph, argument {position} is missing, too short or of the "
               "wrong type")


WRONG_SIZE = err(446, "Argument is the wrong size")


def call_line(proc):
    """The line of hrx_settings.inc on which proc's graphsev3 call starts."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hrx_settings.inc")
    with open(path) as f:
        lines = f.read().splitlines()
    start = next(i for i, l in enumerate(lines) if l.startswith(f"proc 0 = {proc}("))
    return start + 2


def from_proc(proc, case, main_line):
    """The position lines of an error raised inside a procedure of hrx_settings.inc."""
    n = call_line(proc)
    return [f"\thrx_settings.inc, line {n}", "Currently active call:",
            f"\thrx_settings.inc, Line {n} in {proc}", "Traceback:",
            f"\t{case}.ov, Line {main_line} in  <main>"]


def refusal(case, graph, position, proc, main_line):
    return [refused(graph, position), WRONG_SIZE] + from_proc(proc, case, main_line)
XY = "x = seqa(0, 1, 11);\n"
# The 58 arguments of an xy graph (code 8 needs 59 operands with the code).
XY_ARGS = ("x, x, 1, 11, 0, 0, sScale, sTitle, sXLabel, sYLabel, sFile, sStyles, sFonts, "
           "sFontCount, sFontMem, sZeroAxes, sGrid, sXFormat, sYFormat, sBorder, sAxes, "
           "sMsgTexts, sMsgTable, sMsgCount, sSymTable, sSymCount, sLabelSize, sNumberSize, "
           "sTitleSize, sPage, sPageOffset, sAxisLengths, sOrigin, sPortrait, sBox, sLines, "
           "sLineCount, sArrows, sArrowCount, sXTicks, sYTicks, sColours, sDate, sErrBars, "
           "sErrCount, sXExp, sYExp, sNumbers, sLegend, sLegendTexts, sProgress, sAppend, "
           "sMargins, sBlank, sBlankCount, sClip, sTicksOut, sFontDir")
INC = "#include hrx_settings.inc\n"

CASES = [
    ("code_10", "graphsev3(10);", [err(185, "Invalid function number")], ""),
    ("code_0", "graphsev3(0);", [err(185, "Invalid function number")], ""),
    ("code_nan", "graphsev3(miss(0, 0));", [err(185, "Invalid function number")], ""),
    ("code_103", "graphsev3(ones(1,1) * 103);", [err(185, "Invalid function number")], ""),
    ("code_8_58_operands",
     INC + XY + "graphsev3(" + XY_ARGS.replace(", sFontDir", "") + ", 8);",
     [err(105, "Bad expression or missing arguments")], ""),
    ("conversion_short", "graphsev3(\"a.wqm\", \"a.ps\", 1, 101);",
     [err(105, "Bad expression or missing arguments")], ""),
    # Arguments that do not suit their role are refused before anything is drawn.
    ("styles_short", INC + XY + "sStyles = 0~0~6;\nhrx_xy(x, x, 1, 11, 0, 0);",
     refusal("styles_short", "xy", 12, "hrx_xy", 4), ""),
    ("points_beyond_data", INC + XY + "hrx_xy(x, x, 1, 12, 0, 0);",
     refusal("points_beyond_data", "xy", 1, "hrx_xy", 3), ""),
    ("curves_per_column", INC + XY + "sStyles = ones(2, 6);\nhrx_xy(x, x ~ x, 2, 11, 1, 1);",
     refusal("curves_per_column", "xy", 1, "hrx_xy", 4), ""),
    ("count_as_text", INC + XY + "sFontCount = \"1\";\nhrx_xy(x, x, 1, 11, 0, 0);",
     refusal("count_as_text", "xy", 14, "hrx_xy", 4), ""),
    ("text_as_number", INC + XY + "sTitle = 5;\nhrx_xy(x, x, 1, 11, 0, 0);",
     refusal("text_as_number", "xy", 8, "hrx_xy", 4), ""),
    ("message_rows", INC + XY +
     "sMsgTexts = \"one\" $+ chrs(0) $+ \"two\"; sMsgTable = ones(1, 7); sMsgCount = 2;\nhrx_xy(x, x, 1, 11, 0, 0);",
     refusal("message_rows", "xy", 23, "hrx_xy", 4), ""),
    ("message_texts", INC + XY +
     "sMsgTexts = \"one\"; sMsgTable = ones(2, 7); sMsgCount = 2;\nhrx_xy(x, x, 1, 11, 0, 0);",
     refusal("message_texts", "xy", 22, "hrx_xy", 4), ""),
    ("legend_on_short", INC + XY + "sLegend = 1;\nhrx_xy(x, x, 1, 11, 0, 0);",
     refusal("legend_on_short", "xy", 49, "hrx_xy", 4), ""),
    ("colours_short", INC + XY + "sColours = 1|2|3;\nhrx_xy(x, x, 1, 11, 0, 0);",
     refusal("colours_short", "xy", 42, "hrx_xy", 4), ""),
    ("surface_heights", INC +
     "hrx_surface(ones(2, 3), 3, 3, 0|1|1|0|1|0|1|1|0|1|0|1|1, 1|1|1, 3|1|1|10);",
     refusal("surface_heights", "surface", 1, "hrx_surface", 2), ""),
    ("box_samples", INC + "hrx_boxplot(0|1|2, ones(5, 1), 3, 2, ones(2, 5), 0.5|1);",
     refusal("box_samples", "box", 2, "hrx_boxplot", 2), ""),
    ("contour_levels", INC + "x = seqa(0, 1, 5);\n"
     "hrx_contour(x, x, ones(5, 5), 1|2, 3, 1, \"%g\", 1);",
     refusal("contour_levels", "contour", 4, "hrx_contour", 3), ""),
    # A picture the layer cannot draw ends through its error exit: 463.
    ("surface_one_value", INC + "hrx_surface(1, 1, 1, 0|1|1|0|1|0|1|1|0|1|0|1|1, 1|1|1, 3|1|1|10);",
     [err(463, "Failure generating graph")] + from_proc("hrx_surface", "surface_one_value", 2), ""),
    ("contour_even_grid", INC + "hrx_contour(seqa(0, 1, 4), seqa(0, 1, 5), ones(5, 4), 0|1|1, 2, "
     "0, \"\", 1);",
     [err(463, "Failure generating graph")] + from_proc("hrx_contour", "contour_even_grid", 2), ""),
    ("plotsurface2d_short", "_plotsurface2d(1, 2, 3);",
     [err(105, "Bad expression or missing arguments")], ""),
    # The old window intrinsics.
    ("graphgpg_gone", "graphgpg(1, 2, 3, 4, 1002);",
     [err(463, "ROREZorav no longer supported")], ""),
    ("graphgpg_short", "graphgpg(1, 2, 1001);", [err(105, "Bad expression or missing arguments")],
     ""),
    ("graphgpg_code", "graphgpg(1, 2, 3, 4, 5, 6, 1004);", [err(185, "Invalid function number")],
     ""),
    ("winopenhrx_complex", "x = winopenhrx(complex(ones(13, 1), 1), \"a\", \"b\");",
     [err(44, "Matrix must be real")], ""),
    ("doswinopen_title", "x = doswinopen(5, 5);", [err(165, "Type mismatch or missing arguments")],
     ""),
    ("showhrx_texts", "showhrx(\"a.wqm\", 5);", [err(165, "Type mismatch or missing arguments")],
     ""),
    ("winopenhrx_rows", "x = winopenhrx(ones(12, 1), \"a\", \"b\");",
     [err(167, "Argument must be column vector")], ""),
    ("winopenhrx_title", "x = winopenhrx(ones(13, 1), 5, \"b\");",
     [err(165, "Type mismatch or missing arguments")], ""),
    ("winopenhrx_attributes", "x = winopenhrx(\"a\", \"a\", \"b\");",
     [err(165, "Type mismatch or missing arguments")], ""),
    ("winsetactive_fraction", "x = winsetactive(2.5);", [err(118, "Argument must be integer")],
     ""),
    ("winsetactive_matrix", "x = winsetactive(1|2);", [err(41, "Argument must be scalar")], ""),
    ("winrefresh_text", "winrefresh(\"a\");", [err(41, "Argument must be scalar")], ""),
    ("plotsym_256", "plotsym 256;", [err(94, "Argument out of range")], ""),
    ("plotsym_negative", "plotsym -1;", [err(94, "Argument out of range")], ""),
    ("plotsym_matrix", "plotsym 1|2;", [err(41, "Argument must be scalar")], ""),
]

# One argument left out of a window intrinsic, each in turn, with the call
# assigned, printed or on its own: the assignment target or what an
# enclosing statement holds is never taken for the missing argument.
FULL_CALLS = [
    ("graphgpg", ["1", "2", "3", "1001"]),
    ("graphgpg", ["1", "2", "3", "4", "1002"]),
    ("graphgpg", ["1", "2", "3", "4", "5", "6", "1003"]),
    ("doswinopen", ['"title"', "5"]),
    ("showhrx", ['"a.wqm"', '"viewer"']),
    ("winopenhrx", ["ones(13, 1)", '"window"', '"icon"']),
]
for fn, args in FULL_CALLS:
    for left_out in range(len(args) - 1 if fn == "graphgpg" else len(args)):
        call = f"{fn}({', '.join(args[:left_out] + args[left_out + 1:])})"
        for form, program in (("assigned", f"x = {call};"), ("printed", f"print {call};"),
                              ("alone", f"{call};")):
            CASES.append((f"{fn}{len(args)}_without_{left_out + 1}_{form}", program,
                          [err(105, "Bad expression or missing arguments")], ""))

# A surface picture kept in memory that fails while it is drawn is refused
# like a failed graph, and nothing is handed over to be shown.
SURFACE_PICTURE = (
    "_plotsurface2d(1~2|3~4, 2, 2, 0|1|1|0|1|0|1|1|0|1|0|1|4, 1|1|0.5, 3|0.5|1|10, sTitle, "
    "sXLabel, sYLabel, sZLabel, \"notek\", sFonts, sFontCount, sFontMem, sBorder, s3dBox, "
    "sAxes, sXFormat, sYFormat, sZFormat, sMsgTexts, sMsgTable, sMsgCount, sLabelSize, "
    "sNumberSize, sTitleSize, sPage, sPageOffset, sAxisLengths, sOrigin, sPortrait, sHidden, "
    "sTickDir, sColours, sSymTable, sSymCount, sSym3, sSym3Count, sLines, sLineCount, sLines3, "
    "sLines3Count, sArrows, sArrowCount, sArrows3, sArrows3Count, sDate, sNumbers, sLegend, "
    "sLegendTexts, sHeightColours, sHeightCount, sProgress, sAppend, sMargins, sBlank, "
    "sBlankCount, sClip, sFontDir);\nprint \"not reached\";")
for case, settings in (("no_symbol_file", "sFontDir = \"nowhere/\";"),
                       ("colour_too_large", "sHeightColours = 0~16777216;")):
    CASES.append((f"plotsurface2d_{case}", INC + settings + "\n" + SURFACE_PICTURE,
                  [err(463, "Failure generating graph")], ""))


def make_fixtures(source_dir):
    shutil.copy(os.path.join(source_dir, "hrx_settings.inc"), ".")
