# rndn: the mean time of one draw of 25e6 standard normal numbers (Orvik and R by inversion)
# over three draws, after one small draw.
reps <- 3
x <- rnorm(100)
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) x <- matrix(rnorm(25e6), 5000, 5000)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("rndn %.6f\n", (t1 - t0) / reps))
