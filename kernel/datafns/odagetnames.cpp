// odagetnames(filename): every stored name, in directory order, as a column
// string array.
#include <cstdlib>
#include <cstring>

#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

// Packs the directory's names into one block, n offset and size pairs first, then the
// zero-terminated texts back to back. One pass sums the sizes so that a single allocation holds
// everything, and a second fills both parts.
ORVIK_ARCHIVE_HANDLER(intrinsic_odagetnames) {
    ArchiveFile a;
    if (std::optional<int> done = archive_list_start(ws, ctx, stack, hash, top, a)) return *done;
    ValueDescriptor* file = &stack[top];
    const uint64_t n = a.dir.size();
    uint64_t text_bytes = 0;
    for (const archiveVarEntry& e : a.dir) text_bytes += strlen(e.varName) + 1;
    const uint64_t words = words_for_bytes(16 * n + text_bytes);
    auto* block = static_cast<char*>(calloc(words, 8));
    if (!block) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    auto* pairs = reinterpret_cast<StringArrayEntry*>(block);
    char* texts = block + 16 * n;
    uint64_t offset = 0;
    // Offsets count from the start of the texts: names "x" and "rate" give {0, 2} and {2, 5}.
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t size = strlen(a.dir[i].varName) + 1;
        pairs[i] = {offset, size};
        memcpy(texts + offset, a.dir[i].varName, size);
        offset += size;
    }
    file->type = STRARRAY;
    file->data = block;
    file->count = words;
    file->rows = int64_t(n);
    file->cols = 1;
    return top;
}
