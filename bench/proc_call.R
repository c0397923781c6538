# proc_call: 3*10^7 calls of a function of two arguments.
add2 <- function(a, b) a + b
n <- 3e7
s <- 0
t0 <- proc.time()[["elapsed"]]
for (i in 1:n) s <- add2(s, i)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("proc_call %.6f\n", t1 - t0))
