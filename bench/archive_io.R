# archive_io: 1000 matrices of 100 x 100 and one of 5000 x 5000 (about
# 280 MB) saved into one file with saveRDS (uncompressed), loaded back with
# readRDS; the total time.
arrays <- lapply(1:1000, function(i) matrix(runif(10000), 100, 100))
names(arrays) <- paste0("m", 1:1000)
arrays$big <- matrix(runif(25e6), 5000, 5000)
name <- tempfile(fileext = ".rds")
t0 <- proc.time()[["elapsed"]]
saveRDS(arrays, name, compress = FALSE)
loaded <- readRDS(name)
y <- loaded$big
t1 <- proc.time()[["elapsed"]]
unlink(name)
cat(sprintf("archive_io %.6f\n", t1 - t0))
