# A file cut short or damaged is never read as a whole one: gzip files at every kind of cut
# point and with flipped bytes, plain files cut at line ends and inside lines, header-only files.

# Reads the folder and says whether it was refused naming the file.
refused <- function(dir, file) {
  msg <- tryCatch({
    read_run(dir)
    "read as whole"
  }, error = function(e) conditionMessage(e))
  grepl(file, msg, fixed = TRUE)
}

test_that("a gzip file cut anywhere or with a damaged byte is refused", {
  dir <- write_fixture(scratch_dir("gz"))
  for (f in c("tables-1.csv", "sr-params.csv")) gzip_file(file.path(dir, f))
  count_rows(dir)
  expect_s3_class(read_run(dir), "hakecast_run")
  for (f in c("tables-1.csv.gz", "sr-params.csv.gz")) {
    path <- file.path(dir, f)
    whole <- readBin(path, "raw", file.size(path))
    n <- length(whole)
    # Inside the header, through the deflate data, and every byte of the trailer.
    cuts <- unique(c(1:12, round(seq(13, n - 9, length.out = 40)), (n - 8):(n - 1)))
    kept <- cuts[vapply(cuts, function(k) {
      writeBin(whole[seq_len(k)], path)
      !refused(dir, f)
    }, logical(1))]
    expect_equal(kept, numeric(0), label = paste(f, "cut points read as whole"))
    # A flipped bit in the data, the CRC and the length.
    for (at in c(n %/% 2, n - 6, n - 2)) {
      bad <- whole
      bad[at] <- xor(bad[at], as.raw(4))
      writeBin(bad, path)
      expect_true(refused(dir, f), label = paste(f, "byte", at, "flipped"))
    }
    writeBin(whole, path)
  }
  expect_error(read_run(dir), NA)
})

test_that("the CRC-32 is the gzip one", {
  expect_identical(crc32(charToRaw("123456789")), as.numeric(0xCBF43926))
  expect_identical(crc32(charToRaw("ab")), as.numeric(0x9E83486D))
  expect_identical(crc32(raw(0)), 0)
  # Long enough to be taken in blocks, with a length that leaves the last block short.
  x <- as.raw(rep_len(c(0:255, 7, 200), 100003))
  path <- tempfile(fileext = ".gz")
  con <- gzfile(path, "wb")
  writeBin(x, con)
  close(con)
  to <- tempfile()
  text <- gunzip_checked(path, to)
  expect_identical(readBin(to, "raw", length(x) + 1), x)
  expect_identical(text$crc, crc32(x))
  # Taken in slices, each from the CRC of those before, short slices included.
  for (cut in c(2, 3, 50000)) {
    a <- x[seq_len(cut)]
    b <- x[-seq_len(cut)]
    expect_identical(crc32(b, crc32(a)), crc32(x), label = paste("slices cut at", cut))
    expect_identical(crc32(a[-1], crc32(a[1])), crc32(a))
  }
})

test_that("a plain file cut at a line end or inside a line is refused", {
  dir <- write_fixture(scratch_dir("plain"), boxes = 2L)
  for (f in c("tables-2.csv", "benchmarks-1.csv", "decision-1.csv", "options-2.csv",
              "matrix-1.csv", "quadrants-1.csv", "summaries-2.csv", "risk-1.csv",
              "sr-params.csv", "selectivity.csv", "run-info.csv")) {
    path <- file.path(dir, f)
    whole <- readBin(path, "raw", file.size(path))
    ends <- which(whole == as.raw(10L))
    ends <- ends[-length(ends)]
    # Every line end for the short files, a spread of them for the long ones; inside lines.
    if (length(ends) > 30) ends <- ends[unique(round(seq(1, length(ends), length.out = 30)))]
    cuts <- c(ends, ends[1] - 1L, round(seq(ends[1] + 1, length(whole) - 1, length.out = 8)))
    kept <- cuts[vapply(cuts, function(k) {
      writeBin(whole[seq_len(k)], path)
      !refused(dir, f)
    }, logical(1))]
    expect_equal(kept, numeric(0), label = paste(f, "cut points read as whole"))
    writeBin(whole, path)
  }
  expect_error(read_run(dir), NA)
})

test_that("a header-only file reads as no rows only when run-info.csv counts none", {
  dir <- write_fixture(scratch_dir("header"))
  path <- file.path(dir, "sr-params.csv")
  writeLines(readLines(path, n = 1L), path)
  expect_error(read_run(dir), "sr-params.csv: holds 0 rows, run-info.csv counts 4")
  count_rows(dir)
  run <- read_run(dir)
  expect_identical(nrow(run$sr_params), 0L)
  expect_identical(names(run$sr_params), names(run_layouts$sr_params$columns))
  # The same compressed.
  gzip_file(path)
  count_rows(dir)
  expect_identical(nrow(read_run(dir)$sr_params), 0L)
})

test_that("every file run-info.csv counts is checked, and only those are read", {
  dir <- write_fixture(scratch_dir("listed"))
  # A file of a newer report that this reader has no layout for: still checked whole.
  writeLines(c("a,b", "1,2", "3,4"), file.path(dir, "later-1.csv"))
  count_rows(dir)
  expect_error(read_run(dir), NA)
  writeLines(c("a,b", "1,2"), file.path(dir, "later-1.csv"))
  expect_error(read_run(dir), "later-1.csv: holds 1 rows, run-info.csv counts 2")
  unlink(file.path(dir, "later-1.csv"))
  expect_error(read_run(dir), "later-1.csv: missing")
  # A file the report did not count is from another report.
  dir <- write_fixture(scratch_dir("listed"))
  file.copy(file.path(dir, "risk-1.csv"), file.path(dir, "keep.csv"))
  unlink(file.path(dir, "risk-1.csv"))
  count_rows(dir)
  file.rename(file.path(dir, "keep.csv"), file.path(dir, "risk-1.csv"))
  expect_error(read_run(dir), "risk-1.csv: is not one of the files")
  # A report from before row counts.
  dir <- write_fixture(scratch_dir("listed"))
  l <- readLines(file.path(dir, "run-info.csv"))
  writeLines(l[!startsWith(l, "rows_")], file.path(dir, "run-info.csv"))
  expect_error(read_run(dir), "run-info.csv: its last row is not its own row count")
})
