# The band positions are those of the summaries: the same lower, median and upper run.
test_that("band positions follow the summaries' order statistics", {
  cases <- list(
    list(n = 100, ci = 80, want = c(10, 50, 91)),   # no widening
    list(n = 5, ci = 90, want = c(1, 3, 5)),        # too few runs: smallest, middle, largest
    list(n = 12, ci = 80, want = c(1, 6, 12)),
    list(n = 12, ci = 50, want = c(3, 6, 10)),
    list(n = 1, ci = 80, want = c(1, 1, 1)),
    list(n = 7, ci = 100, want = c(1, 4, 7)))
  for (cs in cases)
    expect_equal(unname(band_positions(cs$n, cs$ci)), cs$want,
                 label = paste0("n = ", cs$n, ", ci = ", cs$ci))
})

test_that("the median of an even count is the mean of the middle two; no runs gives run 0", {
  expect_equal(band(c(4, 1, 3, 2), 50), c(lower = 1, median = 2.5, upper = 4))
  expect_equal(band(c(3, 1, 2), 80, run0 = 100), c(lower = 1, median = 2, upper = 3))
  expect_equal(band(numeric(0), 80, run0 = 7), c(lower = 7, median = 7, upper = 7))
})
