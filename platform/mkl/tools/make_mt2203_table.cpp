// Makes the parameter table of the MT2203 family (platform/mkl/vsl/
// mt2203_table.inc) by the deterministic Dynamic Creator search of each
// member, on several threads. The table is rewritten (through a temporary
// file and a rename) after every member, and members already in it are kept
// and skipped, so an interrupted run loses at most the members in progress
// and a second run goes on where the first stopped.
//
//     make_mt2203_table THREADS TABLE [FIRST [LAST]]
//
// searches the members FIRST .. LAST (default 0 .. 6023) missing from TABLE,
// for instance, from the repository's root after a build:
//
//     nice -n 19 build/bin/make_mt2203_table 3 platform/mkl/vsl/mt2203_table.inc
//
// A member takes about 0.6 s of one core (the primitivity test most of it).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vsl/mt2203.h"

namespace {

using mkl::vsl::TwisterParams;

std::map<uint32_t, TwisterParams> read_table(const std::string& path) {
    std::map<uint32_t, TwisterParams> rows;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return rows;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        unsigned n, a, b, c;
        if (std::sscanf(line, " {%u, 0x%xu, 0x%xu, 0x%xu}", &n, &a, &b, &c) == 4)
            rows[n] = {a, b, c};
    }
    std::fclose(f);
    return rows;
}

bool write_table(const std::string& path, const std::map<uint32_t, TwisterParams>& rows) {
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return false;
    std::fprintf(f,
                 "// Made by platform/mkl/tools/make_mt2203_table.cpp: {member, twist vector a,\n"
                 "// tempering mask b, tempering mask c} of the MT2203 members found so far,\n"
                 "// in member order; every a has a primitive characteristic polynomial of\n"
                 "// degree 2203. Members not listed are searched on first use. Do not edit:\n"
                 "// run the tool.\n");
    for (const auto& [n, p] : rows)
        std::fprintf(f, "{%u, 0x%08Xu, 0x%08Xu, 0x%08Xu},\n", n, p.a, p.mask_b, p.mask_c);
    if (std::fclose(f) != 0) return false;
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: make_mt2203_table THREADS TABLE [FIRST [LAST]]\n");
        return 2;
    }
    const int threads = std::atoi(argv[1]);
    const std::string path = argv[2];
    const uint32_t first = argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 10)) : 0;
    const uint32_t last =
        argc > 4 ? uint32_t(std::strtoul(argv[4], nullptr, 10)) : mkl::vsl::kMt2203Members - 1;
    if (threads < 1 || last >= mkl::vsl::kMt2203Members || first > last) {
        std::fprintf(stderr, "make_mt2203_table: bad arguments\n");
        return 2;
    }
    auto rows = read_table(path);
    std::vector<uint32_t> todo;
    for (uint32_t n = first; n <= last; ++n)
        if (!rows.count(n)) todo.push_back(n);
    std::mutex mu;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (size_t i; (i = next++) < todo.size() && !failed;) {
            const auto t0 = std::chrono::steady_clock::now();
            TwisterParams p{};
            if (!mkl::vsl::twister_search(mkl::vsl::kMt2203Shape, todo[i], &p)) {
                std::fprintf(stderr, "member %u: no primitive candidate\n", todo[i]);
                failed = true;
                return;
            }
            const double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            std::lock_guard<std::mutex> lock(mu);
            rows[todo[i]] = p;
            if (!write_table(path, rows)) {
                std::fprintf(stderr, "make_mt2203_table: cannot write %s\n", path.c_str());
                failed = true;
                return;
            }
            std::fprintf(stderr, "member %u: %.2f s (%zu in table)\n", todo[i], s, rows.size());
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    return failed ? 1 : 0;
}
