# loadd_names: data.table's fread of the same six CSV files (10^6 rows of a
# number, three name columns and a score; 10^6 rows of three numbers and a
# text column of 5,000 values, the same with 50,000 values, and two text
# columns of 5,000 beside two numbers; inside a function, four times, 250,000
# rows with two name columns and 250,000 of the 5,000-value text column), on
# the benchmark's thread count. Only the reads are timed.
suppressMessages(library(data.table))
threads <- as.integer(Sys.getenv("OMP_NUM_THREADS", "1"))
names_of <- function(i, m, prefix) {
  h <- abs(sin(i * 12.9898)) * 43758.5453
  paste0(prefix, floor((h - floor(h)) * m) + 1)
}
write_lines <- function(file, header, lines) writeLines(c(header, lines), file)
num <- function(x) sprintf("%.15g", x)
# The last result is dropped and collected first, so that no read pays for
# the one before.
timed <- function(key, f) {
  if (exists("x", envir = globalenv())) rm("x", envir = globalenv())
  invisible(gc())
  t0 <- proc.time()[["elapsed"]]
  f()
  cat(sprintf("%s %.6f\n", key, proc.time()[["elapsed"]] - t0))
}
n <- 1e6
i <- seq_len(n)
file <- tempfile(fileext = ".csv")
write_lines(file, "id,first,last,city,score", paste(num(i), names_of(i, 2000, "F"), names_of(i * 7 + 3, 20000, "Last"),
  names_of(i * 13 + 5, 300, "City "), num((i %% 1000) / 8), sep = ","))
timed("loadd_names", function() x <<- fread(file, nThread = threads))
stopifnot(nrow(x) == n, ncol(x) == 5)
invisible(file.remove(file))

write_lines(file, "a,b,c,name", paste(num(i %% 977), num((i %% 1000) / 8), num(i * 3), names_of(i, 5000, "w"), sep = ","))
timed("loadd_names_text", function() x <<- fread(file, nThread = threads))
stopifnot(nrow(x) == n, ncol(x) == 4)
invisible(file.remove(file))

write_lines(file, "a,b,c,name", paste(num(i %% 977), num((i %% 1000) / 8), num(i * 3), names_of(i, 50000, "w"), sep = ","))
timed("loadd_names_text_50000", function() x <<- fread(file, nThread = threads))
stopifnot(nrow(x) == n, ncol(x) == 4)
invisible(file.remove(file))

write_lines(file, "a,name,b,place", paste(num(i %% 977), names_of(i, 5000, "w"), num((i %% 1000) / 8),
  names_of(i * 7 + 3, 5000, "v"), sep = ","))
timed("loadd_names_text_two", function() x <<- fread(file, nThread = threads))
stopifnot(nrow(x) == n, ncol(x) == 4)
invisible(file.remove(file))

n <- 250000
i <- seq_len(n)
write_lines(file, "id,first,last", paste(num(i), names_of(i, 2000, "F"), names_of(i * 7 + 3, 20000, "Last"), sep = ","))
loads <- function(file, times) {
  for (k in seq_len(times)) x <- fread(file, nThread = threads)
  x
}
timed("loadd_names_proc", function() x <<- loads(file, 4))
stopifnot(nrow(x) == n, ncol(x) == 3)
invisible(file.remove(file))

write_lines(file, "a,b,c,name", paste(num(i %% 977), num((i %% 1000) / 8), num(i * 3), names_of(i, 5000, "w"), sep = ","))
timed("loadd_names_text_proc", function() x <<- loads(file, 4))
stopifnot(nrow(x) == n, ncol(x) == 4)
invisible(file.remove(file))
