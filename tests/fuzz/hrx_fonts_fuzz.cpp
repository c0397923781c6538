// The stroke font loader over any bytes: the input is written as a font file
// and loaded, then a text is measured and drawn with it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hrx/hrx_device.h"
#include "hrx/hrx_plot.h"

namespace {
std::string dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char d[] = "/tmp/hrx-fonts-fuzz.XXXXXX";
    if (!mkdtemp(d)) abort();
    dir = std::string(d) + "/";
    // A symbol file of the right size, all counts zero.
    FILE* s = fopen((dir + "symbol.opc").c_str(), "wb");
    std::string zeros(64 + 7 * 434, '\0');
    fwrite(zeros.data(), 1, zeros.size(), s);
    fclose(s);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = fopen((dir + "fuzz.fnt").c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    hrx_run_picture([&] {
        g_hrx = HrxState();
        hrx_reset_modules();
        const double sizes[1] = {4000};
        hrx_init_output(1, sizes, "notek");
        wqm_begin("notek", 0, dir.c_str());
        hrx_load_fonts(1, "fuzz");
        hrx_text_half_width("Ab[c]@[\t", 1.0);
        hrx_draw_text(100, 100, "Ab[c]]d[", 30, 1.0);
        wqm_close();
    });
    free(g_hrx.buffer);
    g_hrx.buffer = nullptr;
    return 0;
}
