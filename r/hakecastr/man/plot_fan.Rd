\name{plot_fan}
\alias{plot_fan}
\title{Fan chart of a projected quantity}
\description{
  Median, the confidence band at the run's \code{ci} level and an inner 50\% band over the
  bootstrap runs, with run 0 (the deterministic run) dashed, for every year from \code{from} of one
  class of the per-run tables. Assessment years are shaded grey. For spawning stock biomass the
  reference levels given to the report (Blim, Bpa, MSY Btrigger) are drawn as labelled, dashed
  horizontal lines above the bands, for apical F the F at MSY of run 0. Scenarios are facets.
  The stock summary of an advice sheet is \code{\link{plot_summary}}.
}
\usage{
plot_fan(run, class = "SSBIO", box = 1, scenario = NULL, from = NULL)
}
\arguments{
  \item{run}{a run read by \code{\link{read_run}}.}
  \item{class}{the class code of a per-run table: \code{"SSBIO"}, \code{"YIELD"},
    \code{"BIO_f"}, \code{"BIO_t"}, \code{"SSNUM"}, \code{"RECRT"} or \code{"Fapex"}.}
  \item{box}{the box (1 or 2).}
  \item{scenario}{scenario numbers or labels to draw; \code{NULL} for all.}
  \item{from}{the first year shown; \code{NULL} for 10 years before the projection (or the first
    year of the run, if later).}
}
\details{
  The bands take the same order statistics as the programs' summaries (\file{.STA}): with too
  few bootstrap runs for the level they widen to the smallest and largest values, and with no
  bootstrap run they collapse onto run 0. The y axis carries the unit of the table.
}
\value{A \code{ggplot} object.}
\section{Errors}{A class, box or scenario that the run does not have is an error listing those
  it has.}
\seealso{\code{\link{read_run}}, \code{\link{save_figures}}}
\examples{
\dontrun{
run <- read_run("plaice-run")
plot_fan(run, "YIELD", scenario = 2) + ggplot2::theme_minimal()
}
}
