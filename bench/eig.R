# eig: the eigenvalues of a symmetric 1000 x 1000 matrix x + x', the whole
# of ten calls after one that warms the library up.
n <- 1000
reps <- 10
x <- matrix(runif(n * n), n, n)
a <- x + t(x)
v <- eigen(a, symmetric = TRUE, only.values = TRUE)
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) v <- eigen(a, symmetric = TRUE, only.values = TRUE)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("eig %.6f\n", t1 - t0))
