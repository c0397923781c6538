// The read engines of strings and string arrays. A string reads as a 1x1
// string array of its text. One selected element gives a STRING; several give
// a packed string array of the selection's shape, rows outer and columns inner.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "errors.h"
#include "indexing/index_internal.h"

using namespace ixi;

namespace {

// A view of the elements of a STRING (one element) or a STRARRAY.
struct TextElements {
    const StringArrayEntry* entries = nullptr;
    const char* area = nullptr;
    // Being non-null is what marks the view as a STRING; entries and area are then unused and the
    // element number is ignored.
    const char* single = nullptr; // the text of a STRING
    uint64_t single_size = 0;
    int64_t rows = 1, cols = 1;

    // Offsets count bytes from the start of the text area, not from the start of the array's data.
    const char* text(int64_t e) const { return single ? single : area + entries[e].offset; }
    uint64_t size(int64_t e) const { return single ? single_size : entries[e].size; }
};

// The view copies no text, so it holds only as long as the value's data does.
TextElements elements_of(const ValueDescriptor* v) {
    TextElements t;
    if (type_code(v) == STRING) {
        t.single = static_cast<const char*>(v->data);
        // A STRING keeps its length in bytes in cols; a length of zero or less is read as empty
        // text.
        t.single_size = v->cols > 0 ? static_cast<uint64_t>(v->cols) : 0;
        return t;
    }
    t.rows = v->rows;
    t.cols = v->cols;
    t.entries = static_cast<const StringArrayEntry*>(v->data);
    // The text area follows the last entry directly: in a 2 x 3 array it starts after 6 entries.
    t.area = reinterpret_cast<const char*>(t.entries + t.rows * t.cols);
    return t;
}

// A STRING slot of element e's text, zero-padded to whole words: 0 or 30.
int set_string_result(ValueDescriptor* r, const TextElements& t, int64_t e) {
    const uint64_t size = t.size(e);
    const uint64_t nw = words_for_bytes(size);
    // At least one word is allocated, so empty text still gets a pointer of its own and a null can
    // only mean lack of memory. The zeros from calloc are the padding: 5 bytes of text take one
    // word and leave 3 zero bytes.
    char* d = static_cast<char*>(calloc(nw ? nw : 1, 8));
    if (!d) return ERR_NO_MEMORY;
    memcpy(d, t.text(e), size);
    r->inl = ValueInline{};
    // Only the KEEP_BIT7 bit of the slot's former type survives. The slot is first touched after
    // the allocation has succeeded, so a failure leaves it as it was.
    r->type = STRING | (r->type & tw::KEEP_BIT7);
    r->data = d;
    r->count = nw;
    r->rows = 1;
    r->cols = static_cast<int64_t>(size);
    return 0;
}

// A packed STRARRAY of the given elements, nr x nc: 0 or 30.
int set_strarray_result(ValueDescriptor* r, const TextElements& t, const std::vector<int64_t>& sel,
                        int64_t nr, int64_t nc) {
    const uint64_t n = sel.size();
    uint64_t bytes = 0;
    // The sizes are summed first so that entries and texts fit in one allocation, with two words
    // for each entry. Texts of 3, 0 and 4 bytes get offsets 0, 3 and 3 and need 6 + 1 = 7 words.
    // An element selected twice is counted and copied twice.
    for (int64_t e : sel) bytes += t.size(e);
    const uint64_t nw = 2 * n + words_for_bytes(bytes);
    char* d = static_cast<char*>(calloc(nw ? nw : 1, 8));
    if (!d) return ERR_NO_MEMORY;
    StringArrayEntry* entries = reinterpret_cast<StringArrayEntry*>(d);
    char* area = reinterpret_cast<char*>(entries + n);
    uint64_t at = 0;
    for (uint64_t k = 0; k < n; ++k) {
        const uint64_t size = t.size(sel[k]);
        entries[k].offset = at;
        entries[k].size = size;
        // Texts are packed with nothing between them, so only an entry's size tells where its text
        // ends.
        memcpy(area + at, t.text(sel[k]), size);
        at += size;
    }
    r->inl = ValueInline{};
    r->type = STRARRAY | (r->type & tw::KEEP_BIT7);
    r->data = d;
    r->count = nw;
    r->rows = nr;
    r->cols = nc;
    return 0;
}

int read_texts(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
               ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    const bool owned = value_owns_data(value);
    // The later returns all go through this one object, which has the slots and the ownership flag
    // that an exit needs.
    const ReadExits exits{ws, result, index, value, stack, holder, top, owned};
    auto fail = [&](int e) { return exits.fail(e); };
    auto finish = [&](bool taken) { return exits.finish(taken); };
    auto whole = [&]() { return exits.whole(); };

    int64_t* rec = words(index);
    const int64_t B = rec[ix::R_BLOCKS];
    if (B < 1) return exits.no_blocks();
    const TextElements t = elements_of(value);
    const int64_t r = t.rows, c = t.cols;
    int64_t* R1 = index_first_block(rec);
    // Only the first two blocks are used; further ones are not looked at.
    int64_t* R2 = B >= 2 ? index_next_block(R1) : nullptr;

    std::vector<int64_t> sel;
    int64_t nr = 0, nc = 0;
    try {
        if (!R2) {
            if (r != 1 && c != 1) return fail(ERR_MATRIX_AS_VECTOR);
            // A STRING is seen as 1 x 1 and so counts as a row of length 1: position 1 is valid
            // and 2 is out of range.
            const int64_t length = r == 1 ? c : r;
            if (block_all(R1)) return whole();
            if (R1[ix::B_LARGEST] > length) return fail(ERR_INDEX_RANGE);
            block_positions(R1, length, &sel);
            // Positions are one-based, element numbers zero-based.
            for (int64_t& p : sel) --p;
            const int64_t n = static_cast<int64_t>(sel.size());
            nr = r == 1 ? 1 : n;
            nc = r == 1 ? n : 1;
        } else {
            if (!block_all(R1) && R1[ix::B_LARGEST] > r) return fail(ERR_INDEX_RANGE);
            if (!block_all(R2) && R2[ix::B_LARGEST] > c) return fail(ERR_INDEX_RANGE);
            // When everything is selected the value can be passed on as it is, without building a
            // list of elements.
            if (block_all(R1) && block_all(R2)) return whole();
            std::vector<int64_t> rows, cols;
            block_positions(R1, r, &rows);
            block_positions(R2, c, &cols);
            nr = static_cast<int64_t>(rows.size());
            nc = static_cast<int64_t>(cols.size());
            sel.reserve(rows.size() * cols.size());
            // The order of the subscripts is kept: with c = 3, rows {2,1} and column {3} give
            // elements 5 and 2.
            for (int64_t i : rows)
                for (int64_t j : cols) sel.push_back((i - 1) * c + (j - 1));
        }
    } catch (const std::bad_alloc&) {
        return fail(ERR_NO_MEMORY);
    }
    // The number of selected elements decides the type, not the form of the subscript, so a range
    // that names one position also gives a STRING. An empty selection takes the array branch.
    const int e = sel.size() == 1 ? set_string_result(result, t, sel[0])
                                  : set_strarray_result(result, t, sel, nr, nc);
    if (e) return fail(e);
    // The value must not be released before this point, because t reads its texts directly from
    // the value's data.
    return finish(false);
}

} // namespace

// Strings and string arrays share one engine, as elements_of tells them apart by type code. The
// frame bounds are not used.
int string_index_read(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
                      ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                      const FrameBounds*, int top) {
    return read_texts(ws, result, index, value, stack, holder, top);
}

int strarray_index_read(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
                        ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                        const FrameBounds*, int top) {
    return read_texts(ws, result, index, value, stack, holder, top);
}
