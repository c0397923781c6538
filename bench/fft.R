# fft: the complex transform of 2^20 points, the mean over 10 calls after
# one that warms up.
reps <- 10
x <- complex(real = runif(1048576), imaginary = runif(1048576))
y <- fft(x)
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) y <- fft(x)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("fft %.6f\n", (t1 - t0) / reps))
