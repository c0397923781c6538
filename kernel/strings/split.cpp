// __strsplit and strsplitpad: lines of text into string arrays. Without a
// delimiter every line is read as tokens (blanks, commas, tabs and line ends
// separate them; quotes and parentheses group), each line into the same
// number of tokens; with a delimiter lines are cut on it and short rows
// padded with empty strings.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "errors.h"
#include "opcodes.h"
#include "strings/strings_handlers.h"
#include "strings/text_values.h"

namespace {

using strs::Text;

bool is_separator(char c) {
    // The terminating zero is not a separator, so the scanning loops must test for it themselves
    // or they would run past the end of the line.
    return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r';
}

// None means that the line is used up and can occur only without padding. Read may come with an
// empty text, from a pair of quotes with nothing between them or from padding.
enum class Token { Read, Error, None };

// Reads the next token of a line at *pos (a zero-terminated text); with pad
// an exhausted line gives an empty token.
Token next_token(ExecContext* ctx, const char*& pos, bool pad, std::string& out) {
    // Clearing first is what makes a padded token empty; otherwise the previous token would still
    // be in out.
    out.clear();
    while (*pos && is_separator(*pos)) ++pos;
    if (!*pos) return pad ? Token::Read : Token::None;
    const char open = *pos;
    // Quotes and parentheses group only at the start of a token. In ab"c d" the quote is an
    // ordinary character, and the tokens are ab"c and d".
    if (open == '"' || open == '\'' || open == '(') {
        const char close = open == '(' ? ')' : open;
        // Takes the first closing character, so parentheses do not nest: (a (b) c) is read as "(a
        // (b)" and then "c)".
        const char* end = strchr(pos + 1, close);
        if (!end) {
            post_runtime_error(ctx, nullptr, ERR_STRING_NOT_CLOSED, pos, ctx->file_id, ctx->line,
                               ctx->src_file, ctx->src_line, &ctx->error_counter);
            return Token::Error;
        }
        // Parentheses stay part of the token and quotes are removed. For four characters with end
        // - pos = 3, the first keeps 3 + 1 = 4 and the second 3 - 1 = 2.
        if (open == '(')
            out.assign(pos, size_t(end - pos) + 1);
        else
            out.assign(pos + 1, size_t(end - pos) - 1);
        // Reading continues right behind the closing character, so a quoted text followed directly
        // by a letter gives two tokens without any separator between them.
        pos = end + 1;
        return Token::Read;
    }
    const char* start = pos;
    while (*pos && !is_separator(*pos)) ++pos;
    out.assign(start, size_t(pos - start));
    return Token::Read;
}

// The zero-terminated lines of a STRING or one-column string array.
std::vector<std::string> lines_of(const ValueDescriptor* v) {
    // The lines are copies, so they stay valid when the caller later overwrites or releases the
    // value they came from.
    std::vector<std::string> lines;
    const int64_t n = strs::text_count(v);
    for (int64_t k = 0; k < n; ++k) {
        Text t;
        strs::text_at(v, k, &t);
        lines.emplace_back(t.p, strs::bounded_length(t.p, t.n));
    }
    return lines;
}

// The pieces of a text cut on a delimiter. One character: the runs between
// delimiters; empty: the whole text; longer: the non-empty stretches before
// each occurrence and, always, the rest after the last one.
std::vector<std::string> split_on(const std::string& text, const std::string& sep) {
    std::vector<std::string> pieces;
    if (sep.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    // Neighbouring delimiters count as one, and those at the ends give nothing: "a,,b," cut on a
    // comma is "a" and "b". A text that is empty or only delimiters gives no piece at all.
    if (sep.size() == 1) {
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && text[i] == sep[0]) ++i;
            const size_t start = i;
            while (i < text.size() && text[i] != sep[0]) ++i;
            if (i > start) pieces.push_back(text.substr(start, i - start));
        }
        return pieces;
    }
    // The rest is added even when it is empty: "a--b--" cut on "--" gives "a", "b" and "". An
    // occurrence at the very start adds nothing before it.
    size_t at = 0;
    for (size_t p; (p = text.find(sep, at)) != std::string::npos; at = p + sep.size())
        if (p > at) pieces.push_back(text.substr(at, p - at));
    pieces.push_back(text.substr(at));
    return pieces;
}

// row and col are one-based. The result of raise_error is passed on, so a handler can return this
// call directly.
int row_error(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, int top,
              const char* what, size_t row, size_t col) {
    intrinsic_errorf(ws, "%s in row %u at column %u\n", what, unsigned(row), unsigned(col));
    return raise_error(ws, stack, hash, top, ERR_PARSING_STRING);
}

} // namespace

int intrinsic_strsplit(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    const int nargs = count_marked_args(1, 2, STRSPLIT, ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(1, 2, STRSPLIT, ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - nargs;
    ValueDescriptor* str = &stack[marker + 1];
    if (str->type & tw::TARGET) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    // Tested before the general type check, so that this case gets its own message.
    if (type_code(str) == STRARRAY && str->cols > 1) {
        intrinsic_errorf(ws, "'strsplit' : does not support string array inputs with more "
                             "than 1 column\n");
        return raise_error(ws, stack, hash, top, ERR_INVALID_ARGUMENT);
    }
    if (type_code(str) != STRING && type_code(str) != STRARRAY)
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    ValueDescriptor* sep = nargs == 2 ? &stack[top] : nullptr;
    if (sep && type_code(sep) != STRING)
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    // The result is built apart from the arguments, which stay untouched on the stack until
    // everything has succeeded.
    ValueDescriptor result{};
    int rc = 0;
    try {
        // The cols of a STRING include its terminating zero, so 1 means an empty text. It gives an
        // empty value here instead of the parsing error for a line without tokens.
        if (type_code(str) == STRING && str->cols <= 1) {
            rc = value_set_empty(&result);
        } else if (sep) {
            Text d;
            strs::text_at(sep, 0, &d);
            const std::string delimiter(d.p, strs::bounded_length(d.p, d.n));
            const std::vector<std::string> lines = lines_of(str);
            std::vector<std::vector<std::string>> rows;
            // Starts at 1 so that the array has a column even if no line yields a piece.
            size_t width = 1;
            for (const std::string& line : lines) {
                rows.push_back(split_on(line, delimiter));
                width = std::max(width, rows.back().size());
            }
            std::vector<std::string> cells;
            for (auto& r : rows) {
                // Short rows are filled with empty strings. "a,b,c" and "d" give a width of 3, and
                // the second row becomes "d", "", "". The cells then follow row by row, as many as
                // rows times width.
                r.resize(width);
                for (auto& c : r) cells.push_back(std::move(c));
            }
            rc = strs::store_strarray(ws, &result, int64_t(rows.size()), int64_t(width), cells);
        } else {
            const std::vector<std::string> lines = lines_of(str);
            std::string token;
            const char* pos = lines[0].c_str();
            size_t n = 0;
            for (Token t; (t = next_token(ctx, pos, false, token)) != Token::None; ++n)
                if (t == Token::Error) return raise_error(ws, stack, hash, top, ERR_PARSING_STRING);
            // A first line with nothing but separators sets no width, so it is an error rather
            // than an array without columns.
            if (n == 0) return raise_error(ws, stack, hash, top, ERR_PARSING_STRING);
            std::vector<std::string> cells;
            for (size_t r = 0; r < lines.size(); ++r) {
                pos = lines[r].c_str();
                for (size_t c = 0; c < n; ++c) {
                    const Token t = next_token(ctx, pos, false, token);
                    if (t == Token::None)
                        return row_error(ws, stack, hash, top, "Missing tokens", r + 1, c + 1);
                    if (t == Token::Error)
                        return row_error(ws, stack, hash, top, "Parsing error", r + 1, c + 1);
                    cells.push_back(token);
                }
                while (*pos && is_separator(*pos)) ++pos;
                // Separators at the end of a line are harmless; any other character left after n
                // tokens means the line is longer than the first one. The message shows at most
                // ten characters of the rest.
                if (*pos) {
                    intrinsic_errorf(ws, "Too many tokens in row %u at column %u: %.10s...\n",
                                     unsigned(r + 1), unsigned(n + 1), pos);
                    return raise_error(ws, stack, hash, top, ERR_PARSING_STRING);
                }
            }
            rc = strs::store_strarray(ws, &result, int64_t(lines.size()), int64_t(n), cells);
        }
    } catch (const std::exception&) {
        rc = ERR_NO_MEMORY;
    }
    if (rc) return raise_error(ws, stack, hash, top, rc);
    // All arguments can go now, because the cells hold their own copies of the text. The result
    // then takes the marker's slot.
    for (int i = marker + 1; i <= top; ++i) value_release_typed(ws, &stack[i]);
    stack[marker] = result;
    return marker;
}

// Every line gives exactly n tokens, with n taken from the top slot. For n = 3, "a b" becomes "a",
// "b", "", while "a b c d" keeps the first three and drops the rest without an error.
int intrinsic_strsplitpad(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top < 2) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* sv = &stack[top - 1];
    ValueDescriptor* cols = &stack[top];
    if (sv->type & tw::TARGET) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (type_code(sv) != STRING && !(type_code(sv) == STRARRAY && sv->cols == 1))
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    // The column count may be a scalar or a matrix, of which only the first element is read.
    double x;
    if (type_code(cols) == SCALAR)
        x = cols->inl.d;
    else if (type_code(cols) == MAT && cols->data)
        x = static_cast<const double*>(cols->data)[0];
    else
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    const int32_t n = truncate_to_int32(x);
    if (n == 0) return raise_error(ws, stack, hash, top, ERR_ZERO_ARGUMENT);
    if (n < 0) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    int rc;
    try {
        const std::vector<std::string> lines = lines_of(sv);
        std::vector<std::string> cells;
        std::string token;
        for (size_t r = 0; r < lines.size(); ++r) {
            const char* pos = lines[r].c_str();
            for (int32_t c = 0; c < n; ++c) {
                // With padding on, next_token does not return None, so an unclosed quote or
                // parenthesis is the one failure to test for.
                if (next_token(ctx, pos, true, token) == Token::Error)
                    return row_error(ws, stack, hash, top, "Parsing error", r + 1, size_t(c) + 1);
                cells.push_back(token);
            }
        }
        // The result overwrites the input in its own slot, which works because lines and cells are
        // copies. Only the slot with the count is left to release.
        rc = strs::store_strarray(ws, sv, int64_t(lines.size()), n, cells);
    } catch (const std::exception&) {
        rc = ERR_NO_MEMORY;
    }
    if (rc) return raise_error(ws, stack, hash, top, rc);
    value_release_typed(ws, cols);
    return top - 1;
}
