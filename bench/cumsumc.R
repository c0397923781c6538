# cumsumc: the mean time of the cumulative column sums of one 10^7 x 1
# random column (20 rounds) and of one 1000 x 1000 random matrix (200
# rounds), after one small round; each result checked against its column
# sums. The column is a plain vector (cumsum), the matrix's columns go
# through apply.
x <- rnorm(1e7)
w <- matrix(rnorm(1e6), 1000, 1000)
s <- apply(w[1:10, ], 2, cumsum)
reps <- 20
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) y <- cumsum(x)
t1 <- proc.time()[["elapsed"]]
stopifnot(abs(y[length(y)] - sum(x)) < 1e-6)
cat(sprintf("cumsumc_column %.6f\n", (t1 - t0) / reps))
reps <- 200
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) y <- apply(w, 2, cumsum)
t1 <- proc.time()[["elapsed"]]
stopifnot(max(abs(y[nrow(y), ] - colSums(w))) < 1e-9)
cat(sprintf("cumsumc_matrix %.6f\n", (t1 - t0) / reps))
