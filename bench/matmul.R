# matmul: the mean time of one product of two 1000 x 1000 real matrices
# over ten products, after one product that warms the library up.
reps <- 10
x <- matrix(runif(1e6), 1000, 1000)
y <- matrix(runif(1e6), 1000, 1000)
z <- x %*% y
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) z <- x %*% y
t1 <- proc.time()[["elapsed"]]
cat(sprintf("matmul %.6f\n", (t1 - t0) / reps))
