// miss and missrv: element by element, with broadcasting between the two
// operands, miss turns the elements of x that match v into missing values and
// missrv replaces the missing elements of x by v. Scalars, matrices and
// character data take the dense path; N-dimensional arrays their own kernel,
// which pairs the trailing two-dimensional slices.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "df_convert.h"
#include "errors.h"
#include "opcodes.h"
#include "state/state_intrinsics.h"

namespace {

// The bits are copied out because a missing value is a NaN: a floating comparison with it is false
// even against itself, and its code would be lost to view. memcpy reads the same 8 bytes without
// breaking the aliasing rules.
uint64_t bits_of(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

double from_bits(uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// Identical bits, or two zeros of either sign.
bool matches(double a, double b) {
    // Missing values match only when their whole bit patterns agree, so two that carry different
    // codes stay distinct. The shift drops the sign bit: +0.0 and -0.0 OR to 0x8000000000000000,
    // which shifts to 0, so they match although their bits differ.
    const uint64_t ua = bits_of(a), ub = bits_of(b);
    return ua == ub || ((ua | ub) << 1) == 0;
}

const double MISS_DOT = from_bits(MISSING_DOT_BITS);

// One operand of the element loops: its real and imaginary parts (null for a
// real operand) and its shape, a one-row or one-column operand broadcasting.
struct Operand {
    // Elements are stored row by row: element (i, j) sits at i * cols + j, and at the same index
    // in the imaginary block.
    const double* re;
    const double* im;
    int64_t rows;
    int64_t cols;
};

// Rows and columns are tested separately, so a 1 x 3 and a 2 x 1 operand fit each other and give a
// 2 x 3 result.
bool dimension_fits(int64_t a, int64_t b) {
    return a == b || a == 1 || b == 1;
}

// out_re (and out_im for a complex result) receive nr x nc results. out_re may
// be x's own real block when x has the result's shape.
template <bool Miss>
void combine(const Operand& x, const Operand& v, int64_t nr, int64_t nc, double* out_re,
             double* out_im) {
    // A dimension of size 1 gets stride 0, so its single row or column is read again for every
    // result index. With x 1 x 3 and v 2 x 1, the element i = 1, j = 2 reads x[2] and v[1] and
    // writes result 5.
    const int64_t xrs = x.rows == 1 ? 0 : x.cols, xcs = x.cols == 1 ? 0 : 1;
    const int64_t vrs = v.rows == 1 ? 0 : v.cols, vcs = v.cols == 1 ? 0 : 1;
    for (int64_t i = 0; i < nr; ++i) {
        for (int64_t j = 0; j < nc; ++j) {
            const int64_t xi = i * xrs + j * xcs, vi = i * vrs + j * vcs, k = i * nc + j;
            // Both values are loaded before anything is stored. When out_re is x's own block, xi
            // equals k, so a store overwrites only the element that has just been read.
            const double xre = x.re[xi], vre = v.re[vi];
            if (!out_im) {
                if (Miss) {
                    if (matches(xre, vre))
                        out_re[k] = MISS_DOT;
                    else
                        out_re[k] = xre;
                } else {
                    // The test looks for a NaN-coded value of any code, not only MISS_DOT, and the
                    // replacement is taken as it is, even if v is itself missing there.
                    out_re[k] = is_nan_coded_bits(bits_of(xre)) ? vre : xre;
                }
                continue;
            }
            // A real operand beside a complex one counts as having zero imaginary parts, so a real
            // v of 3 matches the complex element 3 + 0i but not 3 + 1i.
            const double xim = x.im ? x.im[xi] : 0.0, vim = v.im ? v.im[vi] : 0.0;
            if (Miss) {
                // Both parts must match for a hit. The result then carries the missing value in
                // its real part and zero in its imaginary part, the form the replacing branch
                // recognises.
                const bool hit = matches(xre, vre) && matches(xim, vim);
                out_re[k] = hit ? MISS_DOT : xre;
                out_im[k] = hit ? 0.0 : xim;
            } else {
                // The real part alone decides whether a complex element is missing; on a hit both
                // parts come from v, the imaginary one being 0 when v is real.
                const bool hit = is_nan_coded_bits(bits_of(xre));
                out_re[k] = hit ? vre : xre;
                out_im[k] = hit ? vim : xim;
            }
        }
    }
}

Operand matrix_operand(ValueDescriptor* s) {
    int64_t r = 0, c = 0;
    double* d = nullptr;
    value_matrix_view(s, &r, &c, &d);
    // A complex matrix holds its real block followed by its imaginary block, and count covers
    // both, so the second starts at count / 2. For 2 x 3 the count is 12 and the imaginary block
    // starts at 6.
    const bool complex = type_code(s) == MAT && value_is_complex(s);
    return {d, complex ? d + s->count / 2 : nullptr, r, c};
}

template <bool Miss> int dense_path(WorkspaceInfo* ws, ValueDescriptor* x, ValueDescriptor* v) {
    const Operand a = matrix_operand(x), b = matrix_operand(v);
    // The shapes are checked before either operand is changed, so on this error the caller still
    // holds both as they were.
    if (!dimension_fits(a.rows, b.rows) || !dimension_fits(a.cols, b.cols)) return ERR_INCOMPATIBLE;
    const int64_t nr = a.rows > b.rows ? a.rows : b.rows;
    const int64_t nc = a.cols > b.cols ? a.cols : b.cols;
    const bool complex = a.im || b.im;
    const uint64_t n = static_cast<uint64_t>(nr * nc);
    // A real one-element result goes back to an inline scalar. It is computed into a local first,
    // because the operands must still be readable while combine runs and are released right after.
    // A complex 1 x 1 result stays a matrix.
    if (!complex && n == 1) {
        double r;
        combine<Miss>(a, b, 1, 1, &r, nullptr);
        value_release(ws, x);
        value_release(ws, v);
        value_set_scalar(x, r);
        return 0;
    }
    // Ownership and type are compared in one mask: a borrowed matrix has NOT_OWNED set and fails
    // the equality, so its data is not overwritten. The result is never smaller than a nonempty x
    // in either dimension, so an equal element count means an equal shape.
    const bool in_place =
        !complex && (x->type & (tw::NOT_OWNED | tw::TYPE_MASK)) == MAT && x->count == n;
    double* out = in_place ? static_cast<double*>(x->data)
                           : static_cast<double*>(malloc((complex ? 2 * n : n) * sizeof(double)));
    if (!out) return ERR_NO_MEMORY;
    // This must come before x's old data is freed and v is released, since both operands point
    // into those blocks.
    combine<Miss>(a, b, nr, nc, out, complex ? out + n : nullptr);
    if (complex)
        x->type |= tw::COMPLEX;
    else
        x->type &= ~tw::COMPLEX;
    if (!in_place) {
        // The call compares nc with the old x->cols, so it has to precede the assignment of the
        // new shape below.
        value_free_data(ws, x, nc != x->cols || complex ? 1 : 0);
        // The new block belongs to x, so NOT_OWNED is cleared together with the old type, which
        // may have been a scalar.
        x->type = (x->type & ~(tw::NOT_OWNED | tw::TYPE_MASK)) | MAT;
        x->data = out;
    }
    x->count = complex ? 2 * n : n;
    x->rows = nr;
    x->cols = nc;
    value_release(ws, v);
    return 0;
}

// An ARRAY seen as its dimension sizes and element blocks.
struct ArrayView {
    // The data block holds the dimension sizes as doubles, then the real elements, then the
    // imaginary ones if complex. The elements field counts one block only.
    int64_t dims;
    const double* orders;
    const double* re;
    const double* im;
    uint64_t elements;
};

ArrayView array_view(const ValueDescriptor* s) {
    const auto* d = static_cast<const double*>(s->data);
    // For an ARRAY the rows field holds the number of dimensions. A complex 2 x 3 x 4 array has
    // count 3 + 48 = 51, so e is (51 - 3) / 2 = 24 and the imaginary block starts at word 27.
    const int64_t dims = s->rows;
    uint64_t e = s->count - static_cast<uint64_t>(dims);
    const bool complex = value_is_complex(s);
    if (complex) e /= 2;
    return {dims, d, d + dims, complex ? d + dims + e : nullptr, e};
}

// The trailing two dimensions of an array of at most two: a vector is 1 x m.
void plane_of(const ArrayView& a, int64_t* r, int64_t* c) {
    if (a.dims == 1) {
        *r = 1;
        *c = static_cast<int64_t>(a.orders[0]);
    } else {
        *r = static_cast<int64_t>(a.orders[a.dims - 2]);
        *c = static_cast<int64_t>(a.orders[a.dims - 1]);
    }
}

// Works out the plane shapes, the slice count and the result's orders, then runs combine once per
// slice into a new block. Up to the allocation nothing in x or v is changed, so each error return
// leaves them intact.
template <bool Miss> int array_kernel(WorkspaceInfo* ws, ValueDescriptor* x, ValueDescriptor* v) {
    const ArrayView a = array_view(x), b = array_view(v);
    std::vector<double> orders;
    uint64_t slices = 1;
    int64_t xr, xc, vr, vc;
    bool whole_x = false; // the result keeps x's orders
    if (a.dims <= 2 && b.dims <= 2) {
        plane_of(a, &xr, &xc);
        plane_of(b, &vr, &vc);
    } else if (b.dims == 1) {
        // Here x has three or more dimensions. Written as a negated equality, the test also
        // refuses an order that is NaN.
        if (!(b.orders[0] == 1.0)) return ERR_INCOMPATIBLE_DIMENSIONS;
        // Every element of x against the one element of v.
        xr = 1;
        // x is treated as one long row, since its shape does not matter against a single value: a
        // 2 x 3 x 4 array becomes 1 x 24 in one slice, and its own orders are kept for the result.
        xc = static_cast<int64_t>(a.elements);
        vr = vc = 1;
        orders.assign(a.orders, a.orders + a.dims);
        // Past this point only equal dimension counts of three or more remain. A one-element v may
        // spread over such an x, but a one-dimensional x is refused against such a v.
        whole_x = true;
    } else if (b.dims == 2 || a.dims != b.dims) {
        return ERR_INCOMPATIBLE_DIMENSIONS;
    } else {
        // Leading orders must be equal, with no broadcasting; only the last two dimensions may
        // stretch. A 4 x 2 x 3 array against 4 x 1 x 3 gives 4 slices with planes of 6 and 3
        // elements.
        for (int64_t k = 0; k < a.dims - 2; ++k) {
            if (!(a.orders[k] == b.orders[k])) return ERR_INCOMPATIBLE_DIMENSIONS;
            orders.push_back(a.orders[k]);
            slices *= static_cast<uint64_t>(a.orders[k]);
        }
        plane_of({2, a.orders + a.dims - 2, nullptr, nullptr, 0}, &xr, &xc);
        plane_of({2, b.orders + b.dims - 2, nullptr, nullptr, 0}, &vr, &vc);
    }
    if (!dimension_fits(xr, vr) || !dimension_fits(xc, vc)) return ERR_INCOMPATIBLE;
    const int64_t nr = xr > vr ? xr : vr, nc = xc > vc ? xc : vc;
    const bool complex = a.im || b.im;
    // The result's orders depend on the operands: with three or more dimensions the plane is
    // appended to the leading orders, two vectors give a vector, a real single element becomes a
    // one-dimensional array of order 1, and anything else has two dimensions.
    if (a.dims > 2 || b.dims > 2) {
        if (!whole_x) {
            orders.push_back(static_cast<double>(nr));
            orders.push_back(static_cast<double>(nc));
        }
    } else if (a.dims == 1 && b.dims == 1) {
        orders = {static_cast<double>(nc)};
    } else if (nr * nc == 1 && !complex) {
        orders = {1.0};
    } else {
        orders = {static_cast<double>(nr), static_cast<double>(nc)};
    }
    const uint64_t plane = static_cast<uint64_t>(nr * nc), n = plane * slices;
    const uint64_t d = orders.size();
    // One block holds the d orders, the n real elements and, if complex, n imaginary ones, the
    // layout array_view reads back.
    auto* out = static_cast<double*>(malloc((d + (complex ? 2 * n : n)) * sizeof(double)));
    if (!out) return ERR_NO_MEMORY;
    copy_doubles(out, orders.data(), d);
    // Each operand advances by its own plane size, which is smaller than the result's when it
    // broadcasts within the slice.
    const uint64_t xplane = static_cast<uint64_t>(xr * xc), vplane = static_cast<uint64_t>(vr * vc);
    for (uint64_t s = 0; s < slices; ++s) {
        const Operand xo{a.re + s * xplane, a.im ? a.im + s * xplane : nullptr, xr, xc};
        const Operand vo{b.re + s * vplane, b.im ? b.im + s * vplane : nullptr, vr, vc};
        combine<Miss>(xo, vo, nr, nc, out + d + s * plane,
                      complex ? out + d + n + s * plane : nullptr);
    }
    // The slices were read straight from both operands' data, so the release waits until the loop
    // is done. From here on nothing can fail.
    value_release(ws, x);
    value_release(ws, v);
    x->type = (x->type & ~(tw::NOT_OWNED | tw::TYPE_MASK | tw::COMPLEX)) | ARRAY |
              (complex ? tw::COMPLEX : 0);
    x->data = out;
    x->rows = static_cast<int64_t>(d);
    x->cols = 0;
    x->count = d + (complex ? 2 * n : n);
    return 0;
}

// The operand-type table of both intrinsics: conversions, then the scalar
// rule, the dense path or the array kernel. 0 or an engine error number.
template <bool Miss> int pair(WorkspaceInfo* ws, ValueDescriptor* x, ValueDescriptor* v) {
    const uint32_t tx = type_code(x), tv = type_code(v);
    const bool v_dense = tv == SCALAR || tv == MAT || tv == STRING;
    switch (tx) {
    case ARRAY:
        // A scalar is turned into an array so that the kernel has one form to handle; matrices and
        // text are not accepted against an array.
        if (tv == SCALAR) {
            if (int e = value_scalar_to_array(v)) return e;
        } else if (tv != ARRAY) {
            return ERR_INCOMPATIBLE_DIMENSIONS;
        }
        return array_kernel<Miss>(ws, x, v);
    case STRING:
        if (!v_dense) return ERR_INCOMPATIBLE_DIMENSIONS;
        break;
    case MAT:
        if (!v_dense) return ERR_TYPE_OR_ARGS;
        break;
    case SCALAR:
        // The array kernel reads both operands through array_view, so a scalar x has to become an
        // array before the call.
        if (tv == ARRAY) {
            if (int e = value_scalar_to_array(x)) return e;
            return array_kernel<Miss>(ws, x, v);
        }
        if (!v_dense) return ERR_TYPE_OR_ARGS;
        if (tv == SCALAR) {
            if (Miss) {
                if (matches(x->inl.d, v->inl.d)) x->inl.d = MISS_DOT;
            } else if (is_nan_coded_bits(x->inl.u)) {
                // The value is copied as an integer, which keeps every bit of a missing value's
                // code.
                x->inl.u = v->inl.u;
            }
            return 0;
        }
        break;
    default:
        return ERR_TYPE_OR_ARGS;
    }
    // tx keeps the type x had on entry, so a text x converted here is not taken for a possible
    // dataframe in the test that follows.
    if (tx == STRING)
        if (int e = value_string_to_char_matrix(x)) return e;
    // Against a dataframe a text names what the frame stores for it (the
    // key of a category label, a date); a text the frame cannot convert is
    // compared as character data.
    if (tv == STRING &&
        !(tx == MAT && value_is_dataframe(x) && dataframe_string_to_keys(ws, v, x) == 0))
        if (int e = value_string_to_char_matrix(v)) return e;
    const int e = dense_path<Miss>(ws, x, v);
    if (e == 0) value_drop_empty_past_one(x);
    return e;
}

} // namespace

int intrinsic_miss(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    const int n = count_marked_args(0, 2, MISS, static_cast<int>(*frame_base), stack, top);
    if (n < 0) {
        report_arg_count_error(0, 2, MISS, ws, stack, top);
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    // The arguments lie directly above the marker slot, and the result replaces the marker: with
    // two arguments and top = 7, the marker is 5, x is 6 and v is 7.
    const int marker = top - n;
    for (int k = marker + 1; k <= top; ++k)
        if (stack[k].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (n == 0) {
        value_set_scalar(&stack[marker], MISS_DOT);
        return marker;
    }
    if (n == 1) {
        int err = 0;
        // The number is read before its slot is released. Its low 32 bits become the code, so -1
        // is passed on as 0xFFFFFFFF.
        const double code = value_get_scalar(&stack[top], &err);
        if (err) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
        value_release(ws, &stack[top]);
        const auto low = static_cast<uint32_t>(static_cast<uint64_t>(truncate_to_int64(code)));
        value_set_scalar(&stack[marker], from_bits(missing_with_code(low)));
        return marker;
    }
    // Both operands move down one slot so that the result lands on the marker. The vacated top
    // slot is reset to a plain scalar, otherwise two descriptors would refer to v's data. Errors
    // from here on pass marker + 1 as the top.
    stack[marker] = stack[marker + 1];
    stack[marker + 1] = stack[marker + 2];
    stack[marker + 2].type = tw::SCALAR_WORD;
    if (int e = pair<true>(ws, &stack[marker], &stack[marker + 1]))
        return raise_error(ws, stack, holder, marker + 1, e);
    return marker;
}

int intrinsic_missrv(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top) {
    // Two operands must lie above the frame base: with a base of 4, top has to be at least 6.
    if (top - 1 <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    if (type_code(x) != SCALAR && (x->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // pair leaves its result in x's slot, which becomes the new top of the stack.
    if (int e = pair<false>(ws, x, &stack[top])) return raise_error(ws, stack, holder, top, e);
    return top - 1;
}
