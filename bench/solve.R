# solve: the system a x = b for a random 2000 x 2000 a and one right-hand
# side, the mean of ten solves after one that warms the library up.
n <- 2000
reps <- 10
a <- matrix(runif(n * n), n, n) + n * diag(n)
b <- matrix(runif(n), n, 1)
x <- solve(a, b)
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) x <- solve(a, b)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("solve %.6f\n", (t1 - t0) / reps))
# The same solve is the peer of bench/linsolve.ov (linsolve.R links here).
cat(sprintf("linsolve %.6f\n", (t1 - t0) / reps))
