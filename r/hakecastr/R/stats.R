# Order statistics over the bootstrap runs, taken at the same positions as the programs'
# summaries (.STA), so a band drawn here matches the summary tables.

# Constants the summaries use in single precision, as the exact doubles.
c1 <- 0.5099999904632568
c2 <- 1.5099999904632568

# x rounded to single precision.
as_single <- function(x) readBin(writeBin(x, raw(), size = 4), "double", size = 4)

# Positions (lower, median, upper) in n sorted values for a band at `level` percent.
band_positions <- function(n, level) {
  alpha <- (1 - level / 100) / 2
  if (n * alpha < 1) alpha <- as_single(1 / n)
  c(lower = trunc(alpha * n + c1), median = trunc(0.5 * n + c1),
    upper = trunc((1 - alpha) * n + c2))
}

# Lower limit, median and upper limit of the bootstrap values `x` at `level` percent; with no
# bootstrap value all three are `run0`, as in the summaries.
band <- function(x, level, run0 = NA_real_) {
  n <- length(x)
  if (n == 0) return(c(lower = run0, median = run0, upper = run0))
  s <- sort(x, na.last = TRUE)
  p <- band_positions(n, level)
  m <- p[["median"]]
  median <- if (n %% 2 == 1) s[m] else (s[m] + s[m + 1]) / 2
  c(lower = s[p[["lower"]]], median = median, upper = s[p[["upper"]]])
}
