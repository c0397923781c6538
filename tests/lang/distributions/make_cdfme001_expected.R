# The reference probabilities of cdfme001_lattice.ov, from R's mvtnorm
# (Debian's r-cran-mvtnorm): pmvnorm and pmvt by the Genz-Bretz algorithm at
# abseps 1e-9 (well inside the test's goal of 1e-5). The rectangles are the
# test's: an equicorrelated correlation matrix of n variables with rho, the
# limits -1 + 0.1 (i - 1) .. 1 + 0.05 (i - 1) for variable i.
library(mvtnorm)
set.seed(20261227)
case <- function(n, rho, df) {
  s <- matrix(rho, n, n)
  diag(s) <- 1
  lo <- -1.5 - 0.02 * (0:(n - 1))
  hi <- 1.5 + 0.01 * (0:(n - 1))
  alg <- GenzBretz(maxpts = 2e7, abseps = 1e-9, releps = 0)
  if (df == 0) pmvnorm(lower = lo, upper = hi, corr = s, algorithm = alg)
  else pmvt(lower = lo, upper = hi, corr = s, df = df, algorithm = alg)
}
for (v in list(c(3, 0.5, 0), c(10, 0.3, 0), c(100, 0.2, 0), c(3, 0.5, 1), c(10, 0.3, 5),
               c(10, 0.3, 30))) {
  p <- case(v[1], v[2], v[3])
  cat(sprintf("n %d rho %.1f df %d: %.15f (error %.1e)\n", v[1], v[2], v[3], p, attr(p, "error")))
}
# Shifted (noncentral) t rectangles: one variable (pt's noncentral t) and
# two with correlation 0.4, both with 4 degrees of freedom.
p <- pmvt(lower = -1, upper = 1.5, delta = 0.7, df = 4, type = "Kshirsagar")
cat(sprintf("noncentral, one variable: %.15f\n", p))
p <- pmvt(lower = c(-1, -0.5), upper = c(1.5, 2), delta = c(0.7, 0.2), df = 4,
          corr = matrix(c(1, 0.4, 0.4, 1), 2), type = "Kshirsagar",
          algorithm = GenzBretz(maxpts = 1e7, abseps = 1e-10, releps = 0))
cat(sprintf("noncentral, two variables: %.15f (error %.1e)\n", p, attr(p, "error")))
