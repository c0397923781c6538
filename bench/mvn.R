# mvn: multivariate normal and t rectangle probabilities with mvtnorm
# (Debian's r-cran-mvtnorm): pmvnorm and pmvt by the Genz-Bretz algorithm on
# 1000 rectangles of 10 variables (equicorrelated, rho = 0.3) at an absolute
# error goal of 1e-5 with at most 25000 integrand values each (its default),
# then pmvnorm by Miwa's algorithm over 10^5 trivariate limits; the total
# time of the three.
suppressMessages(library(mvtnorm))
m <- 1000
n <- 10
s10 <- matrix(0.3, n, n)
diag(s10) <- 1
s3 <- matrix(c(1, 0.3, 0.1, 0.3, 1, 0.2, 0.1, 0.2, 1), 3)
alg <- GenzBretz(maxpts = 25000, abseps = 1e-5, releps = 0)
j <- 1:n
t0 <- proc.time()[["elapsed"]]
p <- numeric(m)
for (i in 1:m)
  p[i] <- pmvnorm(lower = -1.5 + 0.5 * sin(i + j), upper = 1 + 0.5 * cos(i * j), corr = s10,
                  algorithm = alg)
for (i in 1:m)
  p[i] <- pmvt(lower = -1.5 + 0.5 * sin(i + j), upper = 1 + 0.5 * cos(i * j), corr = s10, df = 5,
               algorithm = alg)
q <- numeric(1e5)
for (k in 1:1e5)
  q[k] <- pmvnorm(upper = c(sin(k), cos(k), 0.5), corr = s3, algorithm = Miwa())
t1 <- proc.time()[["elapsed"]]
cat(sprintf("mvn %.6f\n", t1 - t0))
