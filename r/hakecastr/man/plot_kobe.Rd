\name{plot_kobe}
\alias{plot_kobe}
\title{Kobe plot}
\description{
  Spawning stock relative to SSB at MSY against apical F relative to F at MSY, every run against
  its own benchmarks: the four quadrants coloured (green: SSB at or above SSB_MSY and F at or
  below F_MSY; orange: F above; yellow: SSB below; red: both missed), the median trajectory over
  the bootstrap runs from \code{from} to the last projection year with its first year, the last
  assessment year and the last year labelled (kept inside the panel and apart by
  \pkg{ggrepel}), each bootstrap run's position in the last year as a point, and the report's
  quadrant shares printed in the corners. The more runs, the more transparent the points; above
  100 runs the axes reach the 99th percentile of the points, not the farthest. Scenarios are facets. When the report was given FMSY and MSY Btrigger
  (\code{run$info$reference$basis} is \code{"given"}), every run is placed by SSB/MSY Btrigger
  and F/FMSY instead, with F the Fbar of the \code{FBART} table when the run has one, as the
  report's quadrants count them; the axes and the caption say so.
}
\usage{
plot_kobe(run, box = 1, scenario = NULL, from = NULL)
}
\arguments{
  \item{run}{a run read by \code{\link{read_run}}.}
  \item{box}{the box (1 or 2).}
  \item{scenario}{scenario numbers or labels to draw; \code{NULL} for all.}
  \item{from}{the first year of the trajectory; \code{NULL} for 10 years before the projection
    (or the first year of the run, if later).}
}
\details{Runs whose SSB at MSY or F at MSY is not positive are left out. Without bootstrap runs
  the trajectory and the point are those of run 0.}
\value{A \code{ggplot} object.}
\section{Errors}{A box or scenario that the run does not have is an error listing those it has.}
\seealso{\code{\link{read_run}}}
