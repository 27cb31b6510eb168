\name{read_run}
\alias{read_run}
\alias{print.hakecast_run}
\title{Read a hakecast run into data frames}
\description{
  Reads the tidy exports that \code{hakecast-report} wrote for a finished run: every per-run
  table, the summaries, the benchmarks, the decision, risk, catch-option and strategy-matrix
  tables, the spawner-recruit parameters, the selectivities, and the run's settings. When the
  run has no tidy exports yet, runs \code{hakecast-report} first and says so.
}
\usage{
read_run(dir, report = NULL, partial = FALSE, report_args = character(),
         quiet = FALSE)

\method{print}{hakecast_run}(x, \dots)
}
\arguments{
  \item{dir}{a run folder (holding \file{SSBIO-1.OUT} ... and, once reported,
    \file{report/run-info.csv}) or a report folder (holding \file{run-info.csv}).}
  \item{report}{the \code{hakecast-report} program or the folder that holds it. By default it is
    looked for in the folder named by the environment variable \env{HAKE_BIN} (or
    \env{HAKECAST_BIN}), then on \env{PATH}. Used only when the report has to be made.}
  \item{partial}{\code{FALSE} (the default) refuses a run that did not finish: one whose
    \file{run-info.csv} says \code{partial,yes}, or one that \code{hakecast-report} refuses.
    \code{TRUE} reads what such a run wrote (and passes \option{--partial} to the report when it
    makes it); the checks of the rows against the shape of the run are then skipped (each file is
    still checked whole against its row count) and the figures say \dQuote{partial run}.}
  \item{report_args}{further arguments for \code{hakecast-report}, e.g.
    \code{c("--control", "plaice.ctl", "--blim", "207.288", "--bpa", "290.203")}. When given,
    the report is made again with them even if the run already has tidy exports; a relative
    \option{--control} file is taken from the run folder.}
  \item{quiet}{\code{TRUE} to run the report without the message saying so.}
  \item{x}{a run read by \code{read_run}.}
  \item{\dots}{not used.}
}
\value{
  A list of class \code{"hakecast_run"} with the data frames
  \describe{
    \item{\code{tables}}{every value of every per-run table: \code{box, class, unit, scenario,
      label, run, year, fleet, value} (\code{year} is \code{NA} for class \code{Fcurr},
      \code{fleet} for the others; run 0 is the deterministic run). A run made with the
      programs' \option{--fbar A1-A2} option also has the classes \code{FBART} (mean total F
      over ages A1 to A2), \code{FBARL} (mean landed F), \code{DISCW} (discarded weight) and
      \code{CATCH} (landings + discards).}
    \item{\code{advice}}{only for a run with those tables, otherwise absent (\code{NULL}): one
      row per box, scenario, run and year, \code{box, scenario, label, run, year, fbar,
      fbar_landed, landings, discards, catch} (\code{landings} is the \code{YIELD} table;
      weights in the yield unit, \code{info$units[["yield"]]}).}
    \item{\code{summaries}}{the \file{.STA} summaries: \code{box, class, unit, scenario, label,
      year, statistic, value}.}
    \item{\code{benchmarks}}{the 38 benchmark fields of every run and box, by name
      (\code{F_MSY}, \code{MSY}, ..., \code{SSB_F75Fmax}).}
    \item{\code{decision}}{the decision table of every box.}
    \item{\code{risk}}{P(SSB < Blim) and P(SSB < Bpa) by scenario and year; only when the report
      was given \option{--blim}, otherwise absent (\code{NULL}).}
    \item{\code{options}}{the catch options, one row per scenario and box; with the advice
      tables also the medians \code{fbar, fbar_landed, catch_total, landings, discards} in the
      advice year.}
    \item{\code{matrix}}{the strategy matrices in long form: \code{box, table, scenario, label,
      year, value}.}
    \item{\code{quadrants}}{the shares of runs in each Kobe quadrant in the last projection
      year.}
    \item{\code{sr_params}}{the spawner-recruit parameters of every run and box.}
    \item{\code{selectivity}}{selectivity at age of every box and fleet.}
  }
  and \code{info}, a list with \code{first_year}, \code{last_assessment_year},
  \code{last_projection_year}, \code{ci} (percent), \code{boxes}, \code{bootstrap_runs},
  \code{scenarios}, \code{labels}, \code{units} (named: \code{numbers}, \code{weights},
  \code{ssb}, \code{biomass}, \code{yield}, \code{recruits}, \code{f}), \code{reference} (a data
  frame of \code{blim}, \code{bpa}, \code{btrigger}, \code{fmsy}, \code{fpa}, \code{flim} by
  box, \code{NA} where not given, and \code{basis}: \code{"given"} when the decision tables,
  quadrants and matrices judge every run by SSB/MSY Btrigger and F/FMSY, \code{"own"} when by
  its own benchmarks), \code{fbar_ages} (the two Fbar ages, or \code{NULL} without the advice
  tables),
  \code{partial}, \code{program}, \code{control_file} and \code{keys} (every key of
  \file{run-info.csv}); \code{folder} is the report folder read.
  Files without a box number hold a \code{box} column already; the per-box files get one.
}
\section{Errors}{
  Reading never guesses. A missing file, a file cut short (no line end at its end, a line with
  fewer fields, or other than the rows \file{run-info.csv} counts for it, a header-only file
  included), a file \file{run-info.csv} does not count, a header that differs from the
  one \code{hakecast-report} writes, or a value that is not a number where a number belongs stops
  with an error that names the file (and line). A folder with neither tidy exports nor per-run
  tables is an error naming the table it looked for. A report older than the run's tables
  (\file{*.OUT}), or beside a \file{RUN-INCOMPLETE} marker, is refused: it is not the report of
  the tables that are there; \code{partial = TRUE} reads it all the same. The per-run files of
  runs of more than 1,000 bootstrap runs are gzip-compressed (\file{tables-1.csv.gz}, ...);
  each is decompressed and checked against its gzip trailer (the CRC-32 and the length of the
  data), so a file cut anywhere or damaged is refused, then read with \code{data.table::fread}
  like the plain ones.
}
\seealso{\code{\link{plot_fan}}, \code{\link{save_figures}}}
\examples{
\dontrun{
run <- read_run("plaice-run", report_args = c("--control", "ple4.ctl",
                "--blim", "207.288", "--bpa", "290.203", "--btrigger", "564.599"))
run
subset(run$tables, class == "SSBIO" & run == 0 & scenario == 1)
}
}
