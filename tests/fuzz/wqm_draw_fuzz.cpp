// The vector-file loader and the picture reader over any bytes: the bytes
// are loaded from a file (header check included) and parsed without a
// painter, and also parsed as a picture of exactly their length.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "canvas/cwqmmeta.h"
#include "canvas/wqmfile.h"

namespace {
std::string dir, in;

// The run's folder goes with the process.
void remove_files() {
    unlink(in.c_str());
    rmdir(dir.c_str());
}

void draw(const char* data, size_t size) {
    Rect full, zoom;
    SetRect(&full, 0, 0, 4096, 3120);
    SetRect(&zoom, 0, 0, 0, 0);
    CWqmMeta meta(data, size, nullptr, nullptr, 1.5, 0);
    meta.DrawWqm(&zoom, &full);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char d[] = "/tmp/wqm-draw-fuzz.XXXXXX";
    if (!mkdtemp(d)) abort();
    dir = d;
    in = dir + "/in.wqm";
    atexit(remove_files);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly `size` bytes, so that a read past the end is reported.
    char* copy = static_cast<char*>(malloc(size ? size : 1));
    if (size) memcpy(copy, data, size);
    draw(copy, size);
    free(copy);
    FILE* f = fopen(in.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    char message[64];
    if (LoadWqmFile(in.c_str(), message) == 0) draw(gpWqmmembuf, gdwFilesize);
    return 0;
}
