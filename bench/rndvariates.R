# rndvariates: the time of 10^7 draws each of gamma (shape 2.5), Poisson
# (means 4 and 1000), binomial (100 trials, 0.3) and beta (2, 5) variates,
# after one small draw.
x <- rgamma(100, 2.5)
n <- 1e7
t0 <- proc.time()[["elapsed"]]
x <- rgamma(n, 2.5)
x <- rpois(n, 4)
x <- rpois(n, 1000)
x <- rbinom(n, 100, 0.3)
x <- rbeta(n, 2, 5)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("rndvariates %.6f\n", t1 - t0))
