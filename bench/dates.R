# dates: 10^6 date texts "2024-03-15 14:30:00.250" (one a minute and a half
# apart) read with strptime and written back with format and %OS3.
n <- 1000000
x <- as.POSIXct("2024-03-15 14:30:00.250", tz = "UTC") + (0:(n - 1)) * 61.5
texts <- format(x, "%Y-%m-%d %H:%M:%OS3", tz = "UTC")
t0 <- proc.time()[["elapsed"]]
p <- strptime(texts, "%Y-%m-%d %H:%M:%OS", tz = "UTC")
s <- format(p, "%Y-%m-%d %H:%M:%OS3")
t1 <- proc.time()[["elapsed"]]
stopifnot(length(s) == n)
cat(sprintf("dates %.6f\n", t1 - t0))
