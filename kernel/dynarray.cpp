// Least form of the string copies until the growable arrays land.
#include "dynarray.h"

#include <cstdlib>
#include <cstring>

char* copy_string_ex(const char* src, size_t n) {
    char* p = static_cast<char*>(calloc(n ? n : 1, 1));
    if (!p) return nullptr;
    if (n) strncpy(p, src, n - 1);
    return p;
}

char* copy_string_for_symbol_ex(const char* src, size_t n) {
    return copy_string_ex(src, (n + 7) & ~size_t(7));
}
