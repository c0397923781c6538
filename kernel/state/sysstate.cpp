// sysstate: the program's window onto engine settings. One case number and
// one argument: the setting's current value comes back, and for most cases
// the argument replaces it. Workspace settings last as long as the
// workspace; run settings live in the run's context.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine_global.h"
#include "enorvik.h"
#include "errors.h"
#include "mkl.h"
#include "negligible_imag.h"
#include "state/state_intrinsics.h"
#include "settings_word.h"

namespace {

constexpr size_t TEXT_FIELD = 1024; // bytes of a path field, its NUL included

// What one case works with: the slots, the handler's arguments.
struct Call {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    ValueDescriptor* stack;
    tbbAddressHash* holder;
    int top;
    ValueDescriptor* result() const { return &stack[top - 1]; }
    ValueDescriptor* arg() const { return &stack[top]; }
    int fail(int number) const { return raise_error(ws, stack, holder, top, number); }
};

bool is_number(const ValueDescriptor* v) {
    return type_code(v) == MAT;
}

// The argument's first element; false for a value that is no number (an
// inline scalar argument is a 1 x 1 matrix by the time the cases run).
bool first_element(const ValueDescriptor* v, double* x) {
    if (type_code(v) != MAT) return false;
    *x = static_cast<const double*>(v->data)[0];
    return true;
}

// The result slot becomes an owned 1 x 1 matrix holding x; the argument is
// released.
int one_value(const Call& c, double x) {
    auto* d = static_cast<double*>(malloc(sizeof(double)));
    if (!d) return c.fail(ERR_NO_MEMORY);
    d[0] = x;
    value_release_typed(c.ws, c.result());
    value_release_typed(c.ws, c.arg());
    value_set_matrix(c.result(), d, 1, 1);
    return c.top - 1;
}

int inline_value(const Call& c, double x) {
    value_release_typed(c.ws, c.result());
    value_release_typed(c.ws, c.arg());
    value_set_scalar(c.result(), x);
    return c.top - 1;
}

// A k x 1 result of the given elements.
int vector_value(const Call& c, const std::vector<double>& x) {
    auto* d = static_cast<double*>(malloc(x.size() * sizeof(double)));
    if (!d) return c.fail(ERR_NO_MEMORY);
    copy_doubles(d, x.data(), x.size());
    value_release_typed(c.ws, c.result());
    value_release_typed(c.ws, c.arg());
    value_set_matrix(c.result(), d, static_cast<int64_t>(x.size()), 1);
    return c.top - 1;
}

// A one-value case: the old value comes back; set(x) receives the argument's
// first element. A value that is no number is refused.
template <class Set> int numeric_case(const Call& c, double old, Set set) {
    double x;
    if (!first_element(c.arg(), &x)) return c.fail(ERR_TYPE_OR_ARGS);
    if (int err = set(x)) return c.fail(err);
    return one_value(c, old);
}

// A tolerance: values of at least 0 set it (a NaN changes nothing).
template <class Set> int tolerance_case(const Call& c, double old, Set set) {
    return numeric_case(c, old, [&](double x) {
        if (x >= 0.0) set(x);
        return 0;
    });
}

// A text case: the field's text (or the text shown for it) comes back as a
// string; a string argument replaces the field ("/" appended to a path that
// lacks it when slash is set), a matrix changes nothing.
int text_case(const Call& c, char* field, size_t size, bool slash, const char* shown = nullptr) {
    ValueDescriptor* a = c.arg();
    std::string text;
    bool set = false;
    if (type_code(a) == STRING) {
        const char* s = value_string_ptr(a);
        text = s ? s : "";
        if (slash && !text.empty() && text.back() != '/') text += '/';
        if (text.size() >= size) return c.fail(ERR_ARGUMENT_OUT_OF_RANGE);
        set = true;
    } else if (!is_number(a)) {
        return c.fail(ERR_TYPE_OR_ARGS);
    }
    ValueDescriptor old{};
    if (value_set_string_copy(&old, shown ? shown : field)) return c.fail(ERR_NO_MEMORY);
    if (set) std::memcpy(field, text.c_str(), text.size() + 1);
    value_release_typed(c.ws, c.result());
    value_release_typed(c.ws, c.arg());
    *c.result() = old;
    return c.top - 1;
}

// A text that is only read.
int read_only_text(const Call& c, const char* text) {
    ValueDescriptor old{};
    if (value_set_string_copy(&old, text)) return c.fail(ERR_NO_MEMORY);
    value_release_typed(c.ws, c.result());
    value_release_typed(c.ws, c.arg());
    *c.result() = old;
    return c.top - 1;
}

// Case 22: the source path is a heap string, replaced by a copy of the
// text; its effective form is dropped, so the path reads as written.
int source_path_case(const Call& c) {
    ValueDescriptor* a = c.arg();
    if (type_code(a) != STRING && !is_number(a)) return c.fail(ERR_TYPE_OR_ARGS);
    ValueDescriptor old{};
    if (value_set_string_copy(&old, c.ws->src_path ? c.ws->src_path : ""))
        return c.fail(ERR_NO_MEMORY);
    if (type_code(a) == STRING) {
        const char* s = value_string_ptr(a);
        char* copy = strdup(s ? s : "");
        if (!copy) {
            value_release(c.ws, &old);
            return c.fail(ERR_NO_MEMORY);
        }
        free(c.ws->src_path);
        free(c.ws->src_path_effective);
        c.ws->src_path = copy;
        c.ws->src_path_effective = nullptr;
    }
    value_release_typed(c.ws, c.result());
    value_release_typed(c.ws, c.arg());
    *c.result() = old;
    return c.top - 1;
}

// The print-format records: byte 0 style (bits 0-3), left justification
// (bit 4), two further flags (bits 5, 6); the separator code in bits 7-9 of
// the first 16-bit word; byte 1 layout (bits 2-3), the "a" and "b" forms
// (bits 4, 5), on (bit 6), flush (bit 7); byte 2 width; byte 3 precision.
struct FormatFields {
    uint32_t style, left, flag5, flag6, separator, layout, a_form, b_form, width, precision, on,
        flush;
};

FormatFields unpack_format(uint32_t w) {
    return {w & 0xF,          (w >> 4) & 1,     (w >> 5) & 1,  (w >> 6) & 1,
            (w >> 7) & 7,     (w >> 10) & 3,    (w >> 12) & 1, (w >> 13) & 1,
            (w >> 16) & 0xFF, (w >> 24) & 0xFF, (w >> 14) & 1, (w >> 15) & 1};
}

uint32_t pack_format(const FormatFields& f) {
    return (f.style & 0xF) | (f.left & 1) << 4 | (f.flag5 & 1) << 5 | (f.flag6 & 1) << 6 |
           (f.separator & 7) << 7 | (f.layout & 3) << 10 | (f.a_form & 1) << 12 |
           (f.b_form & 1) << 13 | (f.on & 1) << 14 | (f.flush & 1) << 15 | (f.width & 0xFF) << 16 |
           (f.precision & 0xFF) << 24;
}

// The elements of a one-column argument, truncated to unsigned words; false
// when the argument has more than one column.
bool column_words(const ValueDescriptor* a, std::vector<uint32_t>* out) {
    if (a->cols != 1) return false;
    const auto* d = static_cast<const double*>(a->data);
    for (int64_t i = 0; i < a->rows; ++i)
        out->push_back(static_cast<uint32_t>(truncate_to_int64(d[i])));
    return true;
}

int matrix_format_case(const Call& c) {
    const FormatFields f = unpack_format(setting_read(c.ws->matrix_format));
    const std::vector<double> old = {double(f.style),     double(f.left),      double(f.flag5),
                                     double(f.flag6),     double(f.separator), double(f.layout),
                                     double(f.a_form),    double(f.b_form),    double(f.width),
                                     double(f.precision), double(f.on)};
    std::vector<uint32_t> w;
    if (!is_number(c.arg())) return c.fail(ERR_TYPE_OR_ARGS);
    if (!column_words(c.arg(), &w)) return c.fail(ERR_COLUMNS_MISMATCH);
    if (w.size() == 11) {
        const FormatFields n{w[0], w[1], w[2], w[3], w[4],  w[5],
                             w[6], w[7], w[8], w[9], w[10], f.flush};
        setting_write(c.ws->matrix_format, pack_format(n));
    }
    return vector_value(c, old);
}

int string_array_format_case(const Call& c) {
    const FormatFields f = unpack_format(setting_read(c.ws->string_array_format));
    const std::vector<double> old = {double(f.width),     double(f.flush),  double(f.on),
                                     double(f.style),     double(f.left),   double(f.flag6),
                                     double(f.precision), double(f.a_form), double(f.layout),
                                     double(f.b_form),    double(f.flag5),  double(f.separator)};
    std::vector<uint32_t> w;
    if (!is_number(c.arg())) return c.fail(ERR_TYPE_OR_ARGS);
    if (!column_words(c.arg(), &w)) return c.fail(ERR_COLUMNS_MISMATCH);
    if (w.size() == 12) {
        const FormatFields n{w[3], w[4], w[10], w[5], w[11], w[8],
                             w[7], w[9], w[0],  w[6], w[2],  w[1]};
        setting_write(c.ws->string_array_format, pack_format(n));
    }
    return vector_value(c, old);
}

// Case 27: the pair (result of ==, >=, <= for two missing elements; result
// of /= for them) as a mode.
int missing_compare_case(const Call& c) {
    WorkspaceInfo* ws = c.ws;
    double old = 1.0;
    if (ws->missing_unequal_value != 0.0)
        old = 0.0;
    else if (ws->missing_equal_result == 0.0)
        old = 2.0;
    return numeric_case(c, old, [&](double x) {
        const int64_t mode = truncate_to_int64(x);
        const double pairs[3][2] = {{0.0, 1.0}, {1.0, 0.0}, {0.0, 0.0}};
        if (mode >= 0 && mode <= 2) {
            ws->missing_equal_result = pairs[mode][0];
            ws->missing_unequal_value = pairs[mode][1];
        }
        return 0;
    });
}

// Case 28: the generator of the older random intrinsics; a nonzero first
// element sets seed, multiplier and increment.
int lcg_case(const Call& c) {
    WorkspaceInfo* ws = c.ws;
    const std::vector<double> old = {double(setting_read(ws->lcg_seed)),
                                     double(setting_read(ws->lcg_multiplier)),
                                     double(setting_read(ws->lcg_increment))};
    ValueDescriptor* a = c.arg();
    double first;
    if (!first_element(a, &first)) return c.fail(ERR_TYPE_OR_ARGS);
    if (first != 0.0) {
        if (type_code(a) != MAT || a->rows * a->cols < 3) return c.fail(ERR_ARGUMENT_OUT_OF_RANGE);
        const auto* d = static_cast<const double*>(a->data);
        auto word = [](double x) { return uint64_t(uint32_t(truncate_to_int64(x))); };
        setting_write(ws->lcg_seed, word(d[0]));
        setting_write(ws->lcg_multiplier, word(d[1]));
        setting_write(ws->lcg_increment, word(d[2]));
    }
    return vector_value(c, old);
}

// Case 38: the three multiply tuning words, set by a 3 x 1 argument.
int matmul_tuning_case(const Call& c) {
    WorkspaceInfo* ws = c.ws;
    const std::vector<double> old = {double(ws->matmul_tuning[0]), double(ws->matmul_tuning[1]),
                                     double(ws->matmul_tuning[2])};
    ValueDescriptor* a = c.arg();
    if (!is_number(a)) return c.fail(ERR_TYPE_OR_ARGS);
    if (type_code(a) == MAT && a->rows == 3 && a->cols == 1) {
        const auto* d = static_cast<const double*>(a->data);
        for (int k = 0; k < 3; ++k)
            ws->matmul_tuning[k] = d[k] >= 9223372036854775808.0 && d[k] < 18446744073709551616.0
                                       ? static_cast<uint64_t>(d[k])
                                       : static_cast<uint64_t>(truncate_to_int64(d[k]));
    }
    return vector_value(c, old);
}

// Case 41: the BLAS threads of the main thread and of each worker thread.
int blas_threads_case(const Call& c) {
    WorkspaceInfo* ws = c.ws;
    ValueDescriptor* a = c.arg();
    if (!is_number(a)) return c.fail(ERR_TYPE_OR_ARGS);
    if (a->type & tw::EMPTY) return c.fail(ERR_EMPTY_MATRIX);
    std::vector<double> old;
    {
        EngineLock lock(thread_settings_mutex());
        old = {double(mkl::mkl_get_max_threads()), double(ws->blas_worker_threads)};
    }
    const int64_t n = a->rows * a->cols;
    const auto* d = static_cast<const double*>(a->data);
    const double x[2] = {d[0], n >= 2 ? d[1] : 0.0};
    {
        EngineLock lock(thread_settings_mutex());
        if (n == 2 && x[1] > 0.0) ws->blas_worker_threads = truncate_to_int32(x[1]);
        if (x[0] >= 1.0) mkl::mkl_set_num_threads(truncate_to_int32(x[0]));
    }
    return vector_value(c, old);
}

// Case 42: the thread-pool size and its cap.
int thread_pool_case(const Call& c) {
    WorkspaceInfo* ws = c.ws;
    ValueDescriptor* a = c.arg();
    if (type_code(a) != MAT) return c.fail(ERR_TYPE_OR_ARGS);
    if (a->type & tw::EMPTY) return c.fail(ERR_EMPTY_MATRIX);
    const auto* d = static_cast<const double*>(a->data);
    const int64_t n = a->rows * a->cols;
    std::vector<double> old;
    {
        EngineLock lock(thread_settings_mutex());
        old = {double(ws->thread_pool_size), double(ws->thread_pool_cap)};
        if (n >= 2 && d[1] != 0.0) ws->thread_pool_cap = truncate_to_int32(d[1]);
        if (d[0] >= 1.0)
            ws->thread_pool_size = truncate_to_int32(d[0]);
        else if (d[0] < 0.0)
            ws->thread_pool_size = engine_max_threads();
    }
    return vector_value(c, old);
}

int threadfor_flag_case(const Call& c) {
    ValueDescriptor* a = c.arg();
    double x;
    if (!first_element(a, &x)) return c.fail(ERR_TYPE_OR_ARGS);
    if (a->type & tw::EMPTY) return c.fail(ERR_EMPTY_MATRIX);
    double old;
    {
        EngineLock lock(thread_settings_mutex());
        old = c.ws->threadfor_affinity;
        c.ws->threadfor_affinity = truncate_to_int32(x);
    }
    return inline_value(c, old);
}

// Cases 10 and 11: a width of at most 256; 0 leaves it.
template <class Width> int width_case(const Call& c, Width& width) {
    return numeric_case(c, double(width), [&](double x) {
        const int64_t w = truncate_to_int64(x);
        if (w > 256) return int(ERR_ARGUMENT_OUT_OF_RANGE);
        if (w != 0) width = static_cast<Width>(w);
        return 0;
    });
}

// Case 18: whether output goes to the file, then the file's name.
int output_file_case(const Call& c) {
    ValueDescriptor name{};
    if (value_set_string_copy(&name, c.ctx->output_name)) return c.fail(ERR_NO_MEMORY);
    value_release_typed(c.ws, c.result());
    value_release_typed(c.ws, c.arg());
    value_set_scalar(c.result(), c.ctx->output_handle ? 1.0 : 0.0);
    *c.arg() = name;
    return c.top;
}

int complex_char_case(const Call& c) {
    ValueDescriptor* a = c.arg();
    if (type_code(a) == STRING) {
        const char* s = value_string_ptr(a);
        if (s && std::strlen(s) >= 2) return c.fail(ERR_INVALID_IMAGINARY_CHARACTER);
        // An empty string asks for the marker without changing it.
        if (!s || !*s) return read_only_text(c, c.ws->imaginary_unit);
    }
    return text_case(c, c.ws->imaginary_unit, sizeof c.ws->imaginary_unit, false);
}

int error_prefix_case(const Call& c) {
    // The prefix names the error log's directory as the log itself is named:
    // a directory without its closing "/" gains one.
    std::string prefix = c.ws->err_path;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    prefix += "orvik.";
    // A text names the directory anew; what comes back is the prefix it
    // replaces, as a read shows it.
    return text_case(c, c.ws->err_path, TEXT_FIELD, false, prefix.c_str());
}

int setting_case(const Call& c, int32_t number) {
    WorkspaceInfo* ws = c.ws;
    ExecContext* ctx = c.ctx;
    switch (number) {
    case 1:
        return vector_value(c, {26, 1, 4, 1, 10, 0, 0, 0});
    case 2:
        return read_only_text(c, ws->engine_dir);
    case 3:
        return text_case(c, ws->loadexe_path, TEXT_FIELD, true);
    case 4:
        return text_case(c, ws->save_path, TEXT_FIELD, true);
    case 5:
        return text_case(c, ws->loadm_path, TEXT_FIELD, true);
    case 6:
        return text_case(c, ws->loadp_path, TEXT_FIELD, true);
    case 7:
        return text_case(c, ws->loads_path, TEXT_FIELD, true);
    case 8:
        return numeric_case(c, ws->complex_numbers ? 1.0 : 0.0, [&](double x) {
            if (x == 0.0)
                ws->complex_numbers = 0;
            else if (x > 0.0)
                ws->complex_numbers = 1;
            return 0;
        });
    case 9:
        return complex_char_case(c);
    case 10:
        return numeric_case(c, double(setting_read(ws->printer_width)), [&](double x) {
            const int64_t w = truncate_to_int64(x);
            if (w > 256) return int(ERR_ARGUMENT_OUT_OF_RANGE);
            if (w != 0) setting_write(ws->printer_width, int32_t(w));
            return 0;
        });
    case 11:
        return width_case(c, ctx->output_width);
    case 12:
        return one_value(c, 64);
    case 13:
        return tolerance_case(c, ctx->crout_tol, [&](double x) { ctx->crout_tol = x; });
    case 14:
        return tolerance_case(c, ctx->chol_tol, [&](double x) { ctx->chol_tol = x; });
    case 15:
        return numeric_case(c, setting_read(ws->screen_on), [&](double x) {
            if (x >= 0.0) setting_write(ws->screen_on, truncate_to_int32(x));
            return 0;
        });
    case 18:
        return output_file_case(c);
    case 19:
        return matrix_format_case(c);
    case 20:
        return vector_value(c, {ws->autoload ? 1.0 : 0.0, ws->autoload == 1 ? 1.0 : 0.0});
    case 21:
        return tolerance_case(c, ctx->imag_tolerance, [&](double x) {
            ctx->imag_tolerance = x;
            set_eigen_select_tolerance(x);
        });
    case 22:
        return source_path_case(c);
    case 23:
        return numeric_case(c, ws->bin_scan_limit, [&](double x) {
            ws->bin_scan_limit = truncate_to_int32(x);
            return 0;
        });
    case 24:
        return text_case(c, ws->dlib_path, TEXT_FIELD, true);
    case 25:
        return text_case(c, ws->tmp_path, TEXT_FIELD, true);
    case 26:
        return one_value(c, 0);
    case 27:
        return missing_compare_case(c);
    case 28:
        return lcg_case(c);
    case 30:
        return numeric_case(c, ws->date_base_year ? 1.0 : 0.0, [&](double x) {
            if (x == 0.0)
                ws->date_base_year = 0;
            else if (x > 0.0 && std::isfinite(x))
                ws->date_base_year = 1900;
            return 0;
        });
    case 31:
        return numeric_case(c, double(ws->coreleft_bytes), [&](double x) {
            if (x > 0.0) ws->coreleft_bytes = truncate_to_int64(std::floor(x + 0.5));
            return 0;
        });
    case 32:
        return tolerance_case(c, ws->crout_tol,
                              [&](double x) { ws->crout_tol = ctx->crout_tol = x; });
    case 33:
        return tolerance_case(c, ws->chol_tol, [&](double x) { ws->chol_tol = ctx->chol_tol = x; });
    case 34:
        return tolerance_case(c, ws->imag_tolerance_setting, [&](double x) {
            ws->imag_tolerance_setting = x;
            ctx->imag_tolerance = x;
        });
    case 35:
        return error_prefix_case(c);
    case 38:
        return matmul_tuning_case(c);
    case 39:
        return tolerance_case(c, ctx->sparse_solve_tol,
                              [&](double x) { ctx->sparse_solve_tol = x; });
    case 40:
        return inline_value(c, 64);
    case 41:
        return blas_threads_case(c);
    case 42:
        return thread_pool_case(c);
    case 43:
        return threadfor_flag_case(c);
    case 44:
        return string_array_format_case(c);
    case 5001:
        return inline_value(c, (ws->policy_word >> 3) & 1);
    case 6001:
        return read_only_text(c, ws->fred_api_key);
    case 93000:
        return inline_value(c, 2);
    case 99999:
        return inline_value(c, 0);
    default:
        return inline_value(c, -1);
    }
}

bool is_diagnostic_case(int32_t number) {
    return (number >= 8881 && number <= 8884) || (number >= 92340 && number <= 92349);
}

} // namespace

int intrinsic_sysstate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (top <= ctx->frame->top + 1) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* k = c.result();
    if (k->type & tw::TARGET) return c.fail(ERR_BAD_EXPRESSION);
    double x;
    if (type_code(k) == SCALAR) {
        x = k->inl.d;
    } else {
        if (type_code(k) != MAT) return c.fail(ERR_TYPE_OR_ARGS);
        if (k->type & tw::EMPTY) return c.fail(ERR_EMPTY_MATRIX);
        // A complex case number counts by its real part.
        if (k->rows * k->cols != 1) return c.fail(ERR_NOT_SCALAR);
        x = static_cast<const double*>(k->data)[0];
    }
    const int32_t number = truncate_to_int32(x);
    if (number >= 9991 && number <= 9998)
        return sysstate_dynamic_args(ws, ctx, stack, holder, top, number);
    if (is_diagnostic_case(number))
        return sysstate_diagnostics(ws, ctx, stack, holder, top, number);
    // The cases read an inline scalar argument as the 1 x 1 matrix it
    // stands for (an empty one stays empty).
    ValueDescriptor* a = c.arg();
    if (type_code(a) == SCALAR) {
        const uint32_t empty = a->type & tw::EMPTY;
        if (value_scalar_to_matrix(a)) return c.fail(ERR_NO_MEMORY);
        a->type |= empty;
    }
    // A complex argument counts by its real block.
    if (type_code(a) == MAT && value_is_complex(a)) {
        a->type &= ~tw::COMPLEX;
        a->count /= 2;
    }
    return setting_case(c, number);
}
