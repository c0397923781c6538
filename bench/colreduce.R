# colreduce: the mean time of the column sums, means and standard deviations
# of one 10^6 x 10 random matrix, the three together, over five rounds after
# one small round.
reps <- 5
x <- matrix(runif(1e7), 1e6, 10)
w <- matrix(runif(100), 10, 10)
s <- colSums(w); m <- colMeans(w); d <- apply(w, 2, sd)
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) {
  s <- colSums(x)
  m <- colMeans(x)
  d <- apply(x, 2, sd)
}
t1 <- proc.time()[["elapsed"]]
cat(sprintf("colreduce %.6f\n", (t1 - t0) / reps))
