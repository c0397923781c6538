// erf, erfc, erfinv and erfcinv: one handler over the vector-math functions,
// the opcode selecting the function. No domain check is made: arguments
// outside an inverse's domain give what the vector function gives.
#include "df_metadata.h"
#include "distributions/distributions.h"
#include "errors.h"
#include "mathfns/unary_frame.h"
#include "mkl_vml.h"
#include "negligible_imag.h"
#include "opcodes.h"
#include "two_arg_frame.h"

namespace {

void erf_vector_dispatch(uint64_t n, const double* in, double* out, int opcode) {
    const mkl::MKL_INT count = static_cast<mkl::MKL_INT>(n);
    switch (opcode) {
    case CDFERF:
        mkl::vdErf(count, in, out);
        break;
    case CDFERFC:
        mkl::vdErfc(count, in, out);
        break;
    case ERFINV_ORVIK:
        mkl::vdErfInv(count, in, out);
        break;
    case ERFCINV:
        mkl::vdErfcInv(count, in, out);
        break;
    default:
        break;
    }
}

} // namespace

int intrinsic_erf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top, int opcode) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        const double x = v->inl.d;
        erf_vector_dispatch(1, &x, &v->inl.d, opcode);
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if ((type_code(v) != MAT && type_code(v) != ARRAY) || !v->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (value_is_complex(v) && !drop_negligible_imag_of(ctx, v))
        return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    const mathfns::Elements e = mathfns::elements_of(v);
    double* result = mathfns::new_block(v->count);
    if (!result) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (e.dims) copy_doubles(result, v->data, e.dims);
    erf_vector_dispatch(e.n, mathfns::element_data(v, e), result + e.dims, opcode);
    // The result is a plain value: any dataframe metadata goes with the old data.
    value_drop_metadata(ws, v);
    mathfns::replace_block(v, result);
    return top;
}
