\name{plot_risk}
\alias{plot_risk}
\title{Risk of spawning stock below Blim and Bpa}
\description{
  P(SSB < Blim) and, when Bpa was given, P(SSB < Bpa) over the bootstrap runs by projection
  year, a panel each, one line per scenario in colour-blind-safe colours (viridis), with the 5\%
  line of the precautionary criterion drawn above the lines. The subtitle gives the levels and
  the resolution of the probabilities, 1/n for n bootstrap runs.
}
\usage{
plot_risk(run, box = 1, scenario = NULL, from = NULL)
}
\arguments{
  \item{run}{a run read by \code{\link{read_run}}.}
  \item{box}{the box (1 or 2).}
  \item{scenario}{scenario numbers or labels to draw; \code{NULL} for all.}
  \item{from}{the first year shown; \code{NULL} for every projection year.}
}
\value{A \code{ggplot} object.}
\section{Errors}{The risk table exists only when \code{hakecast-report} was given
  \option{--blim}; without it, and for a box or scenario that the run does not have, the
  function stops with an error saying so.}
\seealso{\code{\link{read_run}}}
