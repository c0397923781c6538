// The drivers behind the eigenvalue intrinsics, each serving the handler
// without and the one with eigenvectors.
#pragma once

#include "eigen_frame.h"

// eig (want_vectors false), eigv (true): general matrices and arrays.
int general_eigen_driver(const eigen::Call& c, bool want_vectors);
// eigh, eighv: symmetric and Hermitian matrices and arrays.
int symmetric_eigen_driver(const eigen::Call& c, bool want_vectors);
// lapeighi, lapeighvi (by_index) and lapeighb, lapeighvb: eigenvalues (and
// vectors) of a symmetric or Hermitian matrix selected by index or interval.
int lapack_bounded_driver(const eigen::Call& c, bool by_index, bool want_vectors);
// lapgeigh, lapgeighv: the symmetric-definite pair A x = lambda B x.
int lapack_definite_driver(const eigen::Call& c, bool want_vectors);
// lapgeig, lapgeigv: the general pair, as (alpha, beta) with vectors.
int lapack_pair_driver(const eigen::Call& c, bool want_vectors);
// qz (always complex) and lapgschur: the generalised Schur form.
int generalized_schur_driver(const eigen::Call& c, bool always_complex);
