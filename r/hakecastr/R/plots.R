# The standard figures of a run, each a ggplot object that users can restyle and combine.

# --- checks shared by the figures -------------------------------------------------------------

check_run <- function(run, fn) {
  if (!inherits(run, "hakecast_run"))
    stop(fn, ": run must be what read_run() returns", call. = FALSE)
}

check_box <- function(run, box, fn) {
  have <- seq_len(run$info$boxes)
  if (!is.numeric(box) || length(box) != 1L || is.na(box) || !box %in% have)
    stop(fn, ": box ", paste(format(box), collapse = ", "), " is not in this run; it has ",
         if (length(have) == 1L) "box 1 only" else "boxes 1 and 2", call. = FALSE)
  as.integer(box)
}

# Scenario numbers from numbers or labels; NULL means all of them.
pick_scenarios <- function(run, scenario, fn) {
  labels <- run$info$labels
  have <- seq_along(labels)
  if (is.null(scenario)) return(have)
  idx <- if (is.character(scenario)) match(scenario, labels) else
    ifelse(scenario %in% have, scenario, NA)
  if (length(scenario) == 0L || anyNA(idx))
    stop(fn, ": scenario ", paste(format(scenario[is.na(idx)]), collapse = ", "),
         " is not in this run; it has ", paste0(have, " (", labels, ")", collapse = ", "),
         call. = FALSE)
  as.integer(idx)
}

check_class <- function(run, class, box, fn) {
  have <- intersect(year_classes, unique(run$tables$class[run$tables$box == box]))
  if (!is.character(class) || length(class) != 1L || !class %in% have)
    stop(fn, ": class ", paste(format(class), collapse = ", "), " is not in this run; it has ",
         paste(have, collapse = ", "), call. = FALSE)
  class
}

# --- shared pieces ---------------------------------------------------------------------------

# Facet titles in scenario order: the label, with the number when labels repeat.
scenario_titles <- function(run, scenario) {
  labels <- run$info$labels
  titles <- if (anyDuplicated(labels)) paste0(seq_along(labels), ": ", labels) else labels
  factor(titles[scenario], levels = titles)
}

unit_of <- function(units, what) {
  u <- unique(units[!is.na(units)])
  if (length(u) == 0L) "unit not given" else paste(u, collapse = " / ")
}

axis_title <- function(what, unit) paste0(what, " (", unit, ")")

# Whole years only on a year axis.
year_breaks <- function(limits) {
  b <- pretty(limits)
  b[b == round(b)]
}

# Large numbers with thousands separators, no scientific notation.
plain_numbers <- function(x) {
  out <- format(x, big.mark = ",", scientific = FALSE, trim = TRUE, drop0trailing = TRUE)
  out[is.na(x)] <- ""
  out
}

percent <- function(x) {
  out <- paste0(format(100 * x, trim = TRUE, drop0trailing = TRUE), "%")
  out[is.na(x)] <- ""
  out
}

box_suffix <- function(run, box) if (run$info$boxes > 1L) paste0(", box ", box) else ""

partial_note <- function(run) if (run$info$partial) "partial run: " else ""

runs_phrase <- function(n) paste(n, if (n == 1L) "bootstrap run" else "bootstrap runs")

plot_theme <- function() {
  ggplot2::theme_bw(base_size = 11) +
    ggplot2::theme(legend.position = "bottom", panel.grid.minor = ggplot2::element_blank(),
                   panel.spacing.x = ggplot2::unit(1.4, "lines"),
                   plot.title = ggplot2::element_text(face = "bold"),
                   strip.text = ggplot2::element_text(face = "bold"))
}

# --- fan chart -------------------------------------------------------------------------------

#' @export
plot_fan <- function(run, class = "SSBIO", box = 1, scenario = NULL) {
  fn <- "plot_fan"
  check_run(run, fn)
  box <- check_box(run, box, fn)
  class <- check_class(run, class, box, fn)
  scen <- pick_scenarios(run, scenario, fn)
  info <- run$info
  t <- run$tables
  d <- t[t$box == box & t$class == class & t$scenario %in% scen, , drop = FALSE]
  if (nrow(d) == 0L)
    stop(fn, ": the run holds no ", class, " values for scenario ",
         paste(scen, collapse = ", "), call. = FALSE)
  bands <- fan_bands(d, info$ci)
  bands$scenario_title <- scenario_titles(run, bands$scenario)
  unit <- unit_of(d$unit)
  n_boot <- length(unique(d$run[d$run > 0]))
  ci_name <- paste0(format(info$ci), "% band")
  fills <- stats::setNames(c("#c6dbef", "#6baed6"), c(ci_name, "50% band"))
  lines <- c("median" = "solid", "run 0" = "dashed")
  long_bands <- rbind(
    data.frame(bands[c("scenario_title", "year")], lo = bands$lower, hi = bands$upper,
               band = ci_name),
    data.frame(bands[c("scenario_title", "year")], lo = bands$q25, hi = bands$q75,
               band = "50% band"))
  # An inner band only inside a wider one.
  if (info$ci <= 50) {
    long_bands <- long_bands[long_bands$band == ci_name, , drop = FALSE]
    fills <- fills[1]
  }
  long_bands$band <- factor(long_bands$band, levels = names(fills))
  long_lines <- rbind(
    data.frame(bands[c("scenario_title", "year")], value = bands$median, line = "median"),
    data.frame(bands[c("scenario_title", "year")], value = bands$run0, line = "run 0"))
  refs <- reference_lines(run, box, class)
  first <- info$first_year
  last_assessment <- info$first_projection_year - 1L
  shaded <- last_assessment >= first
  caption <- if (shaded)
    paste0("Grey: assessment years ", first, "-", last_assessment, "; white: projection to ",
           info$last_projection_year) else
    "Assessment and projection years not told apart (the report was made without --control)"
  # Assessment years shaded grey; reference lines under the bands and lines, so a projection
  # held at a reference level still shows; their labels on top.
  p <- ggplot2::ggplot() +
    ggplot2::annotate("rect", xmin = first - 0.5, xmax = max(first, last_assessment) + 0.5,
                      ymin = -Inf, ymax = Inf, fill = if (shaded) "grey90" else NA)
  if (nrow(refs) > 0L)
    p <- p + ggplot2::geom_hline(data = refs, ggplot2::aes(yintercept = value, colour = colour),
                                 linewidth = 0.5, linetype = "longdash")
  p <- p +
    ggplot2::geom_ribbon(data = long_bands,
                         ggplot2::aes(x = year, ymin = lo, ymax = hi, fill = band)) +
    ggplot2::geom_line(data = long_lines,
                       ggplot2::aes(x = year, y = value, linetype = line), colour = "#08306b")
  if (nrow(refs) > 0L)
    # On a pale box, so a line of data crossing the label leaves it readable.
    p <- p + ggplot2::geom_label(data = refs, ggplot2::aes(x = first, y = value, label = name,
                                                           colour = colour, vjust = vjust),
                                 hjust = 0, size = 3, fill = grDevices::adjustcolor("white", 0.75),
                                 label.size = 0, label.padding = ggplot2::unit(0.1, "lines")) +
      ggplot2::scale_colour_identity()
  p + ggplot2::facet_wrap(~scenario_title, ncol = min(3L, length(scen))) +
    ggplot2::scale_fill_manual(values = fills, name = NULL) +
    ggplot2::scale_linetype_manual(values = lines, name = NULL) +
    ggplot2::scale_x_continuous(breaks = year_breaks, expand = ggplot2::expansion(mult = 0.02)) +
    ggplot2::scale_y_continuous(labels = plain_numbers,
                                expand = ggplot2::expansion(mult = c(0, 0.05))) +
    ggplot2::expand_limits(y = 0) +
    ggplot2::labs(
      x = "Year", y = axis_title(class_names[[class]], unit),
      title = paste0(partial_note(run), class_names[[class]], box_suffix(run, box)),
      subtitle = paste0("Median and bands over ", runs_phrase(n_boot), "; run 0 dashed"),
      caption = caption) +
    plot_theme()
}

# Median, the ci band, the inner 50% band and run 0 for every scenario and year.
fan_bands <- function(d, ci) {
  run0 <- d[d$run == 0L, c("scenario", "year", "value")]
  boot <- d[d$run > 0L, , drop = FALSE]
  groups <- split(boot$value, paste(boot$scenario, boot$year))
  rows <- lapply(seq_len(nrow(run0)), function(i) {
    x <- groups[[paste(run0$scenario[i], run0$year[i])]]
    if (is.null(x)) x <- numeric(0)
    outer <- band(x, ci, run0$value[i])
    inner <- band(x, 50, run0$value[i])
    c(outer, q25 = inner[["lower"]], q75 = inner[["upper"]])
  })
  out <- cbind(run0[c("scenario", "year")], do.call(rbind, rows), run0 = run0$value)
  rownames(out) <- NULL
  out
}

# Horizontal reference lines of a class: the SSB levels given to the report, F at MSY of run 0.
reference_lines <- function(run, box, class) {
  none <- data.frame(name = character(0), value = numeric(0), colour = character(0),
                     vjust = numeric(0))
  if (class == "SSBIO") {
    r <- run$info$reference[run$info$reference$box == box, ]
    out <- data.frame(name = c("Blim", "Bpa", "MSY Btrigger"),
                      value = c(r$blim, r$bpa, r$btrigger),
                      colour = c("#cb181d", "#ec7014", "#238b45"))
    out <- out[!is.na(out$value), , drop = FALSE]
    # Levels that coincide (MSY Btrigger defaults to Bpa) share one line and one label.
    same <- duplicated(out$value)
    for (i in which(same)) {
      first <- match(out$value[i], out$value)
      out$name[first] <- paste(out$name[first], "=", out$name[i])
    }
    out <- out[!same, , drop = FALSE]
    # The lowest label under its line, the others above theirs: Blim and Bpa lie close.
    out$vjust <- if (nrow(out) > 1L) ifelse(out$value == min(out$value), 1.35, -0.35) else
      rep(-0.35, nrow(out))
    return(out)
  }
  if (class == "Fapex") {
    b <- run$benchmarks[run$benchmarks$box == box & run$benchmarks$run == 0L, ]
    if (nrow(b) == 1L && is.finite(b$F_MSY) && b$F_MSY > 0)
      return(data.frame(name = "F_MSY (run 0)", value = b$F_MSY, colour = "#238b45",
                        vjust = -0.35))
  }
  none
}

# --- Kobe plot -------------------------------------------------------------------------------

#' @export
plot_kobe <- function(run, box = 1, scenario = NULL) {
  fn <- "plot_kobe"
  check_run(run, fn)
  box <- check_box(run, box, fn)
  scen <- pick_scenarios(run, scenario, fn)
  k <- kobe_data(run, box, scen)
  given <- kobe_given(run, box)
  if (nrow(k$runs) == 0L)
    stop(fn, ": no run of box ", box, " has a positive SSB_MSY and F_MSY to compare with",
         call. = FALSE)
  last <- max(k$runs$year)
  final <- k$runs[k$runs$year == last & (k$runs$run > 0L | k$boots == 0L), , drop = FALSE]
  traj <- k$trajectory
  xmax <- 1.08 * max(2, final$b, traj$b, na.rm = TRUE)
  ymax <- 1.08 * max(2, final$f, traj$f, na.rm = TRUE)
  # First year labelled under its point, last year above, so short paths keep both readable.
  ends <- traj[traj$year %in% range(traj$year), , drop = FALSE]
  ends$vjust <- ifelse(ends$year == min(traj$year), 1.8, -0.8)
  quad <- k$quadrants
  p <- ggplot2::ggplot() +
    ggplot2::geom_rect(data = kobe_quadrants,
                       ggplot2::aes(xmin = xmin, xmax = xmax, ymin = ymin, ymax = ymax,
                                    fill = fill)) +
    ggplot2::scale_fill_identity() +
    ggplot2::geom_hline(yintercept = 1, colour = "grey40", linewidth = 0.3) +
    ggplot2::geom_vline(xintercept = 1, colour = "grey40", linewidth = 0.3) +
    ggplot2::geom_point(data = final, ggplot2::aes(x = b, y = f), shape = 21, size = 1.6,
                        fill = "white", colour = "grey25", alpha = 0.8) +
    ggplot2::geom_path(data = traj, ggplot2::aes(x = b, y = f), colour = "#08306b",
                       linewidth = 0.7) +
    ggplot2::geom_point(data = traj, ggplot2::aes(x = b, y = f), colour = "#08306b", size = 1.2) +
    ggplot2::geom_text(data = ends, ggplot2::aes(x = b, y = f, label = year, vjust = vjust),
                       size = 3, colour = "#08306b")
  if (!is.null(quad) && nrow(quad) > 0L)
    p <- p + ggplot2::geom_text(data = quad, ggplot2::aes(x = x, y = y, label = text,
                                                          hjust = hjust, vjust = vjust),
                                size = 3.2, fontface = "bold", colour = "grey15")
  p + ggplot2::facet_wrap(~scenario_title, ncol = min(3L, length(scen))) +
    ggplot2::coord_cartesian(xlim = c(0, xmax), ylim = c(0, ymax), expand = FALSE) +
    ggplot2::labs(
      x = if (given) "SSB / MSY Btrigger (ratio)" else "SSB / SSB_MSY (ratio)",
      y = if (!given) "F / F_MSY (ratio, apical F)" else if (!is.null(run$info$fbar_ages))
        paste0("Fbar(", paste(run$info$fbar_ages, collapse = "-"), ") / FMSY (ratio)")
      else "F / FMSY (ratio, apical F)",
      title = paste0(partial_note(run), "Kobe plot", box_suffix(run, box)),
      subtitle = paste0("Line: median of ", runs_phrase(k$boots), ", ",
                        min(traj$year), "-", max(traj$year), "; points: the runs in ", last),
      caption = paste0(if (given) "Each run against the given MSY Btrigger and FMSY" else
                         "Each run against its own SSB_MSY and F_MSY", "; corners: share of runs ",
                       "in each quadrant in ", last)) +
    plot_theme()
}

# The four quadrants: green, orange (F too high), yellow (SSB too low), red (both).
kobe_quadrants <- data.frame(name = c("green", "orange", "yellow", "red"),
                             xmin = c(1, 1, -Inf, -Inf), xmax = c(Inf, Inf, 1, 1),
                             ymin = c(-Inf, 1, -Inf, 1), ymax = c(1, Inf, 1, Inf),
                             fill = c("#a1d99b", "#fdd0a2", "#fff3a0", "#fcbba1"))

# Ratios of every run and year from the last assessment year on, the median trajectory per
# scenario, and the quadrant shares of the report placed in the panel corners.
# Whether the report judged the box by given reference points (MSY Btrigger and FMSY).
kobe_given <- function(run, box) {
  ref <- run$info$reference
  !is.null(ref$basis) && identical(ref$basis[ref$box == box], "given")
}

kobe_data <- function(run, box, scen) {
  info <- run$info
  t <- run$tables
  # From the last assessment year, where the projection starts.
  start <- max(info$first_year, info$first_projection_year - 1L)
  keep <- t$box == box & t$scenario %in% scen & t$year >= start
  given <- kobe_given(run, box)
  f_class <- if (given && any(t$class == "FBART")) "FBART" else "Fapex"
  ssb <- t[keep & t$class == "SSBIO", c("scenario", "run", "year", "value")]
  f <- t[keep & t$class == f_class, c("scenario", "run", "year", "value")]
  both <- merge(ssb, f, by = c("scenario", "run", "year"), suffixes = c("_ssb", "_f"))
  if (given) {
    # Every run against the given MSY Btrigger and FMSY, as the report's decision tables.
    ref <- info$reference[info$reference$box == box, ]
    ssbmsy <- rep(ref$btrigger, nrow(both))
    fmsy <- rep(ref$fmsy, nrow(both))
  } else {
    bench <- run$benchmarks[run$benchmarks$box == box, ]
    at <- match(both$run, bench$run)
    ssbmsy <- bench$SSB_MSY[at]
    fmsy <- bench$F_MSY[at]
  }
  ok <- is.finite(ssbmsy) & ssbmsy > 0 & is.finite(fmsy) & fmsy > 0
  runs <- data.frame(scenario = both$scenario[ok], run = both$run[ok], year = both$year[ok],
                     b = both$value_ssb[ok] / ssbmsy[ok], f = both$value_f[ok] / fmsy[ok])
  boots <- length(unique(runs$run[runs$run > 0L]))
  pool <- if (boots > 0L) runs[runs$run > 0L, ] else runs
  keys <- unique(pool[c("scenario", "year")])
  keys <- keys[order(keys$scenario, keys$year), ]
  med <- function(x) band(x[!is.na(x)], info$ci)[["median"]]
  trajectory <- data.frame(
    scenario = keys$scenario, year = keys$year,
    b = mapply(function(s, y) med(pool$b[pool$scenario == s & pool$year == y]), keys$scenario, keys$year),
    f = mapply(function(s, y) med(pool$f[pool$scenario == s & pool$year == y]), keys$scenario, keys$year))
  runs$scenario_title <- scenario_titles(run, runs$scenario)
  trajectory$scenario_title <- scenario_titles(run, trajectory$scenario)
  list(runs = runs, trajectory = trajectory, boots = boots,
       quadrants = quadrant_labels(run, box, scen))
}

quadrant_labels <- function(run, box, scen) {
  q <- run$quadrants
  if (is.null(q)) return(NULL)
  q <- q[q$box == box & q$scenario %in% scen, , drop = FALSE]
  if (nrow(q) == 0L) return(NULL)
  corner <- data.frame(name = c("green", "orange", "yellow", "red"),
                       x = c(Inf, Inf, -Inf, -Inf), y = c(-Inf, Inf, -Inf, Inf),
                       hjust = c(1.1, 1.1, -0.1, -0.1), vjust = c(-0.6, 1.6, -0.6, 1.6))
  out <- do.call(rbind, lapply(seq_len(nrow(q)), function(i) {
    shares <- unlist(q[i, corner$name])
    data.frame(corner, scenario = q$scenario[i],
               text = ifelse(is.na(shares), "NA", paste0(round(100 * shares), "%")))
  }))
  out$scenario_title <- scenario_titles(run, out$scenario)
  out
}

# --- risk ------------------------------------------------------------------------------------

#' @export
plot_risk <- function(run, box = 1, scenario = NULL) {
  fn <- "plot_risk"
  check_run(run, fn)
  box <- check_box(run, box, fn)
  scen <- pick_scenarios(run, scenario, fn)
  if (is.null(run$risk) || !any(run$risk$box == box))
    stop(fn, ": this run has no risk table for box ", box, " (risk-", box, ".csv): ",
         "hakecast-report writes it when given --blim", call. = FALSE)
  d <- run$risk[run$risk$box == box & run$risk$scenario %in% scen, , drop = FALSE]
  d$scenario_title <- scenario_titles(run, d$scenario)
  blim <- run$info$reference$blim[run$info$reference$box == box]
  runs <- max(d$runs, na.rm = TRUE)
  dodge <- ggplot2::position_dodge(width = 0.25)
  top <- max(0.1, d$p_ssb_below_blim, na.rm = TRUE)
  ggplot2::ggplot(d, ggplot2::aes(x = year, y = p_ssb_below_blim, colour = scenario_title,
                                  group = scenario_title)) +
    ggplot2::geom_hline(yintercept = 0.05, linetype = "dashed", colour = "#cb181d") +
    ggplot2::annotate("text", x = min(d$year), y = 0.05, label = "5%", colour = "#cb181d",
                      hjust = 0, vjust = -0.4, size = 3.2) +
    ggplot2::geom_line(position = dodge) +
    ggplot2::geom_point(position = dodge, size = 1.8) +
    ggplot2::scale_x_continuous(breaks = year_breaks) +
    ggplot2::scale_y_continuous(labels = percent, limits = c(0, min(1, top * 1.05))) +
    ggplot2::labs(
      x = "Year", y = "P(SSB < Blim) (% of bootstrap runs)", colour = "Scenario",
      title = paste0(partial_note(run), "Risk of SSB below Blim", box_suffix(run, box)),
      subtitle = paste0("Blim = ", format(blim), " ", run$info$units[["ssb"]], "; ",
                        runs_phrase(runs), "; dashed: the 5% limit")) +
    plot_theme() + ggplot2::theme(legend.position = "right")
}

# --- strategy matrix -------------------------------------------------------------------------

#' @export
plot_matrix <- function(run, box = 1, table = NULL) {
  fn <- "plot_matrix"
  check_run(run, fn)
  box <- check_box(run, box, fn)
  d <- run$matrix[run$matrix$box == box, , drop = FALSE]
  have <- unique(d$table)
  if (is.null(table)) table <- have
  if (!is.character(table) || length(table) == 0L || !all(table %in% have))
    stop(fn, ": table ", paste(format(setdiff(table, have)), collapse = ", "),
         " is not in this run; it has ", paste(have, collapse = ", "), call. = FALSE)
  d <- d[d$table %in% table, , drop = FALSE]
  d$panel <- factor(matrix_tables[d$table], levels = matrix_tables[table])
  titles <- scenario_titles(run, d$scenario)
  d$scenario_title <- factor(titles, levels = rev(levels(titles)))
  d$text <- ifelse(is.na(d$value), "NA", formatC(d$value, format = "f", digits = 2))
  d$year <- factor(d$year)
  ggplot2::ggplot(d, ggplot2::aes(x = year, y = scenario_title, fill = value)) +
    ggplot2::geom_tile(colour = "white", linewidth = 0.8) +
    ggplot2::geom_text(ggplot2::aes(label = text), size = 3) +
    ggplot2::facet_wrap(~panel, ncol = 1) +
    ggplot2::scale_fill_gradient(low = "#f7fbff", high = "#4292c6", limits = c(0, 1),
                                 na.value = "grey85", name = "Probability (fraction of runs)",
                                 guide = ggplot2::guide_colourbar(barwidth = 12)) +
    ggplot2::scale_x_discrete(expand = c(0, 0)) +
    ggplot2::scale_y_discrete(expand = c(0, 0)) +
    ggplot2::labs(
      x = "Projection year", y = "Scenario",
      title = paste0(partial_note(run), "Strategy matrix", box_suffix(run, box)),
      subtitle = paste0("Share of ", runs_phrase(run$info$bootstrap_runs),
                        " by scenario and year")) +
    plot_theme() + ggplot2::theme(panel.grid = ggplot2::element_blank())
}

# Column names used inside aes(), for R CMD check.
utils::globalVariables(c("year", "lo", "hi", "band", "value", "line", "name", "b", "f", "x",
                         "y", "text", "hjust", "vjust", "p_ssb_below_blim", "scenario_title",
                         "colour", "xmin", "xmax", "ymin", "ymax", "fill"))
