// The catch or F limit that meets a stated risk: the criterion judged on one trial's spawning
// stock, and the bracketing search over trial values. Neither knows how a trial is run, so the
// search can be driven by the program or, in tests, by a function.
#pragma once

#include <functional>
#include <iosfwd>
#include <limits>
#include <string>
#include <vector>

#include "report/advice.hpp"

namespace hake::search {

enum class Vary { Catch, F };

// The trial value that stands for "no catch limit, the F cap alone".
constexpr double kCapOnly = std::numeric_limits<double>::infinity();

struct Criterion {
  enum class Kind {
    Risk,     // P(SSB < level) at most prob in every year first..last
    Rebuild,  // P(SSB >= level) at least prob in every year first..last
    PStar,    // P(total Fbar > level) at most prob in every year first..last
  };
  Kind kind = Kind::Risk;
  double level = 0.0;      // Blim or Bpa, in the unit of the SSBIO tables; FMSY for PStar
  double prob = 0.0;       // a fraction
  int first = 0, last = 0; // year indices judged, inclusive
};

// What the criterion counts, for messages: "P(SSB < Blim)", "P(SSB >= Bpa)" or "P(Fbar > FMSY)".
std::string measure_text(const Criterion& c);

// One trial judged: the criterion value where it binds (the largest P(SSB < Blim) or
// P(Fbar > FMSY), or the smallest P(SSB >= Bpa), over the years; the first such year on a tie)
// and whether it passes.
struct Judgement {
  double value = std::numeric_limits<double>::quiet_NaN();
  int year = 0;  // year index
  int runs = 0;  // bootstrap runs counted in that year
  bool pass = false;
};

// The bootstrap runs of one year counted against the criterion's level.
struct YearCount {
  int year = 0;  // year index
  report::Probability p;  // hits: runs on the wrong side of the level (below it for Rebuild)
};

// Judges one scenario from its yearly counts (years outside first..last are skipped). Throws
// Fatal when a judged year has no bootstrap run to count.
Judgement judge(const Criterion& c, const std::vector<YearCount>& counts);

// Judges scenario `scenario` from the report's risk rows (computed with the criterion's level
// as Blim for Risk, as Bpa for Rebuild).
Judgement judge(const Criterion& c, const std::vector<report::RiskRow>& rows, int scenario);

// Counts, for every year first..last of scenario `scenario`, the bootstrap runs of an FBART
// table whose Fbar is above `fmsy` (runs without a number are not counted).
std::vector<YearCount> fbar_counts(const report::ClassTable& fbart, int scenario, int first, int last,
                                   double fmsy);

// What a program run tells about one trial value.
struct TrialResult {
  Judgement judged;
  double yield = std::numeric_limits<double>::quiet_NaN();  // median catch of the box in the
                                                             // first varied year, scenario unit
};

struct Trial {
  double value = 0.0;  // kCapOnly for the F cap alone
  int program_run = 0;
  TrialResult result;
};

struct SearchSettings {
  Vary vary = Vary::Catch;
  double f_max = 2.0;       // largest F tried (F search)
  double precision = 0.01;  // relative width of the final bracket
  int per_run = 4;          // trial values per program run
  int max_runs = 60;        // a search that has not settled by then is stopped
};

enum class Outcome { Found, NotAttainable, NeverBinds };

struct SearchResult {
  Outcome outcome = Outcome::Found;
  Trial found;  // Found: the largest passing value; NotAttainable: the zero trial;
                // NeverBinds: the largest value tried (which passes)
  Trial next;   // Found: the smallest value tried above it (which fails)
  std::vector<Trial> trials;  // in the order run
  int program_runs = 0;
  bool monotone = true;  // false when a value passed above one that failed
};

// Runs one program run on `values` (one scenario each) and returns one result per value.
using RunTrials = std::function<std::vector<TrialResult>(const std::vector<double>& values,
                                                        int program_run)>;

// Text of a trial value for messages: "F cap only" for kCapOnly, else the shortest exact form.
std::string value_text(double v);

// Brackets the answer (zero and the cap first), then narrows the bracket with several values
// per program run until it is within the precision. Progress lines go to `progress`.
SearchResult run_search(const SearchSettings& settings, const Criterion& criterion,
                        const RunTrials& run_trials, std::ostream& progress,
                        const std::function<std::string(int)>& calendar);

// The values of the next program run for the bracket [lo, hi] (lo passes, hi fails; hi may be
// kCapOnly, lo may be 0). `scale` is the size of a typical catch, used while hi is unbounded.
std::vector<double> next_values(double lo, double hi, int count, double scale, double precision);

// Whether the bracket [lo, hi] is narrow enough to stop.
bool settled(double lo, double hi, double scale, double precision);

}  // namespace hake::search
