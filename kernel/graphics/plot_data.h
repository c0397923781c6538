// Label lists: the texts of a data argument as the pointer arrays that
// curves with string labels carry.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "value.h"
#include "workspace.h"

namespace plot {

// The rows of a string array taken as labels: a single row of texts is one
// list, like a column of them (a box plot's group names, a bar's labels).
int64_t label_rows(const ValueDescriptor* v);

// One column of `stride` text pointers per text column of the value: entry
// i of column k is the text of row i modulo the value's rows, so that a
// single text serves every row and no reader leaves the list. A string
// array of one row is one column of its texts. String-array texts stay
// owned by the value; dataframe cell texts are copied.
struct LabelList {
    std::vector<char*> entries;
    std::deque<std::string> copies;
    int64_t stride = 0;

    void build(WorkspaceInfo* ws, const ValueDescriptor* v, int64_t length);
    char** column(int64_t k) { return entries.data() + k * stride; }
    char** entry(int64_t i) { return entries.data() + i; }
};

} // namespace plot

// Whether x (xr x xc) and y (yr x yc) combine for a drawer of the type;
// x_string: x is a single text.
bool plot_check_dims(int type, int64_t xr, int64_t xc, int64_t yr, int64_t yc, bool x_string);
