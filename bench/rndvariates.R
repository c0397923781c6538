# rndvariates: 10^7 draws of each discrete and continuous variate, after one
# small draw; one time per variate, over the draws of 10^7 that
# bench/rndvariates.ov counts (its parameters in R's terms; the Laplace and
# Gumbel variates by their inverse distribution functions, which base R lacks).
x <- rgamma(100, 2.5)
n <- 1e7
draws <- list(
  gamma = function() rgamma(n, 2.5),
  beta = function() rbeta(n, 2, 5),
  exp = function() rexp(n, 1 / 2),
  weibull = function() rweibull(n, 1.5, 2),
  laplace = function() { u <- runif(n) - 0.5; -sign(u) * log(1 - 2 * abs(u)) },
  cauchy = function() rcauchy(n),
  gumbel = function() -log(-log(runif(n))),
  rayleigh = function() 2 * sqrt(-2 * log(runif(n))),
  lognorm = function() rlnorm(n),
  chisquare = function() rchisq(n, 3),
  poisson4 = function() rpois(n, 4),
  poisson1000 = function() rpois(n, 1000),
  binomial = function() rbinom(n, 100, 0.3),
  negbinomial = function() rnbinom(n, 2.5, 0.4),
  geo = function() rgeom(n, 0.3),
  bernoulli = function() rbinom(n, 1, 0.3),
  hypergeo = function() rhyper(n, 30, 70, 20)
)
reps <- c(
  gamma = 3, beta = 2, exp = 9, weibull = 3, laplace = 5, cauchy = 3, gumbel = 3, rayleigh = 8,
  lognorm = 4, chisquare = 3, poisson4 = 2, poisson1000 = 2, binomial = 1, negbinomial = 1,
  geo = 3, bernoulli = 10, hypergeo = 1
)
for (name in names(draws)) {
  t0 <- proc.time()[["elapsed"]]
  for (r in seq_len(reps[[name]])) x <- draws[[name]]()
  cat(sprintf("rndvariates_%s %.6f\n", name, proc.time()[["elapsed"]] - t0))
}
