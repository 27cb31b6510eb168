# plot_summary: the stock summary of an advice sheet for one scenario, history and projection in
# four panels (catches, recruitment, F, spawning stock).

# Powers of ten of the report's units: masses in kg, numbers in ones.
mass_power <- function(unit) {
  known <- c(g = -3, kg = 0, t = 3, "thousand t" = 6, "million t" = 9, "billion t" = 12)
  if (unit %in% names(known)) return(known[[unit]])
  k <- suppressWarnings(as.numeric(sub("^10\\^(-?[0-9]+) kg$", "\\1", unit)))
  if (is.na(k)) NA_real_ else k
}
number_power <- function(unit) {
  known <- c(ones = 0, thousands = 3, millions = 6)
  if (unit %in% names(known)) known[[unit]] else NA_real_
}
number_names <- c("0" = "ones", "3" = "thousands", "6" = "millions", "9" = "billions",
                  "12" = "trillions")

# Recruits in the unit that keeps the largest value between 1 and 1,000 (or as given when the
# unit is unknown): the factor to divide by and the unit's name.
readable_numbers <- function(values, unit) {
  p <- number_power(unit)
  top <- max(abs(values), na.rm = TRUE)
  if (is.na(p) || !is.finite(top) || top == 0) return(list(divide = 1, unit = unit))
  want <- min(12, max(0, 3 * floor(log10(top * 10^p) / 3)))
  list(divide = 10^(want - p), unit = number_names[[as.character(want)]])
}

#' @export
plot_summary <- function(run, scenario = 1, box = 1, from = NULL, observed = TRUE) {
  fn <- "plot_summary"
  check_run(run, fn)
  box <- check_box(run, box, fn)
  scen <- pick_scenarios(run, scenario, fn)
  if (length(scen) != 1L)
    stop(fn, ": one scenario at a time (", length(scen), " given)", call. = FALSE)
  if (!is.logical(observed) || length(observed) != 1L || is.na(observed))
    stop(fn, ": observed must be TRUE or FALSE", call. = FALSE)
  # The whole assessment period, as on an advice sheet.
  from <- if (is.null(from)) run$info$first_year else pick_from(run, from, fn)
  s <- summary_data(run, box, scen, from, observed)
  info <- run$info
  first_proj <- info$first_projection_year
  shaded <- from < first_proj
  proj_fill <- "Projection: median"
  fills <- c(s$parts, stats::setNames("#9ecae1", proj_fill))
  s$refs$x <- from - 0.4 + s$refs$step * 0.3 * (info$last_projection_year - from)
  p <- ggplot2::ggplot()
  if (shaded)
    p <- p + ggplot2::annotate("rect", xmin = from - 0.5, xmax = first_proj - 0.5,
                               ymin = -Inf, ymax = Inf, fill = "grey93")
  p <- p +
    ggplot2::geom_col(data = s$bars, ggplot2::aes(x = year, y = value, fill = part),
                      width = 0.8, position = ggplot2::position_stack(reverse = TRUE)) +
    ggplot2::geom_col(data = s$proj_bars, ggplot2::aes(x = year, y = median, fill = proj_fill),
                      width = 0.8) +
    ggplot2::geom_errorbar(data = s$proj_bars, ggplot2::aes(x = year, ymin = lower, ymax = upper),
                           width = 0.35, colour = "#08306b", linewidth = 0.4) +
    ggplot2::geom_ribbon(data = s$ribbons, ggplot2::aes(x = year, ymin = lower, ymax = upper),
                         fill = "#9ecae1", alpha = 0.7) +
    ggplot2::geom_line(data = s$lines, ggplot2::aes(x = year, y = value, linetype = line),
                       colour = "#08306b", linewidth = 0.7)
  if (!is.null(s$assumption))
    p <- p + ggplot2::geom_segment(data = s$assumption,
                                   ggplot2::aes(x = x, xend = xend, y = value, yend = value),
                                   colour = "#D55E00", linetype = "dashed", linewidth = 0.7) +
      ggplot2::geom_label(data = s$assumption, ggplot2::aes(x = x, y = value, label = name),
                          hjust = 1, vjust = -0.3, size = 2.7, colour = "#D55E00",
                          fill = grDevices::adjustcolor("white", 0.8), label.size = 0,
                          label.padding = ggplot2::unit(0.1, "lines"))
  # Reference lines above the data, dashed, so a line held at a reference level still shows.
  if (nrow(s$refs) > 0L)
    p <- p + ggplot2::geom_hline(data = s$refs,
                                 ggplot2::aes(yintercept = value, colour = colour),
                                 linetype = "dashed", linewidth = 0.6) +
      ggplot2::geom_label(data = s$refs, ggplot2::aes(x = x, y = value, label = name,
                                                      colour = colour, vjust = vjust),
                          hjust = 0, size = 2.9, fill = grDevices::adjustcolor("white", 0.8),
                          label.size = 0, label.padding = ggplot2::unit(0.1, "lines"))
  title <- info$labels[scen]
  p + ggplot2::facet_wrap(~panel, ncol = 2, scales = "free_y") +
    ggplot2::scale_colour_identity() +
    ggplot2::scale_fill_manual(values = fills, breaks = names(fills), name = NULL) +
    ggplot2::scale_linetype_manual(values = c("Assessment (run 0)" = "solid",
                                              "Projection: median" = "solid"),
                                   guide = "none") +
    ggplot2::scale_x_continuous(breaks = year_breaks, expand = ggplot2::expansion(mult = 0.02)) +
    ggplot2::scale_y_continuous(labels = plain_numbers,
                                expand = ggplot2::expansion(mult = c(0, 0.06))) +
    ggplot2::expand_limits(y = 0) +
    ggplot2::labs(
      x = "Year", y = NULL,
      title = paste0(partial_note(run), "Stock summary: ", title, box_suffix(run, box)),
      subtitle = paste0(if (shaded) paste0("Grey: assessment ", from, "-", first_proj - 1L,
                                           " (run 0; catches ", s$history_catch, "). ") else "",
                        "Projection ", first_proj, "-", info$last_projection_year, ": median ",
                        "and ", s$interval, "\n(bars with whiskers, line with band) of ",
                        runs_phrase(s$boots)),
      caption = s$caption) +
    plot_theme() +
    ggplot2::theme(strip.text = ggplot2::element_text(face = "bold", hjust = 0),
                   strip.background = ggplot2::element_blank())
}

# The layers of the stock summary: history bars (run 0), projected bars with their interval,
# F and SSB lines and bands, and the reference lines of each panel.
summary_data <- function(run, box, scen, from, observed = TRUE) {
  info <- run$info
  t <- run$tables
  t <- t[t$box == box & t$scenario == scen & t$year >= from & !is.na(t$year), , drop = FALSE]
  first_proj <- info$first_projection_year
  boots <- length(unique(t$run[t$run > 0L]))
  bands_of <- function(cls) {
    d <- t[t$class == cls, , drop = FALSE]
    if (nrow(d) == 0L) return(NULL)
    fan_bands(d, info$ci)
  }
  units <- info$units
  # Catches in the SSB table's weight unit.
  k_ssb <- mass_power(units[["ssb"]])
  k_yield <- mass_power(units[["yield"]])
  to_ssb <- if (is.na(k_ssb) || is.na(k_yield)) 1 else 10^(k_yield - k_ssb)
  catch_unit <- if (to_ssb == 1 && (is.na(k_ssb) || is.na(k_yield))) units[["yield"]] else units[["ssb"]]
  # Landings and discards stacked where the run has discards; a run without any shows catches.
  advice <- all(c("CATCH", "DISCW") %in% t$class)
  has_discards <- advice && any(t$value[t$class == "DISCW"] > 0, na.rm = TRUE)
  recruits <- bands_of("RECRT")
  age <- first_age(run, box)
  r_unit <- readable_numbers(c(recruits$run0, recruits$upper), units[["recruits"]])
  f_class <- if ("FBART" %in% t$class) "FBART" else "Fapex"
  f_title <- if (f_class == "FBART")
    paste0("Fbar (ages ", paste(info$fbar_ages, collapse = "-"), ")") else
    "F (apical: the run has no Fbar tables)"
  panels <- c(catch = paste0(if (advice) "Catches" else "Landings (yield)", " (", catch_unit, ")"),
              recruits = paste0("Recruitment, ", if (is.na(age)) "age not known" else
                paste("age", age), " (", r_unit$unit, ")"),
              f = f_title,
              ssb = paste0("Spawning stock biomass (", units[["ssb"]], ")"))
  panel <- function(key, n) factor(rep(panels[[key]], n), levels = unname(panels))
  hist_rows <- function(b) b[b$year < first_proj, , drop = FALSE]
  proj_rows <- function(b) b[b$year >= first_proj, , drop = FALSE]

  # Bars: history from run 0, stacked landings and discards where the run has discards; or the
  # observed catches of the inputs, as an advice sheet shows them.
  catch <- bands_of(if (advice) "CATCH" else "YIELD")
  parts <- if (has_discards) c(Landings = "#21618c", Discards = "#b8a04a") else
    c(Catch = "#21618c")
  bars <- list()
  obs <- run$observed_catch
  obs <- if (observed && !is.null(obs))
    obs[obs$box == box & obs$year >= from & obs$year < first_proj, , drop = FALSE] else NULL
  history_catch <- "of the model"
  caption <- NULL
  if (!is.null(obs) && nrow(obs) > 0L) {
    # Landings and discards stacked where the inputs weigh the discards; the catch alone where
    # nothing is discarded; else the landings alone, and said so.
    known <- !anyNA(obs$observed_discards)
    stacked <- known && any(obs$observed_discards > 0)
    history_catch <- if (known) "observed" else "observed landings"
    if (!known && has_discards)
      caption <- paste0("Observed discards not known (the report was made without ",
                        "--discard-weights): the assessment years show the landings alone")
    shown <- if (stacked) "Landings" else if (known) "Catch" else "Landings"
    parts <- if (stacked) c(Landings = "#21618c", Discards = "#b8a04a") else
      stats::setNames("#21618c", shown)
    bars$YIELD <- data.frame(panel = panel("catch", nrow(obs)), year = obs$year,
                             value = (if (known && !stacked) obs$observed_catch else
                               obs$observed_landings) * to_ssb,
                             part = rep(shown, nrow(obs)))
    if (stacked)
      bars$DISCW <- data.frame(panel = panel("catch", nrow(obs)), year = obs$year,
                               value = obs$observed_discards * to_ssb,
                               part = rep("Discards", nrow(obs)))
  } else if (has_discards) {
    for (cls in c("YIELD", "DISCW")) {
      h <- hist_rows(bands_of(cls))
      bars[[cls]] <- data.frame(panel = panel("catch", nrow(h)), year = h$year,
                                value = h$run0 * to_ssb,
                                part = rep(if (cls == "YIELD") "Landings" else "Discards", nrow(h)))
    }
  } else {
    h <- hist_rows(catch)
    bars$YIELD <- data.frame(panel = panel("catch", nrow(h)), year = h$year,
                             value = h$run0 * to_ssb, part = rep("Catch", nrow(h)))
  }
  h <- hist_rows(recruits)
  parts <- c(parts, Recruitment = "#3e7b5a")
  bars$RECRT <- data.frame(panel = panel("recruits", nrow(h)), year = h$year,
                           value = h$run0 / r_unit$divide, part = rep("Recruitment", nrow(h)))
  bars <- do.call(rbind, bars)
  bars$part <- factor(bars$part, levels = names(parts))
  scaled <- function(b, key, by) {
    data.frame(panel = panel(key, nrow(b)), year = b$year, median = b$median * by,
               lower = b$lower * by, upper = b$upper * by)
  }
  proj_bars <- rbind(scaled(proj_rows(catch), "catch", to_ssb),
                     scaled(proj_rows(recruits), "recruits", 1 / r_unit$divide))
  # Projected recruitment of a constant relation: the assumption as a labelled line.
  assumed <- sr_assumption(run, box)
  assumption <- NULL
  if (!is.null(assumed) && any(proj_rows(recruits)$year >= first_proj))
    assumption <- data.frame(panel = panel("recruits", 1L), x = first_proj - 0.5,
                             xend = info$last_projection_year + 0.5,
                             value = assumed$value / r_unit$divide,
                             name = paste0("Assumed: ", assumed$label))

  # Lines: history from run 0 joined to the projected median, and the projected band.
  f <- bands_of(f_class)
  ssb <- bands_of("SSBIO")
  line_of <- function(b, key) {
    h <- hist_rows(b)
    q <- proj_rows(b)
    # The band starts in the last assessment year, so line and band meet.
    joint <- b[b$year == first_proj - 1L, , drop = FALSE]
    rbind(data.frame(panel = panel(key, nrow(h)), year = h$year, value = h$run0,
                     line = rep("Assessment (run 0)", nrow(h))),
          data.frame(panel = panel(key, nrow(joint) + nrow(q)), year = c(joint$year, q$year),
                     value = c(joint$run0, q$median),
                     line = rep("Projection: median", nrow(joint) + nrow(q))))
  }
  lines <- rbind(line_of(f, "f"), line_of(ssb, "ssb"))
  ribbons <- rbind(scaled(proj_rows(f), "f", 1), scaled(proj_rows(ssb), "ssb", 1))

  top <- function(b) max(b$run0, b$upper, na.rm = TRUE)
  refs <- rbind(summary_refs(run, box, "f", f_class, top(f)),
                summary_refs(run, box, "ssb", f_class, top(ssb)))
  refs$panel <- factor(panels[refs$key], levels = unname(panels))
  if (is.na(age))
    caption <- paste(c(caption, "Age of recruitment not known: the report was made without the run's control file"),
                     collapse = "\n")
  list(bars = bars, proj_bars = proj_bars, lines = lines, ribbons = ribbons, refs = refs,
       parts = parts, boots = boots, interval = interval_name(info$ci, boots),
       caption = caption, history_catch = history_catch, assumption = assumption)
}

# Reference lines of the F and SSB panels: the levels given to the report, or, for apical F
# without a given FMSY, the F at MSY of run 0's benchmarks.
summary_refs <- function(run, box, key, f_class, top) {
  ref <- run$info$reference[run$info$reference$box == box, ]
  if (key == "ssb") {
    out <- data.frame(name = c("Blim", "Bpa", "MSY Btrigger"),
                      value = c(ref$blim, ref$bpa, ref$btrigger),
                      colour = unname(reference_colours[c("lim", "pa", "msy")]))
  } else {
    out <- data.frame(name = c("Flim", "Fpa", "FMSY"), value = c(ref$flim, ref$fpa, ref$fmsy),
                      colour = unname(reference_colours[c("lim", "pa", "msy")]))
    if (f_class == "Fapex" && is.na(ref$fmsy)) {
      b <- run$benchmarks[run$benchmarks$box == box & run$benchmarks$run == 0L, ]
      if (nrow(b) == 1L && is.finite(b$F_MSY) && b$F_MSY > 0)
        out$value[3] <- b$F_MSY
      out$name[3] <- "F_MSY (run 0, apical)"
    }
  }
  out <- merge_levels(out)
  # Labels above their lines (under a line near the top of the panel), set apart along the
  # year axis from the lowest to the highest, as the levels often lie close together.
  high <- out$value > 0.85 * max(top, out$value)
  out$vjust <- ifelse(high, 1.3, -0.3)
  out$step <- rank(out$value, ties.method = "first") - 1
  out$key <- rep(key, nrow(out))
  out
}

# The first age of a box (the age of recruitment): the youngest age of the selectivity table;
# NA when the report had no control file to write it from.
first_age <- function(run, box) {
  sel <- run$selectivity
  if (is.null(sel) || !any(sel$box == box)) return(NA_integer_)
  as.integer(min(sel$age[sel$box == box]))
}
