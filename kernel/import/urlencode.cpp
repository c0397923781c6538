// urlencode: a text with every byte but letters, digits and "-._~" written as
// "%" and two upper-case hexadecimal digits, by libcurl's URL escaping.
#include <climits>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "import/import_handlers.h"
#include "opcodes.h"
#include "runtime/curl_library.h"

int intrinsic_urlencode(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top) {
    if (top - int(ctx->frame->top) < 1 || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    int err = 0;
    const char* text = value_text_first_checked(ws, &stack[top], &err);
    if (err || !text) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    const size_t length = std::strlen(text);
    const CurlLibrary* curl = curl_library();
    CURL* handle = curl ? curl->easy_init() : nullptr;
    char* encoded = handle && length <= size_t(INT_MAX)
                        ? curl->easy_escape(handle, text, int(length))
                        : nullptr;
    if (!encoded) {
        if (handle) curl->easy_cleanup(handle);
        return report_arg_errorf(ctx, URLENCODE, &stack[top], 1, 0, stack, hash, top, ERR_CURL,
                                 "unable to urlencode contents");
    }
    ValueDescriptor result{};
    const int rc = value_set_string_copy(&result, encoded);
    curl->free(encoded);
    curl->easy_cleanup(handle);
    if (rc) return raise_error(ws, stack, hash, top, rc);
    value_release_typed(ws, &stack[top]);
    stack[top] = result;
    return top;
}
