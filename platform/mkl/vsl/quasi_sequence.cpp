// Gray-code digital sequences: point n is the sum of the generator columns
// of the bits of gray(n) = n ^ (n >> 1), so point n + 1 is point n plus the
// column of the lowest zero bit of n, and any point can be reached directly
// for skip-ahead. The 2^32 points of 32-digit matrices are the whole
// sequence: past them the stream has no numbers left.
#include "quasi_sequence.h"

#include "mkl_vsl.h"

namespace mkl::vsl {

namespace {

constexpr uint64_t kPoints = uint64_t{1} << 32;
constexpr int kMaxDimension = 318;

class QuasiSequence final : public Generator {
  public:
    QuasiSequence(int brng, uint32_t dimension, const std::vector<std::vector<uint32_t>>& columns)
        : brng_(brng), dim_(dimension), columns_(columns) {
        set_point(0);
    }
    int brng() const override { return brng_; }
    uint32_t param() const override { return dim_; }
    // Point index (8 bytes), coordinate within the point; the point itself
    // follows from the index.
    int64_t body_bytes() const override { return 12; }
    void save_body(unsigned char* out) const override {
        put_u32(out, uint32_t(index_));
        put_u32(out + 4, uint32_t(index_ >> 32));
        put_u32(out + 8, coord_);
    }
    bool load_body(const unsigned char* in) override {
        const uint64_t index = get_u32(in) | (uint64_t(get_u32(in + 4)) << 32);
        const uint32_t coord = get_u32(in + 8);
        if (index > kPoints || coord >= dim_ || (index == kPoints && coord != 0)) return false;
        set_point(index);
        coord_ = coord;
        return true;
    }
    int words(uint32_t* out, int64_t n) override {
        if (remaining() < uint64_t(n)) return VSL_RNG_ERROR_QRNG_PERIOD_ELAPSED;
        for (int64_t i = 0; i < n; ++i) {
            out[i] = point_[coord_];
            if (++coord_ == dim_) {
                coord_ = 0;
                advance();
            }
        }
        return VSL_STATUS_OK;
    }
    int skip(uint64_t n) override {
        if (remaining() < n) return VSL_RNG_ERROR_QRNG_PERIOD_ELAPSED;
        const uint64_t pos = index_ * dim_ + coord_ + n;
        set_point(pos / dim_);
        coord_ = uint32_t(pos % dim_);
        return VSL_STATUS_OK;
    }

  private:
    uint64_t remaining() const { return (kPoints - index_) * dim_ - coord_; }
    void set_point(uint64_t index) {
        index_ = index;
        const uint64_t gray = index ^ (index >> 1);
        for (uint32_t d = 0; d < dim_; ++d) {
            uint32_t x = 0;
            for (int r = 0; r < 32; ++r)
                if ((gray >> r) & 1) x ^= columns_[d][size_t(r)];
            point_[d] = x;
        }
    }
    void advance() {
        const int r = __builtin_ctzll(~index_);
        ++index_;
        if (r < 32)
            for (uint32_t d = 0; d < dim_; ++d) point_[d] ^= columns_[d][size_t(r)];
    }

    int brng_;
    uint32_t dim_;
    const std::vector<std::vector<uint32_t>>& columns_;
    uint64_t index_ = 0;
    uint32_t coord_ = 0;
    uint32_t point_[kMaxDimension] = {};
};

} // namespace

std::unique_ptr<Generator> make_quasi_sequence(int brng, uint32_t dimension,
                                               const std::vector<std::vector<uint32_t>>& columns) {
    return std::make_unique<QuasiSequence>(brng, dimension, columns);
}

} // namespace mkl::vsl
