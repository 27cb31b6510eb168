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

// A level the user gave beside a run, named as the tool that took it names it.
struct GivenLevel {
  enum class Kind {
    Ssb,    // Blim, Bpa, MSY Btrigger: in the unit of the SSBIO tables
    F,      // an F reference point, per year
    Fmsy,   // FMSY: as F, and also compared with run 0's F of the assessment years
    Catch,  // a catch in thousands of the yield unit, as in the scenario file (--tac)
  };
  Kind kind = Kind::Ssb;
  std::string name;         // "--blim", "Blim of box 2"
  double value = kNoLevel;  // NaN: not given, not checked
  int box = 1;              // whose tables it is compared with
};

// A level that looks to be in another unit than the tables. `refuse` when it cannot be right
// in the tables' unit: an SSB level above 10 times every SSB of run 0's assessment years, or
// an F above 5 per year; otherwise a warning. `fix` is the likely fix.
struct UnitFinding {
  bool refuse = false;
  std::string text, fix;
  std::string line() const { return fix.empty() ? text : text + " " + fix; }
};

// The one unit check of every tool that takes reference points. Beside the refusals, warns of
// an SSB level above every SSB of run 0's assessment years or below a thousandth of the
// smallest, an FMSY above every F of them (Fbar with Fbar tables, else apical F), and a catch
// more than 10 times or less than a tenth of run 0's yield of the last assessment year. Only
// the F refusal without assessment years (a run read without its control file).
std::vector<UnitFinding> check_units(const RunData& run, const std::vector<GivenLevel>& levels,
                                     const Units& units);

// The report's levels checked by check_units, every finding a warning: the report's other
// tables stand whatever the levels, so it writes them and says what looks wrong.
std::vector<std::string> unit_warnings(const RunData& run, const Settings& s);

}  // namespace hake::report
