// The colour conversions of the HSL and HSLuv palettes.
#pragma once

#include <string>

// h a fraction of the circle, s and l in [0, 1]; components in [0, 1].
void hsl_to_rgb(double h, double s, double l, double rgb[3]);
// HSLuv with H in degrees, S and L in [0, 100].
void hsluv_to_rgb(double H, double S, double L, double rgb[3]);
// "#rrggbb" of components rounded as floor(255 c + 0.5).
std::string rgb_text(const double rgb[3]);
