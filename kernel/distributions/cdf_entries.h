// The distribution entries: each ties together the lower and upper
// probabilities p and q, the argument and the parameters of one
// distribution; a mode says which of them to compute (mode 1 gives p and q,
// the others search for a parameter with the root finder), the entry
// validates the rest and reports a status and, on failure, a bound. Below
// them the cumulative functions, which give (cum, ccum) = (P, 1 - P) for
// known parameters. All arguments by address; no state outside the call.
//
// status: 0 computed; -1 mode out of range (bound 1 below 1, else the
// highest mode); -k the k-th argument (mode first) out of range, bound the
// limit it broke; 1 / 2 the search found the answer below / above its range
// (bound the range's end); 3 p + q is not 1; 4 the two complementary
// arguments do not add up to 1; 5 the search did not settle (the function
// it drives gave no number).
#pragma once

#include <cstdint>

// Modes: 1 p and q; 2 x and y; 3 a; 4 b.
void beta_cdf_entry(const int32_t* mode, double* p, double* q, double* x, double* y, double* a,
                    double* b, int32_t* status, double* bound);
// Modes: 1 p and q; 2 s (successes); 3 xn (trials); 4 pr and ompr.
void binomial_cdf_entry(const int32_t* mode, double* p, double* q, double* s, double* xn,
                        double* pr, double* ompr, int32_t* status, double* bound);
// Modes: 1 p and q; 2 s (failures); 3 xn (successes); 4 pr and ompr.
void negbinomial_cdf_entry(const int32_t* mode, double* p, double* q, double* s, double* xn,
                           double* pr, double* ompr, int32_t* status, double* bound);
// Modes: 1 p and q; 2 f; 3 dfn; 4 dfd; 5 pnonc. q is neither tested nor used.
void noncentral_f_cdf_entry(const int32_t* mode, double* p, double* q, double* f, double* dfn,
                            double* dfd, double* pnonc, int32_t* status, double* bound);
// Modes: 1 p and q; 2 s; 3 xlam.
void poisson_cdf_entry(const int32_t* mode, double* p, double* q, double* s, double* xlam,
                       int32_t* status, double* bound);
// Modes: 1 p and q; 2 x; 3 df; 4 pnonc. pnonc arrives as the square root of
// the noncentrality and is squared in place (except in mode 4, which
// searches the noncentrality itself). q is neither tested nor used.
void noncentral_chisq_entry(const int32_t* mode, double* p, double* q, double* x, double* df,
                            double* pnonc, int32_t* status, double* bound);

void beta_cum(const double* x, const double* y, const double* a, const double* b, double* cum,
              double* ccum);
void binomial_cum(const double* s, const double* xn, const double* pr, const double* ompr,
                  double* cum, double* ccum);
void negbinomial_cum(const double* s, const double* xn, const double* pr, const double* ompr,
                     double* cum, double* ccum);
void f_cum(const double* f, const double* dfn, const double* dfd, double* cum, double* ccum);
// A noncentrality that is not finite, or sums that do not settle, give NaN
// in both.
void noncentral_f_cum(const double* f, const double* dfn, const double* dfd, const double* pnonc,
                      double* cum, double* ccum);
void gamma_cum(const double* x, const double* a, double* cum, double* ccum);
void chisq_cum(const double* x, const double* df, double* cum, double* ccum);
void poisson_cum(const double* s, const double* xlam, double* cum, double* ccum);
void noncentral_chisq_cum(const double* x, const double* df, const double* pnonc, double* cum,
                          double* ccum);
