// The plot entries of the old plotting layer: one per graph type, each
// drawing a whole picture from the argument pointers of its type (first
// argument first: a number's double, a matrix's elements, a text's
// characters). Each returns 0 when the picture was finished and 1 when it
// ended through the error exit. Callers hold the graphics mutex.
#pragma once

#include <cstddef>

// The standard settings sequence most graph types pass after their data:
// pointer k - 1 is setting k (1..52); a setting the type does not pass is
// null.
struct HrxSettings {
    const void* s[53] = {};
    // The byte length of a text setting when the caller gave it, else 0.
    size_t bytes[53] = {};
    const double* d(int k) const { return static_cast<const double*>(s[k]); }
    const char* t(int k) const { return static_cast<const char*>(s[k]); }
    double v(int k) const { return s[k] ? *d(k) : 0.0; }
};

// The argument numbers (1-based) of each standard setting for a graph type;
// 0 where the type does not pass it.
void hrx_settings_map(int code, int* positions /* [53] */);
HrxSettings hrx_settings_from(int code, void* const* args);
// The byte lengths of the arguments of the next entry call (texts may hold
// NULs inside their cells); null when the caller has none. Set and cleared
// by the caller around the call, under the graphics mutex.
void hrx_set_argument_bytes(const size_t* bytes);

int hrx_plot_bar(void* const* args);
int hrx_plot_box(void* const* args);
int hrx_plot_contour(void* const* args);
int hrx_plot_draw(void* const* args);
int hrx_plot_log(void* const* args);
int hrx_plot_polar(void* const* args);
int hrx_plot_surface(void* const* args);
int hrx_plot_xy(void* const* args);
int hrx_plot_xyz(void* const* args);
int hrx_plot_surface_picture(void* const* args);

// Contour work arrays for nx x ny grids; failures take the error exit.
void hrx_alloc_contour_arrays(int nx, int ny);
void hrx_free_contour_arrays();

// Character heights of the text roles, in inches, for every loaded font.
void hrx_set_title_size(double inches);
void hrx_set_number_size(double inches);
void hrx_set_label_size(double inches);
