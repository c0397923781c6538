// The name reader for callers that have no compiled-program record, such as
// the structure definitions: the same rules as compiler_read_name, with the
// error-posting context passed in.
#include <cctype>
#include <cstring>

#include "compiler/sgctrans_names.h"
#include "errors.h"

namespace {

constexpr int NAME_LIMIT = 40;
// The internal-error code of a name past the table of internal names.
constexpr int INTERNAL_NAME_LIMIT = 156;

} // namespace

int read_name_ctx(const NameReadContext& ctx, char** cursor, char* buffer, int max_len,
                  int post_too_long) {
    const char* log = ctx.log ? ctx.log : "";
    if (max_len > NAME_LIMIT || max_len < 1) {
        internal_compiler_error(log, INTERNAL_NAME_LIMIT);
        if (ctx.counter) ++*ctx.counter;
        return 0;
    }
    std::memset(buffer, 0, size_t(max_len));
    char* p = *cursor;
    if (!(std::isalpha(static_cast<unsigned char>(*p)) || *p == '_')) return 0;
    int n = 0;
    while (std::isalnum(static_cast<unsigned char>(p[n])) || p[n] == '_') {
        if (n == max_len) {
            // The buffer keeps the first max_len characters; the cursor stays.
            buffer[max_len] = 0;
            if (post_too_long)
                post_compile_error(ctx.ws ? ctx.ws->source_files : nullptr, log,
                                   ERR_SYMBOL_TOO_LONG, p, ctx.file_id, ctx.line, nullptr, 0,
                                   ctx.counter, 0);
            else if (ctx.counter)
                ++*ctx.counter;
            return 0;
        }
        buffer[n] = p[n];
        ++n;
    }
    buffer[n] = 0;
    *cursor = p + n;
    return 1;
}
