// dlcsvload, or the coding entry __dlcsvloadcoded, over any bytes: the first
// bytes choose the entry and the argument cells (mode, default kind, field
// lists, separator, quote, skip, header mode, first row, row count), the rest
// is the input, handed over as a file. Every returned block is freed, so that
// a leak shows.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int dlcsvload(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                         void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                         void*, void*, void*, void*, void*, void*, void*, void*, void*);
extern "C" int __dlcsvloadcoded(void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                void*, void*);
extern "C" uint64_t orvik_block_claim(const void* block, int take);

namespace {

void release(double cell) {
    void* p;
    std::memcpy(&p, &cell, sizeof p);
    if (p) orvik_block_claim(p, 1);
    std::free(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    const char separators[] = {',', '\t', ';', ' ', ':', '|', '"', '\n', 0};
    const char quotes[] = {'"', '\'', ',', '\r', 0};
    // The top bit of the first byte picks the coding entry, whose modes 4
    // and 5 read the third list's fields as days; 3 (6) is refused.
    const bool coded = data[0] & 0x80;
    double mode = coded ? (data[0] & 0x7F) % 7 : data[0] % 4;
    double kind = int(data[1] % 5) - 2; // -2 is refused
    double lists[3][3];
    double lengths[3];
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) lists[k][i] = int(data[2 + k] >> (2 * i) & 7) - 1;
        lengths[k] = data[2 + k] % 4;
    }
    char sep[8] = {separators[data[5] % sizeof separators]};
    char quote[8] = {quotes[data[6] % sizeof quotes]};
    double skip = data[7] % 3, header = int(data[8] % 4) - 1, first = data[9] % 4;
    double rows = int(data[10] % 6) - 1;
    const int fd = memfd_create("csv", 0);
    if (fd < 0) return 0;
    if (write(fd, data + 11, size - 11) != ssize_t(size - 11)) {
        close(fd);
        return 0;
    }
    const std::string name = (data[10] & 0x80) ? "/dev/stdin-not" : "/dev/fd/" + std::to_string(fd);
    double status = 0, codes = 0, texts = 0, report = 0, out[10] = {};
    auto* entry = coded ? __dlcsvloadcoded : dlcsvload;
    entry(&status, &codes, &texts, &report, const_cast<char*>(name.c_str()), &mode, &kind, lists[0],
          &lengths[0], lists[1], &lengths[1], lists[2], &lengths[2], sep, quote, &skip, &header,
          &first, &rows, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7],
          &out[8], &out[9]);
    close(fd);
    release(codes);
    release(texts);
    for (int i : {0, 2, 4, 7}) release(out[i]);
    return 0;
}
