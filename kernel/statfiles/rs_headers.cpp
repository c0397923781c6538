// __rsheaders(file, encoding): the column names of a statistics file as an
// n x 1 string array, read in one call.
#include <cstdlib>

#include "dynarray.h"
#include "error_numbers.h"
#include "errors.h"
#include "paths.h"
#include "statfiles/rs_common.h"
#include "statfiles/statfiles.h"

using namespace statfiles;

int intrinsic_rsheaders(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    // An assignment target among the argument slots means too few arguments.
    if (!has_arguments(ctx, stack, top, 2))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    char path[KPATH_BUFFER];
    if (int e = file_name(&stack[top - 1], path, ERR_INPUT1_WRONG_TYPE))
        return raise_error(ws, stack, holder, top, e);
    const char* encoding_text = text_of(&stack[top]);
    if (!encoding_text) return raise_error(ws, stack, holder, top, ERR_INPUT2_TYPE);
    char encoding[ENCODING_SIZE];
    g_strlcpy(encoding, encoding_text, sizeof encoding);

    start();
    void* messages = nullptr;
    void* names = nullptr;
    int32_t message_count = 0, count = 0;
    if (rs_orvik_headers(path, encoding, &messages, &message_count, &names, &count) != 0) {
        post_messages(ws, messages, message_count);
        return raise_error(ws, stack, holder, top, ERR_INVALID_ARGUMENT);
    }
    std::free(messages);
    value_release(ws, &stack[top]);
    value_release(ws, &stack[top - 1]);
    if (take_text_list(&stack[top - 1], names, count, 1))
        return raise_error(ws, stack, holder, top, 0);
    return top - 1;
}
