// Writers of structure members, and the graph-record parts written back
// into a plotControl.
#include "graphics/plot_members.h"

#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "graphics/plot_control_members.h"

namespace plot {

using namespace pc;

// Views a structure value as an array of member slots, which the writers below fill from plain
// numbers, texts and graph-record parts. A value that is no structure, or has no data or members,
// leaves the view as it was initialised. The view points into the structure's data without owning
// it, so it must not outlive that data. Each writer builds its new block before it frees the old
// one, and takes a null slot as nothing to do.
MemberArray::MemberArray(ValueDescriptor* v) {
    if (!v || type_code(v) != GSTRUCT || !v->data || v->inl.st.members <= 0) return;
    slots = static_cast<StructMemberSlot*>(v->data);
    n = v->inl.st.members;
}

MemberArray MemberArray::nested(int k) const {
    StructMemberSlot* m = at(k);
    // A missing member, or one that is not a structure, gives an empty view instead of an error.
    if (!m || m->type != GSTRUCT) return MemberArray();
    return MemberArray(&m->value);
}

int set_numbers(StructMemberSlot* m, const double* v, int64_t rows, int64_t cols) {
    if (!m) return 0;
    // A scalar member keeps its number inside the descriptor, so the first value is stored and the
    // rest are dropped; no values at all give 0.
    if (m->type == SCALAR) {
        m->value.inl.d = rows * cols > 0 ? v[0] : 0.0;
        return 0;
    }
    // A member of another type, or an empty input, leaves the member as it is and still counts as
    // success.
    if (m->type != MAT || rows * cols < 1) return 0;
    const size_t n = size_t(rows * cols);
    auto* block = static_cast<double*>(malloc(n * sizeof(double)));
    if (!block) return ERR_NO_MEMORY;
    std::memcpy(block, v, n * sizeof(double));
    // Freed after the copy, so a failed allocation leaves the old matrix intact and v may even
    // point into it.
    free(m->value.data);
    m->value.data = block;
    m->value.rows = rows;
    m->value.cols = cols;
    m->value.count = n;
    // The type is replaced as a whole, which also clears an earlier EMPTY flag.
    m->value.type = tw::BORROWED | MAT;
    return 0;
}

int set_number(StructMemberSlot* m, double x) {
    return set_numbers(m, &x, 1, 1);
}

int set_text(StructMemberSlot* m, const char* text) {
    if (!m) return 0;
    if (!text) text = "";
    // A string array member receives the text as its single element. set_texts does the reverse
    // for a string member, and as each hands over just the other's type, the calls cannot go round
    // in a circle.
    if (m->type == STRARRAY) return set_texts(m, {text});
    if (m->type != STRING) return 0;
    const size_t size = strlen(text) + 1;
    // The size is rounded up to eight-byte words and the rest zeroed. "Arial" needs 6 bytes with
    // its terminator, so one word is allocated: cols is 6 and count is 1.
    auto* block = static_cast<char*>(calloc(words_for_bytes(size), 8));
    if (!block) return ERR_NO_MEMORY;
    std::memcpy(block, text, size);
    free(m->value.data);
    m->value.data = block;
    m->value.rows = 1;
    m->value.cols = int64_t(size);
    m->value.count = words_for_bytes(size);
    m->value.type = tw::BORROWED | STRING;
    return 0;
}

int set_texts(StructMemberSlot* m, const std::vector<const char*>& texts) {
    if (!m) return 0;
    if (m->type == STRING) return set_text(m, texts.empty() ? "" : texts[0]);
    if (m->type != STRARRAY) return 0;
    // A copy, because the caller's list is const and null entries have to become empty strings.
    std::vector<const char*> list = texts;
    for (const char*& t : list)
        if (!t) t = "";
    // An empty list is stored as one empty string, so the array has at least one element.
    if (list.empty()) list.push_back("");
    ValueDescriptor made{};
    if (value_set_string_array(&made, int64_t(list.size()), 1, list.data())) return ERR_NO_MEMORY;
    free(m->value.data);
    // The member takes over the block built in made, which is therefore not released here.
    m->value.data = made.data;
    m->value.rows = made.rows;
    m->value.cols = made.cols;
    m->value.count = made.count;
    m->value.type = tw::BORROWED | STRARRAY;
    return 0;
}

} // namespace plot

using namespace plot;
using namespace plot::pc;

int plotcontrol_text_from_record(const MemberArray& members, const plotText* text, int index) {
    // When the nested structure is missing, the view is empty. The first failure ends the
    // function, and members written before it keep their new values.
    const MemberArray t = members.nested(index);
    if (int e = set_number(t.at(TEXT_SIZE), text->font.size)) return e;
    if (int e = set_text(t.at(TEXT_FACE), text->font.face)) return e;
    if (int e = set_text(t.at(TEXT_COLOR), text->color)) return e;
    return set_number(t.at(TEXT_INTERPRETER), text->interpreter);
}

int plotcontrol_line_from_record(const MemberArray& members, const plotLine* line, int index) {
    const MemberArray l = members.nested(index);
    if (int e = set_number(l.at(LINE_STYLE), line->style)) return e;
    if (int e = set_number(l.at(LINE_WIDTH), line->width)) return e;
    return set_text(l.at(LINE_COLOR), line->color);
}

int plotcontrol_axis_from_record(const MemberArray& members, const plotAxis* axis, int index) {
    const MemberArray a = members.nested(index);
    // The two tic counts and the interval share one member, stored as a 3x1 column.
    const double tics[3] = {double(axis->ticMajor), double(axis->ticMinor), axis->ticInterval};
    if (int e = set_number(a.at(AXIS_SHOW), axis->showAxis)) return e;
    if (int e = set_numbers(a.at(AXIS_TICS), tics, 3, 1)) return e;
    if (int e = set_number(a.at(AXIS_FIRST_LABELED), axis->firstLabeled)) return e;
    // The label angle and format are not read from the record; they are reset to 0 and to an empty
    // text.
    if (int e = set_number(a.at(AXIS_LABEL_ANGLE), 0)) return e;
    if (int e = set_text(a.at(AXIS_LABEL_FORMAT), "")) return e;
    if (int e = set_text(a.at(AXIS_TITLE_TEXT), axis->label.text)) return e;
    // The text and line parts are structures nested inside the axis, so the axis view a is passed
    // and not the outer members.
    if (int e = plotcontrol_text_from_record(a, &axis->label, AXIS_LABEL)) return e;
    if (int e = plotcontrol_text_from_record(a, &axis->numbers, AXIS_NUMBERS)) return e;
    if (int e = plotcontrol_line_from_record(a, &axis->line, AXIS_LINE)) return e;
    if (int e = plotcontrol_line_from_record(a, &axis->gridLine, AXIS_GRID)) return e;
    if (int e = plotcontrol_line_from_record(a, &axis->minorGridline, AXIS_MINOR_GRID)) return e;
    return set_number(a.at(AXIS_TICS_POSITION), axis->ticsPosition);
}
