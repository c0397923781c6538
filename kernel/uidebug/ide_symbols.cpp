// What the IDE shows of the workspace's symbols: the global symbols with
// their kind, shape and flags, the value that a name stands for (a local of
// the paused procedure or a global, with structure member paths), the
// call-stack snapshots of a paused run, and a few text lines describing a
// named value with a small window of its elements.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>

#include "call_stack.h"
#include "engine_locale.h"
#include "enorvik.h"
#include "globals.h"
#include "ndarray.h"
#include "runtime/enorvik_values.h"
#include "sparse_value.h"
#include "strucsup.h"
#include "uidebug/ide_internal.h"

namespace {

// The display settings.
constexpr int FIELD_WIDTH = 14;
constexpr int PRECISION = 6;
constexpr char CONVERSION = 'g';
constexpr int STRING_CELL_WIDTH = 20;
constexpr size_t ARRAY_HEADER_LIMIT = 100;

// The cell formats, built from the settings.
struct CellFormats {
    char real[32];
    char complex[64];
    char text[16];
    char character[16];
    CellFormats() {
        std::snprintf(real, sizeof real, "%%%d.%dl%c ", FIELD_WIDTH, PRECISION, CONVERSION);
        std::snprintf(complex, sizeof complex, "(%%%d.%dl%c,%%%d.%dl%c)  ", FIELD_WIDTH, PRECISION,
                      CONVERSION, FIELD_WIDTH, PRECISION, CONVERSION);
        std::snprintf(text, sizeof text, "%%%ds ", FIELD_WIDTH);
        std::snprintf(character, sizeof character, "%%-%ds", FIELD_WIDTH + 2);
    }
};

const CellFormats& formats() {
    static const CellFormats f;
    return f;
}

// The caller's display lines; writes go nowhere when it gave none.
struct Lines {
    char** lines;
    void set(int i, const char* text) {
        if (lines) ide_copy_text(lines[i], text, IDE_DISPLAY_LINE);
    }
    void append(int i, const char* text) {
        if (!lines) return;
        const size_t used = std::strlen(lines[i]);
        if (used + 1 < IDE_DISPLAY_LINE)
            ide_copy_text(lines[i] + used, text, IDE_DISPLAY_LINE - used);
    }
};

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buffer[IDE_DISPLAY_LINE];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, ap);
    va_end(ap);
    return buffer;
}

std::string cell(const char* fmt, double x) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, fmt, x);
    return buffer;
}

std::string pair_cell(double re, double im) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, formats().complex, re, im);
    return buffer;
}

std::string text_cell(const char* fmt, const char* text) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, fmt, text);
    return buffer;
}

std::string bytes_text(double x) {
    char bytes[9];
    std::memcpy(bytes, &x, 8);
    bytes[8] = '\0';
    return bytes;
}

// One element of the window.
std::string element_cell(const double* data, int64_t rows, int64_t cols, int64_t r, int64_t c,
                         bool numeric, bool complex_value) {
    const CellFormats& f = formats();
    const double x = data[r * cols + c];
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    if (std::isnan(x) && ((bits >> 48) & 0x7FFF) > 0x7FF0) return text_cell(f.text, ".");
    if (std::isinf(x)) return text_cell(f.text, "INF");
    const double* imag = complex_value ? &data[(rows + r) * cols + c] : nullptr;
    if (numeric) return imag ? pair_cell(x, *imag) : cell(f.real, x);
    std::string out = text_cell(f.character, bytes_text(x).c_str());
    if (imag) out += text_cell(f.character, bytes_text(*imag).c_str());
    return out;
}

// The first rows and columns of a matrix, one new line per row shown.
void display_matrix_rows(bool numeric, Lines& out, int32_t* count, const double* data, int64_t rows,
                         int64_t cols, bool complex_value) {
    if (!data) return;
    for (int64_t r = 0; r < rows && r < IDE_DISPLAY_ROWS; ++r) {
        const int i = (*count)++;
        out.set(i, "");
        for (int64_t c = 0; c < cols && c < IDE_DISPLAY_ROWS; ++c)
            out.append(i, element_cell(data, rows, cols, r, c, numeric, complex_value).c_str());
    }
}

// A text in double quotes, each unprintable byte as <n>; cut to width
// characters with "+" in place of the closing quote when longer.
std::string display_quote_text(const char* text, size_t width, size_t length) {
    std::string inner;
    for (size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (std::isprint(b))
            inner += char(b);
        else
            inner += format("<%d>", int(static_cast<signed char>(b)));
    }
    if (inner.size() > width) return "\"" + inner.substr(0, width) + "+";
    return "\"" + inner + "\"";
}

// The text of element i of a string array, and its length.
const char* string_element(const ValueDescriptor* v, int64_t i, size_t* length) {
    const auto* entries = static_cast<const StringArrayEntry*>(v->data);
    const char* texts = reinterpret_cast<const char*>(entries + v->rows * v->cols);
    *length = entries[i].size ? size_t(entries[i].size - 1) : 0;
    return texts + entries[i].offset;
}

void display_string_array(const ValueDescriptor* v, Lines& out, int32_t* count) {
    const int first = *count;
    const int64_t shown_rows = v->rows < IDE_DISPLAY_ROWS ? v->rows : IDE_DISPLAY_ROWS;
    for (int64_t r = 0; r < shown_rows; ++r) out.set((*count)++, "");
    if (!v->data) return;
    for (int64_t c = 0; c < v->cols && c < IDE_DISPLAY_ROWS; ++c) {
        size_t width = 0;
        for (int64_t r = 0; r < shown_rows; ++r) {
            size_t len;
            string_element(v, r * v->cols + c, &len);
            width = std::max(width, std::min(len, size_t(STRING_CELL_WIDTH)));
        }
        for (int64_t r = 0; r < shown_rows; ++r) {
            size_t len;
            const char* text = string_element(v, r * v->cols + c, &len);
            std::string quoted = display_quote_text(text, STRING_CELL_WIDTH, len);
            if (quoted.size() < width + 3) quoted.append(width + 3 - quoted.size(), ' ');
            out.append(first + int(r), (quoted + " ").c_str());
        }
    }
}

const char* struct_type_name(WorkspaceInfo_struct* ws, uint32_t id) {
    const StructDefList* defs = ws ? struct_defs_working(ws) : nullptr;
    if (!defs) return "";
    for (int32_t i = 0; i < defs->count; ++i)
        if (defs->defs[i].id == id) return defs->defs[i].name;
    return "";
}

const GlobalSymbolRecord* record_at(WorkspaceInfo_struct* ws, uint32_t index, char* name) {
    const GlobalSymbolTable* g = ws ? ws->globals : nullptr;
    if (!g || index + 1 >= g->count) return nullptr;
    const GlobalNameEntry& e = g->names[index + 1];
    if (name) {
        std::memcpy(name, e.name, GLOBAL_NAME_LENGTH);
        name[GLOBAL_NAME_LENGTH] = '\0';
    }
    return global_symbol_record(ws, int64_t(e.record_offset));
}

} // namespace

extern "C" {

int ide_session_global_count(IdeSession_struct* session) {
    EngineLocaleScope locale;
    WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    return ws->globals && ws->globals->count > 0 ? int(ws->globals->count - 1) : 0;
}

int ide_session_global_info(IdeSession_struct* session, uint32_t index, char* name, uint32_t* kind,
                            uint64_t* rows, uint64_t* cols, uint64_t* nonzeros,
                            int32_t* complex_flag, int32_t* empty_flag) {
    EngineLocaleScope locale;
    WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    if (!name || !kind || !rows || !cols || !nonzeros || !complex_flag || !empty_flag)
        return -ENOENT;
    HandleLock lock(&session->workspace->lock, false);
    name[0] = '\0';
    *rows = *cols = 0;
    *complex_flag = *empty_flag = 0;
    // Names are 32 characters at most: the buffer holds the terminator after them.
    const GlobalSymbolRecord* rec = record_at(ws, index, name);
    if (!rec) return -ENOEXEC;
    *kind = rec->kind;
    const ValueDescriptor& v = rec->value;
    const auto flags = [&] {
        *complex_flag = value_is_complex(&v) ? 1 : 0;
        *empty_flag = (v.type & tw::EMPTY) ? 1 : 0;
    };
    switch (rec->kind) {
    case MAT:
    case SCALAR:
        *rows = uint64_t(v.rows);
        *cols = uint64_t(v.cols);
        flags();
        break;
    case PROC:
    case ARRAY:
        *rows = *cols = 1;
        break;
    case STRING:
        *rows = 1;
        *cols = uint64_t(v.cols);
        break;
    case STRARRAY:
    case GSTRUCT:
        *rows = uint64_t(v.rows);
        *cols = uint64_t(v.cols);
        break;
    case SPARSEMAT:
        *rows = uint64_t(v.rows);
        *cols = uint64_t(v.cols);
        flags();
        *nonzeros = *empty_flag || !v.data
                        ? 0
                        : sp_get_property(static_cast<const sparseMatrix*>(v.data), 253);
        break;
    default:
        break;
    }
    return 0;
}

int ide_session_array_dims_text(IdeSession_struct* session, uint32_t index, char* text,
                                int32_t max) {
    EngineLocaleScope locale;
    WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    if (!text) return -ENOENT;
    text[0] = '\0';
    char name[GLOBAL_NAME_LENGTH + 1];
    const GlobalSymbolRecord* rec = record_at(ws, index, name);
    if (!rec) return -ENOEXEC;
    switch (rec->kind) {
    case MAT:
    case PROC:
    case STRING:
    case STRARRAY:
    case SCALAR:
    case GSTRUCT:
        return -ENXIO;
    case ARRAY:
        break;
    default:
        return 0;
    }
    const ValueDescriptor& v = rec->value;
    std::string out = std::string(name) + "[";
    const auto* orders = static_cast<const double*>(v.data);
    for (int64_t d = 0; orders && d < v.rows; ++d) {
        out += (d ? "x" : "") + format("%d", int(orders[d]));
        if (max >= 0 && out.size() > size_t(max)) {
            out.resize(out.size() >= 5 ? out.size() - 5 : 0);
            out += "...";
            break;
        }
    }
    out += "]";
    if (value_is_complex(&v)) out += " (complex)";
    // The caller's text holds max characters and the terminator: a text
    // still longer keeps its dots and bracket at the end.
    const size_t limit = size_t(max > 0 ? max : 0);
    if (out.size() > limit && limit >= 4) out = out.substr(0, limit - 4) + "...]";
    ide_copy_text(text, out.c_str(), limit + 1);
    return 0;
}

ValueDescriptor* ide_session_find_value(IdeSession_struct* session, const char* name,
                                        int32_t* is_local, int32_t* scalar_member,
                                        int32_t globals_only) {
    EngineLocaleScope locale;
    WorkspaceInfo_struct* ws = ide_workspace(session);
    if (scalar_member) *scalar_member = 0;
    if (!ws || !name) return nullptr;
    const size_t len = std::strcspn(name, ".[");
    if (len == 0 || len > size_t(GLOBAL_NAME_LENGTH)) return nullptr;
    char cut[GLOBAL_NAME_LENGTH + 1];
    std::memcpy(cut, name, len);
    cut[len] = '\0';
    IdeDebugRun& run = session->run;
    ValueDescriptor* v = nullptr;
    if (!globals_only && session->debugger_active && run.ctx.frame) {
        const int k = find_local_by_name(ws, &run.ctx, run.ctx.frame, cut);
        if (k > 0 && run.ctx.frame->base + k <= run.ctx.frame->top) {
            v = &run.stack[run.ctx.frame->base + k];
            if (is_local) *is_local = 1;
        }
    }
    if (!v) {
        const int64_t offset = global_symbol_lookup(ws, cut, 0);
        GlobalSymbolRecord* rec = offset >= 0 ? global_symbol_record(ws, offset) : nullptr;
        if (!rec) return nullptr;
        v = &rec->value;
        if (is_local) *is_local = 0;
    }
    v = struct_pointer_target(v, ws, session->debugger_active ? run.stack : nullptr);
    if (v && type_code(v) == GSTRUCT && v->data) {
        int scalar = 0;
        if (ValueDescriptor* member = struct_member_by_path(name, v, &scalar)) {
            if (scalar_member) *scalar_member = scalar;
            return member;
        }
    }
    return v;
}

ValueDescriptor* ide_session_find_value_any(IdeSession_struct* session, const char* name,
                                            int32_t* is_local, int32_t* scalar_member) {
    EngineLocaleScope locale;
    return ide_session_find_value(session, name, is_local, scalar_member, 0);
}

CallStackSnapshot* ide_session_callstack_snapshot(IdeSession_struct* session) {
    EngineLocaleScope locale;
    if (!session || !session->debugger_active) return nullptr;
    return call_stack_snapshot(ide_workspace(session), &session->run.ctx, session->run.stack);
}

void ide_session_callstack_free(CallStackSnapshot* snapshot) {
    EngineLocaleScope locale;
    call_stack_snapshot_free(snapshot);
}

ValueDescriptor* ide_session_callstack_lookup(CallStackSnapshot* snapshot, int32_t level,
                                              const char* name, int32_t* scalar_member) {
    EngineLocaleScope locale;
    int scalar = 0;
    ValueDescriptor* v = debug_variable_lookup(snapshot, level, name, &scalar);
    if (scalar_member) *scalar_member = scalar;
    return v;
}

int ide_session_value_display(IdeSession_struct* session, const char* name, int32_t numeric,
                              char** lines, int32_t* line_count, uint64_t* rows, uint64_t* cols) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    if (!line_count || !rows || !cols || !name) return -ENOENT;
    int32_t is_local = 0, scalar_member = 0;
    const ValueDescriptor* v = ide_session_find_value_any(session, name, &is_local, &scalar_member);
    if (!v) return -EIO;
    const char* scope = is_local ? "local" : "global";
    Lines out{lines};
    const uint32_t code = type_code(v);
    if (scalar_member) {
        *rows = *cols = 1;
        out.set(0, name);
        out.set(1, "scalar");
        out.set(2, cell(formats().real, v->inl.d).c_str());
        *line_count = 3;
        return 0;
    }
    if (code != SCALAR && v->rows == 0) {
        out.set(0, format("%s (uninitialized)", name).c_str());
        *line_count = 1;
        return 0;
    }
    *line_count = 1;
    const bool complex_value = value_is_complex(v);
    switch (code) {
    case MAT:
    case SCALAR: {
        const char* suffix = complex_value ? ", complex" : "";
        out.set(1, format("%s matrix%s", scope, suffix).c_str());
        *line_count = 2;
        if (v->type & tw::EMPTY) {
            out.set(0, format("%s (empty)", name).c_str());
            break;
        }
        const int64_t r = code == SCALAR ? 1 : v->rows;
        const int64_t c = code == SCALAR ? 1 : v->cols;
        const double* data = code == SCALAR ? &v->inl.d : static_cast<const double*>(v->data);
        if (code == SCALAR)
            out.set(0, format("%s[1,1]", name).c_str());
        else
            out.set(0, format("%s[%1.0f,%1.0f]", name, double(r), double(c)).c_str());
        *rows = uint64_t(r);
        *cols = uint64_t(c);
        display_matrix_rows(numeric != 0, out, line_count, data, r, c,
                            code == MAT && complex_value);
        break;
    }
    case ARRAY: {
        const auto* orders = static_cast<const double*>(v->data);
        const int64_t d = v->rows;
        // An array of one dimension shows as one row.
        const int64_t r = d >= 2 && orders ? int64_t(orders[d - 2]) : 1;
        const int64_t c = d >= 1 && orders ? int64_t(orders[d - 1]) : 0;
        *rows = uint64_t(r);
        *cols = uint64_t(c);
        std::string header = std::string(name) + "[";
        for (int64_t i = 0; orders && i < d; ++i) {
            header += format("%10d,", int(orders[i]));
            if (header.size() > ARRAY_HEADER_LIMIT) {
                header += "...";
                break;
            }
        }
        header.pop_back();
        header += "]";
        out.set(0, header.c_str());
        out.set(1, format("%s array, %d dimensions", scope, int(d)).c_str());
        *line_count = 2;
        if (orders)
            display_matrix_rows(numeric != 0, out, line_count, array_elements(v), r, c, false);
        break;
    }
    case STRING: {
        const char* text = v->data ? static_cast<const char*>(v->data) : "";
        out.set(0, format("%s[%u]", name, unsigned(v->cols > 0 ? v->cols - 1 : 0)).c_str());
        out.set(1, format("%s string", scope).c_str());
        out.set(2, format("\"%s\"", text).c_str());
        *line_count = 3;
        *rows = *cols = 1;
        break;
    }
    case STRARRAY:
        *rows = uint64_t(v->rows);
        *cols = uint64_t(v->cols);
        out.set(0, format("%s[%1.0f,%1.0f]", name, double(v->rows), double(v->cols)).c_str());
        out.set(1, format("%s[%1.0f,%1.0f] string array", scope, double(v->rows), double(v->cols))
                       .c_str());
        *line_count = 2;
        display_string_array(v, out, line_count);
        break;
    case GSTRUCT:
        if (v->rows >= 2 && v->cols >= 2)
            out.set(0, format("%s[%1.0f,%1.0f]", name, double(v->rows), double(v->cols)).c_str());
        else
            out.set(0, name);
        out.set(1, format("%s struct %s", scope,
                          struct_type_name(ide_workspace(session), v->inl.st.def_id))
                       .c_str());
        *line_count = 2;
        break;
    case PROC:
        out.set(0, name);
        out.set(1, format("%s procedure", scope).c_str());
        *line_count = 2;
        *rows = *cols = 1;
        break;
    default:
        break;
    }
    return 0;
}

uint64_t value_data_size(const ValueDescriptor* value) {
    if (!value) return 0;
    const uint64_t rows = uint64_t(value->rows), cols = uint64_t(value->cols);
    switch (type_code(value)) {
    case MAT:
        return rows * cols * 8 * (value_is_complex(value) ? 2 : 1);
    case STRARRAY: {
        const uint64_t n = rows * cols;
        if (!n || !value->data) return n * sizeof(StringArrayEntry);
        const auto* last = static_cast<const StringArrayEntry*>(value->data) + (n - 1);
        return n * sizeof(StringArrayEntry) + last->offset + last->size;
    }
    case STRING:
        return cols;
    case ARRAY:
        return 8 * (rows + array_element_count(value) * (value_is_complex(value) ? 2 : 1));
    default:
        return 0;
    }
}

} // extern "C"
