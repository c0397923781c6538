#!/usr/bin/Rscript
# Writes the expected output of gamma_poisson.ov, beta_binomial.ov and
# f_noncentral.ov from R's distribution functions (pgamma, ppois, qpois,
# pbeta, qbeta, pbinom, qbinom, pnbinom, qnbinom, pf and qf with ncp, pt
# with ncp, qchisq with ncp), with the printed format of the programs
# (format /rd 10,6: each element as %10.6f and a space; a matrix after an
# empty line). The sentinels and missing-value codes are the documented
# ones, written out here. Run once by hand in this folder; the .out files
# are checked in.
f <- function(v) paste0(ifelse(is.na(v), sprintf("%10s ", "."), sprintf("%10.6f ", v)), collapse = "")
e <- function(v) paste0(sprintf("%14.6e ", v), collapse = "")
m <- function(x) c("", apply(x, 1, f))
grid <- function(fun, rows, cols) outer(rows, cols, fun)

gamma_poisson <- c(
  m(grid(function(a, x) pgamma(x, a), c(0.5, 2, 30), c(0.1, 1, 25, 40))),
  f(c(pgamma(1, 1), 2, 2, 2, 1, 0)),
  f(c(pgamma(100.5, 100), pgamma(450, 500), pgamma(0.2, 0.01))),
  m(grid(function(l, x) ppois(floor(x), l), c(0.5, 3), c(0, 2, 2.9, 10))),
  # qpois gives -0 for a count of 0.
  m(grid(function(l, p) qpois(p, l) + 0, c(0.5, 3, 100), c(0.01, 0.5, 0.99))),
  f(c(ppois(5, 0), 0, ppois(0, 1e-300))),
  f(c(1, 2, 1, 1)),
  f(c(NA, NA, 0)))
writeLines(gamma_poisson, "gamma_poisson.out")

beta_binomial <- c(
  m(grid(function(x, a) pbeta(x, a, 3), c(0.1, 0.5, 0.9), c(0.5, 2, 10))),
  f(c(pbeta(0.5, 1, 1), -1, -1, -1, 1, 0)),
  e(c(pbeta(1e-10, 2, 3), pbeta(0.5, 150, 45), pbeta(0.2, 1e5, 1e5))),
  m(grid(function(a, p) qbeta(p, a, 3), c(2, 0.5), c(0.01, 0.5, 0.99))),
  f(c(qbeta(0.5, 2, 2), 1, 2, 3)),
  m(grid(function(p, s) pbinom(floor(s), 5, p), c(0.5, 0.1), c(0, 2, 2.7, 5))),
  f(c(1, 2, 3)),
  m(grid(function(pr, p) qbinom(p, 20, pr), c(0.3, 0.7), c(0.1, 0.5, 0.9))),
  f(c(10, 10, 1)),
  m(grid(function(r, x) pnbinom(x, r, 0.4), c(3, 0.5), c(0, 2, 10))),
  f(c(1, 2, 3)),
  f(qnbinom(c(0.1, 0.5, 0.9), 4, 0.3)),
  f(c(4, 1, NA)))
writeLines(beta_binomial, "beta_binomial.out")

f_noncentral <- c(
  m(grid(function(x, n1) pf(x, n1, 4, lower.tail = FALSE), c(0.5, 2), c(1, 3))),
  m(grid(function(x, n1) pf(x, n1, 4, lower.tail = FALSE), c(0.5, 2), c(3, 1))),
  f(c(-1, 1, 1, 1)),
  m(rbind(c(pf(0.5, 3, 4, ncp = 0), pf(0.5, 3, 10, ncp = 1)),
          c(pf(2, 3, 4, ncp = 0), pf(2, 3, 10, ncp = 1)))),
  m(grid(function(p, d) qf(p, 3, 4, ncp = d^2), c(0.1, 0.5), c(0, 1))),
  f(c(1, 2, 3, 1, 2)),
  m(grid(function(t, df) pt(t, df, ncp = 1), c(-1, 0, 1, 3), c(5, 20.5))),
  f(c(0.5, 0, 2)),
  m(grid(function(df, p) qchisq(p, df, ncp = 4), c(3, 10), c(0.1, 0.5, 0.9))),
  f(c(1, 2, 3, 1)))
writeLines(f_noncentral, "f_noncentral.out")
