# The layouts of the files that hakecast-report writes, held once: the reader checks every
# file against them and the figures use the names they give.

# The 38 benchmark fields of a run, in record order.
bench_fields <- c(
  "F_MSY", "MSY", "YPR_MSY", "SSBPR_MSY", "SPR_MSY", "SSB_MSY",
  "F_max", "YPR_max", "SSBPR_Fmax", "SPR_Fmax", "SSB_Fmax", "F_01",
  "YPR_F01", "SSBPR_F01", "SPR_F01", "SSB_F01", "F_20", "YPR_F20",
  "SSBPR_F20", "SSB_F20", "F_30", "YPR_F30", "SSBPR_F30", "SSB_F30",
  "F_40", "YPR_F40", "SSBPR_F40", "SSB_F40", "F_90YPRmax", "Y_F90YPRmax",
  "YPR_F90YPRmax", "SSBPR_F90YPRmax", "SSB_F90YPRmax", "F_75Fmax", "Y_F75Fmax",
  "YPR_F75Fmax", "SSBPR_F75Fmax", "SSB_F75Fmax"
)

# Class codes of the per-run tables, in table order; the last is by fleet, the rest by year.
class_codes <- c("SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT", "Fapex", "Fcurr")
year_classes <- class_codes[class_codes != "Fcurr"]
# The advice tables, by year, present when the programs were run with --fbar: mean total and
# landed F over the Fbar ages, discarded weight, and catch (landings + discards).
advice_classes <- c("FBART", "FBARL", "DISCW", "CATCH")
# Columns the catch options gain with the advice tables.
option_advice_columns <- c("fbar", "fbar_landed", "catch_total", "landings", "discards")

# Words for each class, used in titles and axis labels.
class_names <- c(
  SSBIO = "Spawning stock biomass", YIELD = "Yield", BIO_f = "Fishable biomass",
  BIO_t = "Total biomass", SSNUM = "Spawning stock numbers", RECRT = "Recruits",
  Fapex = "Apical fishing mortality", Fcurr = "Current F by fleet",
  FBART = "Fbar (total F)", FBARL = "Fbar (landed F)", DISCW = "Discards", CATCH = "Catch"
)

# Decision-table criteria: the column stems and the benchmark each run-0 ratio uses.
decision_keys <- c("ssb_ge_ssbmsy", "f_le_fmsy", "green", "ssb_ge_ssbf01", "ssb_ge_ssbf20",
                   "ssb_ge_ssbf30", "ssb_ge_ssbf40")
decision_ratios <- c("run0_ssb_over_ssbmsy", "run0_f_over_fmsy", "run0_ssb_over_ssbf01",
                     "run0_ssb_over_ssbf20", "run0_ssb_over_ssbf30", "run0_ssb_over_ssbf40")

# Column types: "i" integer, "n" number, "c" text.
cols <- function(...) {
  x <- c(...)
  stats::setNames(unname(x), names(x))
}

# Every per-box file: its name pattern, whether the report always writes it, its fixed columns,
# and (for the wide files) the type of the columns after the fixed ones.
box_layouts <- list(
  tables = list(
    file = "tables-%d.csv", required = TRUE,
    columns = cols(box = "i", class = "c", unit = "c", scenario = "i", label = "c", run = "i",
                   year = "i", fleet = "i", value = "n")),
  summaries = list(
    file = "summaries-%d.csv", required = TRUE,
    columns = cols(class = "c", unit = "c", scenario = "i", label = "c", year = "i",
                   statistic = "c", value = "n")),
  benchmarks = list(
    file = "benchmarks-%d.csv", required = TRUE,
    columns = c(cols(box = "i", run = "i"), stats::setNames(rep("n", 38), bench_fields))),
  decision = list(
    file = "decision-%d.csv", required = TRUE,
    columns = c(cols(box = "i", scenario = "i", year = "i", runs = "i"),
                stats::setNames(rep(c("n", "i"), length(decision_keys)),
                                as.vector(rbind(paste0("p_", decision_keys),
                                                paste0("used_", decision_keys)))),
                stats::setNames(rep("n", length(decision_ratios)), decision_ratios))),
  risk = list(
    file = "risk-%d.csv", required = FALSE,
    columns = cols(scenario = "i", label = "c", year = "i", runs = "i", p_ssb_below_blim = "n",
                   p_ssb_below_bpa = "n", ssb_median = "n", ssb_lower = "n", ssb_upper = "n")),
  options = list(
    file = "options-%d.csv", required = TRUE,
    columns = cols(scenario = "i", label = "c", advice_year = "i", catch = "n", catch_unit = "c",
                   f = "n", ssb_next = "n", ssb_change_pct = "n", tac_change_pct = "n",
                   p_ssb_below_blim_next = "n", max_p_ssb_below_blim = "n", max_p_year = "i",
                   rebuild_year = "i"), rest = "n", rest_optional = TRUE),
  matrix = list(
    file = "matrix-%d.csv", required = TRUE,
    columns = cols(table = "c", scenario = "i", label = "c"), rest = "n"),
  quadrants = list(
    file = "quadrants-%d.csv", required = TRUE,
    columns = cols(scenario = "i", label = "c", year = "i", runs = "i", green = "n",
                   orange = "n", yellow = "n", red = "n"))
)

# Files of the whole run, every box in one file.
run_layouts <- list(
  sr_params = list(file = "sr-params.csv",
                   columns = cols(run = "i", box = "i", sr_type = "n", parm_1 = "n",
                                  parm_2 = "n", std_dev = "n", rho = "n")),
  selectivity = list(file = "selectivity.csv",
                     columns = cols(box = "i", fleet = "i", age = "i", run = "i",
                                    selectivity = "n")),
  # The catches of the assessment years as the inputs give them, beside the model's.
  observed_catch = list(file = "observed-catch.csv",
                        columns = cols(box = "i", year = "i", observed_landings = "n",
                                       observed_discards = "n", observed_catch = "n",
                                       model_landings = "n", model_landings_median = "n",
                                       model_catch = "n", model_catch_median = "n"))
)

# Keys that run-info.csv always holds (plus label_1 .. label_S).
info_keys <- c("first_year", "last_assessment_year", "last_projection_year", "ci", "boxes",
               "bootstrap_runs", "scenarios", "unit_numbers", "unit_weights", "unit_ssb",
               "unit_biomass", "unit_yield", "unit_recruits", "unit_f", "partial", "program",
               "control_file")

# The strategy matrices: table code and the words for it.
matrix_tables <- c(p_green = "P(SSB >= SSB_MSY and F <= F_MSY)",
                   p_ssb_below_blim = "P(SSB < Blim)")
