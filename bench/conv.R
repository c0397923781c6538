# conv: the full convolution of 10^6 by 10^3 elements, the mean over 5 calls
# after one that warms up (stats::filter over the zero-padded column).
reps <- 5
x <- runif(1e6); z <- runif(1000)
y <- stats::filter(c(rep(0, 999), x, rep(0, 999)), z, sides = 1)[1000:1001998]
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) y <- stats::filter(c(rep(0, 999), x, rep(0, 999)), z, sides = 1)[1000:1001998]
t1 <- proc.time()[["elapsed"]]
cat(sprintf("conv %.6f\n", (t1 - t0) / reps))
