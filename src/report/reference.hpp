// The reference points the user gives beside the run: which Fbar ages its tables hold, what
// each run is judged by, and the warnings when a given level looks to be in the wrong unit.
#pragma once

#include <string>
#include <vector>

#include "report/run_data.hpp"
#include "report/settings.hpp"

namespace hake::report {

// The Fbar ages and the decision basis of every box, once the run is read: --fbar is needed
// when the run has Fbar tables and its console log does not name the ages, must agree with the
// log when it does, and is refused for a run without Fbar tables. Throws Fatal.
void apply_reference_points(RunData& run, const Settings& s);

// Words for the F that the given F reference points and the decision tables use:
// "Fbar(2-6)" or "apical F".
std::string f_name(const RunData& run);
// What each run of a box is judged by, in a few words (for the text tables and run-info.csv).
std::string basis_text(const RunData& run, const BoxData& box, const Settings& s);

// Levels that look to be in another unit than the tables: Blim or Bpa above every SSB of run 0's
// assessment years or below a thousandth of the smallest; --tac more than 10 times or less than
// a tenth of the last historical yield; a given FMSY above every F of run 0's assessment years.
// Empty without assessment years (no control file).
std::vector<std::string> unit_warnings(const RunData& run, const Settings& s);

}  // namespace hake::report
