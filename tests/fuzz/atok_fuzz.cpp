// atok's statement reader, parsers and conversions over any bytes: the input
// is a command file, a zero byte, then the data. Both are read from memory;
// the output data set goes to a scratch folder, whatever the commands name.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "atok.h"

namespace {
std::string scratch;
std::vector<char> data_copy;

FILE* open_data(const char*) {
    if (data_copy.empty()) return nullptr;
    return fmemopen(data_copy.data(), data_copy.size(), "rb");
}

// The scratch folder goes when the run ends, with the data sets and work
// files left in it.
void remove_scratch() {
    if (DIR* d = opendir(scratch.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') unlink((scratch + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(scratch.c_str());
}

void redirect_files() {
    atok::settings.output_file = scratch + "/out.dat";
    atok::settings.input_file = "(memory)";
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/atok-fuzz.XXXXXX";
    if (!mkdtemp(dir)) abort();
    scratch = dir;
    atexit(remove_scratch);
    if (!freopen("/dev/null", "w", stdout)) abort();
    atok::after_pass1_hook = redirect_files;
    atok::open_input_hook = open_data;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    size_t split = 0;
    while (split < size && bytes[split] != 0) ++split;
    std::vector<char> commands(bytes, bytes + split);
    if (commands.empty()) return 0;
    data_copy.assign(bytes + std::min(split + 1, size), bytes + size);
    atok::reset_state();
    FILE* stream = fmemopen(commands.data(), commands.size(), "rb");
    if (!stream) return 0;
    atok::set_command_stream(stream);
    try {
        atok::convert_all();
    } catch (const atok::FatalExit&) {
    }
    atok::close_command_file();
    if (atok::input_stream) fclose(atok::input_stream);
    // Start each input without the data set of the one before, unless it
    // is to be appended to.
    if (!atok::settings.append) unlink((scratch + "/out.dat").c_str());
    return 0;
}
