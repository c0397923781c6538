// Reading keys and lines from the host, and promoting a real value slot to
// complex storage in place.
#include "print/console_input.h"

#include <cstdlib>
#include <cstring>

#include "hooks.h"

int read_key_nowait() {
    return call_key_hook();
}

int read_wait_key() {
    call_flush_hook();
    return call_wait_key_hook();
}

int read_input_line(char* buffer, int size) {
    call_flush_hook();
    int n = call_line_input_hook(buffer, size);
    if (n == -1 && size > 0) buffer[0] = '\0';
    return n;
}

int make_complex_storage(ValueDescriptor* v) {
    uint64_t n = v->count;
    if (n > UINT64_MAX / 16) return -1;
    // A block of at least one word, so that a slot without data never reads as a failure.
    size_t bytes = n ? size_t(16 * n) : 8;
    double* block;
    if (!value_owns_data(v)) {
        block = static_cast<double*>(malloc(bytes));
        if (!block) return -1;
        if (n) memcpy(block, v->data, n * 8);
        v->type &= ~tw::NOT_OWNED;
    } else {
        block = static_cast<double*>(realloc(v->data, bytes));
        if (!block) return -1;
    }
    if (n) memset(block + n, 0, n * 8);
    v->count = 2 * n;
    v->type |= tw::COMPLEX;
    v->data = block;
    return 0;
}
