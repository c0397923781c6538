// The PostScript converter over any bytes taken as a vector graphics file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hrx/hrx_device.h"

namespace {
std::string dir, in, out;

// The run's folder goes with the process.
void remove_files() {
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(dir.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char d[] = "/tmp/wqm-ps-fuzz.XXXXXX";
    if (!mkdtemp(d)) abort();
    dir = d;
    in = dir + "/in.wqm";
    out = dir + "/out.ps";
    atexit(remove_files);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = fopen(in.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    static const double colours[17][3] = {};
    const double scale[2] = {1, 1}, translate[2] = {0, 0}, bbox[4] = {0, 0, 10, 10};
    wqm_to_postscript(in.c_str(), out.c_str(), scale, translate, 0, 0, 1, 16, colours, bbox, true);
    return 0;
}
