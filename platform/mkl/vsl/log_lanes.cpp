// log(x) four lanes at a time with the bits of the C library's log.
//
// The inverse normal takes the logarithm of every uniform in its tails, and
// the gamma, chi-square, negative binomial and beta numbers of a seed are
// pinned to its bits, so to the bits of glibc's log. On processors with
// AVX2 and FMA glibc runs its log built with FMA: x = 2^k z with z in
// [0x1.6p-1, 0x1.6p0), a table of 128 subintervals of z giving 1/c and
// log(c) for a c near each one's centre, r = z/c - 1 from one fused
// multiply-add, hi + lo = k ln2 + log(c) + r, and log1p(r) - r from a
// polynomial of degree 5, with the multiply-adds fused exactly where its
// build fuses them. The lanes here do the same operations in the same
// order for positive normal x outside [1 - 2^-4, 1 + 0x1.09p-4) (where the
// library has a polynomial of its own); any other lane (near 1, subnormal,
// zero, negative, infinite, NaN) takes the library's log. The file is built
// without contraction of multiplies and adds, so that only the fused
// operations written here are fused.
//
// The table holds, for each subinterval i, the pair 1/c and log(c) that the
// library's log uses (c was chosen by a search, so it is the library's
// data, not something to compute: a library with another table fails the
// check below). The values are those of Arm's optimized-routines log
// (Copyright (c) 2018 Arm Limited, MIT licence), from which glibc's log is
// taken.
//
// Before the lanes are first used they are checked against the library's
// log over a table of arguments that crosses every subinterval, the ends of
// the near-1 window and powers of two far apart; a library that differs on
// any of them (another build, another version) keeps the element by element
// loop.
#include "log_lanes.h"

#include "lanes_check.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <immintrin.h>

namespace mkl::vsl {

namespace {

// 1/c, log(c) of each subinterval, one a line.
// clang-format off
alignas(64) constexpr uint64_t kTable[256] = {
    0x3ff734f0c3e0de9full, 0xbfd7cc7f79e69000ull,
    0x3ff713786a2ce91full, 0xbfd76feec20d0000ull,
    0x3ff6f26008fab5a0ull, 0xbfd713e31351e000ull,
    0x3ff6d1a61f138c7dull, 0xbfd6b85b38287800ull,
    0x3ff6b1490bc5b4d1ull, 0xbfd65d5590807800ull,
    0x3ff69147332f0cbaull, 0xbfd602d076180000ull,
    0x3ff6719f18224223ull, 0xbfd5a8ca86909000ull,
    0x3ff6524f99a51ed9ull, 0xbfd54f4356035000ull,
    0x3ff63356aa8f24c4ull, 0xbfd4f637c36b4000ull,
    0x3ff614b36b9ddc14ull, 0xbfd49da7fda85000ull,
    0x3ff5f66452c65c4cull, 0xbfd445923989a800ull,
    0x3ff5d867b5912c4full, 0xbfd3edf439b0b800ull,
    0x3ff5babccb5b90deull, 0xbfd396ce448f7000ull,
    0x3ff59d61f2d91a78ull, 0xbfd3401e17bda000ull,
    0x3ff5805612465687ull, 0xbfd2e9e2ef468000ull,
    0x3ff56397cee76bd3ull, 0xbfd2941b3830e000ull,
    0x3ff54725e2a77f93ull, 0xbfd23ec58cda8800ull,
    0x3ff52aff42064583ull, 0xbfd1e9e129279000ull,
    0x3ff50f22dbb2bddfull, 0xbfd1956d2b48f800ull,
    0x3ff4f38f4734ded7ull, 0xbfd141679ab9f800ull,
    0x3ff4d843cfde2840ull, 0xbfd0edd094ef9800ull,
    0x3ff4bd3ec078a3c8ull, 0xbfd09aa518db1000ull,
    0x3ff4a27fc3e0258aull, 0xbfd047e65263b800ull,
    0x3ff4880524d48434ull, 0xbfcfeb224586f000ull,
    0x3ff46dce1b192d0bull, 0xbfcf474a7517b000ull,
    0x3ff453d9d3391854ull, 0xbfcea4443d103000ull,
    0x3ff43a2744b4845aull, 0xbfce020d44e9b000ull,
    0x3ff420b54115f8fbull, 0xbfcd60a22977f000ull,
    0x3ff40782da3ef4b1ull, 0xbfccc00104959000ull,
    0x3ff3ee8f5d57fe8full, 0xbfcc202956891000ull,
    0x3ff3d5d9a00b4ce9ull, 0xbfcb81178d811000ull,
    0x3ff3bd60c010c12bull, 0xbfcae2c9ccd3d000ull,
    0x3ff3a5242b75dab8ull, 0xbfca45402e129000ull,
    0x3ff38d22cd9fd002ull, 0xbfc9a877681df000ull,
    0x3ff3755bc5847a1cull, 0xbfc90c6d69483000ull,
    0x3ff35dce49ad36e2ull, 0xbfc87120a645c000ull,
    0x3ff34679984dd440ull, 0xbfc7d68fb4143000ull,
    0x3ff32f5cceffcb24ull, 0xbfc73cb83c627000ull,
    0x3ff3187775a10d49ull, 0xbfc6a39a9b376000ull,
    0x3ff301c8373e3990ull, 0xbfc60b3154b7a000ull,
    0x3ff2eb4ebb95f841ull, 0xbfc5737d76243000ull,
    0x3ff2d50a0219a9d1ull, 0xbfc4dc7b8fc23000ull,
    0x3ff2bef9a8b7fd2aull, 0xbfc4462c51d20000ull,
    0x3ff2a91c7a0c1babull, 0xbfc3b08abc830000ull,
    0x3ff293726014b530ull, 0xbfc31b996b490000ull,
    0x3ff27dfa5757a1f5ull, 0xbfc2875490a44000ull,
    0x3ff268b39b1d3bbfull, 0xbfc1f3b9f879a000ull,
    0x3ff2539d838ff5bdull, 0xbfc160c8252ca000ull,
    0x3ff23eb7aac9083bull, 0xbfc0ce7f57f72000ull,
    0x3ff22a012ba940b6ull, 0xbfc03cdc49fea000ull,
    0x3ff2157996cc4132ull, 0xbfbf57bdbc4b8000ull,
    0x3ff201201dd2fc9bull, 0xbfbe370896404000ull,
    0x3ff1ecf4494d480bull, 0xbfbd17983ef94000ull,
    0x3ff1d8f5528f6569ull, 0xbfbbf9674ed8a000ull,
    0x3ff1c52311577e7cull, 0xbfbadc79202f6000ull,
    0x3ff1b17c74cb26e9ull, 0xbfb9c0c3e7288000ull,
    0x3ff19e010c2c1ab6ull, 0xbfb8a646b372c000ull,
    0x3ff18ab07bb670bdull, 0xbfb78d01b3ac0000ull,
    0x3ff1778a25efbcb6ull, 0xbfb674f145380000ull,
    0x3ff1648d354c31daull, 0xbfb55e0e6d878000ull,
    0x3ff151b990275fddull, 0xbfb4485cdea1e000ull,
    0x3ff13f0ea432d24cull, 0xbfb333d94d6aa000ull,
    0x3ff12c8b7210f9daull, 0xbfb22079f8c56000ull,
    0x3ff11a3028ecb531ull, 0xbfb10e4698622000ull,
    0x3ff107fbda8434afull, 0xbfaffa6c6ad20000ull,
    0x3ff0f5ee0f4e6bb3ull, 0xbfadda8d4a774000ull,
    0x3ff0e4065d2a9fceull, 0xbfabbcece4850000ull,
    0x3ff0d244632ca521ull, 0xbfa9a1894012c000ull,
    0x3ff0c0a77ce2981aull, 0xbfa788583302c000ull,
    0x3ff0af2f83c636d1ull, 0xbfa5715e67d68000ull,
    0x3ff09ddb98a01339ull, 0xbfa35c8a49658000ull,
    0x3ff08cabaf52e7dfull, 0xbfa149e364154000ull,
    0x3ff07b9f2f4e28fbull, 0xbf9e72c082eb8000ull,
    0x3ff06ab58c358f19ull, 0xbf9a55f152528000ull,
    0x3ff059eea5ecf92cull, 0xbf963d62cf818000ull,
    0x3ff04949cdd12c90ull, 0xbf9228fb8caa0000ull,
    0x3ff038c6c6f0ada9ull, 0xbf8c317b20f90000ull,
    0x3ff02865137932a9ull, 0xbf8419355daa0000ull,
    0x3ff0182427ea7348ull, 0xbf781203c2ec0000ull,
    0x3ff008040614b195ull, 0xbf60040979240000ull,
    0x3fefe01ff726fa1aull, 0x3f6feff384900000ull,
    0x3fefa11cc261ea74ull, 0x3f87dc41353d0000ull,
    0x3fef6310b081992eull, 0x3f93cea3c4c28000ull,
    0x3fef25f63ceeadcdull, 0x3f9b9fc114890000ull,
    0x3feee9c8039113e7ull, 0x3fa1b0d8ce110000ull,
    0x3feeae8078cbb1abull, 0x3fa58a5bd001c000ull,
    0x3fee741aa29d0c9bull, 0x3fa95c8340d88000ull,
    0x3fee3a91830a99b5ull, 0x3fad276aef578000ull,
    0x3fee01e009609a56ull, 0x3fb07598e598c000ull,
    0x3fedca01e577bb98ull, 0x3fb253f5e30d2000ull,
    0x3fed92f20b7c9103ull, 0x3fb42edd8b380000ull,
    0x3fed5cac66fb5cceull, 0x3fb606598757c000ull,
    0x3fed272caa5ede9dull, 0x3fb7da76356a0000ull,
    0x3fecf26e3e6b2ccdull, 0x3fb9ab434e1c6000ull,
    0x3fecbe6da2a77902ull, 0x3fbb78c7bb0d6000ull,
    0x3fec8b266d37086dull, 0x3fbd431332e72000ull,
    0x3fec5894bd5d5804ull, 0x3fbf0a3171de6000ull,
    0x3fec26b533bb9f8cull, 0x3fc067152b914000ull,
    0x3febf583eeece73full, 0x3fc147858292b000ull,
    0x3febc4fd75db96c1ull, 0x3fc2266ecdca3000ull,
    0x3feb951e0c864a28ull, 0x3fc303d7a6c55000ull,
    0x3feb65e2c5ef3e2cull, 0x3fc3dfc33c331000ull,
    0x3feb374867c9888bull, 0x3fc4ba366b7a8000ull,
    0x3feb094b211d304aull, 0x3fc5933928d1f000ull,
    0x3feadbe885f2ef7eull, 0x3fc66acd2418f000ull,
    0x3feaaf1d31603da2ull, 0x3fc740f8ec669000ull,
    0x3fea82e63fd358a7ull, 0x3fc815c0f51af000ull,
    0x3fea5740ef09738bull, 0x3fc8e92954f68000ull,
    0x3fea2c2a90ab4b27ull, 0x3fc9bb3602f84000ull,
    0x3fea01a01393f2d1ull, 0x3fca8bed1c2c0000ull,
    0x3fe9d79f24db3c1bull, 0x3fcb5b515c01d000ull,
    0x3fe9ae2505c7b190ull, 0x3fcc2967ccbcc000ull,
    0x3fe9852ef297ce2full, 0x3fccf635d5486000ull,
    0x3fe95cbaeea44b75ull, 0x3fcdc1bd3446c000ull,
    0x3fe934c69de74838ull, 0x3fce8c01b8cfe000ull,
    0x3fe90d4f2f6752e6ull, 0x3fcf5509c0179000ull,
    0x3fe8e6528effd79dull, 0x3fd00e6c121fb800ull,
    0x3fe8bfce9fcc007cull, 0x3fd071b80e93d000ull,
    0x3fe899c0dabec30eull, 0x3fd0d46b9e867000ull,
    0x3fe87427aa2317fbull, 0x3fd13687334bd000ull,
    0x3fe84f00acb39a08ull, 0x3fd1980d67234800ull,
    0x3fe82a49e8653e55ull, 0x3fd1f8ffe0cc8000ull,
    0x3fe8060195f40260ull, 0x3fd2595fd7636800ull,
    0x3fe7e22563e0a329ull, 0x3fd2b9300914a800ull,
    0x3fe7beb377dcb5adull, 0x3fd3187210436000ull,
    0x3fe79baa679725c2ull, 0x3fd377266dec1800ull,
    0x3fe77907f2170657ull, 0x3fd3d54ffbaf3000ull,
    0x3fe756cadbd6130cull, 0x3fd432eee32fe000ull,
};
// clang-format on

constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;
constexpr double kLn2Lo = 0x1.ef35793c76730p-45;
constexpr double kA0 = -0x1.0000000000001p-1;
constexpr double kA1 = 0x1.555555551305bp-2;
constexpr double kA2 = -0x1.fffffffeb459p-3;
constexpr double kA3 = 0x1.999b324f10111p-3;
constexpr double kA4 = -0x1.55575e506c89fp-3;
constexpr uint64_t kOff = 0x3fe6000000000000ull;
// The near-1 window [1 - 2^-4, 1 + 0x1.09p-4) as bits.
constexpr uint64_t kNearLo = 0x3fee000000000000ull;
constexpr uint64_t kNearHi = 0x3ff1090000000000ull;

// Four lanes of log into *out; the lanes that the library must compute are
// set in the returned mask (bit l for lane l).
__attribute__((target("avx2,fma"), always_inline)) inline int log4(__m256d x, __m256d* out) {
    const __m256i ix = _mm256_castpd_si256(x);
    // Positive normal and finite: the top 16 bits in [0x0010, 0x7ff0), as
    // signed 64-bit comparisons of the whole word (a negative x is below).
    const __m256i normal =
        _mm256_andnot_si256(_mm256_cmpgt_epi64(_mm256_set1_epi64x(0x0010000000000000ll), ix),
                            _mm256_cmpgt_epi64(_mm256_set1_epi64x(0x7ff0000000000000ll), ix));
    const __m256i near_one =
        _mm256_andnot_si256(_mm256_cmpgt_epi64(_mm256_set1_epi64x(int64_t(kNearLo)), ix),
                            _mm256_cmpgt_epi64(_mm256_set1_epi64x(int64_t(kNearHi)), ix));
    const __m256i inside = _mm256_andnot_si256(near_one, normal);

    const __m256i tmp = _mm256_sub_epi64(ix, _mm256_set1_epi64x(int64_t(kOff)));
    // Subinterval i = (tmp >> 45) mod 128, as an index of the pairs.
    const __m256i i2 =
        _mm256_slli_epi64(_mm256_and_si256(_mm256_srli_epi64(tmp, 45), _mm256_set1_epi64x(127)), 1);
    // k = tmp >> 52 (arithmetic): no 64-bit arithmetic shift in AVX2, so
    // from the high words.
    const __m256i k32 = _mm256_srai_epi32(tmp, 20);
    const __m128i k = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(k32, _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7)));
    const __m256i iz =
        _mm256_sub_epi64(ix, _mm256_and_si256(tmp, _mm256_set1_epi64x(int64_t(0xfffull << 52))));
    // Lanes outside may have any index: they read pair 0.
    const __m256i at = _mm256_and_si256(i2, inside);
    const double* table = reinterpret_cast<const double*>(kTable);
    const __m256d invc = _mm256_i64gather_pd(table, at, 8);
    const __m256d logc = _mm256_i64gather_pd(table + 1, at, 8);
    const __m256d z = _mm256_castsi256_pd(iz);

    const __m256d r = _mm256_fmadd_pd(z, invc, _mm256_set1_pd(-1.0));
    const __m256d kd = _mm256_cvtepi32_pd(k);
    const __m256d w = _mm256_fmadd_pd(kd, _mm256_set1_pd(kLn2Hi), logc);
    const __m256d hi = _mm256_add_pd(w, r);
    const __m256d lo =
        _mm256_fmadd_pd(kd, _mm256_set1_pd(kLn2Lo), _mm256_add_pd(_mm256_sub_pd(w, hi), r));
    const __m256d r2 = _mm256_mul_pd(r, r);
    // lo + r2 A0 + r r2 (A1 + r A2 + r2 (A3 + r A4)) + hi.
    const __m256d p1 = _mm256_fmadd_pd(r, _mm256_set1_pd(kA2), _mm256_set1_pd(kA1));
    const __m256d p2 = _mm256_fmadd_pd(r, _mm256_set1_pd(kA4), _mm256_set1_pd(kA3));
    const __m256d p3 = _mm256_fmadd_pd(r2, p2, p1);
    const __m256d q1 = _mm256_fmadd_pd(r2, _mm256_set1_pd(kA0), lo);
    const __m256d y = _mm256_fmadd_pd(_mm256_mul_pd(r, r2), p3, q1);
    *out = _mm256_add_pd(y, hi);
    return _mm256_movemask_pd(_mm256_castsi256_pd(inside)) ^ 0xf;
}

using Library = double (*)(double);

__attribute__((target("avx2,fma"))) void lanes(const double* x, double* r, int n, Library library) {
    run_lanes<log4>(x, r, n, library);
}

double library_log(double x) {
    return std::log(x);
}

// Arguments across every branch: a spread of each subinterval (its ends,
// its middle) at powers of two from the smallest normal to the largest, the
// ulps around the ends of the near-1 window and of the normal range, and
// what lies outside.
bool lanes_agree(Library library) {
    std::vector<double> x;
    for (int e = -1022; e <= 1023; e += 7)
        for (int i = 0; i < 128; ++i) {
            const uint64_t start = kOff + (uint64_t(i) << 45);
            for (uint64_t off : {uint64_t(0), uint64_t(1) << 44, (uint64_t(1) << 45) - 1}) {
                double z;
                const uint64_t b = start + off;
                std::memcpy(&z, &b, 8);
                // z in [0x1.6p-1, 0x1.6p0); z 2^e is normal for these e.
                x.push_back(std::ldexp(z, e));
            }
        }
    const auto around = [&](double centre) {
        double v = centre;
        for (int j = 0; j < 4; ++j) v = std::nextafter(v, 0.0);
        for (int j = 0; j < 8; ++j, v = std::nextafter(v, INFINITY)) x.push_back(v);
    };
    for (double e : {1.0 - 0x1p-4, 1.0 + 0x1.09p-4, 1.0, 0x1p-1022, 0.5, 2.0, 0x1.6p-1, 0x1.6p0})
        around(e);
    for (double e : {0.0, -0.0, 0x1p-1074, -1.0, 1.7976931348623157e308, double(INFINITY),
                     -double(INFINITY), double(NAN)})
        x.push_back(e);
    std::vector<double> got(x.size());
    lanes(x.data(), got.data(), int(x.size()), library);
    return library_bits(x, got, library);
}

} // namespace

bool log_lanes_agree_with(double (*library)(double)) {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && lanes_agree(library);
}

bool log_in_lanes() {
    static const bool yes = log_lanes_agree_with(library_log);
    return yes;
}

void log_of(const double* x, double* r, int n) {
    if (log_in_lanes()) {
        lanes(x, r, n, library_log);
        return;
    }
    for (int i = 0; i < n; ++i) r[i] = std::log(x[i]);
}

} // namespace mkl::vsl
