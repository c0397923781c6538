// The plot intrinsics: the drawers, annotations, layout and canvas size,
// defaults, legend, save, windows and colour palettes.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

#define PLOT_HANDLER(name)                                                                         \
    int name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,    \
             int top)
#define PLOT_DRAWER(name)                                                                          \
    int name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,    \
             int top, int opcode)

// Drawers: one handler per family, told its intrinsic by the opcode.
PLOT_DRAWER(plot_draw_xy);
PLOT_DRAWER(plot_draw_hist);
PLOT_DRAWER(plot_draw_ts);
PLOT_DRAWER(plot_draw_area);
PLOT_DRAWER(plot_draw_xyfill);
PLOT_DRAWER(plot_draw_errorbar);
PLOT_DRAWER(plot_draw_polar);
PLOT_DRAWER(plot_draw_surface);

// Annotations of the graph drawn last.
PLOT_HANDLER(plot_add_shape);
PLOT_HANDLER(plot_add_arrow);
PLOT_HANDLER(plot_add_textbox);

// Layout and canvas size.
PLOT_HANDLER(intrinsic_plotlayout);
PLOT_HANDLER(intrinsic_plotcustomlayout);
PLOT_HANDLER(intrinsic_plotcanvassize);
int intrinsic_plotclearlayout_statement(WorkspaceInfo* ws, ValueDescriptor* stack,
                                        tbbAddressHash* hash, int top);

// Defaults, legend, save and windows.
PLOT_HANDLER(intrinsic_plotgetdefaults);
PLOT_HANDLER(intrinsic_plotsetlegend);
PLOT_HANDLER(intrinsic_plotsave);
PLOT_HANDLER(intrinsic_plotopenwindow);
PLOT_HANDLER(intrinsic_plotcloseall);

// Colour palettes.
PLOT_HANDLER(intrinsic_getcolorpalette);
PLOT_HANDLER(intrinsic_listcolorpalettes);
PLOT_HANDLER(intrinsic_blendcolorpalette);
PLOT_DRAWER(intrinsic_gethslpalette);

#undef PLOT_HANDLER
#undef PLOT_DRAWER
