# distributions_cdfbeta: the incomplete beta ratio I_x(2.5, 4) over 10^6
# points of (0, 1), the mean of 5 evaluations after one that warms up.
n <- 1e6
reps <- 5
x <- runif(n)
y <- pbeta(x, 2.5, 4)
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) y <- pbeta(x, 2.5, 4)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("distributions_cdfbeta %.6f\n", (t1 - t0) / reps))
