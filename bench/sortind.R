# sortind: order and unique of 10^7 uniform random numbers, and the group
# means of a 10^6 x 10 matrix over 1000 groups keyed by its first column
# (rowsum divided by the group sizes); the sum of the three times.
x <- runif(1e7)
g <- cbind(floor(runif(1e6) * 1000), matrix(runif(9e6), ncol = 9))
t0 <- proc.time()[["elapsed"]]
i <- order(x)
u <- unique(x)
s <- rowsum(g[, -1], g[, 1])
a <- cbind(as.numeric(rownames(s)), s / as.vector(table(g[, 1])))
t1 <- proc.time()[["elapsed"]]
stopifnot(length(i) == 1e7, nrow(a) == 1000)
cat(sprintf("sortind %.6f\n", t1 - t0))
