\name{plot_summary}
\alias{plot_summary}
\title{Stock summary of one scenario, as on an advice sheet}
\description{
  The four panels of an advice sheet's stock summary for one scenario, from \code{from} to the
  last projection year: catches (landings and discards stacked when the run has discards, in the
  weight unit of the spawning stock table), recruitment (bars, labelled with the age of
  recruitment, in thousands, millions or billions as the values need), F and spawning stock
  biomass. The assessment years are drawn from run 0 (bars; lines), shaded grey, with the
  observed catches in place of the model's (see \code{observed}); the projection
  years as the median over the bootstrap runs with its interval at the run's \code{ci} level
  (pale bars with whiskers; a line with a band).

  F is Fbar over the run's Fbar ages when the run has the advice tables (\code{FBART}), with
  the Flim, Fpa and FMSY given to the report as dashed, labelled lines; without them it is apical
  F with the F at MSY of run 0's benchmarks, and the panel title says so. The SSB panel carries
  Blim, Bpa and MSY Btrigger when given. Reference lines are drawn above the data, so a line held
  at a reference level still shows; levels that coincide share one line and one label.
}
\usage{
plot_summary(run, scenario = 1, box = 1, from = NULL, observed = TRUE)
}
\arguments{
  \item{run}{a run read by \code{\link{read_run}}.}
  \item{scenario}{one scenario, by number or label.}
  \item{box}{the box (1 or 2).}
  \item{from}{the first year shown; \code{NULL} for the first year of the run, so that the
    whole assessment period shows.}
  \item{observed}{\code{TRUE} (the default) to draw the catches of the assessment years as the
    run's inputs give them (the report's \file{observed-catch.csv}, written when it is given the
    control file: landings, and discards when it was given the discard weights), as an advice
    sheet does; \code{FALSE} for the model's catches of run 0 (from numbers, F and M by the catch
    equation). Without \file{observed-catch.csv} the model's are drawn. The subtitle says which.}
}
\details{
  The interval takes the same order statistics as the programs' summaries (\file{.STA}): with
  too few bootstrap runs for the level, \eqn{n (1 - ci/100) / 2 < 1}, it is the smallest to the
  largest value, and by the summaries' rounding it is so with a few more (12 runs at 80\%);
  whenever it is, the subtitle says \dQuote{min-max} instead of the level. The age of
  recruitment comes from the report's \file{selectivity.csv} (written when the report is given
  the run's control file).
}
\value{A \code{ggplot} object.}
\section{Errors}{More than one scenario, or a box, scenario or year that the run does not have,
  is an error saying what the run has.}
\seealso{\code{\link{plot_sr}}, \code{\link{save_figures}}, \code{\link{plot_fan}}}
\examples{
\dontrun{
run <- read_run("plaice-run", report_args = c("--control", "ple4.ctl", "--fmsy", "0.21",
                                              "--blim", "207.288", "--bpa", "290.203"))
plot_summary(run, "F at MSY", from = 2000)
}
}
