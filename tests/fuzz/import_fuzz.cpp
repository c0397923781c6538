// The import's file layers over any bytes: the first byte chooses the kind
// (.xls, .xlsx, .sav, .dta, .sas7bdat, .por), the rest is written to a file of
// that kind and read as the import previews read it: the workbook layer's
// sheet list and every cell of each sheet, or the statistics layer's context
// (types, labelled columns, labels) and its one-pass read of numbers, texts
// and names. Every returned block is freed, so that a leak shows.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "book_cells.h"
#include "rs_orvik.h"
#include "xlbook.h"

namespace {

void readBook(const char* path, bool older) {
    BookHandle* book = older ? xlCreateBookA() : xlCreateXMLBookA();
    if (!book) return;
    if (xlBookLoadA(book, path)) read_book_cells(book);
    xlBookReleaseA(book);
}

void readStatistics(const char* path) {
    void* messages = nullptr;
    int32_t count = 0, rows = 0, cols = 0;
    void* context = nullptr;
    if (rs_orvik_context_open(path, nullptr, "UTF-8", &messages, &count, &rows, &cols, &context) ==
        0) {
        double* types = nullptr;
        int32_t n = 0;
        rs_orvik_context_get_header_types_extended(context, &types, &n, 0);
        std::free(types);
        double* indexes = nullptr;
        rs_orvik_context_get_lookup_idxs(context, &indexes, &n);
        for (int32_t i = 0; i < n; ++i) {
            double* values = nullptr;
            void* labels = nullptr;
            int32_t vn = 0, ln = 0;
            rs_orvik_context_get_lookups(context, int32_t(indexes[i]), &values, &vn, &labels, &ln);
            std::free(values);
            std::free(labels);
        }
        std::free(indexes);
        rs_orvik_context_close(context);
    }
    std::free(messages);
    double* numbers = nullptr;
    void* texts = nullptr;
    void* names = nullptr;
    int32_t nr, nc, tr, tc, nn;
    const double range[2] = {1, 1};
    rs_orvik_data_ex(nullptr, path, nullptr, "UTF-8", &messages, &count, &numbers, &nr, &nc, &texts,
                     &tr, &tc, 1, &names, &nn, range, nullptr, 0, nullptr, 0, nullptr, nullptr,
                     nullptr);
    std::free(messages);
    std::free(numbers);
    std::free(texts);
    std::free(names);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const suffixes[] = {".xls", ".xlsx", ".sav", ".dta", ".sas7bdat", ".por"};
    const int kind = data[0] % 6;
    const std::string path = "/tmp/orvik_import_fuzz_" + std::to_string(getpid()) + suffixes[kind];
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    if (kind < 2)
        readBook(path.c_str(), kind == 0);
    else
        readStatistics(path.c_str());
    std::remove(path.c_str());
    return 0;
}
