// libFuzzer target: any bytes given to the compiled-program loader as an
// image of that length load or are refused with an engine error; none reads
// outside the image, crashes or leaks. The seeds are real compiled files
// (tests/unit/compiled/seeds/*.ocg). Run it for a fixed time, outside CI:
//   fuzz_loader -max_total_time=300 -max_len=8192 CORPUS tests/unit/compiled/seeds
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "enorvik.h"
#include "hooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        // A configuration of its own: scratch paths under /tmp, no libraries.
        const std::string dir = "/tmp/orvik_fuzz_loader_" + std::to_string(getpid());
        mkdir(dir.c_str(), 0700);
        std::ofstream(dir + "/orvik.cfg") << "tmp_path = " << dir << "\nerr_path = " << dir
                                          << "\nuser_lib = off\norvik_lib = off\n";
        setenv("ORVIK26_CFG", dir.c_str(), 1);
        set_log_stream(nullptr);
        set_fmt_error_hook([](const formatted_error*) {});
        set_error_hook([](const char*) {});
        set_output_hook([](const char*) {});
        return true;
    }();
    (void)ready;
    // A fresh workspace every thousand inputs: a workspace keeps every
    // source file name that a load registers, which would grow without end
    // over millions of runs.
    static WorkspaceHandle_struct* wh = nullptr;
    static int uses = 0;
    if (wh && ++uses == 1000) {
        ORVIK_FreeWorkspace(wh);
        wh = nullptr;
    }
    if (!wh) {
        wh = ORVIK_NewWorkspace("fuzz");
        uses = 0;
    }
    if (!wh) return 0;
    if (ProgramHandle_struct* ph = ORVIK_LoadProgramImageN(wh, data, size)) ORVIK_FreeProgram(ph);
    return 0;
}
