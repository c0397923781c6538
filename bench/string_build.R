# string_build: 10^5 numbers formatted with "%.6f" into a character vector
# and joined into one string, forty times (sprintf and paste).
n <- 100000
x <- (1:n) * 1.37 - 5000.25
t0 <- proc.time()[["elapsed"]]
for (r in 1:40) {
  t <- sprintf("%.6f,", x)
  s <- paste(t, collapse = "")
}
t1 <- proc.time()[["elapsed"]]
stopifnot(endsWith(s, "131999.750000,"))
cat(sprintf("string_build %.6f\n", t1 - t0))
