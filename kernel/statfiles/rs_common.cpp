// The shared pieces of the statistics-file intrinsics: arguments, library
// messages, blocks taken over as values, empty results and the layer's
// start.
#include "statfiles/rs_common.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "error_numbers.h"
#include "errors.h"
#include "files/slot_closers.h"
#include "paths.h"

namespace statfiles {

namespace {

// Connects the statistics library with the engine's values and file slots. start registers the two
// callbacks, one that closes a slot and one that supplies the missing-value text. An intrinsic
// turns its arguments into a path, text or slot, calls the library, and passes the blocks it gets
// back to the helpers here. Those blocks change owner: a descriptor keeps them without copying, or
// they are freed when there is nothing to keep.
std::once_flag g_started;

int close_slot(fileHandleSlot* slot) {
    const int r = rs_orvik_context_close(slot->extension.stats_context);
    // The pointer is cleared whatever the close returns, so the slot does not keep a closed
    // context.
    slot->extension.stats_context = nullptr;
    return r;
}

// The workspace's missing-value text, NUL-terminated whatever its field
// holds.
const char* missing_text(void* workspace) {
    // Each thread has its own buffer, and its next call overwrites the text. The extra byte holds
    // the terminator when the field is completely full.
    thread_local char text[sizeof(WorkspaceInfo::missing_value_text) + 1];
    const auto* ws = static_cast<const WorkspaceInfo*>(workspace);
    if (!ws) return ".";
    const size_t n = strnlen(ws->missing_value_text, sizeof ws->missing_value_text);
    std::memcpy(text, ws->missing_value_text, n);
    text[n] = '\0';
    return text;
}

int empty_string_array(ValueDescriptor* v) {
    const char* const none[] = {""};
    if (value_set_string_array(v, 1, 1, none)) return -1;
    // The flag tells this result from a real 1 x 1 array that holds "".
    v->type |= tw::EMPTY;
    return 0;
}

} // namespace

void start() {
    std::call_once(g_started, [] {
        file_handle_set_closer(SLOT_KIND_STATS_FILE, close_slot);
        rs_orvik_set_missing_text(missing_text);
    });
}

const char* text_of(const ValueDescriptor* v) {
    char* text = nullptr;
    if (value_get_string_ptr(v, &text) != 0) return nullptr;
    return text;
}

int file_name(const ValueDescriptor* v, char* path, int not_text) {
    const char* text = text_of(v);
    if (!text) return not_text;
    // Looking one character past the limit is enough to decide: 1023 characters pass, 1024 are
    // refused.
    const size_t n = strnlen(text, NAME_LIMIT + 1);
    if (n > NAME_LIMIT) return ERR_PATH_TOO_LONG;
    std::memcpy(path, text, n);
    path[n] = '\0';
    normalize_path(path);
    return 0;
}

void post_messages(WorkspaceInfo* ws, void* messages, int32_t count) {
    if (messages && count > 0) {
        const auto* entries = static_cast<const StringArrayEntry*>(messages);
        // The block starts with one 16-byte entry per message and the offsets count from the end
        // of the entries, so with 3 messages the texts begin at byte 48.
        const char* area = static_cast<const char*>(messages) + 16 * size_t(count);
        for (int32_t i = 0; i < count && i < 4; ++i)
            intrinsic_errorf(ws, "%s\n", area + entries[i].offset);
    }
    std::free(messages);
}

int take_text_list(ValueDescriptor* v, void* list, int64_t rows, int64_t columns) {
    const int64_t n = rows * columns;
    if (!list || n <= 0) {
        std::free(list);
        return empty_string_array(v);
    }
    const auto* entries = static_cast<const StringArrayEntry*>(list);
    // The size follows from the last entry, whose text must therefore lie last in the block. Two
    // entries, the last with offset 4 and size 5, give 32 + 9 = 41 bytes.
    const uint64_t bytes = uint64_t(n) * 16 + entries[n - 1].offset + entries[n - 1].size;
    v->type = STRARRAY;
    v->count = words_for_bytes(bytes);
    v->data = list;
    v->rows = rows;
    v->cols = columns;
    v->extra = 0;
    return 0;
}

int take_numbers(ValueDescriptor* v, double* data, int64_t rows, int64_t columns) {
    // A block without elements is freed here, so the caller must not use data after either
    // outcome.
    if (!data || rows * columns <= 0) {
        std::free(data);
        return value_set_empty(v) ? -1 : 0;
    }
    value_set_matrix(v, data, rows, columns);
    return 0;
}

int stats_slot(WorkspaceInfo* ws, const ValueDescriptor* v, fileHandleSlot** slot) {
    int32_t handle = 0;
    if (value_get_int(v, &handle) != 0) return ERR_HANDLE_NOT_INTEGER;
    // The range is checked before the slot lookup, and *slot is written only on success.
    fileHandleSlot* s = handle >= FIRST_FILE_HANDLE && handle <= LAST_FILE_HANDLE
                            ? file_handle_slot(ws, handle)
                            : nullptr;
    if (!s || s->kind != SLOT_KIND_STATS_FILE || s->state == SLOT_FREE)
        return ERR_INVALID_FILE_TYPE;
    *slot = s;
    return 0;
}

} // namespace statfiles
