// The check that a routine in lanes gives the C library's bits for every
// argument, written into another block and in place: the variates of a seed
// depend on those bits. The first five differences are shown.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../same_bits.h"

namespace test_bits {

// lanes(x, y, n) writes y from x; library(v) is the C library's value of
// one argument; arg names the argument in the messages.
template <class Lanes, class Library>
void expect_library_bits(const std::vector<double>& x, Lanes lanes, Library library,
                         const char* arg = "x") {
    std::vector<double> got(x.size());
    lanes(x.data(), got.data(), int(x.size()));
    std::vector<double> in_place(x);
    lanes(in_place.data(), in_place.data(), int(x.size()));
    int shown = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double want = library(x[i]);
        if ((!same_bits(got[i], want) || !same_bits(in_place[i], want)) && shown++ < 5)
            ADD_FAILURE() << arg << " = " << std::hexfloat << x[i] << ": " << got[i]
                          << " (in place " << in_place[i] << "), want " << want;
    }
}

} // namespace test_bits
