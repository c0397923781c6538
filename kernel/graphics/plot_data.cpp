/*
 * Turns a string, string array or dataframe argument into columns of char pointers, each stride
 * entries long, repeating the value's rows when there are fewer of them.
 */
#include "graphics/plot_data.h"

#include <algorithm>

namespace plot {

int64_t label_rows(const ValueDescriptor* v) {
    return type_code(v) == STRARRAY && v->rows == 1 ? v->cols : v->rows;
}

void LabelList::build(WorkspaceInfo* ws, const ValueDescriptor* v, int64_t length) {
    stride = length < 1 ? 1 : length;
    const uint32_t t = type_code(v);
    static char empty[] = "";
    if (t == STRING) {
        char* text = value_string_ptr(v);
        entries.assign(size_t(stride), text ? text : empty);
        return;
    }
    const bool row_list = t == STRARRAY && v->rows == 1;
    const int64_t rows = row_list ? std::max<int64_t>(v->cols, 1) : std::max<int64_t>(v->rows, 1);
    const int64_t cols = row_list ? 1 : std::max<int64_t>(v->cols, 1);
    entries.assign(size_t(stride * cols), empty);
    for (int64_t k = 0; k < cols; ++k)
        for (int64_t i = 0; i < stride; ++i) {
            // With 2 rows and stride 4, entries 2 and 3 repeat rows 0 and 1.
            const int64_t r = i % rows;
            char* text = nullptr;
            if (t == STRARRAY) {
                if (v->rows > 0 && v->cols > 0)
                    text = value_string_ptr_at(v, row_list ? r : r * v->cols + k);
            } else if (const char* cell = value_text_at(ws, v, r, k)) {
                // A deque keeps its elements in place as it grows, so pointers taken from earlier
                // copies stay valid; a vector could move short strings and break them.
                copies.emplace_back(cell);
                text = copies.back().data();
            }
            entries[size_t(k * stride + i)] = text ? text : empty;
        }
}

} // namespace plot
