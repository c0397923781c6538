# matmul: the mean time of one product of two 2000 x 2000 real matrices
# over twenty products, after one product that warms the library up.
reps <- 20
x <- matrix(runif(4e6), 2000, 2000)
y <- matrix(runif(4e6), 2000, 2000)
z <- x %*% y
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) z <- x %*% y
t1 <- proc.time()[["elapsed"]]
cat(sprintf("matmul %.6f\n", (t1 - t0) / reps))
