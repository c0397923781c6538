# rndu: the mean time of one draw of 25e6 uniform numbers on [0, 1)
# over three draws, after one small draw.
reps <- 3
x <- runif(100)
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) x <- matrix(runif(25e6), 5000, 5000)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("rndu %.6f\n", (t1 - t0) / reps))
