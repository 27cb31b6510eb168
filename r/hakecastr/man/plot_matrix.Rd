\name{plot_matrix}
\alias{plot_matrix}
\title{Strategy matrix}
\description{
  The strategy matrices of the report as tile plots, scenarios as rows and projection years as
  columns, with each probability printed: P(SSB >= SSB_MSY and F <= F_MSY) (the green Kobe
  quadrant; MSY Btrigger and FMSY under a given decision basis) on a white-to-green scale, good
  when high, and, when the report was given \option{--blim}, P(SSB < Blim) on a white-to-red
  scale, bad when high.
}
\usage{
plot_matrix(run, box = 1, table = NULL, from = NULL)
}
\arguments{
  \item{run}{a run read by \code{\link{read_run}}.}
  \item{box}{the box (1 or 2).}
  \item{table}{the matrices to draw, \code{"p_green"} and/or \code{"p_ssb_below_blim"};
    \code{NULL} for every one the run has.}
  \item{from}{the first year shown; \code{NULL} for every projection year.}
}
\value{A \code{ggplot} object.}
\section{Errors}{A box or table that the run does not have is an error listing those it has.}
\seealso{\code{\link{read_run}}}
