# distributions_cdftc: Student's t upper tail over 10^6 points spread over
# [-5, 5] with 7.5 degrees of freedom, the mean of 5 evaluations after one
# that warms up.
n <- 1e6
reps <- 5
x <- runif(n) * 10 - 5
y <- pt(x, 7.5, lower.tail = FALSE)
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(reps)) y <- pt(x, 7.5, lower.tail = FALSE)
t1 <- proc.time()[["elapsed"]]
cat(sprintf("distributions_cdftc %.6f\n", (t1 - t0) / reps))
