# read_run on runs that the tests make with the programs themselves: every value read equals the
# one in the program's own tables, read here on their own.

years <- 2001:2010

test_that("tables and benchmarks equal the .OUT tables, settings equal the control file", {
  for (case in c("one_box", "two_box")) {
    r <- made_run(case)
    run <- read_case(case)
    console <- readLines(file.path(r$dir, "console.txt"))
    boots <- as.integer(sub(".* is ", "", grep("usuable bootstrap runs is", console, value = TRUE)))
    expect_identical(run$info$bootstrap_runs, boots)
    expect_identical(run$info$boxes, if (case == "two_box") 2L else 1L)
    expect_identical(c(run$info$first_year, run$info$last_assessment_year,
                       run$info$last_projection_year), c(2001L, 2003L, 2010L))
    expect_equal(run$info$ci, 80)
    expect_identical(run$info$labels, r$labels)
    expect_equal(run$info$reference$blim, rep(1.4, run$info$boxes))
    for (b in seq_len(run$info$boxes)) {
      for (cls in year_classes) {
        out <- read_out_table(file.path(r$dir, sprintf("%s-%d.OUT", cls, b)), length(years))
        got <- run$tables[run$tables$box == b & run$tables$class == cls, ]
        got <- got[order(got$scenario, got$run, got$year), ]
        what <- paste(case, cls, b)
        expect_identical(got$value, as.vector(t(out$values)), label = what)
        expect_identical(got$run, rep(out$run, each = length(years)), label = what)
        expect_identical(got$scenario, rep(out$scenario, each = length(years)), label = what)
        expect_identical(got$year, rep(years, nrow(out$values)), label = what)
        expect_identical(got$label, r$labels[got$scenario], label = what)
      }
      fc <- read_out_table(file.path(r$dir, sprintf("Fcurr-%d.OUT", b)), 1L)
      got <- run$tables[run$tables$box == b & run$tables$class == "Fcurr", ]
      expect_identical(got$value[order(got$run)], as.vector(fc$values))
      bench <- readLines(file.path(r$dir, sprintf("BENCH-%d.OUT", b)))[-1]
      m <- do.call(rbind, lapply(strsplit(trimws(bench), " +"), as.numeric))
      got <- run$benchmarks[run$benchmarks$box == b, ]
      expect_identical(got$run, as.integer(m[, 1]))
      expect_identical(unname(as.matrix(got[bench_fields])), unname(m[, -1]))
    }
  }
})

test_that("summaries equal the .STA tables", {
  r <- made_run("one_box")
  run <- read_case("one_box")
  stats <- c("lower", "median", "upper", "mean", "run0", "sd")
  for (cls in c("SSBIO", "Fapex", "SSBMSY")) {
    sta <- readLines(file.path(r$dir, paste0(cls, "-1.STA")))[-1]
    m <- do.call(rbind, lapply(strsplit(trimws(sta), " +"), as.numeric))
    got <- run$summaries[run$summaries$class == cls, ]
    for (k in seq_along(stats)) {
      g <- got[got$statistic == stats[k], ]
      g <- g[order(g$scenario, g$year), ]
      expect_identical(g$value, m[, k + 2], label = paste(cls, stats[k]))
      expect_identical(g$year, as.integer(m[, 2]))
    }
  }
})

test_that("the fan chart's bands are the summaries' limits and median", {
  run <- read_case("one_box")
  p <- plot_fan(run, "SSBIO")
  bands <- layer_of(p, "GeomRibbon")
  lines <- layer_of(p, "GeomLine")
  sta <- run$summaries[run$summaries$class == "SSBIO", ]
  for (s in 1:2) {
    title <- run$info$labels[s]
    pick <- function(stat) {
      g <- sta[sta$scenario == s & sta$statistic == stat, ]
      g$value[order(g$year)]
    }
    ci <- bands[bands$scenario_title == title & bands$band == "80% band", ]
    ci <- ci[order(ci$year), ]
    expect_equal(ci$lo, pick("lower"), tolerance = 1e-9)
    expect_equal(ci$hi, pick("upper"), tolerance = 1e-9)
    med <- lines[lines$scenario_title == title & lines$line == "median", ]
    med <- med[order(med$year), ]
    expect_equal(med$value, pick("median"), tolerance = 1e-9)
    run0 <- lines[lines$scenario_title == title & lines$line == "run 0", ]
    run0 <- run0[order(run0$year), ]
    expect_equal(run0$value, pick("run0"), tolerance = 1e-9)
  }
})

test_that("read_run makes the report when the run has none and says so", {
  r <- made_run("one_boot")
  dir <- scratch_dir("copy")
  file.copy(list.files(r$dir, full.names = TRUE), dir)
  unlink(file.path(dir, "report"), recursive = TRUE)
  expect_message(run <- read_run(dir, report = programs()[["report"]], report_args = r$args),
                 "hakecastr: running .*hakecast-report")
  expect_true(file.exists(file.path(dir, "report", "run-info.csv")))
  expect_identical(run$info$bootstrap_runs, 1L)
  # Read again: the exports are there, nothing is run.
  expect_silent(read_run(dir))
  # The run projected again after its report: the report is stale, and refused unless asked for.
  Sys.setFileTime(file.path(dir, "SSBIO-1.OUT"), Sys.time() + 60)
  expect_error(read_run(dir), "run-info.csv is older than .*SSBIO-1.OUT.*partial = TRUE")
  expect_identical(read_run(dir, partial = TRUE)$info$bootstrap_runs, 1L)
  # A run that stopped after the report was made: the report is not its report.
  Sys.setFileTime(file.path(dir, "SSBIO-1.OUT"), file.mtime(file.path(dir, "report", "run-info.csv")))
  writeLines("", file.path(dir, "RUN-INCOMPLETE"))
  expect_error(read_run(dir), "RUN-INCOMPLETE: the run .* did not finish")
})

test_that("a run that did not finish is refused by the report unless partial = TRUE", {
  r <- made_run("one_boot")
  dir <- scratch_dir("incomplete")
  file.copy(list.files(r$dir, full.names = TRUE), dir)
  writeLines("", file.path(dir, "RUN-INCOMPLETE"))
  report <- programs()[["report"]]
  expect_error(read_run(dir, report = report, report_args = r$args, quiet = TRUE),
               "hakecast-report stopped.*partial = TRUE")
  run <- read_run(dir, report = report, report_args = r$args, partial = TRUE, quiet = TRUE)
  expect_true(run$info$partial)
})

test_that("a run with Fbar tables whose ages the report is not told: advice that fits", {
  r <- made_run("fbar")
  report <- programs()[["report"]]
  ctl <- c("--control", file.path(r$dir, "proj.ctl"))
  # Neither --fbar nor the console log: the ages are to be given, not partial = TRUE.
  err <- tryCatch(read_run(r$dir, report = report, quiet = TRUE,
                           report_args = c(ctl, "--out", scratch_dir("no-ages"))),
                  error = function(e) conditionMessage(e))
  expect_match(err, "ages are not known")
  expect_match(err, "report_args = c(\"--fbar\", \"2-6\"", fixed = TRUE)
  expect_no_match(err, "partial")
  # Ages the run does not have: the report's own refusal, and no advice to read it partially.
  err <- tryCatch(read_run(r$dir, report = report, quiet = TRUE,
                           report_args = c(ctl, "--fbar", "0-12", "--out", scratch_dir("bad-ages"))),
                  error = function(e) conditionMessage(e))
  expect_match(err, "exit status 2.*--fbar 0-12: the ages are not all ages of box 1, which has ages 1 to 4")
  expect_no_match(err, "partial")
})

test_that("a report made without the control file: no assessment years, and the fan says so", {
  r <- made_run("one_boot")
  out <- scratch_dir("no-control")
  run <- read_run(r$dir, report = programs()[["report"]], quiet = TRUE,
                  report_args = c("--out", out, "--blim", "1.4"))
  expect_identical(run$folder, normalizePath(out))
  expect_true(is.na(run$info$last_assessment_year))
  expect_identical(run$info$first_projection_year, run$info$first_year)
  p <- plot_fan(run, "SSBIO")
  expect_match(p$labels$caption, "not told apart")
  expect_s3_class(plot_kobe(run), "ggplot")
  expect_equal(unique(run$matrix$year), run$info$first_year:run$info$last_projection_year)
})

test_that("a run with the advice tables: read_run returns them, the options and the basis", {
  r <- made_run("fbar")
  run <- read_case("fbar")
  expect_identical(run$info$fbar_ages, c(2L, 3L))
  expect_identical(run$info$reference$basis, "given")
  expect_equal(run$info$reference$fmsy, 0.2)
  expect_equal(run$info$reference$btrigger, 1.7)  # from --bpa
  for (cls in advice_classes) {
    out <- read_out_table(file.path(r$dir, sprintf("%s-1.OUT", cls)), length(years))
    got <- run$tables[run$tables$class == cls, ]
    got <- got[order(got$scenario, got$run, got$year), ]
    expect_identical(got$value, as.vector(t(out$values)), label = cls)
  }
  a <- run$advice
  expect_identical(names(a), c("box", "scenario", "label", "run", "year", "fbar", "fbar_landed",
                               "landings", "discards", "catch"))
  expect_identical(nrow(a), nrow(run$tables[run$tables$class == "FBART", ]))
  fbart <- run$tables[run$tables$class == "FBART", ]
  at <- match(paste(a$scenario, a$run, a$year), paste(fbart$scenario, fbart$run, fbart$year))
  expect_identical(a$fbar, fbart$value[at])
  # Catch is landings + discards to the precision of the tables (4 significant digits each).
  expect_equal(a$catch, a$landings + a$discards, tolerance = 1e-3)
  expect_true(all(c("fbar", "fbar_landed", "catch_total", "landings", "discards") %in%
                    names(run$options)))
  # The options' Fbar is the median of the runs' Fbar in the advice year.
  o <- run$options[1, ]
  v <- a$fbar[a$scenario == 1 & a$run > 0 & a$year == o$advice_year]
  expect_equal(o$fbar, band(v, run$info$ci)[["median"]])
  # A run without them has none.
  expect_null(read_case("one_box")$advice)
  expect_null(read_case("one_box")$info$fbar_ages)
  expect_identical(read_case("one_box")$info$reference$basis, "own")
})
