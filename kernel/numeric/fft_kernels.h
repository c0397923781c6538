// The short transforms under the engine's FFT: the plan of one mixed-radix
// self-sorting (Stockham) transform over a block of interleaved sequences,
// and the transform itself, whose butterflies run over several sequences at
// once in vector registers (four with AVX2, where the processor has it, two
// otherwise). Every lane does the very operations of the one-value form in
// the same order, so the results are the same bits on every processor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace fft_kernels {

constexpr int kMaxStages = 64;

// The plan of one module: its stages and the table exp(+2 pi i k / q) for
// k < q, shared by every block.
struct Module {
    uint64_t q = 0;
    int stages = 0;
    int radix[kMaxStages] = {};
    std::shared_ptr<const std::vector<double>> table;
    const double *tc = nullptr, *ts = nullptr;
    double c7[7] = {}, s7[7] = {};
};

// The unscaled transform of sign + of batch interleaved sequences in a
// (element l of sequence k at l batch + k); the result is left in a or b:
// the returned flag says b.
bool module_transform(const Module& md, uint64_t batch, double* ar, double* ai, double* br,
                      double* bi);

// Whether the AVX2 butterflies run: -1 asks, 0 turns them off, 1 on (only
// where the processor has AVX2). Returns the setting before the call. For
// tests that compare both roads; the engine starts with AVX2 where it is.
int avx2_butterflies(int set);

} // namespace fft_kernels
