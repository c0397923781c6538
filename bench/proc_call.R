# proc_call: 10^6 calls of a function of two arguments.
add2 <- function(a, b) a + b
n <- 1e6
s <- 0
t0 <- proc.time()[["elapsed"]]
for (i in 1:n) s <- add2(s, i)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("proc_call %.6f\n", t1 - t0))
