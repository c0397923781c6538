// Runs a fuzz target's entry point without libFuzzer, as a short test: every
// seed as it is, then a bounded number of damaged copies of the seeds (bits
// flipped, bytes set to boundary values, numbers in the text replaced by
// huge, negative or malformed ones, ranges cut, repeated or spliced from
// another seed, the input truncated). The damage comes from a generator with
// a fixed start, so a run is the same every time and a failure comes back
// when the test is run again. A longer hunt uses the libFuzzer build
// (ORVIK_FUZZ) of the same target.
//
//   fuzzbrief_NAME [--runs N] [--seconds S] [--seed K] SEED...
//
// A SEED that is a folder stands for the files in it. FUZZ_BRIEF_RUNS in the
// environment overrides --runs; FUZZ_BRIEF_KEEP=FILE writes each input to
// FILE before it is run, so that the input of a crash is left behind.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t max_input = 1 << 20;

struct Rng {
    uint64_t s;
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    size_t below(size_t n) { return n ? size_t(next() % n) : 0; }
};

bool read_file(const std::string& path, Bytes& out) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && out.size() < max_input)
        out.insert(out.end(), buf, buf + n);
    fclose(f);
    if (out.size() > max_input) out.resize(max_input);
    return true;
}

void add_seed(const std::string& path, std::vector<Bytes>& seeds) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        fprintf(stderr, "fuzzbrief: no seed %s\n", path.c_str());
        exit(2);
    }
    if (S_ISDIR(st.st_mode)) {
        std::vector<std::string> names;
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(path + "/" + e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        for (auto& n : names) {
            struct stat s2;
            if (stat(n.c_str(), &s2) == 0 && S_ISREG(s2.st_mode)) add_seed(n, seeds);
        }
        return;
    }
    Bytes b;
    if (read_file(path, b)) seeds.push_back(std::move(b));
}

const char* const boundary_numbers[] = {"0",          "-1",          "1",     "-0",
                                        "2147483647", "2147483648",  "-2147483649",
                                        "4294967295", "4294967296",  "9223372036854775807",
                                        "1e308",      "-1e308",      "1e-320",
                                        "nan",        "inf",         "99999999999999999999999",
                                        "",           "1.5",         "0x7fffffff"};
const uint8_t boundary_bytes[] = {0x00, 0xff, 0x7f, 0x80, 0x01, 0xfe, '<', '"', '\n', '%'};

// Replaces the run of digits (with its sign) that holds `at`, or the next
// one after it, by a boundary number.
void replace_number(Bytes& b, size_t at, Rng& rng) {
    size_t i = at;
    while (i < b.size() && !(b[i] >= '0' && b[i] <= '9')) ++i;
    if (i == b.size()) return;
    size_t start = i, end = i;
    while (start > 0 && ((b[start - 1] >= '0' && b[start - 1] <= '9') || b[start - 1] == '-'))
        --start;
    while (end < b.size() && ((b[end] >= '0' && b[end] <= '9') || b[end] == '.')) ++end;
    const char* n = boundary_numbers[rng.below(std::size(boundary_numbers))];
    b.erase(b.begin() + start, b.begin() + end);
    b.insert(b.begin() + start, n, n + strlen(n));
}

void mutate(Bytes& b, const std::vector<Bytes>& seeds, Rng& rng) {
    switch (rng.below(9)) {
    case 0: // flip a bit
        if (!b.empty()) b[rng.below(b.size())] ^= uint8_t(1u << rng.below(8));
        break;
    case 1: // a boundary byte
        if (!b.empty()) b[rng.below(b.size())] = boundary_bytes[rng.below(std::size(boundary_bytes))];
        break;
    case 2:
    case 3: // a number in the text
        replace_number(b, rng.below(b.size() + 1), rng);
        break;
    case 4: { // cut a range
        if (b.empty()) break;
        size_t at = rng.below(b.size());
        size_t n = 1 + rng.below(std::min<size_t>(b.size() - at, 64));
        b.erase(b.begin() + at, b.begin() + at + n);
        break;
    }
    case 5: { // repeat a range
        if (b.empty()) break;
        size_t at = rng.below(b.size());
        size_t n = 1 + rng.below(std::min<size_t>(b.size() - at, 64));
        Bytes piece(b.begin() + at, b.begin() + at + n);
        size_t times = 1 + rng.below(rng.below(8) == 0 ? 200 : 4);
        for (size_t k = 0; k < times && b.size() + piece.size() <= max_input; ++k)
            b.insert(b.begin() + at, piece.begin(), piece.end());
        break;
    }
    case 6: { // splice another seed's range in
        const Bytes& o = seeds[rng.below(seeds.size())];
        if (o.empty()) break;
        size_t from = rng.below(o.size());
        size_t n = 1 + rng.below(std::min<size_t>(o.size() - from, 256));
        size_t at = rng.below(b.size() + 1);
        if (b.size() + n <= max_input) b.insert(b.begin() + at, o.begin() + from, o.begin() + from + n);
        break;
    }
    case 7: // truncate
        if (!b.empty()) b.resize(rng.below(b.size()));
        break;
    case 8: { // a 32-bit little-endian boundary value
        static const uint32_t words[] = {0, 0xffffffffu, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 1u << 20};
        if (b.size() < 4) break;
        uint32_t w = words[rng.below(std::size(words))];
        memcpy(&b[rng.below(b.size() - 3)], &w, 4);
        break;
    }
    }
}

void run_one(const Bytes& b, const char* keep) {
    if (keep) {
        if (FILE* f = fopen(keep, "wb")) {
            if (!b.empty()) fwrite(b.data(), 1, b.size(), f);
            fclose(f);
        }
    }
    // An exact-size copy, so that a read past the end is seen by the sanitizer.
    uint8_t* copy = static_cast<uint8_t*>(malloc(b.empty() ? 1 : b.size()));
    if (!b.empty()) memcpy(copy, b.data(), b.size());
    LLVMFuzzerTestOneInput(copy, b.size());
    free(copy);
}

} // namespace

int main(int argc, char** argv) {
    long runs = 2000;
    double seconds = 20;
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = atol(argv[++i]);
        else if (a == "--seconds" && i + 1 < argc) seconds = atof(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = strtoull(argv[++i], nullptr, 0);
        else paths.push_back(a);
    }
    if (const char* r = getenv("FUZZ_BRIEF_RUNS")) runs = atol(r);
    const char* keep = getenv("FUZZ_BRIEF_KEEP");
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

    std::vector<Bytes> seeds;
    for (auto& p : paths) add_seed(p, seeds);
    seeds.push_back(Bytes());
    for (auto& s : seeds) run_one(s, keep);

    Rng rng{seed | 1};
    auto start = std::chrono::steady_clock::now();
    long done = 0;
    for (; done < runs; ++done) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
        Bytes b = seeds[rng.below(seeds.size())];
        size_t n = 1 + rng.below(4);
        for (size_t k = 0; k < n; ++k) mutate(b, seeds, rng);
        run_one(b, keep);
    }
    printf("%zu seeds and %ld damaged inputs, none failed\n", seeds.size(), done);
    return 0;
}
