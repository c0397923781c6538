// Contour lines of the old plotting layer: every level traced through a
// height grid on integer heights, in super cells of 2 x 2 intervals whose
// edge crossings lie on a parabola through the edge's three nodes, drawn in
// the level's colour with its value written into a gap of the line.
#pragma once

#include <string>

// Levels first, first + step, ... up to last; labels formatted from the step.
void hrx_contours_by_step(const double* heights, const double* x, int nx, const double* y, int ny,
                          int label_interval, double first, double step, double last);
// The given levels in their order; labels with the caller's number format.
void hrx_contours_by_list(const double* heights, const double* x, int nx, const double* y, int ny,
                          const double* levels, int count, int label_interval, const char* format);
void hrx_draw_contours(const double* heights, const double* x, int nx, const double* y, int ny,
                       const double* levels, int count, int label_interval, const char* format,
                       double first, double step, double last);
// The level colour table: pairs of level and colour.
void hrx_set_level_colours(const double* table, int count);
// The colour a level takes from the table (current when the table has fewer
// than two pairs).
void hrx_contour_level_colour(double value);
// The label of the current level, as the last traced level had it.
const std::string& hrx_contour_label_text();
void hrx_reset_contour_state();
