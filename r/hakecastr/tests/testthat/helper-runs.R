# Small runs made by the tests themselves: new-hakecast projects a four-age stock (assessed
# 2001-2003, projected to 2010), then hakecast-report writes its tidy exports. The programs are
# found through HAKE_BIN (or HAKECAST_BIN, a folder) or PATH.

programs <- function() {
  c(new = find_program("new-hakecast"), report = find_program("hakecast-report"))
}

skip_without_programs <- function() {
  p <- programs()
  if (!all(nzchar(p)))
    skip(paste("new-hakecast and hakecast-report not found: set HAKE_BIN to the folder that",
               "holds them (e.g. build/gcc) or put them on PATH"))
}

stock_join <- function(v) paste0(" ", format(v, scientific = FALSE, trim = TRUE), collapse = "")

# The input files of the stock: one box, or two sexes of one stock; `boots` bootstrap runs
# with recruitment deviations of standard deviation `sigma`; one scenario per F in `fs`; the
# fractions of the catch discarded at age `discards`.
stock_files <- function(boots, sexes = FALSE, sigma = 0.4, fs = c(0.3, 0.05), last = 2010L,
                        discards = c(0, 0, 0, 0)) {
  first <- 2001L
  last_a <- 2003L
  boxes <- if (sexes) 2L else 1L
  numbers <- function(y) {
    i <- y - first
    c(1000 + 10 * i, 700 - 20 * i, 450 - 15 * i, 600 - 25 * i)
  }
  weights <- c(0.2, 0.5, 0.9, 1.4)
  ctl <- c("# hakecastr test stock", if (sexes) 3 else 1, boxes, boots, 80, -7, 0, 1,
           if (sexes) 1 else 0, 0.5, 2, paste(first, last_a, last),
           if (sexes) "1 4 4" else "1 4", "0 0", paste(first, last_a, first, last_a), 1)
  for (b in seq_len(boxes))
    ctl <- c(ctl, 1, "6.0", "1 1 1 1", "1 50 0.2 0 1 1e-5 3 0 0", "1 50 0.2 0 1 1e-5 3 6 0")
  ctl <- c(ctl, "0 proj.scn", "0 naa.txt", "0 faa.txt", "0 waa.txt", "0 caa.txt", "0 m.txt",
           "0 selmod.txt", "0 sr.txt", "-1 none", "0 discard.txt")
  naa <- faa <- waa <- caa <- dis <- sel <- m <- character(0)
  for (b in seq_len(boxes)) {
    for (y in first:last_a) {
      naa <- c(naa, paste0(" ", b, " ", y, stock_join(numbers(y))))
      faa <- c(faa, paste0(" ", b, " ", y, stock_join(c(0.1, 0.25, 0.3, 0.3))))
      caa <- c(caa, paste0(" ", b, " 1 ", y, " 80 140 110 150"))
      dis <- c(dis, paste0(" ", b, " 1 ", y, stock_join(discards)))
    }
    for (g in 0:1) for (y in first:last_a)
      waa <- c(waa, paste0(" ", b, " ", g, " ", y, stock_join(weights)))
    sel <- c(sel, paste0(" ", b, " 1 0.5 1 1 1"))
    m <- c(m, paste0(" ", b, " 0.2 0.2 0.2 0.2"))
  }
  proj <- last - last_a
  scn <- length(fs)
  # Catch limit, then F; in a sex-specific run box 2's entries are 0 and it fishes at box 1's F.
  record <- function(v) {
    vals <- c(v, rep(0, boxes - 1L))
    c(paste0(seq_len(boxes), " 1", vapply(vals, function(x)
      strrep(paste0(" ", format(x, scientific = FALSE)), proj), "")), "0")
  }
  for (f in fs) scn <- c(scn, record(1e6), record(f))
  list("proj.ctl" = ctl, "proj.scn" = scn, "naa.txt" = naa, "faa.txt" = faa, "waa.txt" = waa,
       "caa.txt" = caa, "discard.txt" = dis, "m.txt" = m, "selmod.txt" = sel,
       "sr.txt" = paste0(" 1 0 1000 0.0 ", sigma, " 0.0 0.0"))
}

# Runs the stock and its report once per session and case; returns the run folder.
run_cache <- new.env()
made_run <- function(case = c("one_box", "two_box", "one_boot", "fbar")) {
  case <- match.arg(case)
  if (!is.null(run_cache[[case]])) return(run_cache[[case]])
  skip_without_programs()
  files <- switch(case,
    one_box = stock_files(boots = 12L),
    two_box = stock_files(boots = 5L, sexes = TRUE, fs = c(0.3, 0.1, 0.05)),
    one_boot = stock_files(boots = 1L, fs = 0.2),
    fbar = stock_files(boots = 12L, discards = c(0.4, 0.2, 0.1, 0)))
  # The fbar case asks the program for the advice tables (Fbar over ages 2-3, discards, catch)
  # of a stock whose young fish are partly discarded.
  # It is given discard weights at age, lighter than the landed fish.
  if (case == "fbar")
    files[["dw.txt"]] <- paste0(" 1 1 ", 2001:2003, " 0.1 0.3 0.6 1.0")
  program_args <- if (case == "fbar") c("--fbar", "2-3", "--discard-weights", "dw.txt") else character()
  dir <- scratch_dir(case)
  for (name in names(files)) writeLines(files[[name]], file.path(dir, name))
  # A sex-specific run shows a notice and waits for ENTER.
  writeLines(c("proj.ctl", if (case == "two_box") ""), file.path(dir, "answers.txt"))
  p <- programs()
  old <- setwd(dir)
  on.exit(setwd(old))
  console <- suppressWarnings(system2(p[["new"]], program_args, stdin = "answers.txt", stdout = TRUE,
                                      stderr = TRUE))
  status <- attr(console, "status")
  if (!is.null(status) && status != 0 || any(grepl("ERROR", console)))
    stop("new-hakecast failed in ", dir, ":\n", paste(console, collapse = "\n"))
  writeLines(console, "console.txt")
  labels <- if (case == "two_box") c("F 0.3", "F 0.1, \"low\"", "F 0.05") else
    c("F 0.3, status quo", "F 0.05")[seq_len(if (case == "one_boot") 1L else 2L)]
  writeLines(labels, "labels.txt")
  run_cache[[case]] <- list(dir = dir, labels = labels,
                            args = c("--control", file.path(dir, "proj.ctl"),
                                     "--labels", file.path(dir, "labels.txt"),
                                     "--blim", "1.4", "--bpa", "1.7",
                                     if (case == "fbar") c("--console", file.path(dir, "console.txt"),
                                                           "--discard-weights", "dw.txt",
                                                           "--fmsy", "0.2", "--fpa", "0.25",
                                                           "--flim", "0.35")))
  run_cache[[case]]
}

# The run of a case read through read_run, the report made by read_run itself.
read_case <- function(case) {
  r <- made_run(case)
  if (is.null(run_cache[[paste0(case, "_read")]]))
    run_cache[[paste0(case, "_read")]] <- read_run(r$dir, report = programs()[["report"]],
                                                   report_args = r$args, quiet = TRUE)
  run_cache[[paste0(case, "_read")]]
}

# A per-run table (.OUT) read on its own: scenario, run and the values of each record.
read_out_table <- function(path, values) {
  tokens <- scan(path, what = "", quiet = TRUE)
  width <- values + 2L
  stopifnot(length(tokens) %% width == 0L)
  m <- matrix(tokens, ncol = width, byrow = TRUE)
  list(scenario = as.integer(m[, 1]), run = as.integer(m[, 2]),
       values = matrix(as.numeric(m[, -(1:2), drop = FALSE]), nrow = nrow(m)))
}
