// libFuzzer target: any bytes given to scan_and_parse give a result or null,
// never a crash, a hang or a leak.
#include <cstdint>
#include <cstdio>

#include "scan.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The driver reports skipped parses on standard output.
    if (!freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScanResult* r = scan_and_parse(nullptr, nullptr, "<buffer>",
                                   reinterpret_cast<const char*>(data),
                                   static_cast<int64_t>(size));
    free_parse_result(r);
    return 0;
}
