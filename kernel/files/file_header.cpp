// The common header of the engine's binary files: the signature check that
// every reader runs before it trusts a byte order, and the header writers
// start from.
#include <cstring>

#include "files.h"

int check_file_signature(const void* header, int* byte_swapped, int* bit_reversed) {
    uint32_t w[7];
    std::memcpy(w, header, sizeof w);
    // The signature and order words read the same in either byte order.
    if (w[0] != 0xFFFFFFFFu || w[1] != 0 || w[2] != 0xFFFFFFFFu || w[3] != 0 || w[4] != 0xFFFFFFFFu)
        return 0;
    if (w[5] != 0 && w[5] != 0xFFFFFFFFu) return 0;
    if (w[6] != 0 && w[6] != 0xFFFFFFFFu) return 0;
    *byte_swapped = w[5] != 0;
    *bit_reversed = w[6] != 0;
    return 1;
}

void binary_header_init(binaryFileHeader* h, uint32_t magic, uint32_t version) {
    std::memset(h, 0, sizeof *h);
    h->signature[0] = h->signature[2] = h->signature[4] = 0xFFFFFFFFu;
    h->magic = magic;
    h->version = version;
}
