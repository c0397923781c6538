# scalar_loop: a counted loop of 10^8 passes accumulating s = s + i*0.5.
n <- 1e8
s <- 0
t0 <- proc.time()[["elapsed"]]
for (i in 1:n) s <- s + i * 0.5
t1 <- proc.time()[["elapsed"]]
cat(sprintf("scalar_loop %.6f\n", t1 - t0))
