# A small report folder written by hand in the layout of hakecast-report's tidy exports, for the
# reader's error paths: they need a file to damage, not a real projection.

csv_field <- function(x) {
  if (is.numeric(x)) {
    out <- ifelse(is.na(x), "NA", sprintf("%.17g", x))
    return(out)
  }
  out <- ifelse(is.na(x), "NA", x)
  needs <- grepl("[,\"]", out)
  out[needs] <- paste0("\"", gsub("\"", "\"\"", out[needs]), "\"")
  out
}

write_tidy <- function(d, path) {
  body <- do.call(paste, c(lapply(d, csv_field), sep = ","))
  writeLines(c(paste(names(d), collapse = ","), body), path)
}

# Writes a two-scenario run of `boxes` boxes with `boots` bootstrap runs, 2001-2003 assessed
# and projected to 2008, into `dir`; returns `dir`.
write_fixture <- function(dir, boxes = 1L, boots = 3L, partial = FALSE, blim = TRUE) {
  dir.create(dir, showWarnings = FALSE, recursive = TRUE)
  first <- 2001L
  last_a <- 2003L
  last_p <- 2008L
  years <- first:last_p
  proj <- (last_a + 1L):last_p
  labels <- c("F 0.3, status quo", "F 0.1")
  S <- length(labels)
  runs <- 0:boots
  units <- c(SSBIO = "thousand t", YIELD = "t", BIO_f = "thousand t", BIO_t = "thousand t",
             SSNUM = "thousands", RECRT = "thousands", Fapex = "per year", Fcurr = "per year")
  info <- c(first_year = first, last_assessment_year = last_a, last_projection_year = last_p,
            first_projection_year = last_a + 1L,
            ci = 80, boxes = boxes, bootstrap_runs = boots, scenarios = S,
            stats::setNames(labels, paste0("label_", seq_len(S))),
            unit_numbers = "thousands", unit_weights = "kg", unit_ssb = "thousand t",
            unit_biomass = "thousand t", unit_yield = "t", unit_recruits = "thousands",
            unit_f = "per year", partial = if (partial) "yes" else "no",
            program = "new-hakecast", control_file = "proj.ctl")
  for (b in seq_len(boxes)) {
    info[[paste0("blim_", b)]] <- "1.2"
    info[[paste0("bpa_", b)]] <- "1.6"
  }
  write_tidy(data.frame(key = names(info), value = unname(info)), file.path(dir, "run-info.csv"))
  value <- function(cls, s, r, y) {
    base <- c(SSBIO = 1.8, YIELD = 300, BIO_f = 2.5, BIO_t = 3, SSNUM = 2700, RECRT = 1000,
              Fapex = 0.3)[[cls]]
    base * (1 + 0.05 * r - 0.01 * (y - first) * s)
  }
  for (b in seq_len(boxes)) {
    rows <- list()
    for (cls in year_classes) {
      g <- expand.grid(year = years, run = runs, scenario = seq_len(S))
      rows[[cls]] <- data.frame(box = b, class = cls, unit = units[[cls]], scenario = g$scenario,
                                label = labels[g$scenario], run = g$run, year = g$year,
                                fleet = NA_integer_,
                                value = mapply(value, cls, g$scenario, g$run, g$year))
    }
    rows$Fcurr <- data.frame(box = b, class = "Fcurr", unit = "per year", scenario = 1L,
                             label = labels[1], run = runs, year = NA_integer_, fleet = 1L,
                             value = 0.3 + 0.01 * runs)
    write_tidy(do.call(rbind, rows), file.path(dir, sprintf("tables-%d.csv", b)))
    stat <- expand.grid(statistic = c("lower", "median", "upper", "mean", "run0", "sd"),
                        year = years, scenario = seq_len(S), stringsAsFactors = FALSE)
    write_tidy(data.frame(class = "SSBIO", unit = "thousand t", scenario = stat$scenario,
                          label = labels[stat$scenario], year = stat$year,
                          statistic = stat$statistic, value = 1.5),
               file.path(dir, sprintf("summaries-%d.csv", b)))
    bench <- data.frame(box = b, run = runs)
    for (f in bench_fields) bench[[f]] <- 1 + 0.01 * runs
    bench$F_MSY <- 0.25 + 0.01 * runs
    bench$SSB_MSY <- 1.7 + 0.01 * runs
    write_tidy(bench, file.path(dir, sprintf("benchmarks-%d.csv", b)))
    g <- expand.grid(year = proj, scenario = seq_len(S))
    dec <- data.frame(box = b, scenario = g$scenario, year = g$year, runs = boots)
    for (k in decision_keys) {
      dec[[paste0("p_", k)]] <- 0.5
      dec[[paste0("used_", k)]] <- boots
    }
    for (k in decision_ratios) dec[[k]] <- 1.1
    write_tidy(dec, file.path(dir, sprintf("decision-%d.csv", b)))
    if (blim)
      write_tidy(data.frame(scenario = g$scenario, label = labels[g$scenario], year = g$year,
                            runs = boots, p_ssb_below_blim = 0.25 * (g$scenario - 1),
                            p_ssb_below_bpa = 0.5, ssb_median = 1.7, ssb_lower = 1.1,
                            ssb_upper = 2.2),
                 file.path(dir, sprintf("risk-%d.csv", b)))
    write_tidy(data.frame(scenario = seq_len(S), label = labels, advice_year = 2005L,
                          catch = c(320, 150), catch_unit = "t", f = c(0.3, 0.1),
                          ssb_next = 1.9, ssb_change_pct = 2.5, tac_change_pct = -1,
                          p_ssb_below_blim_next = if (blim) 0 else NA, max_p_ssb_below_blim = if (blim) 0.25 else NA,
                          max_p_year = if (blim) 2006L else NA, rebuild_year = c(2004L, NA)),
               file.path(dir, sprintf("options-%d.csv", b)))
    m <- data.frame(table = rep(c("p_green", if (blim) "p_ssb_below_blim"), each = S),
                    scenario = seq_len(S), label = labels)
    for (y in proj) m[[as.character(y)]] <- 0.5
    write_tidy(m, file.path(dir, sprintf("matrix-%d.csv", b)))
    write_tidy(data.frame(scenario = seq_len(S), label = labels, year = last_p, runs = boots,
                          green = c(0.5, 1), orange = c(0.25, 0), yellow = c(0.25, 0), red = 0),
               file.path(dir, sprintf("quadrants-%d.csv", b)))
  }
  sr <- expand.grid(run = runs, box = seq_len(boxes))
  write_tidy(data.frame(sr, sr_type = 0, parm_1 = 1000, parm_2 = 0, std_dev = 0.4, rho = 0),
             file.path(dir, "sr-params.csv"))
  sel <- expand.grid(age = 1:4, run = runs, fleet = 0:1, box = seq_len(boxes))
  write_tidy(data.frame(box = sel$box, fleet = sel$fleet, age = sel$age, run = sel$run,
                        selectivity = c(0.5, 1, 1, 1)),
             file.path(dir, "selectivity.csv"))
  count_rows(dir)
}

# Ends run-info.csv with the rows of every tidy file in `dir` and, last, its own, as
# hakecast-report does; again after a test changes which files there are.
count_rows <- function(dir) {
  path <- file.path(dir, "run-info.csv")
  info <- utils::read.csv(path, colClasses = "character", na.strings = character(0))
  info <- info[!startsWith(info$key, "rows_"), ]
  files <- setdiff(list.files(dir, pattern = "[.]csv([.]gz)?$"), "run-info.csv")
  rows <- vapply(files, function(f) {
    con <- if (grepl("[.]gz$", f)) gzfile(file.path(dir, f)) else file(file.path(dir, f))
    on.exit(close(con))
    length(readLines(con)) - 1L
  }, integer(1))
  write_tidy(data.frame(key = c(info$key, paste0("rows_", files), "rows_run-info.csv"),
                        value = c(info$value, rows, nrow(info) + length(files) + 1L)), path)
  invisible(dir)
}

# Replaces a file by its gzip-compressed form, NAME.gz.
gzip_file <- function(path) {
  bytes <- readBin(path, "raw", file.size(path))
  con <- gzfile(paste0(path, ".gz"), "wb")
  writeBin(bytes, con)
  close(con)
  unlink(path)
}

# Keeps the first `n` bytes of a file.
cut_file <- function(path, n) {
  writeBin(readBin(path, "raw", file.size(path))[seq_len(n)], path)
}

# A fresh folder under the session's temporary folder.
scratch_dir <- function(tag) {
  d <- tempfile(paste0("hakecastr-", tag, "-"))
  dir.create(d, recursive = TRUE)
  d
}
