// Helpers shared by the dataframe area's services and intrinsics: texts of
// string elements, owned data, the column records of a dataframe value, and
// the finishing step that gives a value a new metainfo.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "df_convert.h"
#include "df_metadata.h"
#include "value.h"

namespace df {

// Elements of a STRING (one) or STRARRAY; 0 for other values.
int64_t string_count(const ValueDescriptor* v);
// Text of element i of a STRING or STRARRAY in storage order; null when the
// element does not exist or the value holds no text.
const char* string_at(const ValueDescriptor* v, int64_t i);

inline bool is_text_type(uint32_t type) {
    return (type & ~2u) == 0;
}
inline bool finite_cell(double x) {
    return std::isfinite(x);
}
inline double missing_cell() {
    double d;
    uint64_t bits = DF_MISSING_BITS;
    memcpy(&d, &bits, sizeof d);
    return d;
}

// Makes the value's data its own (a copy when another holder owns them): 0
// or 30.
int own_data(ValueDescriptor* v);

// The value's metainfo record, and the record of column j (null when
// there is none).
metainfoRecord* metainfo_of(WorkspaceInfo* ws, const ValueDescriptor* v);
columnMetadata* column_of(WorkspaceInfo* ws, const ValueDescriptor* v, uint64_t j);

// Attaches every column of m whose id is set and gives every column without
// a record its default name, skipping the listed ones: 0 or 30.
int attach_others(WorkspaceInfo* ws, metainfoRecord* m, const std::vector<bool>& listed);

// The value (a MAT) takes the metainfo m: its data made its own, its old
// metadata dropped, the flag and key set. 0, or 30 (m destroyed).
int install_metainfo(WorkspaceInfo* ws, ValueDescriptor* v, metainfoRecord* m);

// Gives c a label table over the integer-to-text table h (taken over): 0 or
// 30 (h freed).
int label_table_adopt(columnMetadata* c, tbbIntStrHash h);

// "%.15g" of x (the number texts of labels and date parsing).
std::string number_text(double x, int precision = 15);

} // namespace df
