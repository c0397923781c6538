// The bytes of a test's files, and copies of them cut short or with bytes
// changed, for the tests that read damaged copies of real files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace file_bytes {

// The whole file at path (empty when it cannot be read).
inline std::vector<char> bytes_of(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

// The first n bytes of b written as the whole file at path.
inline void write(const std::string& path, const std::vector<char>& b, size_t n) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(b.data(), std::streamsize(n));
}

// A seeded xorshift generator: the same cuts and changes on every machine.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    size_t below(size_t n) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return n ? size_t(s % n) : 0;
    }
};

} // namespace file_bytes
