// Writing into the members of a structure value in place: numbers, texts
// and text lists, each written only into a member of a type that can hold
// it (a member of another type is left as it is).
#pragma once

#include <cstdint>
#include <vector>

#include "graph_records.h"
#include "strucsup.h"

namespace plot {

// The member slots of element 0 of a structure value, for writing.
struct MemberArray {
    StructMemberSlot* slots = nullptr;
    int64_t n = 0;
    explicit MemberArray(ValueDescriptor* v);
    StructMemberSlot* at(int k) const { return k >= 0 && k < n ? &slots[k] : nullptr; }
    MemberArray nested(int k) const;
    MemberArray() = default;
};

// 0 or 30; a missing member or one of another type is skipped.
int set_numbers(StructMemberSlot* m, const double* v, int64_t rows, int64_t cols);
int set_number(StructMemberSlot* m, double x);
int set_text(StructMemberSlot* m, const char* text);
int set_texts(StructMemberSlot* m, const std::vector<const char*>& texts);

} // namespace plot

// The graph-record parts written back into a plotControl's members: the
// nested structure at index is filled from the record part. 0 or 30.
int plotcontrol_text_from_record(const plot::MemberArray& members, const plotText* text, int index);
int plotcontrol_line_from_record(const plot::MemberArray& members, const plotLine* line, int index);
int plotcontrol_axis_from_record(const plot::MemberArray& members, const plotAxis* axis, int index);
