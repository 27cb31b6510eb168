// The checker's one class, shared by the files that hold its checks: the control file's, the
// input files', and the scenario file's. Internal to hakecast-check.
#pragma once

#include "check/check.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "control/control.hpp"
#include "control/openfiles.hpp"
#include "inputs/getdata.hpp"
#include "inputs/input_files.hpp"
#include "projection/fleet_f.hpp"
#include "projection/scenario.hpp"
#include "state/context.hpp"
#include "state/records.hpp"
#include "state/statistics.hpp"
#include "support/fatal.hpp"

namespace hake::check::detail {

namespace fs = std::filesystem;

inline constexpr int kNameChars = 30;        // characters of a name the control file keeps
inline constexpr double kCatchFill = 0.10000000149011612;  // what a text catch of zero is read as
inline constexpr double kNoCatchLimit = 99999.0;  // a catch limit this large or larger means no limit

std::string num(double v);

// The F-limit entries that stand for a benchmark or the current F, in increasing order, as a
// scenario file writes them.
std::string benchmark_entries();

std::string plural(int n, const std::string& word);

// A program message without its "ERROR: " and continuation indents, as one sentence.
std::string message_text(const Fatal& e);

inline bool starts_with(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
inline bool contains(const std::string& s, const std::string& p) { return s.find(p) != std::string::npos; }

struct FileInfo {
  InputFile which;
  const char* what;  // in messages
  FileSetting Cntrl::*setting;
  int group;  // position among the ten file groups at the end of the control file (0 = scenario)
};

inline const FileInfo kFiles[] = {
    {InputFile::Abundance, "abundance", &Cntrl::n_file, 1},
    {InputFile::FishingMortality, "fishing mortality", &Cntrl::f_file, 2},
    {InputFile::Weights, "weight", &Cntrl::w_file, 3},
    {InputFile::Catches, "catch", &Cntrl::c_file, 4},
    {InputFile::Discards, "discard fraction", &Cntrl::d_file, 9},
    {InputFile::NaturalMortality, "natural mortality", &Cntrl::m_file, 5},
    {InputFile::Transfer, "transfer coefficient", &Cntrl::t_file, 8},
    {InputFile::SelectivityModifiers, "selectivity modifier", &Cntrl::s_file, 6},
    {InputFile::SpawnerRecruit, "spawner-recruit", &Cntrl::r_file, 7},
};

// What the values of an input quantity may be.
enum class Bound { NotNegative, Positive, Fraction };

// An input quantity as findings name it, and the bounds its values must keep.
struct Quantity {
  const char* name;
  Bound bound;
};

inline constexpr Quantity kAbundance{"abundance", Bound::NotNegative};
inline constexpr Quantity kFishing{"F", Bound::NotNegative};
inline constexpr Quantity kCatch{"catch", Bound::NotNegative};
inline constexpr Quantity kNatural{"natural mortality", Bound::NotNegative};
inline constexpr Quantity kWeight{"weight", Bound::Positive};
inline constexpr Quantity kMaturity{"maturity", Bound::Fraction};
inline constexpr Quantity kDiscard{"discard fraction", Bound::Fraction};
inline constexpr Quantity kTransfer{"transfer coefficient", Bound::Fraction};

// Where a value sits: its file and line, its box, fleet (-1 where the file has no fleets),
// calendar year (0 where the file has no years) and, in a binary results file, its record.
struct Place {
  std::string file;
  int line = 0;
  int box = 0;
  int fleet = -1;
  int year = 0;
  int record = 0;
};

// "box 1, fleet 2, year 2001", as much of it as the place has.
std::string cell(const Place& p);

// Gathers findings of one kind over many records and reports the first with a count of the rest.
struct Tally {
  bool any = false;
  Finding first;
  int more = 0;
  void add(Finding f) {
    if (any) {
      ++more;
      return;
    }
    any = true;
    first = std::move(f);
  }
};

class Checker {
 public:
  Checker(const std::string& control_path, const Options& options)
      : control_path_(control_path),
        options_(options),
        console_(in_, out_),
        ctx_(console_, fs::path(control_path).parent_path().string()) {}

  Report run() {
    try {
      run_checks();
    } catch (const std::exception& e) {
      add(control_path_, 0, Severity::Error, std::string("check stopped: ") + e.what());
    }
    return std::move(report_);
  }

 private:
  // ---- findings ----
  void add(const std::string& file, int line, Severity s, std::string message) {
    report_.findings.push_back({file, line, s, std::move(message)});
  }
  void error(const std::string& file, int line, std::string m) { add(file, line, Severity::Error, std::move(m)); }
  void warning(const std::string& file, int line, std::string m) { add(file, line, Severity::Warning, std::move(m)); }
  void flush(Tally& t, const std::string& again) {
    if (!t.any) return;
    Finding f = t.first;
    if (t.more > 0) f.message += " (" + plural(t.more, "more record") + " " + again + ")";
    report_.findings.push_back(std::move(f));
    t = Tally{};
  }

  // The one place input values are held against their bounds, so that every such finding reads
  // "QUANTITY VALUE at age A (box, fleet, year) is negative | not above 0 | outside 0-1; what
  // the program does with it". A value outside goes to `t` as an error.
  void check_bounds(Tally& t, const Quantity& q, const Place& p, int age, double v,
                    const std::string& program);
  // The first value outside of a quantity, with the count of the others in its file.
  void flush_values(Tally& t);

  // A file named in the control file, as the user would open it from here.
  std::string shown(const std::string& name) const {
    const std::string n = trim_right(name);
    const fs::path dir = fs::path(control_path_).parent_path();
    return dir.empty() ? n : (dir / n).lexically_normal().string();
  }
  std::string shown(const FileSetting& fs) const { return shown(fs.name); }

  // ---- control file ----
  int group_count() const {
    const Cntrl& c = ctx_.cntrl;
    int n = 15 + 10;
    for (int b = 1; b <= c.n_box; ++b) n += 3 + c.n_gears(b) + 1;
    return n;
  }
  int group_line(int index) const {
    if (index < 0 || index >= static_cast<int>(control_lines_.size())) return 0;
    return control_lines_[static_cast<std::size_t>(index)];
  }
  // Index of group 16 + k (k = 0 fleets, 1 plus age, 2 maturity, 3 + g growth slot g) of box b.
  int box_group(int b, int k) const {
    int i = 15;
    for (int bb = 1; bb < b; ++bb) i += 3 + ctx_.cntrl.n_gears(bb) + 1;
    return i + k;
  }
  int file_group_line(int group) const { return group_line(group_count() - 10 + group); }

  int count_lines(const std::string& path) const {
    std::ifstream in(path);
    int n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
  }

  // The group a check after the last group is about, found by the program's words.
  int control_error_line(const std::string& msg) const {
    if (contains(msg, "Oldest age must be the same")) return group_line(11);
    if (contains(msg, "selectivity computations")) return group_line(12);
    if (contains(msg, "recruitment computations") || contains(msg, "spawning biomass computations"))
      return group_line(13);
    if (contains(msg, "non-positive sex type")) return group_line(7);
    if (contains(msg, "finite fraction of sex")) return group_line(8);
    if (control_lines_.empty()) return 0;
    return control_lines_.back();
  }

  bool read_control();

  // Settings the program takes without comment but that would break the run or its meaning.
  bool check_settings();

  // Settings that give every value a meaning: an unusual value runs, but may be a typing error.
  void check_coded_settings();

  // ---- input files ----
  // Index of the record that holds (b, g, y) in each file's reading order.
  int record_index(InputFile f, int b, int g, int y) const;
  int record_line(InputFile f, int b, int g, int y) const;
  int calendar(int y) const { return ctx_.cntrl.year(4) + y - 1; }

  bool needed(InputFile f) const;

  void read_files();

  void reader_error(const FileInfo& info, const FileSetting& setting, const Fatal& e,
                    const std::vector<int>& lines);

  void check_binary_size(const FileInfo& info, const FileSetting& setting);

  // The control file's setting of an input file.
  const FileSetting& setting_of(InputFile f) const;

  bool usable(InputFile f) const;

  // Numbers, F, catches, M, transfer coefficients and discard fractions against their bounds.
  void check_values();
  void check_binary_values(InputFile which, const Quantity& q, const FileSetting& setting);
  void check_stock_values(InputFile which, const Quantity& q);
  void check_catch_values();
  void check_age_vector_values(InputFile which, const Quantity& q);
  void check_discard_values();
  // What the program does with an impossible value of the file in year index y.
  std::string use_of(InputFile which, int y) const;

  void check_weights();

  void check_natural_mortality_zero();

  // Catch at age against N F/(F+M) (1 - exp(-(F+M))): catches from another source, in other
  // units or for other ages show up here.
  void check_catch_equation();

  void check_selectivity_catches();

  void check_spawner_recruit();

  // ---- scenario file ----
  void check_scenarios();

  // The command line's discard weights and forecast means, as the program would take them.
  void check_advice_inputs();

  void check_catch_limits(const std::string& file, const ScenarioRecordSeen& r, const std::string& rec);

  // ---- units and meant values ----
  // A maturity of 1 at every age: the control file's sign that each year's maturity is folded
  // into the spawning-stock weights.
  bool folded_maturity(int b) const;

  void note_no_discards(int setting_line);

  // The largest yield of box b in the assessment years (landed catch times the fleets' weights,
  // in the yield unit) and its year index; 0 when the inputs do not give it.
  std::pair<double, int> largest_yield(int b) const;

  // Catch limits are in thousands of the yield unit; a limit far from the box's yields was most
  // likely written in another unit (tonnes instead of thousand tonnes never binds, silently).
  void check_catch_limit_size(const std::string& file, const ScenarioRecordSeen& r,
                              const std::string& rec);

  void check_f_limits(const std::string& file, const ScenarioRecordSeen& r, const std::string& rec);

  void run_checks();

  std::string control_path_;
  Options options_;
  std::istringstream in_;
  std::ostringstream out_;
  Console console_;
  RunContext ctx_;
  std::vector<int> control_lines_;
  std::map<InputFile, std::vector<int>> record_lines_;
  std::map<InputFile, bool> ok_;
  Report report_;
};

}  // namespace hake::check::detail
