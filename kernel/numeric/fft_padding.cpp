// The padding of the FFT intrinsics: zeros up to a length the engine
// accepts, into a fresh split complex buffer; a long complex vector that
// needs none is transformed from where it is into its result.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "error_numbers.h"
#include "errors.h"
#include "huge_pages.h"
#include "numeric/fft_engine.h"

bool fft_is_smooth(uint64_t n) {
    if (n <= 10) return true;
    for (uint64_t p : {2u, 3u, 5u})
        while (n % p == 0) n /= p;
    return n == 1 || n == 7;
}

uint64_t fft_padded_length(uint64_t n, int smooth) {
    if (smooth) {
        while (!fft_is_smooth(n)) ++n;
        return n;
    }
    uint64_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

int fft_pad_operand(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    ValueDescriptor* slot, int top, int smooth, int keep_last) {
    const uint64_t r = uint64_t(slot->rows), c = uint64_t(slot->cols);
    const uint64_t rp = fft_padded_length(r, smooth);
    const uint64_t cp =
        keep_last ? fft_padded_length(c > 0 ? c - 1 : 0, smooth) + 1 : fft_padded_length(c, smooth);
    const uint64_t block = rp * cp;
    const bool complex = value_is_complex(slot);
    // A complex temporary of the right shape is transformed where it is.
    if (complex && rp == r && cp == c && slot->count == 2 * block && value_owns_data(slot)) {
        slot->type &= ~tw::EMPTY;
        return 1;
    }
    // Every element is written below, the padding with zeros.
    auto* out = static_cast<double*>(std::malloc(size_t(2 * block) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // The long modules run through the block by strides of many pages.
    advise_huge_pages(out, size_t(2 * block) * sizeof(double));
    const auto* src = static_cast<const double*>(slot->data);
    for (int half = 0; half < 2; ++half) {
        double* to = out + half * block;
        if (half == 1 && !complex) {
            std::memset(to, 0, size_t(block) * sizeof(double));
            break;
        }
        const double* from = src + half * (slot->count / 2);
        // Rows of their own length (a column among them) are one block.
        if (cp == c) {
            std::memcpy(to, from, size_t(r * c) * sizeof(double));
        } else {
            for (uint64_t i = 0; i < r; ++i) {
                std::memcpy(to + i * cp, from + i * c, size_t(c) * sizeof(double));
                std::memset(to + i * cp + c, 0, size_t(cp - c) * sizeof(double));
            }
        }
        std::memset(to + r * cp, 0, size_t((rp - r) * cp) * sizeof(double));
    }
    if (value_owns_data(slot)) value_free_data(ws, slot, 0);
    slot->type = (slot->type & ~(tw::NOT_OWNED | tw::EMPTY)) | tw::COMPLEX;
    slot->data = out;
    slot->count = 2 * block;
    slot->rows = int64_t(rp);
    slot->cols = int64_t(cp);
    return 1;
}

int fft_vector_operand(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       ValueDescriptor* slot, int top, int smooth, int forward) {
    const uint64_t r = uint64_t(slot->rows), c = uint64_t(slot->cols), n = r * c;
    // A temporary of its own is transformed where it is, with no new block.
    if (!value_is_complex(slot) || (r != 1 && c != 1) || value_owns_data(slot) ||
        fft_padded_length(n, smooth) != n)
        return 0;
    auto* out = static_cast<double*>(std::malloc(size_t(2 * n) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    advise_huge_pages(out, size_t(2 * n) * sizeof(double));
    const auto* src = static_cast<const double*>(slot->data);
    const int done = fft_vector_from(src, src + slot->count / 2, out, n, forward);
    if (done != 1) {
        std::free(out);
        return done ? raise_error(ws, stack, holder, top, ERR_NO_MEMORY) : 0;
    }
    slot->type = (slot->type & ~(tw::NOT_OWNED | tw::EMPTY)) | tw::COMPLEX;
    slot->data = out;
    slot->count = 2 * n;
    return 1;
}
