# distributions_cdfni: the normal quantile over 10^6 doubles, the mean
# of 250 evaluations after one that warms up.
n <- 1e6
reps <- 250
x <- rep(0.37, n)
y <- qnorm(x)
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) y <- qnorm(x)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("distributions_cdfni %.6f\n", (t1 - t0) / reps))
