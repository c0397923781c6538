// The drivers behind the eigenvalue intrinsics, each serving the handler
// without and the one with eigenvectors.
#pragma once

#include "eigen_frame.h"

// eig (want_vectors false), eigv (true): general matrices and arrays.
int general_eigen_driver(const eigen::Call& c, bool want_vectors);
// eigh, eighv: symmetric and Hermitian matrices and arrays.
int symmetric_eigen_driver(const eigen::Call& c, bool want_vectors);
