// Member positions of the plotControl structure and of the structures
// nested in it: the engine reads and writes them by position only.
#pragma once

namespace plot::pc {

enum PlotControlMember : int {
    LINE_COLORS = 0,
    LINE_WIDTHS = 1,
    LINE_STYLES = 2,
    SYMBOLS = 3,
    BKG_COLOR = 4,
    TITLE = 5,
    LEGEND_TITLE = 6,
    LEGEND_ITEM = 7,
    X_AXIS = 8, // then top x, left y, right y, z
    Z_AXIS = 12,
    LEGEND_TEXTS = 13,
    BAR_STACKED = 14,
    BAR_WIDTH = 15,
    NEW_GRAPH_TAB = 16,
    LEGEND = 17, // enabled, vertical, horizontal, inside, orientation
    SYMBOL_SIZES = 18,
    SHOW_MISS_GAP = 19,
    LEGEND_BG_COLOR = 20,
    LEGEND_OPACITY = 21,
    FILL_COLORS = 22,
    WHICH_Y_AXIS = 23,
    WHICH_X_AXIS = 24,
    FILL_OPACITIES = 25,
    APPLY_ON_ADD = 26,
    CONTOUR = 27,
    SURFACE = 28,
    GROUPING = 29,
    LEGEND_BORDER = 30,
    FILL_PATTERNS = 31,
    SYMBOL_THICKS = 32,
    SYMBOL_LINE_COLORS = 33,
    JITTER = 34,
    BOX_SPACING = 35,
    TS_TIME_UNITS = 36,
    PLOT_CONTROL_MEMBERS = 37
};

enum TextStyleMember : int {
    TEXT_SIZE = 0,
    TEXT_FACE = 1,
    TEXT_COLOR = 2,
    TEXT_TEXT = 3,
    TEXT_INTERPRETER = 4
};

enum LineStyleMember : int { LINE_STYLE = 0, LINE_WIDTH = 1, LINE_COLOR = 2 };

enum AxisMember : int {
    AXIS_SHOW = 0,
    AXIS_TICS = 2, // major, minor, interval
    AXIS_FIRST_LABELED = 4,
    AXIS_LABEL_ANGLE = 5,
    AXIS_LABEL_FORMAT = 6,
    AXIS_TITLE_TEXT = 7,
    AXIS_RANGE = 8,
    AXIS_LABEL = 9,
    AXIS_NUMBERS = 10,
    AXIS_LINE = 11,
    AXIS_GRID = 12,
    AXIS_MINOR_GRID = 13,
    AXIS_TICS_POSITION = 14
};

enum ContourMember : int {
    CONTOUR_LABELS_SHOW = 0,
    CONTOUR_LABELS_FORMAT = 1,
    CONTOUR_LABELS_PRECISION = 2,
    CONTOUR_LEVELS = 3,
    CONTOUR_LABELS_FONT = 4
};

enum SurfaceMember : int {
    SURFACE_WIREFRAME = 0,
    SURFACE_LIGHTING = 1,
    SURFACE_CAMERA = 2,
    SURFACE_ZOOM = 3
};

} // namespace plot::pc
