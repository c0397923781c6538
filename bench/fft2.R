# fft2: the 2-D complex transform of a 1024 x 1024 matrix, the mean over 10
# calls after one that warms up.
reps <- 10
x <- matrix(complex(real = runif(1048576), imaginary = runif(1048576)), 1024, 1024)
y <- fft(x)
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) y <- fft(x)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("fft2 %.6f\n", (t1 - t0) / reps))
