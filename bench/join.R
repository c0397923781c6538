# join: data.table joins (left and inner, one thread) of 10^6 left rows with
# 10^5 right rows on one number key and on one factor key, and duplicated()
# of 10^6 rows; the whole and its three parts, each repeated (5 rounds of the
# joins, 50 of duplicated) and printed as the seconds of one round.
# peer: data.table
suppressMessages(library(data.table))
setDTthreads(1)
n <- 1000000
m <- 100000
i <- 0:(n - 1)
j <- 0:(m - 1)
L <- data.table(k = (i * 7919) %% m + 1, lv = as.numeric(i))
R <- data.table(k = (j * 104729) %% m + 1, rv = as.numeric(j))
Lc <- copy(L)[, k := factor(as.character(k))]
Rc <- copy(R)[, k := factor(as.character(k))]
t0 <- proc.time()[["elapsed"]]
for (it in 1:5) {
  a <- R[L, on = "k"]
  b <- R[L, on = "k", nomatch = NULL]
}
t1 <- proc.time()[["elapsed"]]
for (it in 1:5) {
  c <- Rc[Lc, on = "k"]
  d <- Rc[Lc, on = "k", nomatch = NULL]
}
t2 <- proc.time()[["elapsed"]]
for (it in 1:50) e <- duplicated(L, by = "k")
t3 <- proc.time()[["elapsed"]]
stopifnot(nrow(a) == n, nrow(b) == n, nrow(c) == n, nrow(d) == n, length(e) == n)
tn <- (t1 - t0) / 5
tc <- (t2 - t1) / 5
td <- (t3 - t2) / 50
cat(sprintf("join %.6f\njoin_number %.6f\njoin_category %.6f\njoin_duplicated %.6f\n",
            tn + tc + td, tn, tc, td))
