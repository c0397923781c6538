// __rsreadm and __rsreadsa (file, encoding, row range, columns): a block of
// rows of a statistics file, as numbers or as texts. The row range holds
// the first and last row; an empty column matrix selects every column.
// __rsreadms (file, encoding, row range, number columns, text columns): the
// number columns as numbers and the text columns as texts, both read in one
// pass over the file (columns count from 0; either list may be empty).
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dynarray.h"
#include "error_numbers.h"
#include "errors.h"
#include "opcodes.h"
#include "paths.h"
#include "statfiles/rs_common.h"
#include "statfiles/statfiles.h"

using namespace statfiles;

namespace {

// The file name and the encoding at slots at and at + 1 and the row range
// at at + 2 (a matrix with data), as both readers take them: 0, or the
// number of the error to raise.
int file_encoding_range(ValueDescriptor* stack, int at, char (&path)[KPATH_BUFFER],
                        char (&encoding)[ENCODING_SIZE], const ValueDescriptor** range) {
    if (int e = file_name(&stack[at], path, ERR_INPUT1_WRONG_TYPE)) return e;
    const char* encoding_text = text_of(&stack[at + 1]);
    if (!encoding_text) return ERR_INPUT2_TYPE;
    g_strlcpy(encoding, encoding_text, sizeof encoding);
    *range = &stack[at + 2];
    if (type_code(*range) != MAT || !(*range)->data) return ERR_INPUT3_TYPE;
    return 0;
}

} // namespace

int intrinsic_rsread(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top, int opcode) {
    // An assignment target among the argument slots means too few arguments.
    if (!has_arguments(ctx, stack, top, 4))
        return raise_error(ws, stack, holder, top, ERR_WRONG_PARAMETER_COUNT);
    ValueDescriptor* fv = &stack[top - 3];
    char path[KPATH_BUFFER];
    char encoding[ENCODING_SIZE];
    const ValueDescriptor* range = nullptr;
    if (const int err = file_encoding_range(stack, top - 3, path, encoding, &range))
        return raise_error(ws, stack, holder, top, err);
    if (range->rows * range->cols != 2) {
        intrinsic_errorf(ws, "'rsdata' : row range must be 2x1 vector\n");
        return raise_error(ws, stack, holder, top, ERR_INPUT2_TYPE);
    }
    const ValueDescriptor* columns = &stack[top];
    if (type_code(columns) != MAT) return raise_error(ws, stack, holder, top, ERR_INPUT4_TYPE);
    if (!columns->data || columns->rows * columns->cols < 1)
        return raise_error(ws, stack, holder, top, ERR_FOURTH_INPUT_POSITIVE);
    const bool all = (columns->type & tw::EMPTY) != 0;
    const double* selection = all ? nullptr : static_cast<const double*>(columns->data);
    const int32_t selection_count = all ? 0 : int32_t(columns->rows * columns->cols);
    const double* rows_wanted = static_cast<const double*>(range->data);

    start();
    void* messages = nullptr;
    int32_t message_count = 0, rows = 0, cols = 0;
    double* numbers = nullptr;
    void* texts = nullptr;
    const int r = opcode == RSREADM
                      ? rs_orvik_data_only(path, encoding, &messages, &message_count, &numbers,
                                           &rows, &cols, rows_wanted, selection, selection_count)
                      : rs_orvik_string_data(ws, path, encoding, &messages, &message_count, &texts,
                                             &rows, &cols, rows_wanted, selection, selection_count);
    if (r != 0) {
        post_messages(ws, messages, message_count);
        return raise_error(ws, stack, holder, top, ERR_INVALID_ARGUMENT);
    }
    std::free(messages);
    for (int i = top - 3; i <= top; ++i) value_release(ws, &stack[i]);
    const int e = opcode == RSREADM ? take_numbers(fv, numbers, rows, cols)
                                    : take_text_list(fv, texts, rows, cols);
    if (e) return raise_error(ws, stack, holder, top, 0);
    return top - 3;
}

namespace {

// The column numbers (from 0) of a list argument as the layer's numbers
// from 1; false for a value that is no matrix of column numbers.
bool column_list(const ValueDescriptor* v, std::vector<double>* out) {
    if (type_code(v) != MAT) return false;
    if (v->type & tw::EMPTY || !v->data) return true;
    const auto* d = static_cast<const double*>(v->data);
    for (int64_t i = 0; i < v->rows * v->cols; ++i) {
        if (!std::isfinite(d[i]) || d[i] < 0 || d[i] != std::trunc(d[i])) return false;
        out->push_back(d[i] + 1);
    }
    return true;
}

} // namespace

int intrinsic_rsreadms(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    if (!has_arguments(ctx, stack, top, 5))
        return raise_error(ws, stack, holder, top, ERR_WRONG_PARAMETER_COUNT);
    char path[KPATH_BUFFER];
    char encoding[ENCODING_SIZE];
    const ValueDescriptor* range = nullptr;
    if (const int err = file_encoding_range(stack, top - 4, path, encoding, &range))
        return raise_error(ws, stack, holder, top, err);
    if (range->rows * range->cols != 2) return raise_error(ws, stack, holder, top, ERR_INPUT3_TYPE);
    std::vector<double> numeric, strings;
    if (!column_list(&stack[top - 1], &numeric))
        return raise_error(ws, stack, holder, top, ERR_INPUT4_TYPE);
    if (!column_list(&stack[top], &strings) || (numeric.empty() && strings.empty()))
        return raise_error(ws, stack, holder, top, ERR_INVALID_ARGUMENT);
    // {first, last} with last included and 0 for the end, as the layer's
    // {a, b} with b excluded and b not above a for the end.
    const auto* wanted = static_cast<const double*>(range->data);
    const double first = wanted[0] < 1 ? 1 : std::trunc(wanted[0]);
    const double last = std::trunc(wanted[1]);
    const double rows_wanted[2] = {first, last >= first ? last + 1 : 0};

    start();
    void* messages = nullptr;
    int32_t message_count = 0, nrows = 0, ncols = 0, trows = 0, tcols = 0;
    double* numbers = nullptr;
    void* texts = nullptr;
    // A missing cell of a text column comes back as the empty text, which
    // the loader makes a missing cell: a user-missing text is not the text
    // "." that a file may hold.
    const int r = rs_orvik_data_ex(ws, path, nullptr, encoding, &messages, &message_count, &numbers,
                                   &nrows, &ncols, &texts, &trows, &tcols, 0, nullptr, nullptr,
                                   rows_wanted, strings.data(), int32_t(strings.size()),
                                   numeric.data(), int32_t(numeric.size()), nullptr, nullptr, "");
    if (r != 0) {
        post_messages(ws, messages, message_count);
        return raise_error(ws, stack, holder, top, ERR_INVALID_ARGUMENT);
    }
    std::free(messages);
    for (int i = top - 4; i <= top; ++i) value_release(ws, &stack[i]);
    const int a = take_numbers(&stack[top - 4], numbers, nrows, ncols);
    const int b = take_text_list(&stack[top - 3], texts, trows, tcols);
    if (a || b) return raise_error(ws, stack, holder, top, 0);
    return top - 3;
}
