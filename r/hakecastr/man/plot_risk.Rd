\name{plot_risk}
\alias{plot_risk}
\title{Risk of spawning stock below Blim}
\description{
  P(SSB < Blim) over the bootstrap runs by projection year, one line per scenario, with the 5\%
  line of the precautionary criterion.
}
\usage{
plot_risk(run, box = 1, scenario = NULL)
}
\arguments{
  \item{run}{a run read by \code{\link{read_run}}.}
  \item{box}{the box (1 or 2).}
  \item{scenario}{scenario numbers or labels to draw; \code{NULL} for all.}
}
\value{A \code{ggplot} object.}
\section{Errors}{The risk table exists only when \code{hakecast-report} was given
  \option{--blim}; without it, and for a box or scenario that the run does not have, the
  function stops with an error saying so.}
\seealso{\code{\link{read_run}}}
