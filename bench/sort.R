# sort: the mean time of one sort of 10^7 uniform random numbers held in one
# column over five sorts of the same unsorted column, after one small sort.
reps <- 5
x <- runif(1e7)
y <- sort(runif(10))
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) y <- sort(x)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("sort %.6f\n", (t1 - t0) / reps))
