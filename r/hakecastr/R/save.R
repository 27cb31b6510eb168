# save_figures: every standard figure of a run under the names the report's index page shows.

#' @export
save_figures <- function(run, dir, format = "png", dpi = 150) {
  check_run(run, "save_figures")
  format <- unique(format)
  known <- c("png", "pdf")
  if (!is.character(format) || length(format) == 0L || !all(format %in% known))
    stop("save_figures: format ", paste(format(setdiff(format, known)), collapse = ", "),
         " is not one of ", paste(known, collapse = ", "), call. = FALSE)
  if (!dir.exists(dir) && !dir.create(dir, recursive = TRUE))
    stop("save_figures: cannot create the folder ", dir, call. = FALSE)
  written <- character(0)
  for (figure in figure_list(run)) {
    for (fmt in format) {
      path <- file.path(dir, paste0(figure$name, ".", fmt))
      save_one(figure$plot(), path, fmt, figure$width, figure$height, dpi)
      written <- c(written, path)
    }
  }
  invisible(written)
}

# Every figure of the run: file stem, a function drawing it, and its size in inches.
figure_list <- function(run) {
  info <- run$info
  n <- info$scenarios
  cols <- min(3L, n)
  rows <- ceiling(n / 3)
  years <- info$last_projection_year - info$first_projection_year + 1L
  out <- list()
  add <- function(name, plot, width, height)
    out[[length(out) + 1L]] <<- list(name = name, plot = plot, width = width, height = height)
  for (b in seq_len(info$boxes)) {
    local({
      box <- b
      for (sc in seq_len(n)) {
        local({
          scenario <- sc
          add(sprintf("summary-%d-%d", box, scenario),
              function() plot_summary(run, scenario, box), 9, 6.8)
        })
      }
      # The stock-recruitment plot needs the age of recruitment (selectivity.csv).
      if (!is.na(first_age(run, box)))
        add(sprintf("sr-%d", box), function() plot_sr(run, box), 8.5, 6)
      add(sprintf("kobe-%d", box), function() plot_kobe(run, box),
          1.0 + 3.6 * cols, 1.9 + 3.4 * rows)
      if (!is.null(run$risk) && any(run$risk$box == box))
        add(sprintf("risk-%d", box), function() plot_risk(run, box),
            10 + 0.08 * max(nchar(info$labels)), 4.6)
      tables <- length(unique(run$matrix$table[run$matrix$box == box]))
      add(sprintf("matrix-%d", box), function() plot_matrix(run, box),
          max(7, 2.4 + 0.08 * max(nchar(info$labels)) + 0.55 * years),
          1.9 + tables * (0.9 + 0.42 * n))
    })
  }
  out
}

# Draws into a temporary file beside `path` and renames it when complete.
save_one <- function(plot, path, format, width, height, dpi) {
  tmp <- file.path(dirname(path), paste0(".", basename(path), ".tmp"))
  on.exit(if (file.exists(tmp)) unlink(tmp))
  if (format == "png") {
    grDevices::png(tmp, width = width, height = height, units = "in", res = dpi)
  } else {
    grDevices::pdf(tmp, width = width, height = height, useDingbats = FALSE)
  }
  ok <- FALSE
  tryCatch({
    print(plot)
    ok <- TRUE
  }, finally = grDevices::dev.off())
  if (!ok || !file.exists(tmp) || file.size(tmp) == 0)
    stop("save_figures: could not draw ", path, call. = FALSE)
  if (!file.rename(tmp, path)) stop("save_figures: cannot write ", path, call. = FALSE)
  invisible(path)
}
