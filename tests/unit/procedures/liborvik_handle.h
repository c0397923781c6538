// The built run-time library opened by path, as the engine opens it, and its
// procedures looked up by name with the pointer type the test calls them by.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

namespace liborvik {

inline void* handle() {
    static void* h = dlopen(LIBORVIK_PATH, RTLD_LAZY | RTLD_LOCAL);
    return h;
}

template <class F> F procedure(const char* name) {
    void* h = handle();
    return h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
}

// Every procedure of the element-wise families takes only pointers.
using P3 = int32_t (*)(void*, void*, void*);
using P9 = int32_t (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*);
using P12 = int32_t (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                        void*);

inline uint64_t bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, 8);
    return b;
}
inline double from_bits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, 8);
    return x;
}
constexpr uint64_t MISSING = 0x7FFFFFFF00000000ULL;

} // namespace liborvik
