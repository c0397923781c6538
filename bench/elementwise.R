# elementwise: y = exp(x) + x.*x over 10^7 doubles, the mean of ten
# evaluations after one that warms up.
n <- 1e7
reps <- 10
x <- rep(0.5, n)
y <- exp(x) + x * x
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) y <- exp(x) + x * x
t1 <- proc.time()[["elapsed"]]
cat(sprintf("elementwise %.6f\n", (t1 - t0) / reps))
