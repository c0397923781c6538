// The numeric procedures' intrinsics, all handlers with context: (ws, ctx,
// operand stack, freed table, top); each leaves its result in its first
// argument's slot (several results: in consecutive slots from there) and
// returns the index of its last result, or the negative result of
// raise_error.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

#define ORVIK_NUMERIC_HANDLER(name)                                                                \
    int name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,  \
             int top)

// fft(x), fftn(x), ffti(x): the complex 2-D or vector transforms.
ORVIK_NUMERIC_HANDLER(intrinsic_fft);
ORVIK_NUMERIC_HANDLER(intrinsic_fftn);
ORVIK_NUMERIC_HANDLER(intrinsic_ffti);
// The real transforms: forward unpacked and packed, by powers of two or
// smooth lengths, and the two inverses.
ORVIK_NUMERIC_HANDLER(intrinsic_rfft);
ORVIK_NUMERIC_HANDLER(intrinsic_rfftn);
ORVIK_NUMERIC_HANDLER(intrinsic_rfftp);
ORVIK_NUMERIC_HANDLER(intrinsic_rfftnp);
ORVIK_NUMERIC_HANDLER(intrinsic_rffti);
ORVIK_NUMERIC_HANDLER(intrinsic_rfftip);
// ltrisol(b, L), utrisol(b, U), lusol(b, L, U): solutions of factored
// systems.
ORVIK_NUMERIC_HANDLER(intrinsic_ltrisol);
ORVIK_NUMERIC_HANDLER(intrinsic_utrisol);
ORVIK_NUMERIC_HANDLER(intrinsic_lusol);
// conv(b, x, f, l): a window of the convolution of columns.
ORVIK_NUMERIC_HANDLER(intrinsic_conv);
// recsercp(x, z), recserar(x, y0, a), recservar(x, y0, pi).
ORVIK_NUMERIC_HANDLER(intrinsic_recsercp);
ORVIK_NUMERIC_HANDLER(intrinsic_recserar);
ORVIK_NUMERIC_HANDLER(intrinsic_recservar);
// counts(x, v [, flag]), countwts(x, v, w), subscat(x, breaks, levels).
ORVIK_NUMERIC_HANDLER(intrinsic_counts);
ORVIK_NUMERIC_HANDLER(intrinsic_countwts);
ORVIK_NUMERIC_HANDLER(intrinsic_subscat);
// The binomial-tree option prices (S0, K, r, div, tau, sigma, N).
ORVIK_NUMERIC_HANDLER(intrinsic_europeanbinomcall);
ORVIK_NUMERIC_HANDLER(intrinsic_europeanbinomput);
ORVIK_NUMERIC_HANDLER(intrinsic_americanbinomcall);
ORVIK_NUMERIC_HANDLER(intrinsic_americanbinomput);
// Black-Scholes prices (S0, K, r, div, tau, sigma) and the critical-price
// functions _scall_ and _sput_ (the same and X).
ORVIK_NUMERIC_HANDLER(intrinsic_europeanbscall);
ORVIK_NUMERIC_HANDLER(intrinsic_europeanbsput);
ORVIK_NUMERIC_HANDLER(intrinsic_internal_scall);
ORVIK_NUMERIC_HANDLER(intrinsic_internal_sput);
// _intqpsolvfcn01(G, g, A, b, xl, xu, x, meq, maxit, flag): five results.
ORVIK_NUMERIC_HANDLER(intrinsic_internal_intqpsolvfcn01);
// The parameter-vector structures: pvgetparvector(p1), pvputparvector(p1,
// p), pvunpack(p1, m), pvgetindex(p1, m), pvgetparnames(p1), pvtest(p1),
// pvoffsets(x) and pvnumoffsets(t).
ORVIK_NUMERIC_HANDLER(intrinsic_pvgetparvector);
ORVIK_NUMERIC_HANDLER(intrinsic_pvputparvector);
ORVIK_NUMERIC_HANDLER(intrinsic_pvunpack);
ORVIK_NUMERIC_HANDLER(intrinsic_pvgetindex);
ORVIK_NUMERIC_HANDLER(intrinsic_pvgetparnames);
ORVIK_NUMERIC_HANDLER(intrinsic_pvtest);
ORVIK_NUMERIC_HANDLER(intrinsic_pvoffsets);
ORVIK_NUMERIC_HANDLER(intrinsic_pvnumoffsets);
// delaunay(x, y): the Delaunay triangles of plane points.
ORVIK_NUMERIC_HANDLER(intrinsic_delaunay);
