// The random-number area's handlers.
#pragma once

#include "errors.h"
#include "exec_context.h"
#include "value.h"

int intrinsic_rndu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top);
int intrinsic_rndn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top);
int intrinsic_rndcreatestate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top);
int intrinsic_rndstateskip(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top);
int intrinsic_rndsetglobalstate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top);
int intrinsic_rndgetglobalstate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top);
int intrinsic_rndbinomial(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top);
int intrinsic_rndnegbinomial(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top);
int intrinsic_rndpoisson(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top);
int intrinsic_rndgeo(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_rndbernoulli(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top);
int intrinsic_rndhypergeo(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top);
int intrinsic_rndgamma(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top);
int intrinsic_rndexp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_rndweibull(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top);
int intrinsic_rndlaplace(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top);
int intrinsic_rndcauchy(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top);
int intrinsic_rndgumbel(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top);
int intrinsic_rndchisquare(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top);
int intrinsic_rndrayleigh(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top);
int intrinsic_rndbeta(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top);
int intrinsic_rndlognorm(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top);
int intrinsic_rndmvn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_rndmvt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_rndwishart(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top);
int intrinsic_rndi(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top);
int intrinsic_sampledata(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top);
int intrinsic_rndmtu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
// The statement rndseed.
int op_reseed(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
              int top);

// The engine's own generators: _rndu, _rndn and _rndng10 from the workspace's
// linear-congruential seed; rndlci, rndlcu and rndlcn from a state vector
// (the numbers and the new state as two results); rndkmi, rndkmu and rndkmn
// from a KM state vector; the statements rndmult and rndcon.
int intrinsic_internal_rndu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top);
int intrinsic_internal_rndn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top);
int intrinsic_internal_rndng10(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* hash, int top);
int intrinsic_rndlci(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_rndlcu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_rndlcn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_rndkmi(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_rndkmu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_rndkmn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
// rndus and rndns: r x c uniforms or normals from the workspace generator
// started at the seed a variable holds, which receives the advanced seed;
// the variable is read from the code before the call (pc past its word).
int intrinsic_rndus(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, const char** pc, int top);
int intrinsic_rndns(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, const char** pc, int top);
int op_remult(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
              int top);
int op_recon(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
             int top);
