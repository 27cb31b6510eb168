# How long hakecastr::read_run takes on the report of a large run: the plaice example with the
# number of bootstrap runs raised, run and reported once, then read `--times` times.
#   Rscript bench/read_run.R --bin build/gcc [--runs 9999] [--times 3] [--keep DIR]
# Needs the package installed (R CMD INSTALL r/hakecastr) and the programs in --bin.
args <- commandArgs(trailingOnly = TRUE)
opt <- function(name, default) {
  i <- match(name, args)
  if (is.na(i)) default else args[i + 1L]
}
bin <- normalizePath(opt("--bin", "build/gcc"))
runs <- as.integer(opt("--runs", "9999"))
times <- as.integer(opt("--times", "3"))
source_dir <- normalizePath(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(),
                                                                    value = TRUE))), "..",
                                      "examples", "plaice"))
dir <- opt("--keep", file.path(tempdir(), "plaice"))
dir.create(dir, recursive = TRUE, showWarnings = FALSE)
invisible(file.copy(list.files(source_dir, full.names = TRUE), dir, overwrite = TRUE))
ctl <- readLines(file.path(dir, "ple4.ctl"))
ctl[match("12", ctl)] <- as.character(runs)  # the control file's number of bootstrap runs
writeLines(ctl, file.path(dir, "ple4.ctl"))
old <- setwd(dir)
status <- system2(file.path(bin, "new-hakecast"), stdin = "stdin.txt", stdout = "console.txt")
if (status != 0 || !file.exists("SSBIO-1.STA")) stop("new-hakecast did not finish; see console.txt")
status <- system2(file.path(bin, "hakecast-report"),
                  c("--control", "ple4.ctl", "--blim", "207.288", "--bpa", "290.203", "."),
                  stdout = FALSE)
if (status != 0) stop("hakecast-report failed")
setwd(old)
for (k in seq_len(times)) {
  gc()
  t <- system.time(run <- hakecastr::read_run(dir))[["elapsed"]]
  cat(sprintf("read_run, %d bootstrap runs, %d rows of tables: %.1f s\n", runs, nrow(run$tables), t))
}
