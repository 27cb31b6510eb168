\name{plot_sr}
\alias{plot_sr}
\title{Stock and recruitment}
\description{
  Spawning stock biomass of each year class against the recruits it produced, the first age of
  the box later, for the assessment years (run 0), coloured and labelled by year class (the
  spawning year); over them the spawner-recruit relation of run 0 as the projection used it and,
  when the bootstrap runs' relations differ, the band of their predictions at the run's
  \code{ci} level. Blim and Bpa, when given, are dashed vertical lines. Recruits are shown in
  thousands, millions or billions as the values need.
}
\usage{
plot_sr(run, box = 1, from = NULL, years = TRUE)
}
\arguments{
  \item{run}{a run read by \code{\link{read_run}}.}
  \item{box}{the box (1 or 2).}
  \item{from}{the first year class shown; \code{NULL} for every assessment year (a fit uses
    them all).}
  \item{years}{label the points with their year class: every one up to 30 points, beyond that
    the years ending in 0 or 5, the last five and the extremes (the colour tells the rest).}
}
\details{
  The relation comes from \file{sr-params.csv}: Beverton-Holt, Ricker, the two-line relations
  and constant recruitment (a fitted code, with or without the penalty, draws as its relation).
  Rows in steepness form (R0 and h) are converted as the program converts them, with each run's
  unfished spawning stock per recruit from its benchmarks (spawning stock per recruit over the
  spawning-potential ratio at F at MSY, Fmax or F0.1); when the benchmarks give none, or the
  report has no spawner-recruit parameters, the points are drawn without the curve and the
  caption says why. In a sex-specific run each box is drawn with its own spawning stock.
}
\value{A \code{ggplot} object.}
\section{Errors}{The age of recruitment comes from the report's \file{selectivity.csv}; without
  it (a report made without \option{--control}) the function stops saying so.}
\seealso{\code{\link{plot_summary}}, \code{\link{save_figures}}}
\examples{
\dontrun{
plot_sr(read_run("neacod-run"))
}
}
