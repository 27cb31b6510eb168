\name{save_figures}
\alias{save_figures}
\title{Write every standard figure of a run}
\description{
  Draws every figure of every box and writes it into \code{dir} under the names that the
  report's \file{index.html} shows: \file{summary-B-S} (\code{\link{plot_summary}} of box B,
  scenario S) for every scenario, \file{sr-B} (\code{\link{plot_sr}}, when the report has
  \file{selectivity.csv} for the age of recruitment), \file{kobe-B}, \file{risk-B} (when the run
  has a risk table) and \file{matrix-B}, with the extension of the format. Fan charts are drawn
  with \code{\link{plot_fan}}.
}
\usage{
save_figures(run, dir, format = "png", dpi = 150)
}
\arguments{
  \item{run}{a run read by \code{\link{read_run}}.}
  \item{dir}{the folder to write into (created when missing); the report folder,
    \code{run$folder}, puts the figures on the report's page.}
  \item{format}{\code{"png"}, \code{"pdf"} or both.}
  \item{dpi}{resolution of the PNG files.}
}
\details{Each file is drawn under a temporary name in \code{dir} and renamed when complete.}
\value{The paths written, invisibly.}
\seealso{\code{\link{read_run}}}
\examples{
\dontrun{
run <- read_run("plaice-run")
save_figures(run, run$folder, format = c("png", "pdf"))
}
}
