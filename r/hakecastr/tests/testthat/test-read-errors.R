# The reader on a hand-written report folder: it reads a complete one, and every kind of damage
# is an error naming the damaged file, never a data frame with shifted or missing rows.

test_that("a complete folder reads with every data frame and typed settings", {
  dir <- write_fixture(scratch_dir("fixture"), boxes = 2L)
  run <- read_run(dir)
  expect_s3_class(run, "hakecast_run")
  expect_equal(run$info$labels, c("F 0.3, status quo", "F 0.1"))
  expect_identical(run$info$first_year, 2001L)
  expect_equal(run$info$reference$blim, c(1.2, 1.2))
  expect_true(all(is.na(run$info$reference$btrigger)))
  expect_equal(unname(run$info$units[["ssb"]]), "thousand t")
  for (kind in c("tables", "summaries", "benchmarks", "decision", "risk", "options", "matrix",
                 "quadrants", "sr_params", "selectivity"))
    expect_true(is.data.frame(run[[kind]]) && nrow(run[[kind]]) > 0, label = kind)
  expect_setequal(unique(run$summaries$box), 1:2)
  # The matrix in long form: one row per table, scenario and projection year.
  expect_equal(nrow(run$matrix), 2 * 2 * 2 * 5)
  expect_equal(sort(unique(run$matrix$year)), 2004:2008)
  expect_output(print(run), "2 boxes, 2 scenarios, 3 bootstrap runs")
})

test_that("the per-run files of a large run read the same gzip-compressed", {
  dir <- write_fixture(scratch_dir("fixture"), boxes = 2L)
  plain <- read_run(dir)
  for (f in c("tables-1.csv", "tables-2.csv", "benchmarks-1.csv", "sr-params.csv"))
    gzip_file(file.path(dir, f))
  count_rows(dir)
  packed <- read_run(dir)
  for (kind in c("tables", "benchmarks", "sr_params"))
    expect_identical(packed[[kind]], plain[[kind]], label = kind)
})

test_that("damaged files are errors naming the file", {
  damage <- list(
    list(file = "tables-1.csv", what = "missing", how = function(p) unlink(p)),
    list(file = "quadrants-1.csv", what = "missing", how = function(p) unlink(p)),
    list(file = "tables-1.csv", what = "cut short", how = function(p) {
      bytes <- readBin(p, "raw", file.size(p))
      writeBin(bytes[seq_len(length(bytes) - 9)], p)
    }),
    # Rows missing that run-info.csv also does not count: the run's shape still tells.
    list(file = "tables-1.csv", what = "rows of class SSBIO", recount = TRUE, how = function(p) {
      l <- readLines(p)
      writeLines(l[-2], p)
    }),
    list(file = "benchmarks-1.csv", what = "one per run", recount = TRUE, how = function(p) {
      l <- readLines(p)
      writeLines(l[-length(l)], p)
    }),
    list(file = "summaries-1.csv", what = "columns are not", how = function(p) {
      l <- readLines(p)
      l[1] <- "class,unit,scenario,year,label,statistic,value"
      writeLines(l, p)
    }),
    list(file = "risk-1.csv", what = "line 3 has 8 fields", how = function(p) {
      l <- readLines(p)
      l[3] <- sub(",[^,]*$", "", l[3])
      writeLines(l, p)
    }),
    list(file = "options-1.csv", what = "column catch: 'x'", how = function(p) {
      l <- readLines(p)
      f <- strsplit(l[3], ",")[[1]]
      f[4] <- "x"
      l[3] <- paste(f, collapse = ",")
      writeLines(l, p)
    }),
    list(file = "matrix-1.csv", what = "are not the projection years 2004 to 2008", how = function(p) {
      l <- readLines(p)
      l[1] <- sub("2008$", "later", l[1])
      writeLines(l, p)
    }),
    list(file = "sr-params.csv", what = "columns are not", how = function(p) {
      l <- readLines(p)
      l[1] <- sub("rho", "rho2", l[1])
      writeLines(l, p)
    }),
    list(file = "run-info.csv", what = "key 'scenarios' missing", recount = TRUE, how = function(p) {
      l <- readLines(p)
      writeLines(l[!startsWith(l, "scenarios,")], p)
    }))
  for (d in damage) {
    dir <- write_fixture(scratch_dir("damaged"))
    d$how(file.path(dir, d$file))
    if (isTRUE(d$recount)) count_rows(dir)
    expect_error(read_run(dir), paste0(d$file, ".*", d$what),
                 label = paste(d$file, d$what))
  }
})

test_that("a partial run is refused unless asked for", {
  dir <- write_fixture(scratch_dir("partial"), partial = TRUE)
  lines <- readLines(file.path(dir, "tables-1.csv"))
  writeLines(lines[seq_len(length(lines) - 20)], file.path(dir, "tables-1.csv"))
  count_rows(dir)  # the report counts the rows it wrote of a partial run too
  expect_error(read_run(dir), "run-info.csv: partial run.*partial = TRUE")
  run <- read_run(dir, partial = TRUE)
  expect_true(run$info$partial)
  expect_match(plot_fan(run, "SSBIO")$labels$title, "^partial run")
})

test_that("a folder without a run or a report says what it looked for", {
  dir <- scratch_dir("empty")
  expect_error(read_run(dir), "SSBIO-1.OUT: missing")
  expect_error(read_run(file.path(dir, "nowhere")), "no such folder")
  # A run without tidy exports and no report program to make them.
  writeLines("", file.path(dir, "SSBIO-1.OUT"))
  withr_env <- Sys.getenv(c("HAKE_BIN", "HAKECAST_BIN", "PATH"), unset = NA)
  on.exit(do.call(Sys.setenv, as.list(withr_env[!is.na(withr_env)])))
  Sys.setenv(HAKE_BIN = "", HAKECAST_BIN = "", PATH = "")
  expect_error(read_run(dir), "report/run-info.csv: missing, and hakecast-report was not found")
})
