// The basic generators behind the random streams: one interface that every
// generator implements (its words, its uniform numbers, its saved body and its
// skip-ahead) and the fixed header of a saved stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

namespace mkl::vsl {

// A saved stream: this header, then the generator's body, then zero bytes up
// to the generator's fixed size. Every field is little-endian.
struct SavedHeader {
    uint32_t magic;    // kSavedMagic
    uint16_t version;  // kSavedVersion
    uint16_t reserved; // 0
    uint32_t brng;     // the generator code
    uint32_t param;    // family member or number of dimensions; 0 otherwise
};
static_assert(sizeof(SavedHeader) == 16);
constexpr uint32_t kSavedMagic = 0x5352564F; // "OVRS"
constexpr uint16_t kSavedVersion = 1;

class Generator {
  public:
    virtual ~Generator() = default;
    virtual int brng() const = 0;
    virtual uint32_t param() const { return 0; }
    // Bytes of the body behind the header; a constant of the generator.
    virtual int64_t body_bytes() const = 0;
    virtual void save_body(unsigned char* out) const = 0;
    // false for an impossible state; the generator is then unusable.
    virtual bool load_body(const unsigned char* in) = 0;
    // n words of the generator's own output; a status.
    virtual int words(uint32_t* out, int64_t n) = 0;
    // n numbers on [0, 1) and on (0, 1); by default from the 32-bit words.
    virtual int uniform(double* out, int64_t n);
    virtual int open_uniform(double* out, int64_t n);
    // true when uniform and open_uniform are the words converted, w 2^-32
    // and (w + 1/2) 2^-32, and a block of n words is the words of n calls
    // of one: the draws may then read words in blocks.
    virtual bool uniforms_from_words() const { return false; }
    // Advances by n outputs (n >= 0); a status.
    virtual int skip(uint64_t n) = 0;
};

// A generator of the code, seeded; null with *status set when the code or the
// seed is refused (or memory runs out).
std::unique_ptr<Generator> make_generator(int brng, uint32_t seed, int* status);
// An unseeded generator to load a body into; null when the code or the
// parameter is refused.
std::unique_ptr<Generator> make_empty_generator(int brng, uint32_t param);

std::unique_ptr<Generator> make_mt19937(uint32_t seed);
std::unique_ptr<Generator> make_sfmt19937(uint32_t seed);
std::unique_ptr<Generator> make_mrg32k3a(uint32_t seed);
// Null for a member past the family's range.
std::unique_ptr<Generator> make_wichmann_hill(uint32_t member, uint32_t seed);
std::unique_ptr<Generator> make_mt2203(uint32_t member, uint32_t seed);

inline void put_u32(unsigned char* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
inline uint32_t get_u32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The initialisation of the Mersenne-twister family from one 32-bit seed
// (Knuth's multiplier 1812433253), filling n words.
inline void init_by_seed(uint32_t* w, int n, uint32_t seed) {
    w[0] = seed;
    for (int i = 1; i < n; ++i)
        w[i] = 1812433253u * (w[i - 1] ^ (w[i - 1] >> 30)) + static_cast<uint32_t>(i);
}

} // namespace mkl::vsl

namespace mkl {
// A stream owns its generator.
struct VslStream {
    std::unique_ptr<vsl::Generator> gen;
};
} // namespace mkl
