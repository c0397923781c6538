// __rsopen(file, second path, encoding): a statistics file's columns and
// value labels kept by the layer in a handle slot of kind 4, with one
// character flag per column (its type value) and the file's row and column
// counts.
#include <cstdlib>
#include <cstring>

#include "dynarray.h"
#include "error_numbers.h"
#include "errors.h"
#include "paths.h"
#include "statfiles/rs_common.h"
#include "statfiles/statfiles.h"

using namespace statfiles;

int intrinsic_rsopen(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    // An assignment target among the argument slots means too few arguments.
    if (!has_arguments(ctx, stack, top, 3))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    char path[KPATH_BUFFER];
    if (int e = file_name(&stack[top - 2], path, ERR_INPUT1_WRONG_TYPE))
        return raise_error(ws, stack, holder, top, e);
    const char* second_text = text_of(&stack[top - 1]);
    if (!second_text) return raise_error(ws, stack, holder, top, ERR_INPUT2_TYPE);
    char second[KPATH_BUFFER] = "";
    // The second path (a SAS catalog) is normalised only when one is given.
    if (int e = *second_text ? file_name(&stack[top - 1], second, ERR_INPUT2_TYPE) : 0)
        return raise_error(ws, stack, holder, top, e);
    const char* encoding_text = text_of(&stack[top]);
    if (!encoding_text) return raise_error(ws, stack, holder, top, ERR_INPUT3_TYPE);
    char encoding[ENCODING_SIZE];
    g_strlcpy(encoding, encoding_text, sizeof encoding);

    start();
    void* messages = nullptr;
    int32_t message_count = 0, rows = 0, columns = 0;
    void* context = nullptr;
    if (rs_orvik_context_open(path, second, encoding, &messages, &message_count, &rows, &columns,
                              &context) != 0) {
        post_messages(ws, messages, message_count);
        return raise_error(ws, stack, holder, top, ERR_INVALID_ARGUMENT);
    }
    std::free(messages);

    fileHandleSlot slot;
    std::memset(&slot, 0, sizeof slot);
    slot.kind = SLOT_KIND_STATS_FILE;
    slot.state = SLOT_DESCRIPTOR;
    slot.rows = uint64_t(int64_t(rows));
    slot.columns = uint64_t(int64_t(columns));
    std::memcpy(slot.path, path, strnlen(path, FILE_PATH_SIZE - 1));
    slot.extension.stats_context = context;
    const size_t n = columns > 0 ? size_t(columns) : 0;
    slot.character_flags = static_cast<unsigned char*>(std::calloc(n ? n : 1, 1));
    if (!slot.character_flags) {
        rs_orvik_context_close(context);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    double* types = nullptr;
    int32_t unused = 0;
    rs_orvik_context_get_header_types_extended(context, &types, &unused, 0);
    for (size_t i = 0; types && i < n; ++i)
        slot.character_flags[i] = static_cast<unsigned char>(truncate_to_int64(types[i]));
    std::free(types);
    const int handle = file_handle_install(ws, ctx, &slot);
    if (handle < 0) {
        std::free(slot.character_flags);
        rs_orvik_context_close(context);
        return raise_error(ws, stack, holder, top, ERR_TOO_MANY_FILES);
    }
    for (int i = top - 2; i <= top; ++i) value_release(ws, &stack[i]);
    value_set_scalar(&stack[top - 2], handle);
    return top - 2;
}
