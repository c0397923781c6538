# dataset: writing and reading a file of 10^6 rows x 10 columns as 8-byte
# doubles, 4-byte floats and 2-byte integers, in blocks of 10^4 rows and in
# one call each way (writeBin/readBin, as doubles when read), six times
# over; the time of the passes of each element size (dataset_8, dataset_4, dataset_2). Rows are written row by row as the data set stores them.
n <- 1e6
b <- 1e4
x <- floor(matrix(runif(n * 10), n, 10) * 30000)
tx <- t(x)
name <- tempfile(fileext = ".dat")
for (sz in c(2, 4, 8)) {
  t0 <- proc.time()[["elapsed"]]
  conv <- if (sz == 8) as.double else if (sz == 4) as.double else as.integer
  what <- if (sz == 2) "integer" else "double"
  for (r in 1:6) {
    con <- file(name, "wb")
    for (i in seq(1, n, by = b)) writeBin(conv(tx[, i:(i + b - 1)]), con, size = sz)
    close(con)
    con <- file(name, "rb")
    for (i in seq(1, n, by = b)) y <- matrix(as.double(readBin(con, what, b * 10, size = sz)), b, 10, byrow = TRUE)
    close(con)
    con <- file(name, "wb")
    writeBin(conv(tx), con, size = sz)
    close(con)
    con <- file(name, "rb")
    y <- matrix(as.double(readBin(con, what, n * 10, size = sz)), n, 10, byrow = TRUE)
    close(con)
  }
  t1 <- proc.time()[["elapsed"]]
  cat(sprintf("dataset_%d %.6f\n", sz, t1 - t0))
}
unlink(name)
