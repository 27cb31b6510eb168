# Every figure on a one-box run, a two-box run and a run with one bootstrap replicate, made by
# the tests: the layers each figure has and the data they draw, not the pixels.

# Run-by-run ratios to each run's own benchmarks, computed here from the data frames.
own_ratios <- function(run, box, year) {
  t <- run$tables[run$tables$box == box & run$tables$year == year & run$tables$run > 0, ]
  bench <- run$benchmarks[run$benchmarks$box == box, ]
  ssb <- t[t$class == "SSBIO", ]
  f <- t[t$class == "Fapex", ]
  f <- f[match(paste(ssb$scenario, ssb$run), paste(f$scenario, f$run)), ]
  data.frame(scenario = ssb$scenario, run = ssb$run,
             b = ssb$value / bench$SSB_MSY[match(ssb$run, bench$run)],
             f = f$value / bench$F_MSY[match(ssb$run, bench$run)])
}

test_that("every figure builds with its layers and data on each kind of run", {
  for (case in c("one_box", "two_box", "one_boot")) {
    run <- read_case(case)
    S <- run$info$scenarios
    boots <- run$info$bootstrap_runs
    for (b in seq_len(run$info$boxes)) {
      what <- paste(case, "box", b)
      t <- run$tables[run$tables$box == b, ]
      # Fan charts: shaded assessment years, two bands, median and run 0, one panel a scenario.
      for (cls in c("SSBIO", "YIELD", "RECRT", "Fapex")) {
        p <- plot_fan(run, cls, box = b)
        g <- geoms(p)
        expect_true(all(c("GeomRect", "GeomRibbon", "GeomLine") %in% g), label = what)
        expect_identical(g[1], "GeomRect")  # assessment years shaded under everything
        built <- ggplot2::ggplot_build(p)
        expect_equal(length(unique(built$layout$layout$PANEL)), S, label = what)
        expect_match(p$labels$y, paste0("\\(", t$unit[t$class == cls][1], "\\)$"), label = what)
        if (cls == "RECRT") expect_match(p$labels$y, "^Recruits, age 1 ", label = what)
        run0 <- layer_of(p, "GeomLine")
        run0 <- run0[run0$line == "run 0", ]
        want <- t[t$class == cls & t$run == 0, ]
        expect_equal(run0$value, want$value, label = what)
        if (boots == 1L) {
          one <- t[t$class == cls & t$run == 1, ]
          bands <- layer_of(p, "GeomRibbon")
          expect_equal(bands$lo, rep(one$value, 2), label = what)
          expect_equal(bands$hi, rep(one$value, 2), label = what)
        }
      }
      # SSB carries the reference levels given to the report.
      p <- plot_fan(run, "SSBIO", box = b)
      expect_true(all(c("GeomHline", "GeomLabel") %in% geoms(p)))
      expect_equal(layer_of(p, "GeomHline")$value, c(1.4, 1.7))
      # MSY Btrigger defaults to Bpa: one line, one label.
      expect_identical(layer_of(p, "GeomLabel")$name, c("Blim", "Bpa = MSY Btrigger"))
      # Kobe: quadrants, the last year's runs, the median path and the report's corner shares.
      p <- plot_kobe(run, box = b)
      g <- geoms(p)
      expect_identical(g[1], "GeomRect")
      expect_true(all(c("GeomPoint", "GeomPath", "GeomText") %in% g), label = what)
      final <- p$layers[[which(g == "GeomPoint")[1]]]$data
      ratios <- own_ratios(run, b, 2010L)
      ratios <- ratios[is.finite(ratios$b) & is.finite(ratios$f), ]
      expect_equal(nrow(final), nrow(ratios), label = what)
      expect_equal(sort(final$b), sort(ratios$b), label = what)
      quad <- p$layers[[length(g)]]$data
      q <- run$quadrants[run$quadrants$box == b, ]
      expect_equal(nrow(quad), 4 * S)
      expect_setequal(quad$text, paste0(round(100 * unlist(q[c("green", "orange", "yellow", "red")])), "%"))
      path <- p$layers[[which(g == "GeomPath")]]$data
      expect_equal(sort(unique(path$year)), 2001:2010, label = what)
      # The first, the last assessment year and the last labelled, kept apart by ggrepel.
      expect_equal(sort(unique(layer_of(p, "GeomLabelRepel")$year)), c(2001, 2003, 2010),
                   label = what)
      if (boots == 1L) {
        last <- path[path$year == 2010, ]
        expect_equal(last$b, ratios$b)
      }
      # Risk: P(SSB < Blim) and P(SSB < Bpa), a line per scenario over the projection years
      # in colour-blind-safe colours, the 5% line above them, the resolution 1/n said.
      p <- plot_risk(run, box = b)
      g <- geoms(p)
      expect_true(all(c("GeomHline", "GeomLine", "GeomPoint") %in% g))
      expect_gt(which(g == "GeomHline"), which(g == "GeomLine"))
      expect_equal(layer_of(p, "GeomHline")$y, 0.05)
      expect_equal(nrow(p$data), 2 * S * 7)
      r <- run$risk[run$risk$box == b, ]
      expect_equal(p$data$p, c(r$p_ssb_below_blim, r$p_ssb_below_bpa))
      expect_identical(levels(p$data$measure), c("P(SSB < Blim)", "P(SSB < Bpa)"))
      expect_match(p$labels$subtitle, paste0("resolution 1/", boots, " = "))
      built <- ggplot2::ggplot_build(p)$data[[1]]
      expect_setequal(unique(built$colour), scenario_colours(S))
      # Matrix: a tile and its printed value for every table, scenario and projection year.
      p <- plot_matrix(run, box = b)
      expect_identical(geoms(p), c("GeomTile", "GeomText"))
      expect_equal(nrow(p$data), 2 * S * 7, label = what)
      expect_identical(p$data$text, ifelse(is.na(p$data$value), "NA", matrix_percent(p$data$value)))
      expect_match(p$labels$subtitle, "^Percent of ")
    }
  }
})

test_that("the strategy matrix prints percent, with a tenth below 10%", {
  expect_identical(matrix_percent(c(0, 0.004, 0.05, 0.0999, 0.1, 0.456, 1)),
                   c("0.0%", "0.4%", "5.0%", "10%", "10%", "46%", "100%"))
})

test_that("asking for what the run lacks lists what it has", {
  run <- read_run(write_fixture(scratch_dir("asks")))
  cases <- list(
    list(quote(plot_fan(run, "SSB")), "class SSB is not in this run; it has SSBIO, YIELD, BIO_f"),
    list(quote(plot_fan(run, "Fcurr")), "class Fcurr is not in this run"),
    list(quote(plot_fan(run, "SSBIO", box = 2)), "box 2 is not in this run; it has box 1 only"),
    list(quote(plot_kobe(run, box = 0)), "box 0 is not in this run"),
    list(quote(plot_fan(run, "SSBIO", scenario = 3)),
         "scenario 3 is not in this run; it has 1 \\(F 0.3, status quo\\), 2 \\(F 0.1\\)"),
    list(quote(plot_risk(run, scenario = "F 0.2")), "scenario F 0.2 is not in this run"),
    list(quote(plot_matrix(run, table = "p_red")),
         "table p_red is not in this run; it has p_green, p_ssb_below_blim"),
    list(quote(plot_fan(list(), "SSBIO")), "run must be what read_run\\(\\) returns"))
  for (cs in cases) expect_error(eval(cs[[1]]), cs[[2]], label = deparse(cs[[1]]))
  # A run at the 50% level draws its band once.
  run$info$ci <- 50
  expect_setequal(as.character(layer_of(plot_fan(run), "GeomRibbon")$band), "50% band")
  no_risk <- read_run(write_fixture(scratch_dir("norisk"), blim = FALSE))
  expect_error(plot_risk(no_risk), "no risk table for box 1 \\(risk-1.csv\\).*--blim")
  expect_identical(unique(no_risk$matrix$table), "p_green")
})
