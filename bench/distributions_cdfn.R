# distributions_cdfn: the normal distribution function over 10^6 doubles, the mean
# of 250 evaluations after one that warms up.
n <- 1e6
reps <- 250
x <- rep(-1.3, n)
y <- pnorm(x)
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) y <- pnorm(x)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("distributions_cdfn %.6f\n", (t1 - t0) / reps))
