# mvn: multivariate normal and t rectangle probabilities with mvtnorm
# (Debian's r-cran-mvtnorm) at equal error: pmvnorm on 200 rectangles of 10
# variables at an absolute error goal of 1e-5 and pmvt with 5 degrees of
# freedom on 100 rectangles at 1e-4 (equicorrelated, rho = 0.3), by the
# Genz-Bretz algorithm with at most 10^8 integrand values, which no row
# reaches, so every row runs until its error estimate is within the goal, as
# in mvn.ov; then pmvnorm by Miwa's algorithm over 10^5 trivariate limits.
# One time for each of the three, and the mean error estimate of both
# rectangle sets.
suppressMessages(library(mvtnorm))
n <- 10
s10 <- matrix(0.3, n, n)
diag(s10) <- 1
s3 <- matrix(c(1, 0.3, 0.1, 0.3, 1, 0.2, 0.1, 0.2, 1), 3)
j <- 1:n
rectangles <- function(m, df, goal) {
  alg <- GenzBretz(maxpts = 1e8, abseps = goal, releps = 0)
  e <- numeric(m)
  t0 <- proc.time()[["elapsed"]]
  for (i in 1:m) {
    lower <- -1.5 + 0.5 * sin(i + j)
    upper <- 1 + 0.5 * cos(i * j)
    p <- if (df == 0) pmvnorm(lower = lower, upper = upper, corr = s10, algorithm = alg)
         else pmvt(lower = lower, upper = upper, corr = s10, df = df, algorithm = alg)
    e[i] <- attr(p, "error")
  }
  c(proc.time()[["elapsed"]] - t0, mean(e))
}
r <- rectangles(200, 0, 1e-5)
cat(sprintf("mvn_normal %.6f\nmean_error normal %.3g\n", r[1], r[2]))
r <- rectangles(100, 5, 1e-4)
cat(sprintf("mvn_t %.6f\nmean_error t %.3g\n", r[1], r[2]))
q <- numeric(1e5)
t0 <- proc.time()[["elapsed"]]
for (k in 1:1e5)
  q[k] <- pmvnorm(upper = c(sin(k), cos(k), 0.5), corr = s3, algorithm = Miwa())
cat(sprintf("mvn_tvn %.6f\n", proc.time()[["elapsed"]] - t0))
