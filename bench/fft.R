# fft: the complex transform of 2^20 points; fft_real: the transform of a
# real column of 2^20 points; fft_real_smooth: of a real column of
# 2^6 3^3 5^2 7 = 302400 points. Each the mean over 10 calls after one that
# warms up.
timed <- function(x) {
  reps <- 10
  y <- fft(x)
  t0 <- proc.time()[["elapsed"]]
  for (i in seq_len(reps)) y <- fft(x)
  (proc.time()[["elapsed"]] - t0) / reps
}
cat(sprintf("fft %.6f\n", timed(complex(real = runif(1048576), imaginary = runif(1048576)))))
cat(sprintf("fft_real %.6f\n", timed(runif(1048576))))
cat(sprintf("fft_real_smooth %.6f\n", timed(runif(302400))))
