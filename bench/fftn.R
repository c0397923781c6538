# fftn: the complex transform of 3^5 5^3 7 = 212625 points (a row; fftn_column: a column), the mean over 1500
# calls after one that warms up; fftn_2d: the 2-D complex transform of a
# 480 x 720 matrix, the mean over 800 calls after one that warms up.
timed <- function(x, reps) {
  y <- fft(x)
  t0 <- proc.time()[["elapsed"]]
  for (i in seq_len(reps)) y <- fft(x)
  (proc.time()[["elapsed"]] - t0) / reps
}
cat(sprintf("fftn %.6f\n", timed(complex(real = runif(212625), imaginary = runif(212625)), 1500)))
cat(sprintf("fftn_column %.6f\n", timed(matrix(complex(real = runif(212625), imaginary = runif(212625)), 212625, 1), 1500)))
m <- matrix(complex(real = runif(480 * 720), imaginary = runif(480 * 720)), 480, 720)
cat(sprintf("fftn_2d %.6f\n", timed(m, 800)))
