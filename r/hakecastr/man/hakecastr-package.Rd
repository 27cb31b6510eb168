\name{hakecastr-package}
\alias{hakecastr-package}
\alias{hakecastr}
\docType{package}
\title{Read hakecast Projection Runs and Draw Their Figures}
\description{
  \code{hakecast-report} turns a finished \code{new-hakecast} (or \code{hakecast}) run into tidy
  CSV files. This package reads them into data frames with \code{\link{read_run}} and draws the
  figures of an advice sheet with \pkg{ggplot2}: \code{\link{plot_summary}} (the stock summary),
  \code{\link{plot_sr}} (stock and recruitment), \code{\link{plot_kobe}}, \code{\link{plot_risk}},
  \code{\link{plot_matrix}} and the fan charts of \code{\link{plot_fan}}; \code{\link{save_figures}} writes them
  all into the report folder, where the report's \file{index.html} shows them.
}
\details{
  The report is the one place that knows the programs' fixed-width layouts; the package checks
  that each file it reads has the columns and rows it expects and stops with an error naming the
  file otherwise. It finds \code{hakecast-report} through the environment variable
  \env{HAKE_BIN} (a folder; \env{HAKECAST_BIN} is read too) or \env{PATH}.
}
\examples{
\dontrun{
run <- read_run("path/to/run", report_args = c("--control", "plaice.ctl", "--blim", "207.288"))
plot_summary(run, 1)
save_figures(run, file.path("path/to/run", "report"))
}
}
\keyword{package}
