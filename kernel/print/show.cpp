// The symbol listing of the show and lshow statements: one line per global
// symbol with its size, type and dimensions, in the name index's order, then
// the summary of program space, symbols, locals and structures.
#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "console.h"
#include "executer.h"
#include "globals.h"
#include "print.h"
#include "print/print_internal.h"
#include "sparse_value.h"
#include "strucsup.h"
#include "settings_word.h"

namespace {

constexpr size_t SHOW_OPERAND_BYTES = 40;
constexpr size_t MAX_ARRAY_DIM_TEXT = 59;

// Where the lines go: the screen (when it is on) and the output file, or the
// printer. A failed output-file write posts 132 and stops the listing.
class ShowWriter {
  public:
    ShowWriter(WorkspaceInfo* ws, ExecContext* ctx, int destination)
        : ws_(ws), ctx_(ctx), destination_(destination) {}

    bool write(const char* text) {
        const int length = int(std::strlen(text));
        if (length == 0) return true;
        if (destination_ == PRINT_TO_PRINTER) {
            lprint_write(ws_, ctx_, text, 1, length);
            return true;
        }
        if (setting_read(ws_->screen_on)) screen_write(text, 1, length);
        if (ctx_ && ctx_->output_handle &&
            !output_file_write(ws_, ctx_, ctx_->output_handle, text, 1, length)) {
            // The output file stays open: the program may still close it.
            print_post_error(ctx_, ERR_WRITE_FAILED);
            return false;
        }
        return true;
    }

  private:
    WorkspaceInfo* ws_;
    ExecContext* ctx_;
    int destination_;
};

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

std::string entry_name(const GlobalNameEntry& e) {
    return std::string(e.name, strnlen(e.name, GLOBAL_NAME_LENGTH));
}

// An empty pattern matches every name; "ab*" the names that begin with ab,
// any other pattern the one name, all without regard to case.
bool name_matches(const std::string& name, const char* pattern) {
    if (!pattern[0]) return true;
    const char* star = std::strchr(pattern, '*');
    if (!star) return strncasecmp(name.c_str(), pattern, GLOBAL_NAME_LENGTH) == 0;
    const size_t n = size_t(star - pattern);
    return name.size() >= n && strncasecmp(name.c_str(), pattern, n) == 0;
}

const char* definition_name(WorkspaceInfo* ws, uint32_t id) {
    const StructDefList* table = struct_defs_working(ws);
    if (table)
        for (int32_t i = 0; i < table->count; ++i)
            if (table->defs[i].id == id) return table->defs[i].name;
    return "";
}

std::string matrix_dims(const ValueDescriptor* v) {
    if (v->type & tw::EMPTY) return format("%4u,%-4u", 0u, 0u);
    if (v->rows == 0) return "   uninitialized";
    return format("%4.0f,%-4.0f", double(v->rows), double(v->cols));
}

// A dimension size as stored (a double); anything but a count shows as 0.
unsigned dimension(double x) {
    return x >= 0 && x < 4294967296.0 ? unsigned(x) : 0u;
}

std::string array_dims(const ValueDescriptor* v) {
    const double* dims = static_cast<const double*>(v->data);
    const int64_t d = std::min(v->rows, int64_t(v->count));
    std::string text = format("%4u", dimension(dims[0]));
    for (int64_t i = 1; i < d; ++i) {
        if (text.size() > MAX_ARRAY_DIM_TEXT) {
            text += ",...";
            break;
        }
        text += format(",%u", dimension(dims[i]));
    }
    return text;
}

// Bytes of a structure: its slot array and the data of every member that is
// not a scalar, over all elements.
double struct_bytes(const ValueDescriptor* v) {
    double words = double(v->count);
    const auto* slots = static_cast<const StructMemberSlot*>(v->data);
    const uint64_t n = slots ? v->count / STRUCT_SLOT_WORDS : 0;
    for (uint64_t i = 0; i < n; ++i)
        if (slots[i].type != SCALAR) words += double(slots[i].value.count);
    return words * 8;
}

std::string struct_line(WorkspaceInfo* ws, const ValueDescriptor* v, int width,
                        const std::string& name) {
    const char* def = definition_name(ws, v->inl.st.def_id);
    const std::string type = format("   STRUCT        %s", def);
    const double bytes = struct_bytes(v);
    const double rows = double(v->rows), cols = double(v->cols);
    if (std::strlen(def) <= 16)
        return format("%10.0f bytes     %-*s   %-31s  %4.0f,%-4.0f\n", bytes, width, name.c_str(),
                      type.c_str(), rows, cols);
    // Long type names take room from the dimensions: as many digits as the
    // larger dimension needs.
    const int64_t larger = v->rows > v->cols ? v->rows : v->cols;
    const int digits = int(format("%lld", static_cast<long long>(larger)).size());
    switch (digits) {
    case 1:
        return format("%10.0f bytes     %-*s   %-34s  %1.0f,%-1.0f\n", bytes, width, name.c_str(),
                      type.c_str(), rows, cols);
    case 2:
        return format("%10.0f bytes     %-*s   %-33s  %2u,%-2u\n", bytes, width, name.c_str(),
                      type.c_str(), unsigned(v->rows), unsigned(v->cols));
    case 3:
        return format("%10.0f bytes     %-*s   %-32s  %3u,%-3u\n", bytes, width, name.c_str(),
                      type.c_str(), unsigned(v->rows), unsigned(v->cols));
    default:
        return format("%10.0f bytes     %-*s   %-31s  %4.0f,%-4.0f\n", bytes, width, name.c_str(),
                      type.c_str(), rows, cols);
    }
}

std::string general_line(double bytes, int width, const std::string& name, const std::string& type,
                         const std::string& dims) {
    return format("%10.0f bytes     %-*s   %-28s     %s\n", bytes, width, name.c_str(),
                  type.c_str(), dims.c_str());
}

bool is_code_kind(uint32_t kind) {
    return kind == KEYWORD || kind == PROC || kind == FUN;
}

// The listing bit of a data symbol's type; 0 for types never listed.
uint32_t data_flag(uint32_t type) {
    switch (type) {
    case MAT:
    case SCALAR:
    case SPARSEMAT:
        return SHOW_MATRICES;
    case STRING:
    case STRARRAY:
        return SHOW_STRINGS;
    case GSTRUCT:
    case PGSTRUCT:
        return SHOW_STRUCTURES;
    case ARRAY:
        return SHOW_ARRAYS;
    default:
        return 0;
    }
}

// The flags that select a procedure, function or keyword: its kind's and
// that of its references.
uint32_t code_kind_flag(const GlobalSymbolRecord* rec) {
    return rec->kind == PROC ? SHOW_PROCEDURES : rec->kind == FUN ? SHOW_FUNCTIONS : SHOW_KEYWORDS;
}
uint32_t code_refs_flag(const GlobalSymbolRecord* rec) {
    return (rec->value.type & tw::PROC_HAS_GLOBALS) ? SHOW_GLOBAL_REFS : SHOW_LOCAL_REFS;
}

// A procedure, function or keyword of a selected kind whose kind of
// references is not selected: not listed, but counted among those shown.
bool counted_unlisted(const GlobalSymbolRecord* rec, uint32_t flags) {
    return is_code_kind(rec->kind) && (flags & code_kind_flag(rec)) &&
           !(flags & code_refs_flag(rec));
}

// The line of one symbol, or an empty text when the flags leave it out.
std::string symbol_line(WorkspaceInfo* ws, const GlobalSymbolRecord* rec, uint32_t flags, int width,
                        const std::string& name) {
    const ValueDescriptor* v = &rec->value;
    const double bytes = double(v->count) * 8;
    if (is_code_kind(rec->kind)) {
        if (!(flags & code_kind_flag(rec)) || !(flags & code_refs_flag(rec))) return "";
        const bool global_refs = code_refs_flag(rec) == SHOW_GLOBAL_REFS;
        std::string type = rec->kind == PROC  ? "   PROCEDURE    "
                           : rec->kind == FUN ? "   FUNCTION     "
                                              : "   KEYWORD      ";
        type += global_refs ? " global refs" : " local refs";
        const std::string dims =
            v->rows == 0 ? "   uninitialized"
                         : format("%4d=%-4d",
                                  int((v->type & tw::PROC_RETURNS_MASK) >> tw::PROC_RETURNS_SHIFT),
                                  int((v->type & tw::PROC_ARGS_MASK) >> tw::PROC_ARGS_SHIFT));
        return general_line(bytes, width, name, type, dims);
    }
    // A symbol created but never assigned has no type of its own yet.
    const uint32_t type = type_code(v) ? type_code(v) : rec->kind;
    if (!(flags & data_flag(type))) return "";
    const bool complex = value_is_complex(v);
    switch (type) {
    case MAT:
        return general_line(bytes, width, name, complex ? "C  MATRIX" : "   MATRIX",
                            matrix_dims(v));
    case SCALAR:
        return format("%10d bytes     %-*s   %-28s     %s\n", 8, width, name.c_str(), "   MATRIX",
                      "   1,1");
    case STRING:
        return general_line(bytes, width, name, "   STRING",
                            v->cols > 0 && v->data ? format("%4u char ", unsigned(v->cols - 1))
                                                   : std::string("   uninitialized"));
    case STRARRAY:
        return general_line(bytes, width, name, "   STRING ARRAY", matrix_dims(v));
    case ARRAY: {
        const char* c = complex ? "C" : " ";
        if (v->rows <= 0 || !v->data || v->count == 0)
            return general_line(bytes, width, name, format("%s  ARRAY", c), "   uninitialized");
        if (v->type & tw::EMPTY)
            return general_line(bytes, width, name, format("%s  ARRAY         %1u dims", c, 0u),
                                format("%4u", 0u));
        return general_line(bytes, width, name,
                            format("%s  ARRAY         %u dims", c, unsigned(v->rows)),
                            array_dims(v));
    }
    case SPARSEMAT: {
        const bool sparse_complex =
            complex || (!(v->type & tw::EMPTY) && v->data &&
                        sparse_is_complex(static_cast<const sparseMatrix*>(v->data)));
        const double size = v->rows == 0 ? 0 : double(sparse_value_size(v));
        return general_line(size, width, name,
                            sparse_complex ? "C  SPARSE MATRIX" : "   SPARSE MATRIX",
                            matrix_dims(v));
    }
    case GSTRUCT:
        return struct_line(ws, v, width, name);
    case PGSTRUCT:
        return format(
            "%10.0f bytes     %-*s   %-31s\n", 8.0, width, name.c_str(),
            format("   STRUCT        %s *", definition_name(ws, v->inl.st.def_id)).c_str());
    default:
        return "";
    }
}

} // namespace

int show_symbols(WorkspaceInfo* ws, ExecContext* ctx, uint32_t program_bytes, const char** cursor,
                 int top, int destination) {
    uint32_t flags;
    char pattern[GLOBAL_NAME_LENGTH + 1] = {};
    std::memcpy(&flags, *cursor, 4);
    std::memcpy(pattern, *cursor + 4, GLOBAL_NAME_LENGTH);
    *cursor += SHOW_OPERAND_BYTES;

    try {
        ShowWriter out(ws, ctx, destination);
        if (!out.write("\n")) return -1;
        const GlobalSymbolTable* t = ws->globals;
        const uint32_t count = t ? t->count : 0;
        int width = 0;
        for (uint32_t i = 1; i < count; ++i)
            width = std::max(width, int(strnlen(t->names[i].name, GLOBAL_NAME_LENGTH)));
        width += 4;

        int shown = 0;
        for (uint32_t i = 1; i < count; ++i) {
            const std::string name = entry_name(t->names[i]);
            if (!name_matches(name, pattern)) continue;
            const GlobalSymbolRecord* rec =
                &t->records[t->names[i].record_offset / sizeof(GlobalSymbolRecord)];
            if (counted_unlisted(rec, flags)) ++shown;
            const std::string line = symbol_line(ws, rec, flags, width, name);
            if (line.empty()) continue;
            ++shown;
            if (!out.write(line.c_str())) return -1;
        }

        const int globals = count > 0 ? int(count - 1) : 0;
        const int maximum = t ? t->maximum - 1 : 0;
        const int max_locals = ws->local_slot_limit > 4 ? ws->local_slot_limit - 4 : 0;
        const StructDefList* defs = struct_defs_working(ws);
        const int structures = defs ? defs->count : 0;
        const std::string summary[] = {
            format("\n%u bytes program space used\n", program_bytes),
            format(globals == 1 ? "%d global symbol, %d maximum, %d shown\n"
                                : "%d global symbols, %d maximum, %d shown\n",
                   globals, maximum, shown),
            format(top == 1 ? "%d active local, %d maximum\n" : "%d active locals, %d maximum\n",
                   top, max_locals),
            format(structures == 1 ? "%d active structure\n" : "%d active structures\n",
                   structures),
        };
        for (const std::string& line : summary)
            if (!out.write(line.c_str())) return -1;
    } catch (const std::bad_alloc&) {
        print_post_error(ctx, ERR_NO_MEMORY);
        return -1;
    }
    return top;
}
