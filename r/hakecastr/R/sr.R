# plot_sr: spawners against the recruits they produced in the assessment years, with the
# spawner-recruit relation the projection used.

#' @export
plot_sr <- function(run, box = 1, from = NULL, years = TRUE) {
  fn <- "plot_sr"
  check_run(run, fn)
  box <- check_box(run, box, fn)
  info <- run$info
  # Every assessment year by default: a fit uses them all.
  from <- if (is.null(from)) info$first_year else pick_from(run, from, fn)
  age <- first_age(run, box)
  if (is.na(age))
    stop(fn, ": the age of recruitment is not known: make the report with the run's control ",
         "file (hakecast-report --control FILE), which writes selectivity.csv", call. = FALSE)
  pts <- sr_points(run, box, age, from)
  if (nrow(pts) == 0L)
    stop(fn, ": no assessment year from ", from, " has both a spawning stock and the ",
         "recruitment ", age, " years later", call. = FALSE)
  curve <- sr_curves(run, box, max(pts$ssb))
  units <- info$units
  # Recruits in a readable unit.
  r_unit <- readable_numbers(pts$recruits, units[["recruits"]])
  pts$recruits <- pts$recruits / r_unit$divide
  if (!is.null(curve$run0)) curve$run0$recruits <- curve$run0$recruits / r_unit$divide
  if (!is.null(curve$band)) curve$band[c("lower", "upper")] <- curve$band[c("lower", "upper")] / r_unit$divide
  ref <- info$reference[info$reference$box == box, ]
  refs <- data.frame(name = c("Blim", "Bpa"), value = c(ref$blim, ref$bpa),
                     colour = unname(reference_colours[c("lim", "pa")]))
  refs <- refs[!is.na(refs$value), , drop = FALSE]
  p <- ggplot2::ggplot()
  if (!is.null(curve$band))
    p <- p + ggplot2::geom_ribbon(data = curve$band, ggplot2::aes(x = ssb, ymin = lower, ymax = upper),
                                  fill = "#9ecae1", alpha = 0.6)
  if (!is.null(curve$run0))
    p <- p + ggplot2::geom_line(data = curve$run0, ggplot2::aes(x = ssb, y = recruits),
                                colour = "#08306b", linewidth = 0.8)
  if (nrow(refs) > 0L)
    p <- p + ggplot2::geom_vline(data = refs, ggplot2::aes(xintercept = value, colour = colour),
                                 linetype = "dashed", linewidth = 0.6) +
      ggplot2::geom_label(data = refs, ggplot2::aes(x = value, y = Inf, label = name,
                                                    colour = colour),
                          vjust = 1.2, hjust = -0.05, size = 2.9, label.size = 0,
                          fill = grDevices::adjustcolor("white", 0.8)) +
      ggplot2::scale_colour_identity()
  # The year classes whose recruitment a mean or a resampling uses, ringed.
  assumed <- sr_assumption(run, box)
  used <- if (!is.null(assumed$years))
    pts[pts$year + age >= assumed$years[1] & pts$year + age <= assumed$years[2], , drop = FALSE] else
      pts[0, , drop = FALSE]
  if (nrow(used) > 0L)
    p <- p + ggplot2::geom_point(data = used, ggplot2::aes(x = ssb, y = recruits), size = 4,
                                 shape = 21, colour = "#D55E00", fill = NA, stroke = 0.8)
  p <- p + ggplot2::geom_point(data = pts, ggplot2::aes(x = ssb, y = recruits, fill = year),
                               size = 2.2, shape = 21, colour = "grey20", stroke = 0.3)
  if (years) {
    # Every year class up to 30 points; beyond that the round years, the last five and the
    # extremes, so that the labels stay readable (the colour tells the rest).
    marked <- if (nrow(pts) <= 30L) pts else
      pts[pts$year %% 5L == 0L | pts$year > max(pts$year) - 5L |
            pts$recruits %in% range(pts$recruits) | pts$ssb %in% range(pts$ssb), , drop = FALSE]
    p <- p + ggrepel::geom_text_repel(data = marked, ggplot2::aes(x = ssb, y = recruits, label = year),
                                      size = 2.6, colour = "grey30", max.overlaps = Inf,
                                      segment.colour = "grey70", min.segment.length = 0.3,
                                      seed = 1L)
  }
  p + ggplot2::scale_fill_viridis_c(name = "Year class", end = 0.9,
                                      breaks = function(l) year_breaks(l)) +
    ggplot2::scale_x_continuous(labels = plain_numbers,
                                expand = ggplot2::expansion(mult = c(0, 0.04))) +
    ggplot2::scale_y_continuous(labels = plain_numbers,
                                expand = ggplot2::expansion(mult = c(0, 0.05))) +
    ggplot2::expand_limits(x = 0, y = 0) +
    ggplot2::labs(
      x = axis_title("Spawning stock biomass", units[["ssb"]]),
      y = axis_title(paste("Recruitment, age", age), r_unit$unit),
      title = paste0(partial_note(run), "Stock and recruitment", box_suffix(run, box)),
      subtitle = paste0("Year classes ", min(pts$year), "-", max(pts$year),
                        " of the assessment (labelled by spawning year; recruits ", age,
                        if (age == 1L) " year" else " years", " later)\n", curve$text,
                        if (nrow(used) > 0L)
                          paste0("; ringed: recruitments ", assumed$years[1], "-",
                                 assumed$years[2], " (", assumed$label, ")") else ""),
      caption = curve$note) +
    plot_theme() + ggplot2::theme(legend.position = "right")
}

# What the projection assumes of recruitment when the relation is a constant (NULL otherwise):
# run 0's constant `value`, the recruitment `years` that a mean or a resampling uses (NULL for a
# constant given as such) and a `label` saying which.
sr_assumption <- function(run, box) {
  sr <- run$sr_params
  if (is.null(sr)) return(NULL)
  r0 <- sr[sr$box == box & sr$run == 0L, , drop = FALSE]
  if (nrow(r0) != 1L || is.na(r0$sr_type)) return(NULL)
  code <- abs(r0$sr_type)
  code <- if (code > 10) code - 10 else code
  if (code %in% c(1:5, 7, 8)) return(NULL)
  years <- run$info$recruitment_years
  known <- !is.null(years) && !anyNA(years)
  span <- if (known) paste0(years[1], "-", years[2]) else "the recruitment years"
  if (code == 6)
    return(list(value = r0$parm_1, years = if (known) years,
                label = paste0("mean of ", span, " (run 0; the bootstrap runs resample them)")))
  if (r0$sr_type > 0)
    return(list(value = r0$parm_1, years = if (known) years, label = paste0("mean of ", span)))
  list(value = r0$parm_1, years = NULL, label = "constant as given")
}

# Spawning stock of each year class and its recruits `age` years later, run 0, from the first
# year to the last assessment year.
sr_points <- function(run, box, age, from) {
  info <- run$info
  t <- run$tables
  t <- t[t$box == box & t$run == 0L & t$scenario == 1L, , drop = FALSE]
  last <- info$first_projection_year - 1L
  ssb <- t[t$class == "SSBIO" & t$year >= from & t$year + age <= last, c("year", "value")]
  rec <- t[t$class == "RECRT", c("year", "value")]
  at <- match(ssb$year + age, rec$year)
  out <- data.frame(year = ssb$year, ssb = ssb$value, recruits = rec$value[at])
  out[!is.na(out$recruits), , drop = FALSE]
}

# Recruits from spawning stock `s` for a relation code and its two parameters as the program
# uses them (steepness forms already converted).
sr_predict <- function(code, a, b, s) {
  switch(as.character(code),
         "1" = a * s / (s + b),
         "2" = a * s * exp(-b * s),
         "3" = , "4" = , "5" = ifelse(s < b, a * s / b, a),
         rep(a, length(s)))
}

# The relation of every run of a box as the projection uses it: run, code (1 Beverton-Holt,
# 2 Ricker, 3-5 two-line, other: constant) and the two parameters, steepness forms (R0, h)
# converted with the run's unfished spawning stock per recruit. A text saying why instead when
# it cannot be drawn.
sr_relations <- function(run, box) {
  sr <- run$sr_params
  if (is.null(sr) || !any(sr$box == box))
    return("No spawner-recruit parameters in the report (the run wrote no SR_PARMS.OUT)")
  sr <- sr[sr$box == box, , drop = FALSE]
  code <- abs(sr$sr_type)
  code <- ifelse(code > 10, code - 10, code)
  a <- sr$parm_1
  b <- sr$parm_2
  steep <- code %in% c(7, 8)
  if (any(steep)) {
    phi0 <- unfished_spr(run, box, sr$run)
    if (any(!is.finite(phi0[steep]) | phi0[steep] <= 0))
      return(paste0("The relation is in steepness form (R0, h) and the benchmarks give no ",
                    "unfished spawning stock per recruit to convert it with"))
    r0 <- a
    h <- b
    bh <- steep & code == 7
    rk <- steep & code == 8
    a[bh] <- 4 * h[bh] * r0[bh] / (5 * h[bh] - 1)
    b[bh] <- (a[bh] - r0[bh]) * phi0[bh]
    a[rk] <- (5 * h[rk])^1.25 / phi0[rk]
    b[rk] <- log(a[rk] * phi0[rk]) / (phi0[rk] * r0[rk])
    code[bh] <- 1
    code[rk] <- 2
  }
  if (sum(sr$run == 0L) != 1L) return("Run 0 has no spawner-recruit parameters")
  data.frame(run = sr$run, code = code, a = a, b = b)
}

# The relation of every run over a grid of spawning stock: run 0's curve, the band of the
# bootstrap runs' curves when they differ, and a sentence on what is drawn.
sr_curves <- function(run, box, top) {
  rel <- sr_relations(run, box)
  if (is.character(rel)) return(list(run0 = NULL, band = NULL, text = "relation not drawn", note = rel))
  grid <- seq(0, 1.05 * top, length.out = 200)
  at0 <- which(rel$run == 0L)
  names <- c("1" = "Beverton-Holt", "2" = "Ricker", "3" = "two-line", "4" = "two-line",
             "5" = "two-line")
  name <- names[as.character(rel$code[at0])]
  if (is.na(name)) name <- "constant recruitment"
  run0 <- data.frame(ssb = grid, recruits = sr_predict(rel$code[at0], rel$a[at0], rel$b[at0], grid))
  boot <- which(rel$run > 0L)
  # Relations that differ only in the last digits of the table (a fit repeated per run) draw no
  # band: it would be a line's width.
  apart <- function(x) abs(x - x[at0]) > 1e-4 * abs(x[at0])
  differ <- length(boot) > 0L &&
    any(rel$code[boot] != rel$code[at0] | apart(rel$a)[boot] | apart(rel$b)[boot])
  band <- NULL
  if (differ) {
    m <- vapply(boot, function(i) sr_predict(rel$code[i], rel$a[i], rel$b[i], grid),
                numeric(length(grid)))
    m <- matrix(m, nrow = length(grid))
    q <- t(apply(m, 1, function(x) band(x, run$info$ci)))
    band <- data.frame(ssb = grid, lower = q[, "lower"], upper = q[, "upper"])
  }
  list(run0 = run0, band = band,
       text = paste0(name, " of run 0", if (differ)
         paste0(", band: ", interval_name(run$info$ci, length(boot)), " of the ",
                runs_phrase(length(boot)), "' relations") else ""),
       note = NULL)
}

# Unfished spawning stock per recruit of each run, in the unit the relation uses (the SSB table's
# unit per recruit): per-recruit spawning stock over its spawning-potential ratio at a benchmark.
unfished_spr <- function(run, box, runs) {
  bench <- run$benchmarks[run$benchmarks$box == box, ]
  bench <- bench[match(runs, bench$run), ]
  phi <- rep(NA_real_, length(runs))
  for (pair in list(c("SSBPR_MSY", "SPR_MSY"), c("SSBPR_Fmax", "SPR_Fmax"),
                    c("SSBPR_F01", "SPR_F01"))) {
    v <- bench[[pair[1]]] / bench[[pair[2]]] / 1000
    use <- is.na(phi) & is.finite(v) & v > 0
    phi[use] <- v[use]
  }
  phi
}
