# string_parse: 10^5 texts of numbers (as "%.6f" writes them) read back as
# numbers with as.numeric, sixty times.
n <- 100000
x <- (1:n) * 1.37 - 5000.25
t <- sprintf("%.6f", x)
t0 <- proc.time()[["elapsed"]]
for (r in 1:60) y <- as.numeric(t)
t1 <- proc.time()[["elapsed"]]
stopifnot(y[n] == x[n])
cat(sprintf("string_parse %.6f\n", t1 - t0))
