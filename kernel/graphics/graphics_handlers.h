// The graphics area's handler list: X(opcode, handler, argument class) for
// the plot intrinsics. The drawers and the HSL palettes share a handler per
// family and are told their intrinsic by the opcode.
#pragma once

#include "graphics/graphics_intrinsics.h"

// Expands X once per plot intrinsic, in order, so whoever includes the list chooses what a row
// becomes by defining X before using it. The argument class must fit the handler's declared
// parameters: WithContextOpcode rows name handlers with a trailing opcode parameter, WithContext
// rows name those without it, and the one Short row names a handler that takes no ExecContext.
// Handlers that serve several intrinsics depend on the opcode to tell them apart: PLOTAREA and
// PLOTADDAREA both reach plot_draw_area, which compares its opcode with PLOTADDAREA to choose
// between a new graph and an addition. Each row but the last needs its closing backslash.
#define ORVIK_GRAPHICS_HANDLERS(X)                                                                 \
    X(PLOTXY, plot_draw_xy, WithContextOpcode)                                                     \
    X(PLOTADDXY, plot_draw_xy, WithContextOpcode)                                                  \
    X(PLOTSCATTER, plot_draw_xy, WithContextOpcode)                                                \
    X(PLOTADDSCATTER, plot_draw_xy, WithContextOpcode)                                             \
    X(PLOTLOGLOG, plot_draw_xy, WithContextOpcode)                                                 \
    X(PLOTLOGX, plot_draw_xy, WithContextOpcode)                                                   \
    X(PLOTLOGY, plot_draw_xy, WithContextOpcode)                                                   \
    X(PLOTBAR, plot_draw_xy, WithContextOpcode)                                                    \
    X(PLOTADDBAR, plot_draw_xy, WithContextOpcode)                                                 \
    X(PLOTBARH, plot_draw_xy, WithContextOpcode)                                                   \
    X(PLOTADDBARH, plot_draw_xy, WithContextOpcode)                                                \
    X(PLOTBOX, plot_draw_xy, WithContextOpcode)                                                    \
    X(PLOTADDBOX, plot_draw_xy, WithContextOpcode)                                                 \
    X(PLOTHISTF, plot_draw_xy, WithContextOpcode)                                                  \
    X(PLOTADDHISTF, plot_draw_xy, WithContextOpcode)                                               \
    X(PLOTADDVBAR, plot_draw_xy, WithContextOpcode)                                                \
    X(PLOTADDHBAR, plot_draw_xy, WithContextOpcode)                                                \
    X(PLOTADDVLINE, plot_draw_xy, WithContextOpcode)                                               \
    X(PLOTADDHLINE, plot_draw_xy, WithContextOpcode)                                               \
    X(PLOTLAYOUT, intrinsic_plotlayout, WithContext)                                               \
    X(PLOTCUSTOMLAYOUT, intrinsic_plotcustomlayout, WithContext)                                   \
    X(PLOTCLEARLAYOUT, intrinsic_plotclearlayout_statement, Short)                                 \
    X(PLOTCANVASSIZE, intrinsic_plotcanvassize, WithContext)                                       \
    X(PLOTHIST, plot_draw_hist, WithContextOpcode)                                                 \
    X(PLOTHISTP, plot_draw_hist, WithContextOpcode)                                                \
    X(PLOTADDHIST, plot_draw_hist, WithContextOpcode)                                              \
    X(PLOTADDHISTP, plot_draw_hist, WithContextOpcode)                                             \
    X(PLOTTS, plot_draw_ts, WithContextOpcode)                                                     \
    X(PLOTADDTS, plot_draw_ts, WithContextOpcode)                                                  \
    X(PLOTTSLOG, plot_draw_ts, WithContextOpcode)                                                  \
    X(PLOTADDTSLOG, plot_draw_ts, WithContextOpcode)                                               \
    X(PLOTTSHF, plot_draw_ts, WithContextOpcode)                                                   \
    X(PLOTADDTSHF, plot_draw_ts, WithContextOpcode)                                                \
    X(PLOTAREA, plot_draw_area, WithContextOpcode)                                                 \
    X(PLOTADDAREA, plot_draw_area, WithContextOpcode)                                              \
    X(PLOTXYFILL, plot_draw_xyfill, WithContextOpcode)                                             \
    X(PLOTADDXYFILL, plot_draw_xyfill, WithContextOpcode)                                          \
    X(PLOTERRORBAR, plot_draw_errorbar, WithContextOpcode)                                         \
    X(PLOTADDERRORBAR, plot_draw_errorbar, WithContextOpcode)                                      \
    X(PLOTPOLAR, plot_draw_polar, WithContextOpcode)                                               \
    X(PLOTADDPOLAR, plot_draw_polar, WithContextOpcode)                                            \
    X(PLOTSURFACE, plot_draw_surface, WithContextOpcode)                                           \
    X(PLOTCONTOUR, plot_draw_surface, WithContextOpcode)                                           \
    X(PLOTADDSURFACE, plot_draw_surface, WithContextOpcode)                                        \
    X(PLOTADDSHAPE, plot_add_shape, WithContext)                                                   \
    X(PLOTADDARROW, plot_add_arrow, WithContext)                                                   \
    X(PLOTADDTEXTBOX, plot_add_textbox, WithContext)                                               \
    X(PLOTGETDEFAULTS, intrinsic_plotgetdefaults, WithContext)                                     \
    X(PLOTSETLEGEND, intrinsic_plotsetlegend, WithContext)                                         \
    X(PLOTSAVE, intrinsic_plotsave, WithContext)                                                   \
    X(PLOTOPENWINDOW, intrinsic_plotopenwindow, WithContext)                                       \
    X(PLOTCLOSEALL, intrinsic_plotcloseall, WithContext)                                           \
    X(GETCOLORPALETTE, intrinsic_getcolorpalette, WithContext)                                     \
    X(LISTCOLORPALETTES, intrinsic_listcolorpalettes, WithContext)                                 \
    X(BLENDCOLORPALETTE, intrinsic_blendcolorpalette, WithContext)                                 \
    X(GETHSLPALETTE, intrinsic_gethslpalette, WithContextOpcode)                                   \
    X(GETHSLUVPALETTE, intrinsic_gethslpalette, WithContextOpcode)
