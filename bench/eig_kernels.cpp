// Times the engine's own eigenvalue kernels on the two problems users meet
// most: the eigenvalues of a 500 x 500 complex matrix (unitary Hessenberg
// reduction, complex QR) and the eigenvalues with eigenvectors of a 300 x 300
// real general matrix (elimination, its accumulation, double-shift QR with
// vectors, unpacking). Prints "NAME SECONDS" per problem, the median of three
// runs, for bench/eig_kernels. The balancing that the intrinsics run first is
// not part of these kernels and is left out.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "eigen/eigen_kernels.h"

namespace {

// Uniform numbers in [-1, 1) from splitmix64.
struct Stream {
    uint64_t state;
    double next() {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1p-52 - 1.0;
    }
};

template <class F> double median_seconds(F run) {
    std::vector<double> t;
    for (int k = 0; k < 3; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!run()) return -1.0;
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return t[1];
}

} // namespace

int main() {
    const int64_t nc = 500, nr = 300;
    Stream s{20261227};
    std::vector<double> complex_input(2 * nc * nc), real_input(nr * nr);
    for (double& x : complex_input) x = s.next();
    for (double& x : real_input) x = s.next();

    const double eig = median_seconds([&] {
        std::vector<double> a = complex_input, ortr(nc), orti(nc), wr(nc), wi(nc);
        int64_t ierr = 0;
        complex_hessenberg_unitary(nc, nc, 1, nc, a.data(), a.data() + nc * nc, ortr.data(),
                                   orti.data());
        complex_qr_eigenvalues(nc, nc, 1, nc, a.data(), a.data() + nc * nc, wr.data(), wi.data(),
                               &ierr);
        return ierr == 0;
    });
    const double eigv = median_seconds([&] {
        std::vector<double> a = real_input, z(nr * nr), zi(nr * nr), wr(nr), wi(nr);
        std::vector<int64_t> pivots(nr);
        int64_t ierr = 0;
        hessenberg_eliminate(nr, nr, 1, nr, a.data(), pivots.data());
        hessenberg_accumulate(nr, nr, 1, nr, a.data(), pivots.data(), z.data());
        hessenberg_qr_vectors(nr, nr, 1, nr, a.data(), wr.data(), wi.data(), z.data(), &ierr);
        if (ierr == 0) unpack_complex_eigenvectors(wi.data(), z.data(), zi.data(), nr);
        return ierr == 0;
    });
    if (eig < 0 || eigv < 0) {
        std::fprintf(stderr, "eig_kernels: an iteration did not converge\n");
        return 1;
    }
    std::printf("eig_complex500 %.6f\neigv_real300 %.6f\n", eig, eigv);
    return 0;
}
