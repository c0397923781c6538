"""The graph commands' refusals as a program sees them: one small program
per case (run by tests/lang/error_cases.py) with the explanatory message
and the engine error that stop it. The drawers are called by their
intrinsic names, so that no procedure frame shows in the messages."""

def err(number, text):
    return f"error G{number:04d} : {text}"


def msg(text):
    return f"error : {text}"


CASES = [
    ("xy_dimensions", "__plotxy(ones(5,2), ones(5,3));",
     [err(520, "Arguments have incompatible dimensions")], ""),
    # The input report names the intrinsic and the offending input.
    ("xy_missing_single", "__plotxy(miss(0,0), 1);",
     [err(674, "Invalid input: NaN, INF or Missing value : __plotxy : 1st input")], ""),
    # An empty argument is empty, not a missing value, whichever input it is.
    ("xy_empty", "__plotxy({}, {});", [err(436, "Matrix is empty : __plotxy : 1st input")], ""),
    ("xy_empty_second", "__plotxy(1|2, {});",
     [err(436, "Matrix is empty : __plotxy : 2nd input")], ""),
    ("xy_other_structure", "struct plotAnnotation a;\n__plotxy(a, 1, 2);",
     [err(508, "Structure argument mismatch")], ""),
    ("xy_count", "__plotxy(1);", [msg("'__plotxy' requires 2-3 arguments, got 1"),
                                  err(105, "Bad expression or missing arguments")], ""),
    ("hist_columns", "plothist(ones(3,2), 2);", [err(167, "Argument must be column vector")], ""),
    ("hist_zero_bins", "plothist(seqa(1,1,4), 0);",
     [err(659, "Input must be positive integer value")], ""),
    ("hist_all_missing", "plothist(miss(zeros(3,1),0), 2);",
     [err(674, "Invalid input: NaN, INF or Missing value")], ""),
    ("ts_frequency", "plotts(2001, 6, ones(3,1));",
     [msg("plotTS : Invalid frequency: 6. Valid options are monthly [12], quarterly [4], or "
          "yearly [1]"), err(117, "Invalid argument")], ""),
    ("ts_unsorted", "plotts(1|3|2, \"days\", ones(3,1));",
     [msg("plotTS : date vector must be sorted and increasing"), err(117, "Invalid argument")], ""),
    ("ts_start", "plotts(50, 12, ones(3,1));", [err(644, "Input 1 of wrong type ")], ""),
    ("area_rows", "plotarea(ones(2,1), ones(3,2));",
     [msg("Error in 'plotArea': 'x' input as 2 rows and 'y' has 3 rows"),
      err(36, "Matrix dimensions are incompatible")], ""),
    ("band_columns", "plotxyfill(ones(4,1), ones(4,2), ones(4,3));",
     [msg("Error in 'plotArea': 3 columns in 'y_top', but 2 columns in 'y_bottom'"),
      err(36, "Matrix dimensions are incompatible")], ""),
    ("errorbar_negative", "ploterrorbar(1|2, 3|4, 0|-0.5);",
     [err(104, "Argument must be positive")], ""),
    ("polar_columns", "plotpolar(ones(10,2), ones(10,3));",
     [err(520, "Arguments have incompatible dimensions")], ""),
    ("surface_order", "plotsurface(1~3~2~4, seqa(1,1,3), ones(3,4));",
     [msg("Error in input, 'x', values must be in increasing order"),
      err(709, "Incorrect input")], ""),
    ("shape_invalid", "plotaddshape(\"rect\", 1, 1, 2, 2);",
     [msg("Error: specified shape type invalid"), err(644, "Input 1 of wrong type ")], ""),
    ("shape_code", "plotaddshape(4, 1, 1, 2, 2);", [err(176, "Argument out of range")], ""),
    ("arrow_rows", "plotaddarrow(1|2, 3, 4|5, 6|7, 1);",
     [msg("in 'plotAddArrow': arg 1 is 2x1, arg 2 is 1x1, arg 3 is 2x1"),
      err(36, "Matrix dimensions are incompatible")], ""),
    ("textbox_rows", "plotaddtextbox(\"a\" $| \"b\" $| \"c\", 1|2, 3|4);",
     [err(36, "Matrix dimensions are incompatible")], ""),
    ("layout_cell", "plotLayout(2, 2, 0);", [err(659, "Input must be positive integer value")], ""),
    ("custom_layout_width", "plotCustomLayout(0, 0, 1.5, 1);",
     [msg("plotCustomLayout: third input, graph width, must be between 0 and 1"),
      err(660, "Input must be between 0 and 1")], ""),
    ("canvas_unit", "plotCanvasSize(\"cm\", 10);",
     [msg("plotCanvasSize: unit not recognized. valid inputs are [ 'inherit' | 'fill' | 'px' "
          "| 'mm' | 'in' ]"), err(117, "Invalid argument")], ""),
    ("canvas_size_needed", "plotCanvasSize(\"mm\");",
     [msg("plotCanvasSize: first input, units, is not 'inherit' or 'fill'. 'size' input required"),
      err(105, "Bad expression or missing arguments")], ""),
    ("canvas_warnings", "plotCanvasSize(\"FILL\", 5);\nplotCanvasSize(\"px\", 800|600, 96);\n"
     "print \"on\";",
     ["Units specified as 'fill'. Remaining arguments ignored.",
      "Units specified as pixels. DPI ignored."], "on\n"),
    ("legend_matrix", "struct plotControl p;\nplotSetLegend(&p, \"a\", 1|2|3);",
     [msg("'plotSetLegend' : third input is matrix, but size is not 2x1"),
      err(446, "Argument is the wrong size")], ""),
    ("legend_other_structure", "struct plotAnnotation s;\nplotSetLegend(&s, \"a\");",
     [err(508, "Structure argument mismatch")], ""),
    ("legend_label", "struct plotControl p;\nplotSetLegend(&p, 5);",
     [err(666, "'legend label' parameter of wrong type")], ""),
    ("save_size_needed", "plotSave(\"graph.png\");",
     [msg("'plotSave' : second input, 'size' required for all file types except '.plot'"),
      err(105, "Bad expression or missing arguments")], ""),
    ("save_unit", "plotSave(\"graph.png\", 4|3, \"ft\");",
     [msg("'plotSave' : unit not recognized. valid inputs are ['cm', 'mm', 'in', 'px']."),
      err(117, "Invalid argument")], ""),
    ("save_name", "plotSave(5);", [err(661, "Input 1 must be a string")], ""),
    ("palette_stub", "c = getColorPalette(\"viridis\");",
     [err(726, "Graph WARNING: Linked to graphics stub library. No action possible.")], ""),
    ("palette_list_stub", "c = listColorPalettes();",
     [err(726, "Graph WARNING: Linked to graphics stub library. No action possible.")], ""),
    ("palette_blend_stub", "c = blendColorPalette(\"red\" $| \"blue\", 4);",
     [err(726, "Graph WARNING: Linked to graphics stub library. No action possible.")], ""),
    ("palette_blend_count", "c = blendColorPalette(\"red\" $| \"blue\", 2);",
     [msg("blendColorPalette: second input, 'ncolors', must be greater than 2"),
      err(117, "Invalid argument")], ""),
    ("palette_hue", "c = getHSLPalette(4, 1.5);", [err(660, "Input must be between 0 and 1")], ""),
    ("defaults_name", "p = plotGetDefaults(5);", [err(644, "Input 1 of wrong type ")], ""),
    # A tick-label format reaches the charts' printf-style label formatting:
    # it holds one conversion of a number, or none (the date tokens of time
    # axes); anything else, also a conversion split by the cut to 63 bytes,
    # is refused before the graph is handed on.
    *[(f"tick_label_format_{name}",
       f"struct plotControl p;\np.{axis}.labelFormat = \"{fmt}\";\n__plotxy(p, 1|2, 3|4);",
       [err(177, "Invalid format string")], "")
      for name, axis, fmt in [("string", "xAxis", "%d%s"), ("count", "yAxis", "%n"),
                              ("text", "yRightAxis", "%s"), ("two", "zAxis", "%f %f"),
                              ("star", "xTopAxis", "%*d"), ("cut", "xAxis", "x" * 62 + "%d")]],
    ("tick_label_formats_taken",
     "struct plotControl p;\np.xAxis.labelFormat = \"%8.2f%%\";\n"
     "p.yAxis.labelFormat = \"%ld items\";\np.zAxis.labelFormat = \"YYYY-MO\";\n"
     "plotXY(p, 1|2, 3|4);\nprint \"drawn\";",
     ["Graph WARNING: Linked to graphics stub library. No action possible."], "drawn\n"),
]

# Every drawer refuses an empty data argument as empty, naming it by its
# place among the arguments (a plotControl counts), before anything goes to
# the graphics side: its placeholder element is no data to draw.
DRAWERS = [
    ("__plotxy", ["1|2", "3|4"]), ("plotaddxy", ["1|2", "3|4"]),
    ("__plotscatter", ["1|2", "3|4"]), ("plotaddscatter", ["1|2", "3|4"]),
    ("plotloglog", ["1|2", "3|4"]), ("plotlogx", ["1|2", "3|4"]), ("plotlogy", ["1|2", "3|4"]),
    ("__plotbar", ["1|2", "3|4"]), ("plotaddbar", ["1|2", "3|4"]),
    ("plotbarh", ["1|2", "3|4"]), ("plotaddbarh", ["1|2", "3|4"]),
    ("__plotbox", ["1|2", "ones(3,2)"]), ("plotaddbox", ["1|2", "ones(3,2)"]),
    ("plothist", ["1|2|3", "2"]), ("plothistp", ["1|2|3", "2"]),
    ("plotaddhist", ["1|2|3", "2"]), ("plotaddhistp", ["1|2|3", "2"]),
    ("plothistf", ["1|2", "0"]), ("plotaddhistf", ["1|2", "0"]),
    ("plotts", ["2001", "12", "1|2"]), ("plotaddts", ["1|2", "3|4"]),
    ("plottslog", ["2001", "12", "1|2"]), ("plotaddtslog", ["2001", "12", "1|2"]),
    ("plottshf", ["1|2", '"seconds"', "1|2"]), ("plotaddtshf", ["1|2", '"seconds"', "1|2"]),
    ("plotarea", ["1|2", "3|4"]), ("plotaddarea", ["1|2", "3|4"]),
    ("plotxyfill", ["1|2", "3|4", "5|6"]), ("plotaddxyfill", ["1|2", "3|4", "5|6"]),
    ("ploterrorbar", ["1|2", "3|4", "0.1|0.1"]), ("plotadderrorbar", ["1|2", "3|4", "0.1|0.1"]),
    ("plotpolar", ["1|2", "1|2"]), ("plotaddpolar", ["1|2", "1|2"]),
    ("plotsurface", ["1~2", "1|2", "ones(2,2)"]), ("plotcontour", ["1~2", "1|2", "ones(2,2)"]),
    ("plotaddsurface", ["1~2", "1|2", "ones(2,2)"]),
    ("__plotaddvbar", ["1", "2"]), ("__plotaddhbar", ["1", "2"]),
    ("__plotaddvline", ["1", "2"]), ("__plotaddhline", ["1", "2"]),
]
ORDINALS = ["1st", "2nd", "3rd", "4th"]


def empty_cases():
    cases = []
    for name, args in DRAWERS:
        for k in range(len(args)):
            given = args[:k] + ["{}"] + args[k + 1:]
            cases.append((f"empty_{name.strip('_')}_{k + 1}", f"{name}({', '.join(given)});",
                          [err(436, f"Matrix is empty : {name} : {ORDINALS[k]} input")], ""))
        # With a plotControl first, the last data argument is one place on.
        given = ["p"] + args[:-1] + ["{}"]
        cases.append((f"empty_{name.strip('_')}_control",
                      f"struct plotControl p;\n{name}({', '.join(given)});",
                      [err(436, f"Matrix is empty : {name} : {ORDINALS[len(args)]} input")], ""))
    return cases


CASES += empty_cases()


def make_fixtures(source_dir):
    pass
