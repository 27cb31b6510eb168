# read_run: a finished run, as the tidy files of hakecast-report, into one list of data frames.
# The report is the one place that knows the programs' fixed layouts; this side only checks
# that what it reads is complete and of the layout it expects.

#' @export
read_run <- function(dir, report = NULL, partial = FALSE, report_args = character(),
                     quiet = FALSE) {
  if (!is.character(dir) || length(dir) != 1L || is.na(dir))
    stop("read_run: dir must be one folder name", call. = FALSE)
  if (!dir.exists(dir)) stop("read_run: no such folder: ", dir, call. = FALSE)
  if (!is.logical(partial) || length(partial) != 1L || is.na(partial))
    stop("read_run: partial must be TRUE or FALSE", call. = FALSE)
  folder <- tidy_folder(dir, report_args)
  if (is.null(folder) || length(report_args) > 0) {
    folder <- make_report(dir, report, partial, report_args, quiet)
  } else if (!partial) {
    refuse_if_stale(dir, folder)
  }
  read_tidy(folder, partial)
}

# A report older than the run's tables is from an earlier projection in the same folder, and one
# beside a RUN-INCOMPLETE marker from before a run that did not finish: neither describes the
# tables that are there now.
refuse_if_stale <- function(dir, folder) {
  info <- file.path(folder, "run-info.csv")
  hint <- paste0("make the report again with read_run(dir, report_args = ...), or give ",
                 "partial = TRUE to read it as it is")
  marker <- file.path(dir, "RUN-INCOMPLETE")
  if (file.exists(marker))
    stop(marker, ": the run in ", dir, " did not finish, so ", info, " is not its report; ",
         hint, call. = FALSE)
  tables <- list.files(dir, pattern = "[.]OUT$", full.names = TRUE)
  if (length(tables) == 0) return(invisible())
  times <- file.mtime(tables)
  newest <- which.max(times)
  if (times[newest] > file.mtime(info))
    stop(info, " is older than ", tables[newest], ": the report is from an earlier run in this ",
         "folder; ", hint, call. = FALSE)
  invisible()
}

# The folder holding run-info.csv: `dir` itself, its report/ folder, or the --out folder of the
# report arguments; NULL when none has one yet.
tidy_folder <- function(dir, report_args = character()) {
  out <- report_out(dir, report_args)
  for (d in c(dir, out)) if (file.exists(file.path(d, "run-info.csv"))) return(d)
  NULL
}

# Where hakecast-report writes when given `report_args` for the run in `dir`.
report_out <- function(dir, report_args) {
  i <- which(report_args == "--out")
  if (length(i) > 0 && i[1] < length(report_args)) return(report_args[i[1] + 1L])
  eq <- grep("^--out=", report_args, value = TRUE)
  if (length(eq) > 0) return(sub("^--out=", "", eq[1]))
  file.path(dir, "report")
}

# The hakecast-report program: `report` (the program or its folder), else the folder in HAKE_BIN
# (or HAKECAST_BIN), else PATH. "" when none is found.
find_report <- function(report = NULL) {
  exe <- "hakecast-report"
  if (!is.null(report)) {
    if (dir.exists(report)) report <- file.path(report, exe)
    if (!file.exists(report)) stop("read_run: no hakecast-report at ", report, call. = FALSE)
    return(normalizePath(report))
  }
  find_program(exe)
}

# A program of the project from the folder in HAKE_BIN or HAKECAST_BIN, else from PATH.
find_program <- function(exe) {
  for (var in c("HAKE_BIN", "HAKECAST_BIN")) {
    bin <- Sys.getenv(var)
    if (nzchar(bin) && file.exists(file.path(bin, exe)))
      return(normalizePath(file.path(bin, exe)))
  }
  unname(Sys.which(exe))
}

# Runs hakecast-report on the run in `dir`; returns the folder it wrote.
make_report <- function(dir, report, partial, report_args, quiet) {
  if (!file.exists(file.path(dir, "SSBIO-1.OUT")) && !file.exists(file.path(dir, "RUN-INCOMPLETE")))
    stop(file.path(dir, "SSBIO-1.OUT"), ": missing: ", dir, " holds no hakecast run ",
         "(no per-run tables) and no tidy exports (run-info.csv)", call. = FALSE)
  exe <- find_report(report)
  if (!nzchar(exe))
    stop(file.path(dir, "report", "run-info.csv"), ": missing, and hakecast-report was not ",
         "found to write it: give read_run(dir, report = \"/path/to/hakecast-report\"), set ",
         "HAKE_BIN to its folder, or put it on PATH", call. = FALSE)
  args <- c(report_args, if (partial && !"--partial" %in% report_args) "--partial", dir)
  if (!quiet)
    message("hakecastr: running ", paste(shQuote(c(exe, args)), collapse = " "))
  out <- suppressWarnings(system2(exe, shQuote(args), stdout = TRUE, stderr = TRUE))
  status <- attr(out, "status")
  if (!is.null(status) && status != 0) {
    hint <- report_hint(out, partial)
    stop("hakecast-report stopped (exit status ", status, "):\n", paste(out, collapse = "\n"),
         hint, call. = FALSE)
  }
  folder <- report_out(dir, report_args)
  if (!file.exists(file.path(folder, "run-info.csv")))
    stop(file.path(folder, "run-info.csv"), ": missing after hakecast-report ran; is ", exe,
         " a version that writes tidy exports?", call. = FALSE)
  folder
}

# Advice after hakecast-report's own message, for what it stopped on: a run that did not finish
# (partial = TRUE reads what it wrote) or Fbar tables whose ages it was not told (the report
# arguments give them); nothing for the rest, whose message says what to change.
report_hint <- function(out, partial) {
  said <- paste(out, collapse = "\n")
  if (!partial && grepl("Give --partial", said, fixed = TRUE))
    return(paste0("\n(if the run did not finish and you want what it wrote, use ",
                  "read_run(dir, partial = TRUE))"))
  if (grepl("ages are not known", said, fixed = TRUE))
    return(paste0("\n(the run was made with --fbar: give the report its Fbar ages as the run was ",
                  "given them, e.g. read_run(dir, report_args = c(\"--fbar\", \"2-6\", ",
                  "\"--control\", \"CONTROL_FILE\")), or its console log with ",
                  "report_args = c(\"--console\", \"LOG_FILE\"))"))
  ""
}

# Reads every tidy file of the report folder. run-info.csv counts the rows of each file the
# report wrote; every one of them is checked whole against its count, also those this reader
# does not otherwise read, and a file it reads must be one of them.
read_tidy <- function(folder, partial = FALSE) {
  info_path <- file.path(folder, "run-info.csv")
  info <- read_info(info_path)
  if (info$partial && !partial)
    stop(info_path, ": partial run (the run did not finish); use ",
         "read_run(dir, partial = TRUE) to read what it wrote", call. = FALSE)
  run <- list(info = info, folder = normalizePath(folder))
  # The name the report wrote a file under (NAME, or NAME.gz for a large run); NULL when
  # run-info.csv lists neither.
  listed <- function(name) {
    for (n in c(name, paste0(name, ".gz"))) if (n %in% names(info$rows)) return(n)
    for (n in c(name, paste0(name, ".gz")))
      if (file.exists(file.path(folder, n)))
        file_error(file.path(folder, n), "is not one of the files ", info_path, " counts (left ",
                   "from another report?)")
    NULL
  }
  read_listed <- function(name, layout, required) {
    n <- listed(name)
    if (is.null(n)) {
      if (required) file_error(info_path, "counts no rows for ", name, ", a file every report has")
      return(NULL)
    }
    read_layout(file.path(folder, n), layout$columns, layout$rest, isTRUE(layout$rest_optional),
                rows = info$rows[[n]])
  }
  for (kind in names(box_layouts)) {
    layout <- box_layouts[[kind]]
    frames <- lapply(seq_len(info$boxes), function(b) {
      d <- read_listed(sprintf(layout$file, b), layout, layout$required)
      if (is.null(d)) return(NULL)
      path <- file.path(folder, sprintf(layout$file, b))
      check_box_file(kind, d, b, info, path)
      if (kind == "matrix") d <- matrix_long(d, info, path)
      if (!"box" %in% names(d)) d <- cbind(box = rep(b, nrow(d)), d)
      d
    })
    frames <- frames[!vapply(frames, is.null, logical(1))]
    run[[kind]] <- if (length(frames) == 0) NULL else do.call(rbind, frames)
  }
  # The report writes these only when the run has the tables they come from (SR_PARMS.OUT;
  # sel.OUT and the inputs with the control file): absent files give no data frame.
  for (kind in names(run_layouts)) {
    layout <- run_layouts[[kind]]
    run[[kind]] <- read_listed(layout$file, layout, FALSE)
  }
  # Files this reader has no layout for (of a newer report) are still checked whole.
  known <- c(unlist(lapply(box_layouts, function(l) sprintf(l$file, seq_len(info$boxes)))),
             vapply(run_layouts, function(l) l$file, ""))
  for (n in setdiff(names(info$rows), c(known, paste0(known, ".gz")))) {
    plain <- whole_text(file.path(folder, n), info$rows[[n]])
    if (plain != file.path(folder, n)) unlink(plain)
  }
  run$advice <- advice_frame(run$tables)
  structure(run, class = "hakecast_run")
}

# The advice tables side by side, one row per box, scenario, run and year: fbar, fbar_landed,
# landings (YIELD), discards, catch; NULL when the run has none.
advice_frame <- function(t) {
  if (is.null(t) || !any(t$class == "FBART")) return(NULL)
  key <- c("box", "scenario", "label", "run", "year")
  out <- t[t$class == "YIELD", c(key, "value")]
  names(out)[names(out) == "value"] <- "landings"
  for (cls in advice_classes) {
    d <- t[t$class == cls, c(key, "value")]
    names(d)[names(d) == "value"] <- c(FBART = "fbar", FBARL = "fbar_landed", DISCW = "discards",
                                       CATCH = "catch")[[cls]]
    out <- merge(out, d, by = key, sort = FALSE)
  }
  out <- out[order(out$box, out$scenario, out$run, out$year),
             c(key, "fbar", "fbar_landed", "landings", "discards", "catch")]
  rownames(out) <- NULL
  out
}

# run-info.csv into typed fields.
read_info <- function(path) {
  kv <- read_keys(path)
  missing <- setdiff(info_keys, names(kv))
  if (length(missing) > 0) file_error(path, "key '", missing[1], "' missing")
  whole <- function(key, missing_ok = FALSE) {
    if (missing_ok && (!key %in% names(kv) || is.na(kv[[key]]))) return(NA_integer_)
    v <- suppressWarnings(as.numeric(kv[[key]]))
    if (is.na(v) || v != trunc(v)) file_error(path, key, " is '", kv[[key]], "', not a whole number")
    as.integer(v)
  }
  if (is.na(kv[["first_year"]]))
    file_error(path, "first_year is NA: the report did not know the calendar years (give ",
               "hakecast-report the run's control file with --control)")
  if (!kv[["partial"]] %in% c("yes", "no"))
    file_error(path, "partial is '", kv[["partial"]], "', not yes or no")
  info <- list(
    first_year = whole("first_year"),
    last_assessment_year = whole("last_assessment_year", missing_ok = TRUE),
    first_projection_year = whole("first_projection_year", missing_ok = TRUE),
    last_projection_year = whole("last_projection_year"),
    # The recruitment years of the spawner-recruit relation (NA without the control file, or
    # from a report before they were written).
    recruitment_years = c(whole("recruitment_first_year", missing_ok = TRUE),
                          whole("recruitment_last_year", missing_ok = TRUE)),
    ci = suppressWarnings(as.numeric(kv[["ci"]])), boxes = whole("boxes"),
    bootstrap_runs = whole("bootstrap_runs"), scenarios = whole("scenarios"),
    partial = kv[["partial"]] == "yes", program = kv[["program"]],
    control_file = kv[["control_file"]])
  # Without the control file the report does not know the last assessment year and treats
  # every year as a projection year; it then names the first projection year.
  if (is.na(info$first_projection_year)) {
    if (is.na(info$last_assessment_year))
      file_error(path, "neither last_assessment_year nor first_projection_year is given")
    info$first_projection_year <- info$last_assessment_year + 1L
  }
  if (info$first_projection_year < info$first_year ||
      info$first_projection_year > info$last_projection_year + 1L)
    file_error(path, "first_projection_year ", info$first_projection_year, " lies outside the years ",
               info$first_year, " to ", info$last_projection_year)
  if (is.na(info$ci) || info$ci <= 0 || info$ci > 100)
    file_error(path, "ci is '", kv[["ci"]], "', not a level in percent")
  if (!info$boxes %in% 1:2) file_error(path, "boxes is ", info$boxes, ", not 1 or 2")
  label_keys <- paste0("label_", seq_len(info$scenarios))
  if (any(!label_keys %in% names(kv)))
    file_error(path, "key '", setdiff(label_keys, names(kv))[1], "' missing")
  info$labels <- unname(kv[label_keys])
  unit_keys <- grep("^unit_", info_keys, value = TRUE)
  info$units <- stats::setNames(unname(kv[unit_keys]), sub("^unit_", "", unit_keys))
  level <- function(key) {
    if (!key %in% names(kv) || is.na(kv[[key]])) return(NA_real_)
    v <- suppressWarnings(as.numeric(kv[[key]]))
    if (is.na(v)) file_error(path, key, " is '", kv[[key]], "', not a number")
    v
  }
  boxes <- seq_len(info$boxes)
  info$reference <- data.frame(
    box = boxes,
    blim = vapply(boxes, function(b) level(paste0("blim_", b)), numeric(1)),
    bpa = vapply(boxes, function(b) level(paste0("bpa_", b)), numeric(1)),
    btrigger = vapply(boxes, function(b) level(paste0("btrigger_", b)), numeric(1)),
    fmsy = vapply(boxes, function(b) level(paste0("fmsy_", b)), numeric(1)),
    fpa = vapply(boxes, function(b) level(paste0("fpa_", b)), numeric(1)),
    flim = vapply(boxes, function(b) level(paste0("flim_", b)), numeric(1)),
    basis = vapply(boxes, function(b) {
      v <- kv[paste0("decision_basis_", b)]
      if (is.na(v)) "own" else unname(v)
    }, character(1)),
    stringsAsFactors = FALSE)
  info$fbar_ages <- if ("fbar_first_age" %in% names(kv))
    c(whole("fbar_first_age"), whole("fbar_last_age")) else NULL
  # Rows of each tidy file the report wrote, by file name (run-info.csv's own was checked as
  # it was read).
  counts <- grep("^rows_", names(kv), value = TRUE)
  counts <- setdiff(counts, "rows_run-info.csv")
  info$rows <- stats::setNames(vapply(counts, function(k) whole(k), integer(1)),
                               sub("^rows_", "", counts))
  info$keys <- kv
  info
}

# Checks that a box's file belongs to that box and, for a finished run, holds every row the
# run-info promises: a file cut at a line end is caught here.
check_box_file <- function(kind, d, b, info, path) {
  if ("box" %in% names(d) && any(d$box != b, na.rm = TRUE) || "box" %in% names(d) && anyNA(d$box))
    file_error(path, "holds rows of box ", setdiff(unique(d$box), b)[1], ", not only box ", b)
  if (info$partial) return(invisible())
  runs <- info$bootstrap_runs + 1L
  years <- info$last_projection_year - info$first_year + 1L
  proj <- info$last_projection_year - info$first_projection_year + 1L
  S <- info$scenarios
  expect_rows <- function(n, want, what) {
    if (n != want)
      file_error(path, "holds ", n, " rows", what, ", expected ", want,
                 " from run-info.csv (file cut short, or from another run?)")
  }
  switch(kind,
    tables = {
      advice <- any(d$class %in% advice_classes)
      for (cls in c(year_classes, if (advice) advice_classes))
        expect_rows(sum(d$class == cls), S * runs * years,
                    paste0(" of class ", cls, " (", S, " scenarios x ", runs, " runs x ",
                           years, " years)"))
      if (!all(d$class %in% c(class_codes, advice_classes)))
        file_error(path, "unknown class '", setdiff(d$class, c(class_codes, advice_classes))[1], "'")
      fc <- sum(d$class == "Fcurr")
      if (fc == 0 || fc %% runs != 0)
        file_error(path, "holds ", fc, " rows of class Fcurr, not a whole number of fleets x ",
                   runs, " runs")
    },
    benchmarks = {
      expect_rows(nrow(d), runs, paste0(" (one per run, ", runs, " runs)"))
      if (!identical(d$run, seq(0L, runs - 1L))) file_error(path, "runs are not 0 to ", runs - 1L)
    },
    decision = , risk = expect_rows(nrow(d), S * proj, paste0(" (", S, " scenarios x ", proj,
                                                               " projection years)")),
    options = {
      extra <- setdiff(names(d), names(box_layouts$options$columns))
      if (length(extra) > 0 && !identical(extra, option_advice_columns))
        file_error(path, "columns after rebuild_year are '", paste(extra, collapse = ","),
                   "', not ", paste(option_advice_columns, collapse = ","))
      expect_rows(nrow(d), S, " (one per scenario)")
    },
    quadrants = expect_rows(nrow(d), S, " (one per scenario)"),
    matrix = {
      if (!"p_green" %in% d$table) file_error(path, "has no rows of table p_green")
      if (!all(d$table %in% names(matrix_tables)))
        file_error(path, "unknown table '", setdiff(d$table, names(matrix_tables))[1], "'")
      for (t in unique(d$table)) expect_rows(sum(d$table == t), S, paste0(" of table ", t))
      if (ncol(d) - 3L != proj)
        file_error(path, "has ", ncol(d) - 3L, " year columns, expected ", proj,
                   " projection years")
    })
  invisible()
}

# The strategy matrices from one row per scenario to one row per scenario and year.
matrix_long <- function(d, info, path) {
  cols <- names(d)[-(1:3)]
  years <- as.character(seq(info$first_projection_year, info$last_projection_year))
  if (!identical(cols, years))
    file_error(path, "year columns '", paste(cols, collapse = ","), "' are not the projection ",
               "years ", years[1], " to ", years[length(years)])
  years <- as.integer(years)
  long <- data.frame(
    table = rep(d$table, times = length(cols)), scenario = rep(d$scenario, times = length(cols)),
    label = rep(d$label, times = length(cols)), year = rep(years, each = nrow(d)),
    value = unlist(d[cols], use.names = FALSE), stringsAsFactors = FALSE)
  long[order(match(long$table, names(matrix_tables)), long$scenario, long$year), , drop = FALSE]
}

#' @export
print.hakecast_run <- function(x, ...) {
  i <- x$info
  cat("hakecast run", if (i$partial) "(partial)", "read from", x$folder, "\n")
  cat(" ", i$boxes, if (i$boxes == 1) "box," else "boxes,", i$scenarios,
      if (i$scenarios == 1) "scenario," else "scenarios,", i$bootstrap_runs,
      "bootstrap runs, years", i$first_year, "to", i$last_projection_year,
      "(projection from", paste0(i$first_projection_year, "),"), "ci", paste0(i$ci, "%"), "\n")
  cat("  scenarios:", paste0(seq_along(i$labels), " ", i$labels, collapse = "; "), "\n")
  cat("  units: SSB", i$units[["ssb"]], "| yield", i$units[["yield"]], "| recruits",
      i$units[["recruits"]], "| F", i$units[["f"]], "\n")
  frames <- setdiff(names(x), c("info", "folder"))
  cat("  data frames:", paste0(frames, " (", vapply(frames, function(f) nrow(x[[f]]), 1L), ")",
                               collapse = ", "), "\n")
  invisible(x)
}
