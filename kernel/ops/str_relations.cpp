// The string relations. "$<", "$>", "$<=", "$>=", "$==" and "$/=" ("$!=")
// give one truth value: 1.0 when the relation holds for every pair of the
// broadcast shape, so "$/=" holds only when every pair differs. The dotted
// forms give a real 0/1 matrix of the broadcast shape. Both compare bytes:
// texts of strings and string arrays, and the 8-byte character elements of
// matrices and scalars; a dataframe compares its labelled cells by label.
#include <cstdio>
#include <cstdlib>

#include "df_metadata.h"
#include "errors.h"
#include "ops/str_text.h"

namespace {

using strops::PairWalk;
using strops::TextView;

enum class Rel { LT, GT, LE, GE, EQ, NE };

constexpr bool passes(Rel r, int c) {
    switch (r) {
    case Rel::LT:
        return c < 0;
    case Rel::GT:
        return c > 0;
    case Rel::LE:
        return c <= 0;
    case Rel::GE:
        return c >= 0;
    case Rel::EQ:
        return c == 0;
    case Rel::NE:
        return c != 0;
    }
    return false;
}

constexpr bool is_equality(Rel r) {
    return r == Rel::EQ || r == Rel::NE;
}

bool text_operand(const ValueDescriptor* v) {
    switch (type_code(v)) {
    case MAT:
    case STRING:
    case STRARRAY:
        return true;
    default:
        return false;
    }
}

struct RelationPair {
    WorkspaceInfo* ws;
    const ValueDescriptor* left_slot;
    const ValueDescriptor* right_slot;
    const TextView* left;
    const TextView* right;
    const PairWalk* walk;
};

// The byte order of one pair, by the kinds of its two elements.
template <bool LC, bool RC>
int byte_order(const TextView& l, int64_t lp, const TextView& r, int64_t rp) {
    if constexpr (LC && RC) {
        return strops::compare_chars(l.element(lp), r.element(rp));
    } else if constexpr (LC) {
        return strops::compare_char_text(l.element(lp), r.text(rp), r.size(rp) - 1);
    } else if constexpr (RC) {
        return -strops::compare_char_text(r.element(rp), l.text(lp), l.size(lp) - 1);
    } else {
        return strops::compare_texts(l.text(lp), l.size(lp), r.text(rp), r.size(rp));
    }
}

// A side of a labelled pair as a zero-terminated text: its label, a text
// element's own text, or a character element's bytes up to its first zero.
const char* label_side(const TextView& v, int64_t p, const char* label, char* chars) {
    if (label) return label;
    if (!v.chars) return reinterpret_cast<const char*>(v.text(p));
    const uint64_t n = strops::char_element_length(v.element(p), 8);
    memcpy(chars, v.element(p), n);
    chars[n] = 0;
    return chars;
}

// The label comparison of a pair with a character element: true and the
// order in *c when a cell of the pair lies in a labelled column. The
// ordering relations compare a label with an unlabelled side over the
// unlabelled side's length only (8 for a character element), so that a label
// beginning with the text ranks equal to it; the equality relations compare
// whole texts.
template <Rel R, bool LC, bool RC>
bool label_order(const RelationPair& a, int64_t k, int64_t lp, int64_t rp, int* c) {
    char lbuf[64], rbuf[64];
    const char* ll =
        LC ? strops::cell_label(a.ws, a.left_slot, *a.walk, k, lbuf, sizeof lbuf) : nullptr;
    const char* rl =
        RC ? strops::cell_label(a.ws, a.right_slot, *a.walk, k, rbuf, sizeof rbuf) : nullptr;
    if (!ll && !rl) return false;
    char lchars[9], rchars[9];
    const char* lt = label_side(*a.left, lp, ll, lchars);
    const char* rt = label_side(*a.right, rp, rl, rchars);
    uint64_t n = 8;
    if constexpr (!LC) n = a.left->size(lp) - 1;
    if constexpr (!RC) n = a.right->size(rp) - 1;
    int d;
    if (is_equality(R) || (ll && rl) || n == 0)
        d = strcmp(lt, rt);
    else
        d = strncmp(lt, rt, n);
    *c = (d > 0) - (d < 0);
    return true;
}

// Walks every pair, handing the sink (result index, pair passes) until it
// returns false; true when the walk ran to its end.
template <Rel R, bool LC, bool RC, bool Labels, class Sink>
bool relate_pairs(const RelationPair& a, Sink& sink) {
    const TextView& l = *a.left;
    const TextView& r = *a.right;
    return strops::walk_pairs(*a.walk, [&](int64_t k, int64_t lp, int64_t rp) {
        int c;
        if constexpr (Labels && (LC || RC)) {
            if (!label_order<R, LC, RC>(a, k, lp, rp, &c)) c = byte_order<LC, RC>(l, lp, r, rp);
        } else {
            c = byte_order<LC, RC>(l, lp, r, rp);
        }
        return sink(k, passes(R, c));
    });
}

// Chooses the loop of the operands' kinds once per operation.
template <Rel R, bool Labels, class Sink> bool relate_kinds(const RelationPair& a, Sink& sink) {
    if (a.left->chars)
        return a.right->chars ? relate_pairs<R, true, true, Labels>(a, sink)
                              : relate_pairs<R, true, false, Labels>(a, sink);
    return a.right->chars ? relate_pairs<R, false, true, Labels>(a, sink)
                          : relate_pairs<R, false, false, Labels>(a, sink);
}

template <Rel R, class Sink> bool relate(const RelationPair& a, Sink& sink) {
    if (value_has_metadata(a.left_slot) || value_has_metadata(a.right_slot))
        return relate_kinds<R, true>(a, sink);
    return relate_kinds<R, false>(a, sink);
}

// One truth value for the whole of both operands.
template <Rel R>
int whole_relation(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* left = &stack[top - 1];
    ValueDescriptor* right = &stack[top];
    const bool left_scalar = type_code(left) == SCALAR;
    const bool right_scalar = type_code(right) == SCALAR;
    if (!(left_scalar || text_operand(left)) || !(right_scalar || text_operand(right)))
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);

    if (left_scalar && right_scalar) {
        // Two inline words: the slot keeps its type word.
        const int c = strops::compare_chars(reinterpret_cast<const unsigned char*>(&left->inl),
                                            reinterpret_cast<const unsigned char*>(&right->inl));
        left->inl.d = passes(R, c) ? 1.0 : 0.0;
        return top - 1;
    }

    TextView lv, rv;
    PairWalk walk;
    if (int failed = strops::view_pair(ws, ctx, stack, holder, top, left, right, &lv, &rv, &walk,
                                       ERR_TYPE_OR_ARGS))
        return failed;
    const RelationPair pair{ws, left, right, &lv, &rv, &walk};
    auto every = [](int64_t, bool pass) { return pass; };
    const bool holds = relate<R>(pair, every);

    value_release(ws, right);
    value_release(ws, left);
    value_set_scalar(left, holds ? 1.0 : 0.0);
    return top - 1;
}

// A 0/1 matrix of the broadcast shape.
template <Rel R>
int dot_relation(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, int top) {
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* left = &stack[top - 1];
    ValueDescriptor* right = &stack[top];
    // A conversion short of memory leaves its operand a SCALAR, refused below.
    if (type_code(left) == SCALAR) value_scalar_to_matrix(left);
    if (type_code(right) == SCALAR) value_scalar_to_matrix(right);
    if (left->type & tw::TARGET)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (!text_operand(left) || !text_operand(right))
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);

    TextView lv, rv;
    PairWalk walk;
    if (int failed = strops::view_pair(ws, ctx, stack, holder, top, left, right, &lv, &rv, &walk,
                                       ERR_TYPE_OR_ARGS))
        return failed;
    const uint64_t n = static_cast<uint64_t>(walk.rows * walk.cols);
    // An owned real operand of n words has the result's shape: each of its
    // elements is read before the result of its position is stored over it.
    auto reusable = [n](const ValueDescriptor* v) {
        return type_code(v) == MAT && !value_is_complex(v) && value_owns_data(v) && v->count == n &&
               v->data;
    };
    double* out;
    if (reusable(left))
        out = static_cast<double*>(left->data);
    else if (reusable(right))
        out = static_cast<double*>(right->data);
    else if (!(out = static_cast<double*>(malloc((n ? n : 1) * sizeof(double)))))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);

    const RelationPair pair{ws, left, right, &lv, &rv, &walk};
    auto store = [out](int64_t k, bool pass) {
        out[k] = pass ? 1.0 : 0.0;
        return true;
    };
    relate<R>(pair, store);

    value_drop_metadata(ws, left);
    value_drop_metadata(ws, right);
    strops::release_unless(ws, left, out);
    strops::release_unless(ws, right, out);
    left->type = (left->type & ~(tw::TYPE_MASK | tw::COMPLEX | tw::EMPTY | tw::NOT_OWNED |
                                 tw::DATAFRAME | tw::TARGET)) |
                 MAT;
    left->data = out;
    left->count = n;
    left->rows = walk.rows;
    left->cols = walk.cols;
    return top - 1;
}

} // namespace

#define ORVIK_STRING_RELATION(name, rel, form)                                                     \
    int name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,  \
             int top) {                                                                            \
        return form<Rel::rel>(ws, ctx, stack, holder, top);                                        \
    }

ORVIK_STRING_RELATION(op_strlt, LT, whole_relation)
ORVIK_STRING_RELATION(op_strgt, GT, whole_relation)
ORVIK_STRING_RELATION(op_strlte, LE, whole_relation)
ORVIK_STRING_RELATION(op_strgte, GE, whole_relation)
ORVIK_STRING_RELATION(op_streq, EQ, whole_relation)
ORVIK_STRING_RELATION(op_strne, NE, whole_relation)
ORVIK_STRING_RELATION(op_dstlt, LT, dot_relation)
ORVIK_STRING_RELATION(op_dstgt, GT, dot_relation)
ORVIK_STRING_RELATION(op_dstlte, LE, dot_relation)
ORVIK_STRING_RELATION(op_dstgte, GE, dot_relation)
ORVIK_STRING_RELATION(op_dsteq, EQ, dot_relation)
ORVIK_STRING_RELATION(op_dstne, NE, dot_relation)
