// Writes a stream's raw 32-bit words to standard output without end, for a
// test battery that reads raw input (bench/dieharder):
//     vsl_words BRNG SEED
// BRNG is the generator code (e.g. 0xD00000 for SFMT19937).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mkl_vsl.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vsl_words BRNG SEED\n");
        return 2;
    }
    const int brng = int(std::strtol(argv[1], nullptr, 0));
    const auto seed = uint32_t(std::strtoul(argv[2], nullptr, 0));
    mkl::VSLStreamStatePtr s = nullptr;
    if (mkl::vslNewStream(&s, brng, seed)) {
        std::fprintf(stderr, "vsl_words: no generator 0x%X\n", unsigned(brng));
        return 1;
    }
    std::vector<uint32_t> w(1 << 16);
    for (;;) {
        if (mkl::viRngUniformBits32(0, s, int(w.size()), w.data())) return 1;
        if (std::fwrite(w.data(), sizeof(uint32_t), w.size(), stdout) != w.size()) return 0;
    }
}
