// The catches of the assessment years as the run's inputs give them (catch at age, discard
// fractions, weights), set beside the model's: an advice sheet shows the reported catches, while
// the run's YIELD and CATCH tables of those years come from numbers, F and M.
#pragma once

#include <string>
#include <vector>

#include "report/run_data.hpp"

namespace hake::report {

// Reads the inputs the control file names (relative to its folder), and the discard weight file
// `discard_weights` ("" = none, relative to the same folder), with the programs' own readers.
// Throws Fatal as the programs stop on them.
std::vector<ObservedCatch> read_observed_catches(const std::string& control_path,
                                                 const std::string& discard_weights);

// Fills run.observed from the inputs. A run whose inputs cannot be read any more (moved since)
// gets a note and no observed catches; a discard weight file that cannot be used, asked for by
// name, stops the report (Fatal).
void read_observed(RunData& run, const std::string& control_path, const std::string& discard_weights);

// observed-catch.csv: per box and assessment year the observed landings, discards and catch
// beside the model's (run 0 and the median over the bootstrap runs, scenario 1: the scenarios
// share the history).
std::string observed_catch_csv(const RunData& run, const std::vector<ObservedCatch>& rows);

}  // namespace hake::report
