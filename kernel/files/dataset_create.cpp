// The create statement: a new, empty data set (current format, or the older
// one with format 92) whose variables come from a names value or from a
// command file of NUMVAR, OUTVAR and OUTTYP lines; its header and variable
// block are written and its handle left open for writer. The type bytes of
// the variables are handed from the name writers to the slot in memory.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "executer.h"
#include "files/datasets.h"
#include "files/source_reader.h"
#include "paths.h"

namespace {

// Bits of the mode word that follows the operation. With CREATE_USING the top operand is the
// command file's path; with CREATE_WITH it is the names value, and four or five operands are
// required.
constexpr uint32_t CREATE_USING = 1;
constexpr uint32_t CREATE_WITH = 2;
constexpr uint32_t CREATE_COMPLEX = 4;

// The name fields, the type bytes and zero bytes to a multiple of 8, as one
// block at the handle's position. 0, or 132.
int write_variable_block(WorkspaceInfo* ws, int handle, const std::vector<std::string>& names,
                         const std::vector<unsigned char>& types, uint32_t width) {
    const uint64_t n = names.size();
    // The zero fill pads short names and the tail. Five variables of width 32 take 160 bytes of
    // names and 5 type bytes rounded up to 8, so 168 in all. Callers come here with at least one
    // variable and with as many types as names.
    std::vector<unsigned char> block(uint64_t(width) * n + ((n + 7) & ~uint64_t{7}), 0);
    // A name that fills its field gets no terminating zero, and a longer one is cut at width.
    for (uint64_t i = 0; i < n; ++i)
        std::memcpy(&block[width * i], names[i].data(), std::min<size_t>(names[i].size(), width));
    std::memcpy(&block[width * n], types.data(), n);
    // A short write counts as a failure too.
    if (file_handle_write(ws, handle, block.data(), int64_t(block.size())) != int64_t(block.size()))
        return ERR_WRITE_FAILED;
    return 0;
}

// The text of name i of a names value, at most `limit` bytes.
std::string given_name(const ValueDescriptor* v, uint64_t i, size_t limit) {
    // The index must be below names_given(v). A plain string ignores it, and a value without data
    // gives an empty name.
    const uint32_t t = type_code(v);
    const char* s = nullptr;
    size_t n = 0;
    if (t == STRING) {
        s = static_cast<const char*>(v->data);
        n = s ? std::strlen(s) : 0;
    } else if (t == STRARRAY) {
        s = value_string_ptr_at(v, int64_t(i));
        n = s ? std::strlen(s) : 0;
    } else if (t == SCALAR) {
        // A numeric value carries its name in the eight bytes of the double, read as characters up
        // to the first zero byte. strnlen is needed because eight characters leave no room for a
        // terminator.
        s = reinterpret_cast<const char*>(&v->inl.d);
        n = strnlen(s, 8);
    } else if (v->data) {
        s = reinterpret_cast<const char*>(static_cast<const double*>(v->data) + i);
        n = strnlen(s, 8);
    }
    return s ? std::string(s, std::min(n, limit)) : std::string();
}

// A 3 by 2 string array or matrix counts as 6 names, taken in storage order. A count of 0 makes
// dataset_write_names return before it writes.
uint64_t names_given(const ValueDescriptor* v) {
    const uint32_t t = type_code(v);
    if (t == STRING || t == SCALAR) return 1;
    if ((t == STRARRAY || t == MAT) && v->data) return uint64_t(v->rows) * uint64_t(v->cols);
    return 0;
}

// Posts against a line of the command file instead of the running program's line. The result is
// always -1, so that a caller can return it directly.
int post_at_line(ExecContext* ctx, int number, const char* text, const char* file, uint32_t line) {
    post_runtime_error(ctx, file, number, text, 0, line, nullptr, 0, &ctx->error_counter);
    return -1;
}

// What a command file describes.
struct Variables {
    // Entry i of names and entry i of types describe the same variable, so the two grow together.
    std::vector<std::string> names;
    std::vector<unsigned char> types;
    // Stays 0 until an OUTTYP line sets it; op_creatf then turns the 0 into 4.
    uint32_t element_size = 0;
};

// k in decimal, with zeros in front to `digits` characters.
std::string zero_padded(uint64_t k, int digits) {
    // Pads but never cuts: 7 with 3 digits gives "007", while 1234 with 3 digits stays "1234".
    std::string text = std::to_string(k);
    if (int(text.size()) < digits) text.insert(0, size_t(digits) - text.size(), '0');
    return text;
}

// Blanks and commas are interchangeable, in any number. The terminating zero matches neither, so
// the scan ends there at the latest.
const char* skip_separators(const char* p) {
    while (*p == ' ' || *p == ',') ++p;
    return p;
}

// "NUMVAR count [#|$] prefix". The count, or -1 after posting error 8.
int64_t numvar_names(ExecContext* ctx, const char* line, const char* file, uint32_t line_no,
                     uint32_t width, Variables* out) {
    // The caller has matched the keyword and the blank behind it, so offset 6 is that blank.
    const char* p = line + 6;
    while (*p == ' ') ++p;
    char* end = nullptr;
    const long long count = std::strtoll(p, &end, 10);
    // end == p means that no digits were found.
    if (end == p || count < 1) return post_at_line(ctx, ERR_SYNTAX, line, file, line_no);
    p = skip_separators(end);
    int mark = -1;
    if (*p == '#' || *p == '$') {
        mark = *p == '#' ? 1 : 0;
        p = skip_separators(p + 1);
    }
    // The number of decimal digits in count: 99 gives 2 and 100 gives 3. Each generated number is
    // padded to this length.
    const int digits = int(std::floor(std::log10(double(count)))) + 1;
    // What eight characters leave for the prefix: a count of 100 uses 3 digits and leaves 5
    // letters.
    const int room = 8 - digits;
    std::string prefix;
    while ((std::isalpha(static_cast<unsigned char>(*p)) || *p == '_')) {
        // Letters beyond the room are read past but dropped, so a long prefix is shortened and not
        // refused.
        if (int(prefix.size()) < room) prefix += *p;
        ++p;
    }
    // "NUMVAR 12" without a prefix therefore names its variables X01 to X12.
    if (room <= 0 || prefix.empty()) prefix = "X";
    // One type serves the whole list: 1 for "#", 0 for "$", and without a mark whatever the case
    // of the prefix says.
    const unsigned char type = mark >= 0 ? uint8_t(mark) : uint8_t(name_case_type(prefix.c_str()));
    for (long long i = 1; i <= count; ++i) {
        std::string name = prefix + zero_padded(uint64_t(i), digits);
        if (name.size() > width) name.resize(width);
        out->names.push_back(std::move(name));
        out->types.push_back(type);
    }
    return count;
}

// read_name8: an identifier's first 8 characters (letters, digits, "_").
const char* read_name8(const char* p, std::string* name) {
    // Where no identifier starts, p comes back unmoved and name keeps its old text.
    if (!(std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) return p;
    name->clear();
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') {
        // Characters after the eighth are consumed without being stored, so that the rest of a
        // long name is not taken for the next one.
        if (name->size() < 8) *name += *p;
        ++p;
    }
    return p;
}

// "OUTVAR" and names, running on over the following lines until ";", an
// empty line or the end of the file. The count.
int64_t outvar_names(FILE* cmd, char* line, uint32_t* line_no, Variables* out) {
    const char* p = line + 6;
    for (;;) {
        p = skip_separators(p);
        if (*p == 0) {
            // The buffer must have the 513 bytes that read_command_file gives it. It is cleared
            // first because the test below tells an empty read from a last line by its first byte.
            std::memset(line, 0, 513);
            if (!read_command_file_line(line_no, cmd, line) && !line[0]) break;
            p = skip_separators(line);
            if (*p == 0) break;
            continue;
        }
        int mark = -1;
        if (*p == '#' || *p == '$') {
            mark = *p == '#' ? 1 : 0;
            p = skip_separators(p + 1);
        }
        // Whatever cannot start a name ends the list, a digit or a ";" standing alone included.
        if (!(std::isalpha(static_cast<unsigned char>(*p)) || *p == '_')) break;
        std::string name;
        p = read_name8(p, &name);
        out->names.push_back(name);
        out->types.push_back(mark >= 0 ? uint8_t(mark) : uint8_t(name_case_type(name.c_str())));
        p = skip_separators(p);
        if (*p == ';') break;
    }
    // This is the number of names added here, since the caller enters only while the list is still
    // empty.
    return int64_t(out->names.size());
}

// Reads the command file. 0, -1 after posting its error.
int read_command_file(WorkspaceInfo* ws, ExecContext* ctx, const char* path, uint32_t width,
                      Variables* out) {
    FILE* cmd = std::fopen(path, "r");
    if (!cmd) {
        // No line of the command file exists yet, so the error is posted at the program's own
        // line.
        post_runtime_error(ctx, nullptr, ERR_FILE_NOT_FOUND, path, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return -1;
    }
    char line[513];
    uint32_t line_no = 0;
    int r = 0;
    for (;;) {
        std::memset(line, 0, sizeof line);
        const int more = read_command_file_line(&line_no, cmd, line);
        // A zero result with text in the buffer is a last line that still has to be handled; the
        // loop then ends at its bottom.
        if (!more && !line[0]) break;
        const char* p = line;
        while (*p == ' ') ++p;
        if (!*p) {
            if (!more) break;
            continue;
        }
        // Only the first list of variables is accepted. A later NUMVAR or OUTVAR line falls
        // through to the syntax error, while OUTTYP may come before or after the list and may
        // repeat, the last one counting.
        const bool fresh = out->names.empty();
        if (std::strncmp(p, "NUMVAR ", 7) == 0 && fresh) {
            if (numvar_names(ctx, p, path, line_no, width, out) < 0) r = -1;
        } else if (std::strncmp(p, "OUTVAR ", 7) == 0 && fresh) {
            outvar_names(cmd, line, &line_no, out);
            if (out->names.size() > (uint64_t{1} << 53)) {
                post_at_line(ctx, ERR_TOO_MANY_VARIABLES, nullptr, path, line_no);
                r = -1;
            }
        } else if (std::strncmp(p, "OUTTYP ", 7) == 0) {
            const char* q = p + 7;
            while (*q == ' ') ++q;
            // Only the first character is looked at, and lower case letters are refused. The
            // digits give the element size in bytes; I, F and D stand for 2, 4 and 8.
            switch (*q) {
            case '2':
            case 'I':
                out->element_size = 2;
                break;
            case '4':
            case 'F':
                out->element_size = 4;
                break;
            case '8':
            case 'D':
                out->element_size = 8;
                break;
            default:
                intrinsic_errorf(ws,
                                 "Error creating dataset: Illegal output type: %c file: %s  "
                                 "line: %d\n",
                                 *q, path, int(line_no));
                r = -1;
            }
        } else {
            post_at_line(ctx, ERR_SYNTAX, p, path, line_no);
            r = -1;
        }
        if (r || !more) break;
    }
    std::fclose(cmd);
    return r;
}

// An unreadable value counts as 0, which the create statement takes as "not given": the element
// size becomes 4 and the number of variables follows from the names.
double first_number(const ValueDescriptor* v) {
    int bad = 0;
    const double x = value_get_double_at(v, 0, &bad);
    return bad ? 0 : x;
}

} // namespace

// The first letter among the first eight characters decides; digits and underscores are passed
// over. "_x1" gives 0, "_X1" gives 1, and a name without letters, such as "_12" or an empty one,
// gives 1.
int name_case_type(const char* name) {
    for (int i = 0; i < 8 && name[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (std::islower(c)) return 0;
        if (std::isupper(c)) return 1;
    }
    return 1;
}

// Writes at the handle's current position and returns the number of variables, 0 when there is
// nothing to write, or -1 with the error already posted. The caller owns *types_out and releases
// it with free. It is not set on -1, so it should start out null; it can also be null after
// success when its allocation fails.
int64_t dataset_write_names(WorkspaceInfo* ws, ExecContext* ctx, int handle,
                            const ValueDescriptor* names, uint64_t variables,
                            const ValueDescriptor* types, uint32_t format,
                            unsigned char** types_out) {
    const uint32_t width = format == DATASET_FORMAT_92 ? 8 : 32;
    const uint64_t g = names_given(names);
    // A request of 0 means one variable per name. When fewer variables than names are asked for,
    // the surplus names are ignored.
    const uint64_t n = variables ? variables : g;
    std::vector<std::string> texts;
    std::vector<unsigned char> type_bytes;
    uint64_t type_count = 0;
    const double* tv = nullptr;
    if (types && type_code(types) == MAT && types->data) {
        tv = static_cast<const double*>(types->data);
        type_count = uint64_t(types->rows) * uint64_t(types->cols);
    } else if (types && type_code(types) == SCALAR) {
        tv = &types->inl.d;
        type_count = 1;
    }
    // Variable i's type: its element of the types value, the first element
    // for every variable when there are fewer, else the name's case.
    auto type_of = [&](uint64_t i, const std::string& name) -> unsigned char {
        // Three types for five variables do not cover them, so all five take the first.
        if (tv) return uint8_t(truncate_to_int32(type_count >= n ? tv[i] : tv[0]));
        return uint8_t(name_case_type(name.c_str()));
    };
    if (n == 0 || g == 0) {
        if (types_out) *types_out = nullptr;
        return 0;
    }
    try {
        // Reserving up front makes a count that memory cannot hold throw here, before anything is
        // written; the handler below turns it into an error.
        texts.reserve(n);
        type_bytes.reserve(n);
        if (n <= g) {
            // A single string name is read up to 32 bytes even in format 92, where the block
            // writer then cuts it to its 8-byte field.
            const size_t limit = n == 1 && type_code(names) == STRING ? 32 : width;
            for (uint64_t i = 0; i < n; ++i) {
                texts.push_back(given_name(names, i, limit));
                type_bytes.push_back(type_of(i, texts.back()));
            }
        } else {
            // With too few names, all but the last are used as given and the last becomes a prefix
            // for numbered ones. Names "id" and "x" for 12 variables give id and then x01 to x11.
            for (uint64_t i = 0; i + 1 < g; ++i) {
                texts.push_back(given_name(names, i, width));
                type_bytes.push_back(type_of(i, texts.back()));
            }
            const uint64_t generated = n - (g - 1);
            const int d = int(std::to_string(generated).size());
            // The comparison keeps the unsigned subtraction from wrapping. Width 8 with 2 digits
            // leaves 6 characters of prefix.
            const size_t room = width > uint32_t(d) ? width - uint32_t(d) : 0;
            std::string prefix = given_name(
                names, g - 1, type_code(names) == STRING ? std::min<size_t>(8, room) : room);
            // Digits never decide a name's type, so the prefix alone settles it for every numbered
            // name.
            const unsigned char prefix_type = uint8_t(name_case_type(prefix.c_str()));
            for (uint64_t k = 1; k <= generated; ++k) {
                texts.push_back(prefix + zero_padded(k, d));
                // Types are indexed over the whole data set, not over the numbered names: with two
                // names given, the first numbered one is variable 1, counted from 0.
                const uint64_t i = g - 1 + k - 1;
                type_bytes.push_back(tv ? type_of(i, texts.back()) : prefix_type);
            }
        }
    } catch (...) {
        post_runtime_error(ctx, nullptr, ERR_NO_MEMORY, nullptr, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return -1;
    }
    if (write_variable_block(ws, handle, texts, type_bytes, width)) {
        post_runtime_error(ctx, nullptr, ERR_WRITE_FAILED, nullptr, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return -1;
    }
    if (types_out) {
        *types_out = static_cast<unsigned char*>(std::malloc(n));
        if (*types_out) std::memcpy(*types_out, type_bytes.data(), n);
    }
    return int64_t(n);
}

// A file that cannot be created is no error: the operands are released and -1 is assigned as the
// handle. Once the file exists, any failure closes it and is raised, and the slot's data set
// fields are filled in only after the header has been written.
int op_creatf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              const char** pc, int top) {
    const char* code = *pc;
    const uint32_t mode = code_read_u32(code);
    const uint32_t version = code_read_u32(code);
    *pc = code;
    // The operands of the statement are the slots above the frame's top, and both successful and
    // failed creation drop the stack back to this level.
    const int floor = ctx->frame->top;
    const int args = top - floor;
    const uint32_t width = version == DATASET_FORMAT_92 ? 8 : 32;
    const uint32_t kind = version == DATASET_FORMAT_92 ? DATASET_MAGIC_92 : MAGIC_DATA_SET;
    if (args < 2) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);

    char path[FILE_PATH_SIZE];
    char cmd_path[FILE_PATH_SIZE] = "";
    value_to_cstring(path, &stack[top - 1]);
    if (path[0] && !std::strchr(path, '.')) dataset_default_extension(path, ".dat");
    if (mode & CREATE_USING) {
        value_to_cstring(cmd_path, &stack[top]);
        if (!std::strchr(cmd_path, '.')) dataset_default_extension(cmd_path, ".ocf");
    }
    // *pc already stands behind the two words read above, which is where the target is looked up.
    // The test comes before the file is created, so a refusal touches no file.
    const ValueDescriptor* target = handle_target_value(ws, ctx, stack, *pc);
    if (target && handle_variable_in_use(ws, target))
        return raise_error(ws, stack, holder, top, ERR_FILE_ALREADY_OPEN);
    if ((mode & CREATE_WITH) && args != 4 && args != 5)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);

    // A name that does not fit, or has no room for its ".dat" or ".ocf", is
    // refused like one that cannot be created: cut short it would name
    // another file.
    const bool fits = value_text_fits(&stack[top - 1], FILE_PATH_SIZE) && std::strchr(path, '.') &&
                      (!(mode & CREATE_USING) || (value_text_fits(&stack[top], FILE_PATH_SIZE) &&
                                                  std::strchr(cmd_path, '.')));
    int handle = -1;
    if (fits && normalize_path(path) == 0) handle = file_handle_create(ws, ctx, path);
    if (handle < 0) {
        for (int i = floor + 1; i <= top; ++i) value_release(ws, &stack[i]);
        return push_handle_assignment(ws, ctx, stack, holder, pc, floor, -1);
    }

    // The new file is held from the start: a writer that opens it meanwhile
    // for append waits for its header and its rows.
    dataset_hold_for_writing(ws, handle);
    fileHandleSlot* slot = file_handle_slot(ws, handle);
    unsigned char* flags = nullptr;
    uint64_t variables = 0;
    uint32_t element_size = 0;
    int e = 0;
    bool posted = false;
    // Zeros hold the header's place, so that the variable block can be written right behind it
    // before the number of variables is known.
    const unsigned char zeros[BINARY_HEADER_SIZE] = {};
    if (file_handle_write(ws, handle, zeros, sizeof zeros) != int64_t(sizeof zeros))
        e = ERR_WRITE_FAILED;
    if (!e && (mode & CREATE_WITH)) {
        const ValueDescriptor* names = &stack[top];
        const ValueDescriptor* types = args == 5 ? &stack[top - 2] : nullptr;
        // From the top down the operands are names, path, the optional types, element size and
        // number of variables. The types shift the last two one slot deeper.
        const ValueDescriptor* size_arg = &stack[top - (args == 5 ? 3 : 2)];
        const ValueDescriptor* cols_arg = &stack[top - (args == 5 ? 4 : 3)];
        element_size = uint32_t(truncate_to_int32(first_number(size_arg)));
        const double cols = first_number(cols_arg);
        // The bounds keep the conversion to an integer in range, and a NaN fails both. Anything
        // refused becomes 0, so the names decide the count.
        const uint64_t requested = cols >= 1 && cols < 9.2e18 ? uint64_t(cols) : 0;
        const int64_t n =
            dataset_write_names(ws, ctx, handle, names, requested, types, version, &flags);
        if (n < 0)
            posted = true;
        else
            variables = uint64_t(n);
    } else if (!e) {
        Variables v;
        if (read_command_file(ws, ctx, cmd_path, width, &v) < 0) {
            posted = true;
        } else {
            variables = v.names.size();
            element_size = v.element_size;
            if (variables && write_variable_block(ws, handle, v.names, v.types, width))
                e = ERR_WRITE_FAILED;
            if (!e && variables) {
                flags = static_cast<unsigned char*>(std::malloc(variables));
                if (flags) std::memcpy(flags, v.types.data(), variables);
            }
        }
    }
    // A failure already found or posted is kept; these checks add their own error only when there
    // is none.
    if (!e && !posted && variables == 0) e = ERR_NO_OUTPUT_VARIABLES;
    if (!e && !posted && element_size == 0) element_size = 4;
    // A negative size given in the statement has become a large unsigned number and is refused
    // here as well.
    if (!e && !posted && element_size != 2 && element_size != 4 && element_size != 8)
        e = ERR_INVALID_FILE_TYPE;
    const uint64_t header_length = dataset_header_length(kind, variables);
    if (!e && !posted) {
        unsigned char head[BINARY_HEADER_SIZE] = {};
        // Stores a word at a byte offset in the machine's own byte order; memcpy needs no
        // alignment of the buffer.
        auto put = [&](size_t at, uint32_t w) { std::memcpy(head + at, &w, 4); };
        const uint32_t complex = (mode & CREATE_COMPLEX) ? 1 : 0;
        if (kind == MAGIC_DATA_SET) {
            binaryFileHeader h;
            binary_header_init(&h, MAGIC_DATA_SET, 1);
            std::memcpy(head, &h, sizeof h);
            put(40, 1);
            put(44, element_size == 2   ? DATASET_TYPE_SHORT
                    : element_size == 4 ? DATASET_TYPE_FLOAT
                                        : DATASET_TYPE_DOUBLE);
            put(48, element_size);
            put(52, complex);
            put(56, 2);
            put(60, 2);
            put(64, 1);
            put(72, uint32_t(header_length));
            put(80, 0);
            put(84, uint32_t(variables));
        } else {
            put(4, DATASET_MAGIC_92);
            put(8, 3);
            put(12, 1);
            put(16, 1);
            put(20, 0);
            put(24, uint32_t(variables));
            put(28, complex);
            put(32, element_size);
            put(36, uint32_t(header_length));
        }
        // Goes back over the placeholder zeros. This comes last, when the count and element size
        // have passed their checks.
        if (file_handle_seek(ws, handle, 0, SEEK_SET) != 0 ||
            file_handle_write(ws, handle, head, sizeof head) != int64_t(sizeof head))
            e = ERR_WRITE_FAILED;
    }
    if (e || posted) {
        std::free(flags);
        file_handle_close(ws, ctx, handle);
        // A posted error is raised with number 0, so that it is not reported a second time.
        return raise_error(ws, stack, holder, top, posted ? 0 : e);
    }
    slot->kind = kind;
    slot->columns = variables;
    slot->rows = 0;
    slot->element_size = element_size;
    slot->header_length = uint32_t(header_length);
    // Without rows the file ends where its header and variable block end, and the first row goes
    // there.
    slot->file_size = header_length;
    slot->position = header_length;
    slot->flags = SLOT_WRITABLE | ((mode & CREATE_COMPLEX) ? SLOT_COMPLEX : 0);
    // The slot takes over the type bytes, so they must not be freed here any more.
    slot->character_flags = flags;
    // Writing the header left the handle just behind it, on the variable block, which the first
    // row would otherwise overwrite.
    file_handle_seek(ws, handle, int64_t(header_length), SEEK_SET);
    for (int i = floor + 1; i <= top; ++i) value_release(ws, &stack[i]);
    return push_handle_assignment(ws, ctx, stack, holder, pc, floor, handle);
}
