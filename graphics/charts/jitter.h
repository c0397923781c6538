// The reproducible sideways spread of chart points (scatter points, box-plot
// outliers): a Mersenne Twister seeded with the curve's group id, so that
// redrawing a graph spreads its points the same way.
#pragma once

#include <cstdint>
#include <random>

class Jitter {
  public:
    // A generator seeded with the group id sign-extended to 32 bits.
    explicit Jitter(int16_t groupId);
    // A uniform offset in [-h, h) from the next two outputs of the generator.
    double offset(double h);
    // u = (a + b 2^32) / 2^64 of two outputs a then b, below 1.
    double uniform();

  private:
    std::mt19937 m_generator;
};
