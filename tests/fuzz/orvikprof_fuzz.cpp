// orvikprof's collector-file reader and its reports over any bytes: the
// input is the file, read from memory, reported once in the default orders
// and once with every order letter (the reports go to the null device).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "profile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!freopen("/dev/null", "w", stdout)) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // fmemopen refuses an empty buffer: the empty file is the null device.
    std::vector<char> copy(bytes, bytes + size);
    FILE* file = size ? fmemopen(copy.data(), size, "r") : fopen("/dev/null", "r");
    if (!file) return 0;
    orvikprof::Profile profile;
    const orvikprof::FileState state = orvikprof::read_collector_file(file, profile);
    fclose(file);
    if (state == orvikprof::FileState::NotCollector || state == orvikprof::FileState::ReadFailed)
        return 0;
    orvikprof::ReportOptions options;
    orvikprof::print_reports(profile, "fuzz.oco", options);
    options.procedure_order = "ptcea";
    options.line_order = "lcfta";
    options.headers = false;
    orvikprof::print_reports(profile, "fuzz.oco", options);
    return 0;
}
