# aggregate: the mean time of the group sums of 10^7 rows in 1000 groups
# (a key column of whole numbers 0 .. 999 beside a column of normal
# numbers), 5 rounds, after one small round; the sums checked against the
# column's sum.
# peer: data.table
suppressMessages(library(data.table))
setDTthreads(as.integer(Sys.getenv("OMP_NUM_THREADS", "4")))
n <- 10000000
d <- data.table(k = floor(runif(n) * 1000), v = rnorm(n))
a <- d[1:100, .(v = sum(v)), keyby = k]
reps <- 5
t0 <- proc.time()[["elapsed"]]
for (it in 1:reps) a <- d[, .(v = sum(v)), keyby = k]
t1 <- proc.time()[["elapsed"]]
stopifnot(nrow(a) == 1000, abs(sum(a$v) - sum(d$v)) < 1e-6)
cat(sprintf("aggregate_sum %.6f\n", (t1 - t0) / reps))
