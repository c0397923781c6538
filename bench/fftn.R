# fftn: the complex transform of 3^5 5^3 7 = 212625 points, the mean over 50
# calls after one that warms up.
reps <- 50
x <- complex(real = runif(212625), imaginary = runif(212625))
y <- fft(x)
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) y <- fft(x)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("fftn %.6f\n", (t1 - t0) / reps))
