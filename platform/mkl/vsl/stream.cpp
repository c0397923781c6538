// The stream service calls: creation from a generator code and seed, the
// saved form (header, body, zero bytes up to the generator's fixed size),
// loading that form back with its length checked, skip-ahead and deletion.
#include <cstdint>
#include <new>

#include <emmintrin.h>

#include "generator.h"
#include "quasi_sequence.h"
#include "mkl_vsl.h"

namespace mkl {

namespace vsl {

namespace {

// (double(w) + offset) 2^-32 for k words, two at a time: double(w) exactly,
// as the double of bits 2^52 + w less 2^52, then the same sum and product
// as one at a time.
void words_to_scaled(const uint32_t* w, double* out, int64_t k, double offset) {
    const __m128i exponent = _mm_set1_epi64x(0x4330000000000000ll);
    const __m128d two52 = _mm_set1_pd(0x1p52), add = _mm_set1_pd(offset);
    const __m128d scale = _mm_set1_pd(0x1p-32);
    int64_t j = 0;
    for (; j + 4 <= k; j += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + j));
        const __m128i zero = _mm_setzero_si128();
        const __m128d lo = _mm_sub_pd(
            _mm_castsi128_pd(_mm_or_si128(_mm_unpacklo_epi32(x, zero), exponent)), two52);
        const __m128d hi = _mm_sub_pd(
            _mm_castsi128_pd(_mm_or_si128(_mm_unpackhi_epi32(x, zero), exponent)), two52);
        _mm_storeu_pd(out + j, _mm_mul_pd(_mm_add_pd(lo, add), scale));
        _mm_storeu_pd(out + j + 2, _mm_mul_pd(_mm_add_pd(hi, add), scale));
    }
    for (; j < k; ++j) out[j] = (double(w[j]) + offset) * 0x1p-32;
}

// Words to doubles through a small buffer of words, chunk by chunk.
int words_to_doubles(Generator& g, double* out, int64_t n, double offset) {
    // A multiple of the Mersenne twisters' blocks, so that long draws
    // regenerate whole blocks.
    constexpr int64_t kWords = 624 * 4;
    uint32_t w[kWords];
    for (int64_t i = 0; i < n; i += kWords) {
        const int64_t k = n - i < kWords ? n - i : kWords;
        if (int st = g.words(w, k)) return st;
        words_to_scaled(w, out + i, k, offset);
    }
    return VSL_STATUS_OK;
}

} // namespace

int Generator::uniform(double* out, int64_t n) {
    // double(w) + 0 is double(w): the same bits as double(w) 2^-32.
    return words_to_doubles(*this, out, n, 0.0);
}

int Generator::open_uniform(double* out, int64_t n) {
    return words_to_doubles(*this, out, n, 0.5);
}

std::unique_ptr<Generator> make_generator(int brng, uint32_t seed, int* status) {
    *status = VSL_STATUS_OK;
    try {
        switch (brng) {
        case VSL_BRNG_MT19937:
            return make_mt19937(seed);
        case VSL_BRNG_SFMT19937:
            return make_sfmt19937(seed);
        case VSL_BRNG_MRG32K3A:
            return make_mrg32k3a(seed);
        case VSL_BRNG_NIEDERR:
        case VSL_BRNG_SOBOL:
            if (auto g = brng == VSL_BRNG_SOBOL ? make_sobol(seed) : make_niederreiter(seed))
                return g;
            *status = VSL_ERROR_BADARGS;
            return nullptr;
        default:
            if (brng >= VSL_BRNG_MT2203 && brng < VSL_BRNG_MT2203 + 0x100000)
                if (auto g = make_mt2203(uint32_t(brng - VSL_BRNG_MT2203), seed)) return g;
            if (brng >= VSL_BRNG_WH && brng < VSL_BRNG_WH + 0x100000)
                if (auto g = make_wichmann_hill(uint32_t(brng - VSL_BRNG_WH), seed)) return g;
            *status = VSL_RNG_ERROR_INVALID_BRNG_INDEX;
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        *status = VSL_ERROR_MEM_FAILURE;
        return nullptr;
    }
}

std::unique_ptr<Generator> make_empty_generator(int brng, uint32_t param) {
    // The family members carry their number both in the code and as the
    // parameter; the two must agree.
    // The quasi-random sequences are made for their number of dimensions.
    if (brng == VSL_BRNG_NIEDERR) return make_niederreiter(param);
    if (brng == VSL_BRNG_SOBOL) return make_sobol(param);
    const bool wh = brng >= VSL_BRNG_WH && brng < VSL_BRNG_WH + 0x100000;
    const bool mt2203 = brng >= VSL_BRNG_MT2203 && brng < VSL_BRNG_MT2203 + 0x100000;
    const uint32_t member = wh       ? uint32_t(brng - VSL_BRNG_WH)
                            : mt2203 ? uint32_t(brng - VSL_BRNG_MT2203)
                                     : 0;
    if (param != member) return nullptr;
    int status;
    return make_generator(brng, 0, &status);
}

} // namespace vsl

namespace {

int64_t saved_size(const vsl::Generator& g) {
    // Whole 8-byte words, so that a state vector holds exactly the saved bytes.
    return (int64_t(sizeof(vsl::SavedHeader)) + g.body_bytes() + 7) / 8 * 8;
}

} // namespace

int vslNewStream(VSLStreamStatePtr* stream, int brng, uint32_t seed) {
    if (!stream) return VSL_ERROR_NULL_PTR;
    *stream = nullptr;
    int status;
    auto gen = vsl::make_generator(brng, seed, &status);
    if (!gen) return status;
    auto* s = new (std::nothrow) VslStream;
    if (!s) return VSL_ERROR_MEM_FAILURE;
    s->gen = std::move(gen);
    *stream = s;
    return VSL_STATUS_OK;
}

int vslDeleteStream(VSLStreamStatePtr* stream) {
    if (!stream || !*stream) return VSL_ERROR_NULL_PTR;
    delete *stream;
    *stream = nullptr;
    return VSL_STATUS_OK;
}

int vslGetStreamSize(const VslStream* stream) {
    if (!stream) return VSL_ERROR_NULL_PTR;
    return int(saved_size(*stream->gen));
}

int vslGetStreamBrng(const VslStream* stream) {
    if (!stream) return VSL_ERROR_NULL_PTR;
    return stream->gen->brng();
}

int vslSaveStreamM(const VslStream* stream, char* memptr) {
    if (!stream || !memptr) return VSL_ERROR_NULL_PTR;
    const vsl::Generator& g = *stream->gen;
    auto* out = reinterpret_cast<unsigned char*>(memptr);
    const int64_t size = saved_size(g);
    std::memset(out, 0, size_t(size));
    vsl::put_u32(out, vsl::kSavedMagic);
    out[4] = uint8_t(vsl::kSavedVersion);
    out[5] = uint8_t(vsl::kSavedVersion >> 8);
    vsl::put_u32(out + 8, uint32_t(g.brng()));
    vsl::put_u32(out + 12, g.param());
    g.save_body(out + sizeof(vsl::SavedHeader));
    return VSL_STATUS_OK;
}

int vslLoadStreamM(VSLStreamStatePtr* stream, const char* memptr, int64_t length) {
    if (!stream || !memptr) return VSL_ERROR_NULL_PTR;
    *stream = nullptr;
    const auto* in = reinterpret_cast<const unsigned char*>(memptr);
    if (length < int64_t(sizeof(vsl::SavedHeader))) return VSL_RNG_ERROR_BAD_MEM_FORMAT;
    const uint16_t version = uint16_t(in[4] | (in[5] << 8));
    if (vsl::get_u32(in) != vsl::kSavedMagic || version != vsl::kSavedVersion || in[6] || in[7])
        return VSL_RNG_ERROR_BAD_MEM_FORMAT;
    std::unique_ptr<vsl::Generator> gen;
    try {
        gen = vsl::make_empty_generator(int(vsl::get_u32(in + 8)), vsl::get_u32(in + 12));
    } catch (const std::bad_alloc&) {
        return VSL_ERROR_MEM_FAILURE;
    }
    if (!gen) return VSL_RNG_ERROR_BAD_MEM_FORMAT;
    if (length < saved_size(*gen)) return VSL_RNG_ERROR_BAD_MEM_FORMAT;
    if (!gen->load_body(in + sizeof(vsl::SavedHeader))) return VSL_RNG_ERROR_BAD_MEM_FORMAT;
    auto* s = new (std::nothrow) VslStream;
    if (!s) return VSL_ERROR_MEM_FAILURE;
    s->gen = std::move(gen);
    *stream = s;
    return VSL_STATUS_OK;
}

int vslSkipAheadStream(VslStream* stream, long long nskip) {
    if (!stream) return VSL_ERROR_NULL_PTR;
    if (nskip < 0) return VSL_RNG_ERROR_BAD_N;
    try {
        return stream->gen->skip(uint64_t(nskip));
    } catch (const std::bad_alloc&) {
        return VSL_ERROR_MEM_FAILURE;
    }
}

} // namespace mkl
