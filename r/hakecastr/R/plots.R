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

# The first year a figure shows: `from`, by default 10 years before the projection.
pick_from <- function(run, from, fn) {
  info <- run$info
  if (is.null(from)) return(max(info$first_year, info$first_projection_year - 10L))
  if (!is.numeric(from) || length(from) != 1L || is.na(from) || from != round(from) ||
      from > info$last_projection_year)
    stop(fn, ": from must be one year up to ", info$last_projection_year, " (the run covers ",
         info$first_year, "-", info$last_projection_year, ")", call. = FALSE)
  as.integer(max(from, info$first_year))
}

# --- shared pieces ---------------------------------------------------------------------------

# One colour a scenario, colour-blind safe; the palest yellow of viridis is left out, as it
# vanishes on white.
scenario_colours <- function(n) viridisLite::viridis(n, begin = 0, end = if (n > 1L) 0.85 else 0)

# Colours of the reference levels, told apart by their labels as well (Okabe-Ito).
reference_colours <- c(lim = "#D55E00", pa = "#E69F00", msy = "#009E73")

# The name of an interval at `ci` percent over n bootstrap runs: "min-max" whenever its order
# statistics are the smallest and largest value, as they are with too few runs for the level
# (n (1 - ci/100) / 2 < 1, the summaries' rule) and, by the summaries' rounding, with a few more.
interval_name <- function(ci, n) {
  if (n == 0L) return("run 0 only")
  p <- band_positions(n, ci)
  if (p[["lower"]] <= 1 && p[["upper"]] >= n) "min-max" else paste0(format(ci), "% interval")
}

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
plot_fan <- function(run, class = "SSBIO", box = 1, scenario = NULL, from = NULL) {
  fn <- "plot_fan"
  check_run(run, fn)
  box <- check_box(run, box, fn)
  class <- check_class(run, class, box, fn)
  scen <- pick_scenarios(run, scenario, fn)
  from <- pick_from(run, from, fn)
  info <- run$info
  t <- run$tables
  d <- t[t$box == box & t$class == class & t$scenario %in% scen & t$year >= from, , drop = FALSE]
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
  # Recruits are named with their age, where the report knows it.
  what <- class_names[[class]]
  age <- if (class == "RECRT") first_age(run, box) else NA
  if (!is.na(age)) what <- paste0(what, ", age ", age)
  first <- from
  last_assessment <- info$first_projection_year - 1L
  shaded <- last_assessment >= first
  caption <- if (shaded)
    paste0("Grey: assessment years ", first, "-", last_assessment, "; white: projection to ",
           info$last_projection_year) else
    "Assessment and projection years not told apart (the report was made without --control)"
  # Assessment years shaded grey; reference lines dashed above the bands and lines, so neither
  # hides the other; their labels on top.
  p <- ggplot2::ggplot() +
    ggplot2::annotate("rect", xmin = first - 0.5, xmax = max(first, last_assessment) + 0.5,
                      ymin = -Inf, ymax = Inf, fill = if (shaded) "grey90" else NA)
  p <- p +
    ggplot2::geom_ribbon(data = long_bands,
                         ggplot2::aes(x = year, ymin = lo, ymax = hi, fill = band)) +
    ggplot2::geom_line(data = long_lines,
                       ggplot2::aes(x = year, y = value, linetype = line), colour = "#08306b")
  if (nrow(refs) > 0L)
    # On a pale box, so a line of data crossing the label leaves it readable.
    p <- p + ggplot2::geom_hline(data = refs, ggplot2::aes(yintercept = value, colour = colour),
                                 linewidth = 0.6, linetype = "dashed") +
      ggplot2::geom_label(data = refs, ggplot2::aes(x = first, y = value, label = name,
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
      x = "Year", y = axis_title(what, unit),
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

# Reference levels without those not given; levels that coincide (MSY Btrigger defaults to Bpa)
# share one line and one label.
merge_levels <- function(out) {
  out <- out[!is.na(out$value), , drop = FALSE]
  same <- duplicated(out$value)
  for (i in which(same)) {
    first <- match(out$value[i], out$value)
    out$name[first] <- paste(out$name[first], "=", out$name[i])
  }
  out[!same, , drop = FALSE]
}

# Horizontal reference lines of a class: the SSB levels given to the report, F at MSY of run 0.
reference_lines <- function(run, box, class) {
  none <- data.frame(name = character(0), value = numeric(0), colour = character(0),
                     vjust = numeric(0))
  if (class == "SSBIO") {
    r <- run$info$reference[run$info$reference$box == box, ]
    out <- data.frame(name = c("Blim", "Bpa", "MSY Btrigger"),
                      value = c(r$blim, r$bpa, r$btrigger),
                      colour = unname(reference_colours[c("lim", "pa", "msy")]))
    out <- merge_levels(out)
    # The lowest label under its line, the others above theirs: Blim and Bpa lie close.
    out$vjust <- if (nrow(out) > 1L) ifelse(out$value == min(out$value), 1.35, -0.35) else
      rep(-0.35, nrow(out))
    return(out)
  }
  if (class == "Fapex") {
    b <- run$benchmarks[run$benchmarks$box == box & run$benchmarks$run == 0L, ]
    if (nrow(b) == 1L && is.finite(b$F_MSY) && b$F_MSY > 0)
      return(data.frame(name = "F_MSY (run 0)", value = b$F_MSY,
                        colour = reference_colours[["msy"]],
                        vjust = -0.35))
  }
  none
}

# --- Kobe plot -------------------------------------------------------------------------------

#' @export
plot_kobe <- function(run, box = 1, scenario = NULL, from = NULL) {
  fn <- "plot_kobe"
  check_run(run, fn)
  box <- check_box(run, box, fn)
  scen <- pick_scenarios(run, scenario, fn)
  from <- pick_from(run, from, fn)
  k <- kobe_data(run, box, scen, from)
  given <- kobe_given(run, box)
  if (nrow(k$runs) == 0L)
    stop(fn, ": no run of box ", box, " has a positive SSB_MSY and F_MSY to compare with",
         call. = FALSE)
  last <- max(k$runs$year)
  final <- k$runs[k$runs$year == last & (k$runs$run > 0L | k$boots == 0L), , drop = FALSE]
  traj <- k$trajectory
  # Many runs: the axes reach the 99th percentile of the runs' points, not the farthest one,
  # and the points turn transparent so the median path stays visible.
  far <- function(x) if (length(x) > 100L) stats::quantile(x, 0.99, na.rm = TRUE, names = FALSE) else
    max(x, na.rm = TRUE)
  xmax <- 1.08 * max(2, far(final$b), traj$b, na.rm = TRUE)
  ymax <- 1.08 * max(2, far(final$f), traj$f, na.rm = TRUE)
  per_panel <- nrow(final) / max(1L, length(unique(final$scenario)))
  alpha <- min(0.8, max(0.08, 40 / per_panel))
  # Years labelled: the first, the last assessment year and the last.
  marks <- unique(c(min(traj$year), run$info$first_projection_year - 1L, max(traj$year)))
  ends <- traj[traj$year %in% marks, , drop = FALSE]
  quad <- k$quadrants
  p <- ggplot2::ggplot() +
    ggplot2::geom_rect(data = kobe_quadrants,
                       ggplot2::aes(xmin = xmin, xmax = xmax, ymin = ymin, ymax = ymax,
                                    fill = fill)) +
    ggplot2::scale_fill_identity() +
    ggplot2::geom_hline(yintercept = 1, colour = "grey40", linewidth = 0.3) +
    ggplot2::geom_vline(xintercept = 1, colour = "grey40", linewidth = 0.3) +
    ggplot2::geom_point(data = final, ggplot2::aes(x = b, y = f), shape = 16,
                        size = if (per_panel > 200) 0.9 else 1.6, colour = "grey20",
                        alpha = alpha) +
    ggplot2::geom_path(data = traj, ggplot2::aes(x = b, y = f), colour = "#08306b",
                       linewidth = 0.7) +
    ggplot2::geom_point(data = traj, ggplot2::aes(x = b, y = f), colour = "#08306b", size = 1.2) +
    # Labels kept inside the panel and apart from each other and from the path.
    ggrepel::geom_label_repel(data = ends, ggplot2::aes(x = b, y = f, label = year),
                              size = 3, colour = "#08306b", fill = grDevices::adjustcolor("white", 0.8),
                              label.size = 0, label.padding = ggplot2::unit(0.12, "lines"),
                              xlim = c(0.02 * xmax, 0.98 * xmax), ylim = c(0.04 * ymax, 0.9 * ymax),
                              min.segment.length = 0, segment.colour = "#08306b",
                              max.overlaps = Inf, seed = 1L)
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

kobe_data <- function(run, box, scen, from) {
  info <- run$info
  t <- run$tables
  keep <- t$year >= from
  keep <- keep & t$box == box & t$scenario %in% scen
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
plot_risk <- function(run, box = 1, scenario = NULL, from = NULL) {
  fn <- "plot_risk"
  check_run(run, fn)
  box <- check_box(run, box, fn)
  scen <- pick_scenarios(run, scenario, fn)
  from <- pick_from(run, from, fn)
  if (is.null(run$risk) || !any(run$risk$box == box))
    stop(fn, ": this run has no risk table for box ", box, " (risk-", box, ".csv): ",
         "hakecast-report writes it when given --blim", call. = FALSE)
  d <- run$risk[run$risk$box == box & run$risk$scenario %in% scen & run$risk$year >= from, ,
                drop = FALSE]
  if (nrow(d) == 0L)
    stop(fn, ": no projection year from ", from, " on", call. = FALSE)
  ref <- run$info$reference[run$info$reference$box == box, ]
  measures <- c(blim = "P(SSB < Blim)", bpa = "P(SSB < Bpa)")
  has_bpa <- !is.na(ref$bpa) && any(!is.na(d$p_ssb_below_bpa))
  long <- rbind(
    data.frame(d[c("scenario", "year")], p = d$p_ssb_below_blim, measure = measures[["blim"]]),
    if (has_bpa)
      data.frame(d[c("scenario", "year")], p = d$p_ssb_below_bpa, measure = measures[["bpa"]]))
  long$measure <- factor(long$measure, levels = measures)
  long$scenario_title <- scenario_titles(run, long$scenario)
  runs <- max(d$runs, na.rm = TRUE)
  dodge <- ggplot2::position_dodge(width = 0.3)
  top <- max(0.1, long$p, na.rm = TRUE)
  five <- data.frame(measure = factor(measures[["blim"]], levels = measures), y = 0.05)
  ssb_unit <- run$info$units[["ssb"]]
  levels_text <- paste0("Blim = ", format(ref$blim),
                        if (has_bpa) paste0(", Bpa = ", format(ref$bpa)), " ", ssb_unit)
  resolution <- if (runs > 0L)
    paste0("resolution 1/", runs, " = ", format(signif(100 / runs, 2)), "%") else "no runs"
  ggplot2::ggplot(long, ggplot2::aes(x = year, y = p, colour = scenario_title,
                                     group = scenario_title)) +
    ggplot2::geom_line(position = dodge) +
    ggplot2::geom_point(position = dodge, size = 1.8) +
    # The 5% limit of the precautionary criterion, above the data lines.
    ggplot2::geom_hline(data = five, ggplot2::aes(yintercept = y), linetype = "dashed",
                        colour = reference_colours[["lim"]], linewidth = 0.6) +
    ggplot2::geom_label(data = five, ggplot2::aes(x = -Inf, y = y), label = "5%",
                        inherit.aes = FALSE, colour = reference_colours[["lim"]], hjust = -0.1,
                        vjust = -0.3, size = 3.2, label.size = 0,
                        fill = grDevices::adjustcolor("white", 0.8)) +
    ggplot2::facet_wrap(~measure, nrow = 1) +
    ggplot2::scale_colour_manual(values = scenario_colours(length(scen)), name = "Scenario") +
    ggplot2::scale_x_continuous(breaks = year_breaks) +
    ggplot2::scale_y_continuous(labels = percent, limits = c(0, min(1, top * 1.05))) +
    ggplot2::labs(
      x = "Year", y = "Share of bootstrap runs",
      title = paste0(partial_note(run), "Risk of SSB below Blim",
                     if (has_bpa) " and Bpa", box_suffix(run, box)),
      subtitle = paste0(levels_text, "; ", runs_phrase(runs), ", ", resolution,
                        "; dashed: the 5% limit")) +
    plot_theme() + ggplot2::theme(legend.position = "right")
}

# --- strategy matrix -------------------------------------------------------------------------

#' @export
plot_matrix <- function(run, box = 1, table = NULL, from = NULL) {
  fn <- "plot_matrix"
  check_run(run, fn)
  box <- check_box(run, box, fn)
  from <- pick_from(run, from, fn)
  d <- run$matrix[run$matrix$box == box, , drop = FALSE]
  have <- unique(d$table)
  if (is.null(table)) table <- have
  if (!is.character(table) || length(table) == 0L || !all(table %in% have))
    stop(fn, ": table ", paste(format(setdiff(table, have)), collapse = ", "),
         " is not in this run; it has ", paste(have, collapse = ", "), call. = FALSE)
  d <- d[d$table %in% table & d$year >= from, , drop = FALSE]
  if (nrow(d) == 0L)
    stop(fn, ": no projection year from ", from, " on", call. = FALSE)
  # Under a given decision basis the green quadrant is judged by MSY Btrigger and FMSY.
  names <- matrix_tables
  if (kobe_given(run, box))
    names[["p_green"]] <- "P(SSB >= MSY Btrigger and F <= FMSY)"
  d$panel <- factor(names[d$table], levels = names[table])
  titles <- scenario_titles(run, d$scenario)
  d$scenario_title <- factor(titles, levels = rev(levels(titles)))
  # In percent, as on an advice sheet; a tenth of a percent kept below 10%, where the 5% of the
  # precautionary criterion lies.
  d$text <- ifelse(is.na(d$value), "NA", matrix_percent(d$value))
  # Green for the share in the green quadrant (good when high), red for risks (bad when high);
  # printed in white on the darker tiles.
  d$fill <- matrix_fill(d$table, d$value)
  d$ink <- ifelse(!is.na(d$value) & d$value > 0.6, "white", "grey10")
  d$year <- factor(d$year)
  ggplot2::ggplot(d, ggplot2::aes(x = year, y = scenario_title)) +
    ggplot2::geom_tile(ggplot2::aes(fill = fill), colour = "white", linewidth = 0.8) +
    ggplot2::geom_text(ggplot2::aes(label = text, colour = ink), size = 3) +
    ggplot2::facet_wrap(~panel, ncol = 1) +
    ggplot2::scale_fill_identity() +
    ggplot2::scale_colour_identity() +
    ggplot2::scale_x_discrete(expand = c(0, 0)) +
    ggplot2::scale_y_discrete(expand = c(0, 0)) +
    ggplot2::labs(
      x = "Projection year", y = "Scenario",
      title = paste0(partial_note(run), "Strategy matrix", box_suffix(run, box)),
      subtitle = paste0("Percent of ", runs_phrase(run$info$bootstrap_runs),
                        " by scenario and year"),
      caption = "Darker green: more runs in the green quadrant; darker red: higher risk") +
    plot_theme() + ggplot2::theme(panel.grid = ggplot2::element_blank())
}

matrix_percent <- function(value) {
  ifelse(round(100 * value, 1) < 10, sprintf("%.1f%%", 100 * value), sprintf("%.0f%%", 100 * value))
}

# Tile colours of the strategy matrices: a white-to-green scale for the green quadrant, a
# white-to-red one for the risks; grey for NA.
matrix_fill <- function(table, value) {
  greens <- grDevices::colorRampPalette(c("#f7fcf5", "#74c476", "#00441b"))(101)
  reds <- grDevices::colorRampPalette(c("#fff5f0", "#fb6a4a", "#67000d"))(101)
  at <- pmin(101L, pmax(1L, round(100 * value) + 1L))
  out <- ifelse(table == "p_green", greens[at], reds[at])
  out[is.na(value)] <- "grey85"
  out
}

# Column names used inside aes(), for R CMD check.
utils::globalVariables(c("year", "lo", "hi", "band", "value", "line", "name", "b", "f", "x",
                         "y", "text", "hjust", "vjust", "p_ssb_below_blim", "scenario_title",
                         "colour", "xmin", "xmax", "ymin", "ymax", "fill", "p", "ink", "part",
                         "median", "lower", "upper", "ssb", "recruits", "xend"))
