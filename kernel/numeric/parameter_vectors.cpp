// pvgetparvector, pvputparvector, pvunpack, pvgetindex, pvgetparnames,
// pvtest, pvoffsets and pvnumoffsets: the named parameters of a
// parameter-vector structure mapped to and from one flat column, the
// vector of the optimisers. The structure (np, type, obj, table, names)
// and its entries (m, a, fpoff) are built by the language's pv procedures;
// each parameter is a whole matrix, a masked one, the lower triangle of a
// symmetric one (whole or masked), or an N-dimensional array (whole or
// masked). Masks are packed offset tables: 64-bit integers 6, r, c, then
// the r x c offsets or (row, column) pairs.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "numeric/numeric.h"
#include "strucsup.h"

namespace {

// Gathers the free parameters of a structure into one column, scatters a column back, and names,
// locates, extracts or validates them. A handler checks its operands, then open_view turns the
// structure into a PvView of borrowed pointers. For each parameter source_of finds the numbers and
// parameter_elements lists the offsets that count; walk_parameters chains the two and gives each
// parameter a consecutive run of the vector. Values, names and indices agree because they share
// that one order. Results take the structure's stack slot, and the mask tables read here have the
// layout that pvoffsets writes.
constexpr int64_t kPackedTag = 6;

// One parameter's source: a matrix (kinds 1-4) or an array (5, 6).
struct Source {
    // Borrowed from the structure's entry; widen_source and narrow_source change the descriptor
    // through it.
    ValueDescriptor* v = nullptr;
    // The first element, which for an array lies after the orders stored at the front of its data.
    double* re = nullptr;
    // Null for a real source, otherwise re + size: the imaginary parts follow all the real ones.
    double* im = nullptr;
    // Elements in one part, so a complex source holds 2 * size numbers.
    int64_t size = 0;
    // Set for matrices only; getparnames uses it to split an offset into row and column.
    int64_t cols = 1;
    bool array = false;
};

// The structure's members, checked by name and type as each intrinsic needs.
struct PvView {
    // Slots by position: 0 np, 1 type, 2 obj, 3 table, 4 names. They belong to the structure, so
    // the view is stale once the structure is copied or released.
    StructMemberSlot* s = nullptr;
    // np is the length of the flat vector, k the number of parameters (the rows of type, or 0 when
    // type is empty).
    int64_t np = 0, k = 0;
    // The entries lie end to end, obj_members slots apiece; in each, slot 0 is m, 1 is a and 2 is
    // fpoff.
    StructMemberSlot* obj = nullptr;
    int64_t obj_members = 0;
};

// Names match without regard to case, but the type word must be equal.
bool member_is(const StructMemberSlot& m, const char* name, uint32_t type) {
    return m.type == type && strcasecmp(m.name, name) == 0;
}

// Bits for the members an intrinsic relies on. type and obj have no bit because open_view checks
// them every time; lookup checks names or table itself, depending on its argument.
enum Need : unsigned { NEED_NP = 1, NEED_TABLE = 2, NEED_NAMES = 4, NEED_FPOFF = 8 };

// The structure checks; 0 or the error number.
int open_view(ValueDescriptor* st, unsigned need, PvView* pv) {
    if (type_code(st) != GSTRUCT) return ERR_TYPE_OR_ARGS;
    // Five members must exist before s[0] to s[4] may be indexed.
    if (st->inl.st.members < 5 || !st->data) return ERR_STRUCT_ARGUMENT;
    auto* s = static_cast<StructMemberSlot*>(st->data);
    if (!member_is(s[1], "type", MAT) || !member_is(s[2], "obj", GSTRUCT))
        return ERR_STRUCT_ARGUMENT;
    if ((need & NEED_NP) && !member_is(s[0], "np", SCALAR)) return ERR_STRUCT_ARGUMENT;
    if ((need & NEED_TABLE) && !member_is(s[3], "table", MAT)) return ERR_STRUCT_ARGUMENT;
    if ((need & NEED_NAMES) && !member_is(s[4], "names", STRARRAY)) return ERR_STRUCT_ARGUMENT;
    const ValueDescriptor& obj = s[2].value;
    pv->obj_members = obj.inl.st.members;
    pv->obj = static_cast<StructMemberSlot*>(obj.data);
    // Each entry is read at m[0] to m[2] below, so fewer than three members would run into the
    // next entry.
    if (pv->obj_members < 3) return ERR_STRUCT_ARGUMENT;
    const int64_t entries = obj.rows * obj.cols;
    for (int64_t e = 0; e < entries && pv->obj; ++e) {
        const StructMemberSlot* m = pv->obj + e * pv->obj_members;
        if (!member_is(m[0], "m", MAT) || !member_is(m[1], "a", ARRAY) ||
            ((need & NEED_FPOFF) && !member_is(m[2], "fpoff", MAT)))
            return ERR_STRUCT_ARGUMENT;
    }
    pv->s = s;
    // np is filled in whatever need says, but only a caller that passed NEED_NP may use it. A
    // fraction is dropped here; consistent looks at the raw number to notice one.
    pv->np = truncate_to_int32(s[0].value.inl.d);
    const ValueDescriptor& type = s[1].value;
    pv->k = (type.type & tw::EMPTY) ? 0 : type.rows;
    return 0;
}

// An empty type means a structure without parameters: the vector intrinsics answer with an error,
// the lookups with a missing value.
bool type_empty(const PvView& pv) {
    return (pv.s[1].value.type & tw::EMPTY) != 0;
}

// The kind of parameter e (0-based), or 0 when it is not an integer 1-6.
int kind_of(const PvView& pv, int64_t e) {
    const double d = static_cast<const double*>(pv.s[1].value.data)[e];
    // A NaN fails the comparisons and so gives 0, as do 2.5 and 7.
    return d >= 1 && d <= 6 && d == std::trunc(d) ? int(d) : 0;
}

StructMemberSlot* entry(const PvView& pv, int64_t e) {
    return pv.obj + e * pv.obj_members;
}

// The source of parameter e of kind 1-6; 152 for an empty matrix of kinds
// 1-4, 504 for a symmetric kind whose matrix is not square.
int source_of(const PvView& pv, int64_t e, int kind, Source* src) {
    StructMemberSlot* m = entry(pv, e);
    if (kind <= 4) {
        ValueDescriptor* v = &m[0].value;
        if ((v->type & tw::EMPTY) || !v->data) return ERR_NOT_INITIALIZED;
        // The symmetric kinds address element (i, j) and its mirror (j, i) with the same order,
        // which needs a square matrix.
        if (kind >= 3 && v->rows != v->cols) return ERR_INVALID_MEMBER;
        src->v = v;
        src->re = static_cast<double*>(v->data);
        src->size = v->rows * v->cols;
        src->im = value_is_complex(v) ? src->re + src->size : nullptr;
        src->cols = v->cols;
        src->array = false;
        return 0;
    }
    ValueDescriptor* v = &m[1].value;
    src->v = v;
    src->array = true;
    // An array without data is not an error here; parameter_elements then refuses kind 5 because
    // its size is below 1.
    if (!v->data) {
        src->size = 0;
        return 0;
    }
    // For an array, rows is the number of orders, and these precede the elements. A 2x3x4 array
    // has rows 3 and count 27, giving size 24; a complex one has count 51, and (51 - 3) / 2 is
    // again 24.
    src->re = static_cast<double*>(v->data) + v->rows;
    src->size = int64_t(v->count) - v->rows;
    if (value_is_complex(v)) src->size /= 2;
    src->im = value_is_complex(v) ? src->re + src->size : nullptr;
    return 0;
}

inline int64_t word_at(const ValueDescriptor* t, int64_t i) {
    int64_t w;
    // The table's integers sit in a buffer addressed as doubles, so the bits are copied rather
    // than converted. No bounds are checked: callers compare i with count first.
    std::memcpy(&w, static_cast<const double*>(t->data) + i, sizeof w);
    return w;
}

// The elements of parameter e in vector order: offsets into its source, and
// for the symmetric kinds the mirrored offset (-1 on the diagonal). *none is
// set for a masked kind without a mask. 0 or the error number.
int parameter_elements(const PvView& pv, int64_t e, int kind, const Source& src, int64_t remaining,
                       std::vector<int64_t>& off, std::vector<int64_t>& mirror, bool* none) {
    // walk_parameters reuses both vectors from one parameter to the next, so the old entries must
    // go.
    off.clear();
    mirror.clear();
    *none = false;
    const int64_t n = kind == 3 || kind == 4 ? src.v->rows : 0;
    if (kind == 1 || kind == 5) {
        // The size is compared with the places left in the vector before anything is appended, so
        // a structure with a wrong np fails early. An empty matrix part is tolerated, an empty
        // array is not.
        if (src.size > remaining || (kind == 5 && src.size < 1)) return ERR_INVALID_MEMBER;
        for (int64_t i = 0; i < src.size; ++i) off.push_back(i);
        mirror.assign(off.size(), -1);
        return 0;
    }
    if (kind == 3) {
        if (n * (n + 1) / 2 > remaining) return ERR_INVALID_MEMBER;
        // The lower triangle is taken row by row. For n = 3 the offsets are 0, 3, 4, 6, 7, 8 and
        // the mirrors -1, 1, -1, 2, 5, -1, six elements as n * (n + 1) / 2 says.
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j <= i; ++j) {
                off.push_back(i * n + j);
                mirror.push_back(i == j ? -1 : j * n + i);
            }
        return 0;
    }
    // Kinds 2, 4 and 6 remain, whose elements are chosen by the mask in fpoff. Without a mask the
    // parameter contributes nothing, which is reported through none and not as an error.
    const ValueDescriptor* t = &entry(pv, e)[2].value;
    if ((t->type & tw::EMPTY) || !t->data || type_code(t) != MAT) {
        *none = true;
        return 0;
    }
    const int64_t width = kind == 4 ? 2 : 1;
    // The most elements a mask may select: the triangle for kind 4, the whole source otherwise.
    const int64_t size = kind == 4 ? n * (n + 1) / 2 : src.size;
    // The three header words are read next, so count must cover them first.
    if (t->rows < (kind == 4 ? 3 : 2) || int64_t(t->count) < 3 || word_at(t, 0) != kPackedTag)
        return ERR_INVALID_MEMBER;
    // The r of the header is the number of selected elements and its c the words for each, 2 for
    // the pairs of kind 4 and 1 for plain offsets. Five pairs make a table of 5 * 2 + 3 = 13
    // words.
    const int64_t count = word_at(t, 1);
    // The entries must lie inside the table's words as well as its rows.
    if (count < 0 || count + 3 > t->rows || count * width + 3 > int64_t(t->count) ||
        word_at(t, 2) != width || count > remaining || count > size)
        return ERR_INVALID_MEMBER;
    for (int64_t i = 0; i < count; ++i) {
        if (kind == 4) {
            const int64_t r = word_at(t, 3 + 2 * i), c = word_at(t, 4 + 2 * i);
            // Pairs are 0-based and must lie in the lower triangle; with n = 3 the pair (2, 1)
            // gives offset 7 and mirror 5. The upper element is reached through the mirror, so (1,
            // 2) is refused.
            if (c < 0 || c > r || r >= n) return ERR_INDEX_RANGE;
            off.push_back(r * n + c);
            mirror.push_back(r == c ? -1 : c * n + r);
        } else {
            const int64_t o = word_at(t, 3 + i);
            // A repeated offset is accepted: the element then fills two places of the vector, and
            // on the way back the later place wins.
            if (o < 0 || o >= src.size) return ERR_INDEX_RANGE;
            off.push_back(o);
            mirror.push_back(-1);
        }
    }
    return 0;
}

// The missing result of a lookup: code 99.
void set_missing(ValueDescriptor* v, uint32_t code) {
    ValueDescriptor r{};
    r.type = tw::SCALAR_WORD;
    // The code lives in the bits of the value, so it is stored through the integer view of the
    // slot.
    r.inl.u = missing_with_code(code);
    *v = r;
}

// The position (0-based) of the parameter named or numbered by arg; -1 for
// the missing result. 0 or the error number.
int lookup(WorkspaceInfo* ws, const PvView& pv, ValueDescriptor* arg, int64_t* pos) {
    *pos = -1;
    const uint32_t t = type_code(arg);
    if (t == STRING || t == STRARRAY) {
        const ValueDescriptor& names = pv.s[4].value;
        if (!member_is(pv.s[4], "names", STRARRAY)) return ERR_STRUCT_ARGUMENT;
        // names must have one row per parameter, because the row found is used directly as the
        // parameter's position.
        if (names.rows != pv.k || names.cols != 1) return ERR_INVALID_MEMBER;
        const char* want = value_text_first(ws, arg);
        if (!want) return ERR_TYPE_OR_ARGS;
        for (int64_t i = 0; i < pv.k; ++i) {
            const char* have = value_string_ptr_at(&names, i);
            // The first match wins, without regard to case; consistent therefore rejects names
            // that differ only in case.
            if (have && strcasecmp(have, want) == 0) {
                *pos = i;
                return 0;
            }
        }
        // An unknown name is no error: pos stays -1 and the caller returns a missing value.
        return 0;
    }
    if (t != SCALAR && t != MAT) return ERR_TYPE_OR_ARGS;
    if (!member_is(pv.s[3], "table", MAT)) return ERR_STRUCT_ARGUMENT;
    double d;
    if (value_get_double(arg, &d)) return ERR_TYPE_OR_ARGS;
    // A NaN lands here too, since it differs from its own truncation.
    if (d != std::trunc(d)) return ERR_NUMERIC_NOT_INTEGER;
    if (!(d >= 1)) return ERR_ARGUMENT_OUT_OF_RANGE;
    const ValueDescriptor& table = pv.s[3].value;
    // The comparison is made in doubles, before d is converted to an index, so a huge number
    // simply counts as not found.
    if ((table.type & tw::EMPTY) || !table.data || double(table.rows) < d) return 0;
    // The table maps a caller's number to a 1-based position. If its first row holds 3, number 1
    // means the third parameter and pos becomes 2.
    const double p = static_cast<const double*>(table.data)[int64_t(d) - 1];
    // A missing table entry marks a number that is not in use.
    if (std::isnan(p)) return 0;
    if (p != std::trunc(p) || p < 1 || p > double(pv.k)) return ERR_INVALID_MEMBER;
    *pos = int64_t(p) - 1;
    return 0;
}

// Common entry: the structure in slot at, its view, the checks of rows.
int structure_entry(ValueDescriptor* st, unsigned need, PvView* pv) {
    if (type_code(st) != GSTRUCT) return ERR_TYPE_OR_ARGS;
    if (st->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    const int err = open_view(st, need, pv);
    if (err) return err;
    const ValueDescriptor& obj = pv->s[2].value;
    // One entry per parameter is what allows entry(pv, e) for every e below k. An empty type has k
    // = 0 and skips the test.
    if (!type_empty(*pv) && obj.rows != pv->k) return ERR_ROWS_MISMATCH;
    return 0;
}

// Walks every parameter with its elements; f(e, kind, src, off, mirror, pos)
// is called for each that contributes. 0 or the error number (504 when the
// counts do not add up to np).
template <class F> int walk_parameters(const PvView& pv, F&& f) {
    // pos is where the current parameter's run begins. With a whole 2x2 matrix followed by a
    // symmetric one of order 2, the runs are 0-3 and 4-6, and np must be 7.
    if (pv.k < 1) return ERR_INVALID_MEMBER;
    std::vector<int64_t> off, mirror;
    int64_t pos = 0;
    for (int64_t e = 0; e < pv.k; ++e) {
        const int kind = kind_of(pv, e);
        if (!kind) return ERR_INVALID_MEMBER;
        Source src;
        int err = source_of(pv, e, kind, &src);
        if (err) return err;
        bool none;
        // Passing the places still free keeps each run inside the vector, so f may write at pos +
        // i without a check of its own.
        err = parameter_elements(pv, e, kind, src, pv.np - pos, off, mirror, &none);
        if (err) return err;
        // pos does not move, so the next parameter takes the same place.
        if (none) continue;
        if (int64_t(off.size()) > pv.np - pos) return ERR_INVALID_MEMBER;
        // f runs before later parameters have been examined, so it must cope with an error that
        // follows its own work.
        err = f(e, kind, src, off, mirror, pos);
        if (err) return err;
        pos += int64_t(off.size());
    }
    // Too few elements is as wrong as too many: the vector would end in places that no parameter
    // owns.
    return pos == pv.np ? 0 : ERR_INVALID_MEMBER;
}

void replace_structure(WorkspaceInfo* ws, ValueDescriptor* st, const ValueDescriptor& result) {
    // The structure goes first, so result must own its data and not point into st; ownership then
    // passes to the slot.
    value_release_typed(ws, st);
    *st = result;
}

int getparvector(WorkspaceInfo* ws, ValueDescriptor* st) {
    PvView pv;
    int err = structure_entry(st, NEED_NP | NEED_FPOFF, &pv);
    if (err) return err;
    if (pv.np == 0 || type_empty(pv)) return ERR_NOT_INITIALIZED;
    bool complex = false;
    // A first pass settles whether the vector is complex, because the allocation depends on it.
    // One complex source makes the whole vector complex.
    for (int64_t e = 0; e < pv.k; ++e) {
        const int kind = kind_of(pv, e);
        if (!kind) return ERR_INVALID_MEMBER;
        const ValueDescriptor& v = entry(pv, e)[kind <= 4 ? 0 : 1].value;
        complex = complex || value_is_complex(&v);
    }
    if (pv.k < 1) return ERR_INVALID_MEMBER;
    const int64_t np = pv.np;
    // Tested before np is turned into an unsigned allocation size.
    if (np < 0) return ERR_INVALID_MEMBER;
    // Zeroed memory matters: a real parameter in a complex vector writes no imaginary parts and
    // relies on the zeros.
    auto* out = static_cast<double*>(std::calloc(size_t(complex ? 2 * np : np), sizeof(double)));
    if (!out) return ERR_NO_MEMORY;
    err = walk_parameters(pv, [&](int64_t, int, const Source& src, const std::vector<int64_t>& off,
                                  const std::vector<int64_t>&, int64_t pos) {
        for (size_t i = 0; i < off.size(); ++i) {
            out[pos + int64_t(i)] = src.re[off[i]];
            // The imaginary half starts np places on, so with np = 7 place 4 has its imaginary
            // part at 11.
            if (complex && src.im) out[np + pos + int64_t(i)] = src.im[off[i]];
        }
        return 0;
    });
    if (err) {
        // The walk may fail after part of the vector is filled; st has not been touched at that
        // point.
        std::free(out);
        return err;
    }
    ValueDescriptor r{};
    value_set_matrix(&r, out, np, 1);
    if (complex) {
        r.type |= tw::COMPLEX;
        // The column keeps np rows, while count covers both halves.
        r.count = uint64_t(2 * np);
    }
    replace_structure(ws, st, r);
    return 0;
}

// Makes a real source complex (zero imaginary parts) or a complex one real;
// 0 or 30.
int widen_source(Source* src) {
    ValueDescriptor* v = src->v;
    // An array's orders stay at the front of the buffer and are counted in its size.
    const int64_t head = src->array ? v->rows : 0;
    const uint64_t words = uint64_t(head + 2 * src->size);
    // The imaginary half is appended at the end, so the orders and real parts need no moving. If
    // this fails, the old buffer and descriptor remain valid. The structure must own the buffer,
    // which putparvector arranges beforehand.
    auto* d = static_cast<double*>(std::realloc(v->data, size_t(words) * sizeof(double)));
    if (!d) return ERR_NO_MEMORY;
    std::memset(d + head + src->size, 0, size_t(src->size) * sizeof(double));
    v->data = d;
    v->count = words;
    v->type |= tw::COMPLEX;
    // realloc may have moved the block, so both pointers are derived again.
    src->re = d + head;
    src->im = src->re + src->size;
    return 0;
}

void narrow_source(Source* src) {
    ValueDescriptor* v = src->v;
    const int64_t head = src->array ? v->rows : 0;
    const uint64_t words = uint64_t(head + src->size);
    // Cutting off the tail drops just the imaginary parts. If shrinking fails, the larger block is
    // kept, and its front is still correct. The size is at least one element because realloc to
    // zero bytes may free the block.
    if (auto* d = static_cast<double*>(std::realloc(v->data, size_t(words ? words : 1) * 8)))
        v->data = d;
    v->count = words;
    v->type &= ~tw::COMPLEX;
    src->re = static_cast<double*>(v->data) + head;
    src->im = nullptr;
}

int putparvector(WorkspaceInfo* ws, ValueDescriptor* st, ValueDescriptor* p) {
    PvView pv;
    int err = structure_entry(st, NEED_NP | NEED_FPOFF, &pv);
    if (err) return err;
    if (pv.np == 0 || type_empty(pv)) return ERR_NOT_INITIALIZED;
    const double* pr;
    const double* pi = nullptr;
    if (type_code(p) == SCALAR) {
        // A scalar stands for a vector of length one.
        if (pv.np != 1) return ERR_ROWS_MISMATCH;
        pr = &p->inl.d;
    } else if (type_code(p) == MAT) {
        if (p->cols != 1) return ERR_NOT_COLUMN;
        if (p->rows != pv.np) return ERR_ROWS_MISMATCH;
        pr = static_cast<const double*>(p->data);
        if (value_is_complex(p)) pi = pr + p->rows;
    } else {
        return ERR_TYPE_OR_ARGS;
    }
    // The values are written into the structure itself, so one that does not own its data is
    // copied first. This waits until p has passed its checks.
    if (!value_owns_data(st)) {
        if (struct_value_copy(ws, st)) return ERR_NO_MEMORY;
        // The first view points into the structure as it was before the copy, so it is opened
        // again.
        if ((err = open_view(st, NEED_NP | NEED_FPOFF, &pv))) return err;
    }
    return walk_parameters(pv, [&](int64_t, int kind, const Source& s0,
                                   const std::vector<int64_t>& off,
                                   const std::vector<int64_t>& mirror, int64_t pos) {
        // Widening or narrowing changes the pointers, hence a local copy of the source.
        Source src = s0;
        const bool masked = kind == 2 || kind == 4 || kind == 6;
        // A complex vector makes each contributing real source complex, masked or not, since its
        // imaginary parts need somewhere to go.
        if (pi && !src.im) {
            if (widen_source(&src)) return int(ERR_NO_MEMORY);
        } else if (!pi && src.im && !masked) {
            // A real vector replaces each element of an unmasked source, leaving no imaginary part
            // worth keeping. A masked source stays complex because its unselected elements keep
            // theirs; the selected ones get 0 below.
            narrow_source(&src);
        }
        for (size_t i = 0; i < off.size(); ++i) {
            const double re = pr[pos + int64_t(i)], im = pi ? pi[pos + int64_t(i)] : 0.0;
            src.re[off[i]] = re;
            if (src.im) src.im[off[i]] = im;
            // An off-diagonal value is written on both sides to keep the matrix symmetric: with
            // order 3, offset 3 is also stored at offset 1.
            if (mirror[i] >= 0) {
                src.re[mirror[i]] = re;
                if (src.im) src.im[mirror[i]] = im;
            }
        }
        return 0;
    });
}

// The 1-based index of element i of an array with dims orders, as "a,b,c".
std::string array_index_text(const double* dims, int64_t d, int64_t i) {
    std::vector<int64_t> idx(size_t(d > 0 ? d : 0));
    // The last order varies fastest, so the indices are peeled off from the end. With orders 2, 3,
    // 4 and offset 17 this gives 17 % 4 + 1 = 2, then 4 % 3 + 1 = 2, then 1 % 2 + 1 = 2, hence
    // "2,2,2]".
    for (int64_t j = d - 1; j >= 0; --j) {
        // An order below 1 counts as 1, which keeps the division defined.
        const int64_t order = int64_t(dims[j]) > 0 ? int64_t(dims[j]) : 1;
        idx[size_t(j)] = i % order + 1;
        i /= order;
    }
    std::string s;
    for (int64_t j = 0; j < d; ++j) s += std::to_string(idx[size_t(j)]) + ",";
    // The comma after the last index becomes the closing bracket; the caller supplies the name and
    // the opening one.
    if (!s.empty())
        s.back() = ']';
    else
        s = "]";
    return s;
}

int getparnames(WorkspaceInfo* ws, ValueDescriptor* st) {
    PvView pv;
    int err = structure_entry(st, NEED_NP | NEED_FPOFF | NEED_NAMES, &pv);
    if (err) return err;
    if (pv.np == 0 || type_empty(pv)) return ERR_NOT_INITIALIZED;
    const ValueDescriptor& names = pv.s[4].value;
    if (names.rows != pv.k || names.cols != 1) return ERR_INVALID_MEMBER;
    std::vector<std::string> texts;
    err = walk_parameters(pv, [&](int64_t e, int kind, const Source& src,
                                  const std::vector<int64_t>& off, const std::vector<int64_t>&,
                                  int64_t) {
        const char* base = value_string_ptr_at(&names, e);
        const std::string name = base ? base : "";
        // The offsets come in the same order as in getparvector, so text i names element i of that
        // vector.
        for (int64_t o : off) {
            if (!src.array) {
                // In a matrix of 3 columns named b, offset 4 becomes 4 / 3 + 1 = 2 and 4 % 3 + 1 =
                // 2, hence "b[2,2]".
                const int64_t c = src.cols > 0 ? src.cols : 1;
                texts.push_back(name + "[" + std::to_string(o / c + 1) + "," +
                                std::to_string(o % c + 1) + "]");
            } else {
                texts.push_back(
                    name + "[" +
                    array_index_text(static_cast<const double*>(src.v->data), src.v->rows, o));
            }
        }
        (void)kind;
        return 0;
    });
    if (err) return err;
    std::vector<const char*> ptrs;
    // The pointers are taken only once texts is complete, since growing the vector may move the
    // strings.
    for (const std::string& t : texts) ptrs.push_back(t.c_str());
    ValueDescriptor r{};
    if ((err = value_set_string_array(&r, int64_t(ptrs.size()), 1, ptrs.data()))) return err;
    replace_structure(ws, st, r);
    return 0;
}

int getindex(WorkspaceInfo* ws, ValueDescriptor* st, ValueDescriptor* arg) {
    PvView pv;
    int err = structure_entry(st, NEED_NP | NEED_FPOFF, &pv);
    if (err) return err;
    ValueDescriptor r{};
    int64_t found = -1;
    if (!type_empty(pv) && (err = lookup(ws, pv, arg, &found))) return err;
    if (found < 0) {
        set_missing(&r, 99);
    } else {
        std::vector<int64_t> off, mirror;
        int64_t start = 1, count = 0;
        // The parameters before the one found are counted to get its 1-based start. After a whole
        // 2x2 matrix, a symmetric one of order 2 starts at 5 with count 3, and the result is 5, 6,
        // 7.
        for (int64_t e = 0; e <= found; ++e) {
            const int kind = kind_of(pv, e);
            if (!kind) return ERR_INVALID_MEMBER;
            Source src;
            if ((err = source_of(pv, e, kind, &src))) return err;
            bool none;
            // The limit is merely a very large number here; the sum is held against np after the
            // loop.
            err = parameter_elements(pv, e, kind, src, INT64_MAX / 4, off, mirror, &none);
            if (err) return err;
            const int64_t c = none ? 0 : int64_t(off.size());
            if (e < found)
                start += c;
            else
                count = c;
        }
        // The last index is start + count - 1 and may not exceed np.
        if (start + count > pv.np + 1) return ERR_INVALID_MEMBER;
        if (count == 0) {
            // Code 0 tells a parameter that exists but has no elements in the vector from one that
            // was not found, which gives 99.
            set_missing(&r, 0);
        } else if (count == 1) {
            value_set_scalar(&r, double(start));
        } else {
            auto* out = static_cast<double*>(std::malloc(size_t(count) * sizeof(double)));
            if (!out) return ERR_NO_MEMORY;
            for (int64_t i = 0; i < count; ++i) out[i] = double(start + i);
            value_set_matrix(&r, out, count, 1);
        }
    }
    // Both operands stay intact until nothing can fail any more.
    value_release_typed(ws, arg);
    replace_structure(ws, st, r);
    return 0;
}

int unpack(WorkspaceInfo* ws, ValueDescriptor* st, ValueDescriptor* arg) {
    PvView pv;
    // No further members are required: the whole matrix or array is returned, even for a masked
    // kind, so np and the masks play no part.
    int err = structure_entry(st, 0, &pv);
    if (err) return err;
    ValueDescriptor r{};
    int64_t found = -1;
    if (!type_empty(pv) && (err = lookup(ws, pv, arg, &found))) return err;
    if (found < 0) {
        set_missing(&r, 99);
    } else {
        const int kind = kind_of(pv, found);
        if (!kind) return ERR_INVALID_MEMBER;
        const ValueDescriptor& v = entry(pv, found)[kind <= 4 ? 0 : 1].value;
        if (kind <= 4 && ((v.type & tw::EMPTY) || !v.data)) return ERR_NOT_INITIALIZED;
        r = v;
        // The data is copied below, so the result owns it even if the entry did not.
        r.type &= ~tw::NOT_OWNED;
        if (v.data) {
            // The structure is released at the end, so the result needs a buffer of its own. count
            // covers both halves of a complex value and an array's orders.
            r.data = std::malloc(size_t(v.count ? v.count : 1) * sizeof(double));
            if (!r.data) return ERR_NO_MEMORY;
            std::memcpy(r.data, v.data, size_t(v.count) * sizeof(double));
        } else {
            // With no data to copy, the result must not claim to own any.
            r.type |= tw::NOT_OWNED;
        }
        // The copied descriptor refers to the same metadata as the entry, so it needs its own
        // reference before the structure is released.
        if (value_is_dataframe(&r)) metainfo_retain(ws, uint32_t(r.inl.u));
    }
    value_release_typed(ws, arg);
    replace_structure(ws, st, r);
    return 0;
}

// pvtest's content checks: true when the structure is consistent.
bool consistent(WorkspaceInfo* ws, const PvView& pv) {
    const ValueDescriptor& np = pv.s[0].value;
    // The raw number is tested because open_view has already truncated pv.np: 7.5 would otherwise
    // pass as 7.
    if (pv.np == 0 || np.inl.d != std::trunc(np.inl.d)) return false;
    const ValueDescriptor& type = pv.s[1].value;
    if (value_is_complex(&type) || type_empty(pv) || type.cols != 1) return false;
    const ValueDescriptor& obj = pv.s[2].value;
    // pvtest bypasses structure_entry, so the row count is checked here, before entry is used in
    // the loop below.
    if (obj.rows != pv.k || obj.cols != 1) return false;
    const ValueDescriptor& table = pv.s[3].value;
    if (!(table.type & tw::EMPTY) && table.data) {
        if (value_is_complex(&table) || table.cols != 1) return false;
        const auto* t = static_cast<const double*>(table.data);
        for (int64_t i = 0; i < table.rows; ++i) {
            uint64_t bits;
            // Each row of the table is a position from 1 to k or the missing value with code 99.
            // The latter is recognised by its bits, as a NaN equals nothing, not even itself.
            std::memcpy(&bits, &t[i], sizeof bits);
            const bool in_use = t[i] >= 1 && t[i] <= double(pv.k) && t[i] == std::trunc(t[i]);
            if (!in_use && bits != missing_with_code(99)) return false;
        }
    }
    const ValueDescriptor& names = pv.s[4].value;
    if (names.rows != pv.k || names.cols != 1) return false;
    for (int64_t i = 0; i < pv.k; ++i) {
        const char* a = value_string_ptr_at(&names, i);
        if (!a || !*a) return false;
        // Only earlier names are compared, and those are already known to be present.
        for (int64_t j = 0; j < i; ++j)
            if (strcasecmp(a, value_string_ptr_at(&names, j)) == 0) return false;
    }
    for (int64_t e = 0; e < pv.k; ++e) {
        const int kind = kind_of(pv, e);
        if (!kind) return false;
        const StructMemberSlot* m = entry(pv, e);
        const ValueDescriptor& src = m[kind <= 4 ? 0 : 1].value;
        const ValueDescriptor& f = m[2].value;
        const bool f_empty = (f.type & tw::EMPTY) || !f.data;
        if (kind <= 4 && (value_is_complex(&src) || (src.type & tw::EMPTY) || !src.data))
            return false;
        if ((kind == 3 || kind == 4) && src.rows != src.cols) return false;
        // Kind 2 must have a mask, while kinds 4 and 6 may lack one and then contribute nothing.
        if (kind == 2 && (f_empty || value_is_complex(&f) || f.cols != 1)) return false;
        if ((kind == 4 || kind == 6) && !f_empty &&
            (value_is_complex(&f) || (kind == 4 && f.cols != 1)))
            return false;
    }
    (void)ws;
    // A walk that does nothing per parameter still checks the mask offsets and that the counts add
    // up to np.
    return walk_parameters(pv, [](int64_t, int, const Source&, const std::vector<int64_t>&,
                                  const std::vector<int64_t>&, int64_t) { return 0; }) == 0;
}

int pvtest(WorkspaceInfo* ws, ValueDescriptor* st) {
    if (type_code(st) != GSTRUCT) return ERR_TYPE_OR_ARGS;
    // Done here and not through structure_entry, so that a row mismatch yields 1 instead of an
    // error.
    if (st->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    PvView pv;
    const int err = open_view(st, NEED_NP | NEED_FPOFF | NEED_NAMES | NEED_TABLE, &pv);
    if (err) return err;
    ValueDescriptor r{};
    // 0 means consistent and 1 inconsistent; a structure whose members are absent or of the wrong
    // type raises an error instead.
    value_set_scalar(&r, consistent(ws, pv) ? 0.0 : 1.0);
    replace_structure(ws, st, r);
    return 0;
}

// Runs body, turning a failed allocation into error 30.
template <class F> int guarded(F&& body) {
    // The bodies build vectors and strings, whose growth reports failure by throwing; other
    // exceptions pass through.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

// A handler of k operands whose body leaves the result in the lowest of
// them: the operand count checked, then body's error (a failed allocation
// being 30) raised at the top.
template <class F>
int run_handler(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top, int k, F&& body) {
    if (top - k < ctx->frame->top || target_among_arguments(stack, top, k))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int err = guarded(body);
    // With k = 1 the result is at top, with k = 2 at top - 1. A body with two operands must
    // release the upper one itself.
    return err ? raise_error(ws, stack, holder, top, err) : top - k + 1;
}

} // namespace

int intrinsic_pvgetparvector(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* holder, int top) {
    return run_handler(ws, ctx, stack, holder, top, 1,
                       [&] { return getparvector(ws, &stack[top]); });
}

int intrinsic_pvputparvector(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* holder, int top) {
    if (top - 2 < ctx->frame->top || target_among_arguments(stack, top, 2))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int err = guarded([&] { return putparvector(ws, &stack[top - 1], &stack[top]); });
    if (err) return raise_error(ws, stack, holder, top, err);
    // putparvector only reads p, so the handler releases it here, after success; the updated
    // structure is left at top - 1.
    value_release_typed(ws, &stack[top]);
    return top - 1;
}

int intrinsic_pvunpack(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    return run_handler(ws, ctx, stack, holder, top, 2,
                       [&] { return unpack(ws, &stack[top - 1], &stack[top]); });
}

int intrinsic_pvgetindex(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    return run_handler(ws, ctx, stack, holder, top, 2,
                       [&] { return getindex(ws, &stack[top - 1], &stack[top]); });
}

int intrinsic_pvgetparnames(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* holder, int top) {
    return run_handler(ws, ctx, stack, holder, top, 1,
                       [&] { return getparnames(ws, &stack[top]); });
}

int intrinsic_pvtest(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return run_handler(ws, ctx, stack, holder, top, 1, [&] { return pvtest(ws, &stack[top]); });
}

int intrinsic_pvoffsets(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    if (top - 1 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    if (type_code(x) == SCALAR) {
        // A scalar keeps its value inside the descriptor; as a 1x1 matrix it has data for the loop
        // below to read.
        if (value_scalar_to_matrix(x)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else if (type_code(x) != MAT) {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    const int64_t n = x->rows * x->cols;
    auto* out = static_cast<int64_t*>(std::malloc(size_t(n + 3) * sizeof(int64_t)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // This first word is what parameter_elements and pvnumoffsets require before they accept a
    // table.
    out[0] = kPackedTag;
    out[1] = x->rows;
    out[2] = x->cols;
    const auto* d = static_cast<const double*>(x->data);
    // Fractions are cut off. A column 0, 3, 4 becomes the words 6, 3, 1, 0, 3, 4.
    for (int64_t i = 0; i < n; ++i) out[3 + i] = truncate_to_int64(d[i]);
    // The old data may go only now, after it has been converted.
    value_free_data(ws, x, 1);
    // The new buffer belongs to x and holds one part of plain words, so flags describing the old
    // data must not survive.
    x->type = (x->type & ~(tw::NOT_OWNED | tw::COMPLEX | tw::EMPTY | tw::DATAFRAME));
    x->data = out;
    x->count = uint64_t(n + 3);
    // The table is stored as an ordinary column with one row per word, an integer and a double
    // both taking 8 bytes.
    x->rows = n + 3;
    x->cols = 1;
    return top;
}

int intrinsic_pvnumoffsets(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top) {
    if (top - 1 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* t = &stack[top];
    // Two words must be present, since the marker and the number of offsets are read.
    if (type_code(t) != MAT || (t->type & tw::EMPTY) || !t->data || t->count < 2 ||
        word_at(t, 0) != kPackedTag)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    // Read before the release, which gives up the table. It is the row count of the matrix given
    // to pvoffsets, so five pairs count as 5, not 10.
    const double n = double(word_at(t, 1));
    value_release(ws, t);
    value_set_scalar(t, n);
    return top;
}
