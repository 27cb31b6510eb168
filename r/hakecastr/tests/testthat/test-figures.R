# The advice sheet's figures on runs made by the tests: the stock summary, the stock-recruitment
# plot and the first year `from` of every plot, checked on the layers' data.

# The layer of a figure whose data has rows of `panel` (a substring of the panel title).
panel_rows <- function(d, panel) d[grepl(panel, d$panel, fixed = TRUE), , drop = FALSE]
layers_of <- function(p, geom) lapply(p$layers[geoms(p) == geom], function(l) l$data)

test_that("the stock summary draws the Fbar, catch, recruitment and SSB tables with the given levels", {
  run <- read_case("fbar")
  t <- run$tables
  first_proj <- run$info$first_projection_year
  sta <- run$summaries
  for (s in 1:2) {
    p <- plot_summary(run, s, observed = FALSE)
    expect_match(p$labels$title, run$info$labels[s], fixed = TRUE)
    expect_match(p$labels$subtitle, "(run 0; catches of the model)", fixed = TRUE)
    # 12 runs at 80%: the summaries' order statistics are the smallest and the largest value.
    expect_match(p$labels$subtitle, "median and min-max")
    run0 <- function(cls) {
      d <- t[t$class == cls & t$scenario == s & t$run == 0 & t$year < first_proj, ]
      d$value[order(d$year)]
    }
    median_sta <- function(cls) {
      d <- sta[sta$class == cls & sta$scenario == s & sta$statistic == "median" &
                 sta$year >= first_proj, ]
      d$value[order(d$year)]
    }
    # F: the Fbar table, history from run 0, projection its median (as the summaries round it).
    lines <- layer_of(p, "GeomLine")
    f <- panel_rows(lines, "Fbar (ages 2-3)")
    expect_equal(f$value[f$line == "Assessment (run 0)"], run0("FBART"))
    proj <- f[f$line == "Projection: median" & f$year >= first_proj, ]
    expect_equal(proj$value, median_sta("FBART"), tolerance = 5e-3)
    ssb <- panel_rows(lines, "Spawning stock biomass (thousand t)")
    expect_equal(ssb$value[ssb$line == "Assessment (run 0)"], run0("SSBIO"))
    # Reference lines carry the levels given to the report, drawn after (above) the data.
    refs <- layer_of(p, "GeomHline")
    expect_equal(panel_rows(refs, "Fbar")$value, c(0.35, 0.25, 0.2))
    expect_identical(panel_rows(refs, "Fbar")$name, c("Flim", "Fpa", "FMSY"))
    expect_equal(panel_rows(refs, "Spawning")$value, c(1.4, 1.7))
    expect_identical(panel_rows(refs, "Spawning")$name, c("Blim", "Bpa = MSY Btrigger"))
    expect_gt(which(geoms(p) == "GeomHline"), max(which(geoms(p) == "GeomLine")))
    # Catches in thousand t, as SSB: landings and discards stacked add up to the catch.
    bars <- layers_of(p, "GeomCol")[[1]]
    catch <- panel_rows(bars, "Catches (thousand t)")
    expect_setequal(as.character(catch$part), c("Landings", "Discards"))
    expect_true(any(catch$value[catch$part == "Discards"] > 0))
    # (to the precision of the tables, which round each of the three)
    stacked <- tapply(catch$value, catch$year, sum)
    expect_equal(as.vector(stacked), run0("CATCH") / 1000, tolerance = 1e-3)
    expect_equal(catch$value[catch$part == "Landings"], run0("YIELD") / 1000)
    # Recruitment: bars labelled with the age of recruitment, in a readable unit.
    rec <- panel_rows(bars, "Recruitment, age 1 (millions)")
    expect_equal(rec$value, run0("RECRT") / 1000)
    projected <- layers_of(p, "GeomCol")[[2]]
    expect_equal(panel_rows(projected, "Catches")$median, median_sta("CATCH") / 1000,
                 tolerance = 5e-3)
    expect_true(all(projected$lower <= projected$median & projected$median <= projected$upper))
  }

  # By default the history shows the observed catches of the inputs, and says so: landings as
  # the sum over ages of C (1 - d) w, discards with the discard weights.
  p <- plot_summary(run, 1)
  expect_match(p$labels$subtitle, "Grey: assessment 2001-2003 (run 0; catches observed)", fixed = TRUE)
  catch <- panel_rows(layers_of(p, "GeomCol")[[1]], "Catches (thousand t)")
  d <- c(0.4, 0.2, 0.1, 0)
  caa <- c(80, 140, 110, 150)
  landings <- sum(caa * (1 - d) * c(0.2, 0.5, 0.9, 1.4))
  discards <- sum(caa * d * c(0.1, 0.3, 0.6, 1.0))
  expect_equal(catch$value[catch$part == "Landings"], rep(landings, 3) / 1000)
  expect_equal(catch$value[catch$part == "Discards"], rep(discards, 3) / 1000)
  expect_equal(run$observed_catch$observed_catch, rep(landings + discards, 3))
  # The model's catches of the same years stand beside them in the file.
  hist <- t[t$class == "CATCH" & t$scenario == 1 & t$run == 0 & t$year < first_proj, ]
  expect_equal(run$observed_catch$model_catch, hist$value[order(hist$year)])

  # Without Fbar tables: apical F against run 0's F at MSY, said so; yield as catch.
  one <- read_case("one_box")
  p <- plot_summary(one, 2)
  refs <- layer_of(p, "GeomHline")
  f_ref <- panel_rows(refs, "F (apical")
  expect_identical(f_ref$name, "F_MSY (run 0, apical)")
  expect_equal(f_ref$value, one$benchmarks$F_MSY[one$benchmarks$run == 0])
  expect_setequal(as.character(panel_rows(layers_of(p, "GeomCol")[[1]], "Landings")$part), "Catch")
  # The interval is called the min-max whenever it is: too few runs for the level, or a few more.
  cases <- list(list(0, 80, "run 0 only"), list(1, 80, "min-max"), list(9, 80, "min-max"),
                list(12, 80, "min-max"), list(20, 80, "80% interval"),
                list(1000, 80, "80% interval"), list(12, 50, "50% interval"))
  for (cs in cases) {
    expect_identical(interval_name(cs[[2]], cs[[1]]), cs[[3]], label = paste(cs[[1]], "runs"))
    if (cs[[1]] > 0) {
      b <- band(seq_len(cs[[1]]), cs[[2]])
      expect_identical(cs[[3]] == "min-max", b[["lower"]] == 1 && b[["upper"]] == cs[[1]])
    }
  }
  expect_match(plot_summary(read_case("one_boot"))$labels$subtitle, "median and min-max")
})

test_that("the stock-recruitment plot pairs the assessment's spawners with recruits a first age later", {
  run <- read_case("one_box")
  p <- plot_sr(run)
  pts <- layer_of(p, "GeomPoint")
  t <- run$tables[run$tables$run == 0 & run$tables$scenario == 1, ]
  ssb <- t[t$class == "SSBIO", ]
  rec <- t[t$class == "RECRT", ]
  # Recruits at age 1 of the years up to the last assessment year, 2003.
  expect_identical(pts$year, 2001:2002)
  expect_equal(pts$ssb, ssb$value[match(2001:2002, ssb$year)])
  expect_match(p$labels$y, "Recruitment, age 1 (millions)", fixed = TRUE)
  expect_equal(pts$recruits * 1000, rec$value[match(2002:2003, rec$year)])
  expect_identical(layers_of(p, "GeomTextRepel")[[1]]$year, pts$year)
  # Constant recruitment alike in every run: run 0's line, no band.
  curve <- layer_of(p, "GeomLine")
  expect_equal(unique(curve$recruits), 1000 / 1000)
  expect_false("GeomRibbon" %in% geoms(p))
  expect_equal(layer_of(p, "GeomVline")$value, c(1.4, 1.7))
  expect_identical(layer_of(plot_sr(run, from = 2002), "GeomPoint")$year, 2002L)

  # Relations that differ between runs get a band; the steepness forms are converted so that
  # the unfished stock S0 = R0 * phi0 gives R0, and 0.2 S0 gives h * R0.
  bh <- run
  bh$sr_params$sr_type <- 1
  bh$sr_params$parm_1 <- 1000 + 10 * bh$sr_params$run
  bh$sr_params$parm_2 <- 0.5
  p <- plot_sr(bh)
  expect_true("GeomRibbon" %in% geoms(p))
  curve <- layer_of(p, "GeomLine")
  expect_equal(curve$recruits * 1000, 1000 * curve$ssb / (curve$ssb + 0.5))
  expect_match(p$labels$subtitle, "Beverton-Holt of run 0, band: min-max of the 12 bootstrap")
  phi0 <- unfished_spr(run, 1, 0L)
  expect_true(is.finite(phi0) && phi0 > 0)
  for (code in c(7, 8)) {
    steep <- run
    steep$sr_params$sr_type <- code
    steep$sr_params$parm_1 <- 1200
    steep$sr_params$parm_2 <- 0.7
    rel <- sr_relations(steep, 1)
    r0 <- rel[rel$run == 0, ]
    s0 <- 1200 * phi0
    expect_equal(sr_predict(r0$code, r0$a, r0$b, c(s0, 0.2 * s0)), c(1200, 0.7 * 1200),
                 label = paste("code", code))
  }
  steep$benchmarks[c("SPR_MSY", "SPR_Fmax", "SPR_F01")] <- NA
  p <- plot_sr(steep)
  expect_false("GeomLine" %in% geoms(p))
  expect_match(p$labels$caption, "steepness form .* no unfished spawning stock per recruit")
  expect_equal(nrow(layer_of(p, "GeomPoint")), 2)

  # Without the control file the report writes no selectivity, so the age is unknown.
  no_age <- run
  no_age$selectivity <- NULL
  expect_error(plot_sr(no_age), "age of recruitment is not known.*--control")
})

test_that("from drops the earlier years from every plot and defaults to 10 years before the projection", {
  run <- read_case("fbar")
  years_of <- function(p) {
    ys <- unlist(lapply(p$layers, function(l) {
      d <- l$data
      if (is.data.frame(d) && "year" %in% names(d)) as.numeric(as.character(d$year))
    }))
    c(ys, if ("year" %in% names(p$data)) as.numeric(as.character(p$data$year)))
  }
  plots <- list(
    summary = function(from) plot_summary(run, 1, from = from),
    fan = function(from) plot_fan(run, "SSBIO", from = from),
    kobe = function(from) plot_kobe(run, from = from),
    risk = function(from) plot_risk(run, from = from),
    matrix = function(from) plot_matrix(run, from = from))
  for (name in names(plots)) {
    ys <- years_of(plots[[name]](2006))
    expect_true(length(ys) > 0 && min(ys) == 2006, label = name)
    # The run starts in 2001, its projection in 2004: the default shows every year.
    expect_equal(min(years_of(plots[[name]](NULL))),
                 if (name %in% c("risk", "matrix")) 2004 else 2001, label = name)
    expect_error(plots[[name]](2020), "from must be one year up to 2010")
  }
  expect_identical(pick_from(run, NULL, "f"), 2001L)
  run$info$first_projection_year <- 2020L
  expect_identical(pick_from(run, NULL, "f"), 2010L)
})

test_that("the summary takes one scenario; the matrix scales are green for good and red for risk", {
  run <- read_case("fbar")
  expect_error(plot_summary(run, 1:2), "one scenario at a time")
  expect_error(plot_summary(run, 3), "scenario 3 is not in this run")
  rgb <- function(table, v) grDevices::col2rgb(matrix_fill(table, v))[, 1]
  high_green <- rgb("p_green", 1)
  high_risk <- rgb("p_ssb_below_blim", 1)
  expect_gt(high_green[["green"]], high_green[["red"]])
  expect_gt(high_risk[["red"]], high_risk[["green"]])
  for (table in c("p_green", "p_ssb_below_blim")) {
    expect_true(all(rgb(table, 0) >= 235), label = table)  # near white
    expect_gt(sum(rgb(table, 0.2)), sum(rgb(table, 0.8)))  # darker when higher
  }
  expect_identical(matrix_fill("p_green", NA), "grey85")
  # Under a given basis the green quadrant is named by MSY Btrigger and FMSY.
  expect_true("P(SSB >= MSY Btrigger and F <= FMSY)" %in% levels(plot_matrix(run)$data$panel))
})

test_that("a constant relation's recruitment is drawn as the assumption, its years ringed", {
  run <- read_case("fbar")
  expect_identical(run$info$recruitment_years, c(2001L, 2003L))
  # Which assumption each relation code of run 0 gives.
  cases <- list(list(6, "mean of 2001-2003 (run 0; the bootstrap runs resample them)", TRUE),
                list(16, "mean of 2001-2003 (run 0; the bootstrap runs resample them)", TRUE),
                list(0, "constant as given", FALSE),
                list(-6, "mean of 2001-2003 (run 0; the bootstrap runs resample them)", TRUE),
                list(9, "mean of 2001-2003", TRUE),
                list(1, NULL, FALSE))
  for (cs in cases) {
    r <- run
    r$sr_params$sr_type <- cs[[1]]
    a <- sr_assumption(r, 1)
    expect_identical(a$label, cs[[2]], label = paste("code", cs[[1]]))
    expect_identical(!is.null(a$years), cs[[3]], label = paste("code", cs[[1]]))
  }
  run$sr_params$sr_type <- 6
  p <- plot_summary(run, 1)
  seg <- layer_of(p, "GeomSegment")
  expect_equal(seg$value, run$sr_params$parm_1[run$sr_params$run == 0] / 1000)  # in millions
  expect_identical(seg$name, "Assumed: mean of 2001-2003 (run 0; the bootstrap runs resample them)")
  expect_equal(c(seg$x, seg$xend), c(2003.5, 2010.5))
  # plot_sr rings the year classes recruited in 2001-2003: spawned 2000-2002, so 2001 and 2002.
  p <- plot_sr(run)
  rings <- layers_of(p, "GeomPoint")[[1]]
  expect_identical(rings$year, 2001:2002)
  expect_match(p$labels$subtitle, "ringed: recruitments 2001-2003", fixed = TRUE)
  run$sr_params$sr_type <- 1
  expect_length(layers_of(plot_sr(run), "GeomPoint"), 1L)
})
