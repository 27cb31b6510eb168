// The checks of hakecast-check. Every file is read by the program's own readers (control file,
// input files, scenario blocks); the readers stop at a file's first error, so each file gives at
// most one reader error, and the value checks then run on every file that could be read.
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

namespace hake::check {

namespace {

namespace fs = std::filesystem;

constexpr int kNameChars = 30;        // characters of a name the control file keeps
constexpr double kCatchFill = 0.10000000149011612;  // what a text catch of zero is read as
constexpr double kNoCatchLimit = 99999.0;  // a catch limit this large or larger means no limit

std::string num(double v) {
  std::ostringstream os;
  os.precision(6);
  os << v;
  return os.str();
}

// The F-limit entries that stand for a benchmark or the current F, in increasing order, as a
// scenario file writes them; from the benchmark record, so a new benchmark shows here too.
std::string benchmark_entries() {
  std::vector<double> entries{kCodeCurrentF / 100.0};
  for (const BenchFieldDef& f : kBenchRecord)
    if (f.code != 0.0) entries.push_back(f.code / 100.0);
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (double e : entries) out += (out.empty() ? "" : ", ") + num(e);
  return out;
}

std::string plural(int n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// A program message without its "ERROR: " and continuation indents, as one sentence.
std::string message_text(const Fatal& e) {
  std::string out;
  for (const std::string& raw : e.lines()) {
    std::string l = raw;
    if (l.rfind("ERROR: ", 0) == 0) l = l.substr(7);
    const std::size_t s = l.find_first_not_of(' ');
    if (s == std::string::npos) continue;
    if (!out.empty()) out += ' ';
    out += l.substr(s);
  }
  return out.empty() ? std::string("the program stops here") : out;
}

bool starts_with(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
bool contains(const std::string& s, const std::string& p) { return s.find(p) != std::string::npos; }

struct FileInfo {
  InputFile which;
  const char* what;  // in messages
  FileSetting Cntrl::*setting;
  int group;  // position among the ten file groups at the end of the control file (0 = scenario)
};

const FileInfo kFiles[] = {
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

  bool read_control() {
    const Cntrl& c = ctx_.cntrl;
    std::error_code ec;
    std::ifstream probe(control_path_);
    if (fs::is_directory(control_path_, ec) || !probe.is_open()) {
      error(control_path_, 0, "cannot open the control file");
      report_.unreadable = true;
      return false;
    }
    const std::string name = fs::path(control_path_).filename().string();
    if (static_cast<int>(name.size()) > kNameChars) {
      error(control_path_, 0,
            "the program keeps the first " + std::to_string(kNameChars) +
                " characters of a control-file name and would not find this file; give it a "
                "shorter name");
      return false;
    }
    // The console answers: the control-file name, then ENTER for the sex-specific notice.
    const char q = name.find('\'') == std::string::npos ? '\'' : '"';
    in_.str(std::string(1, q) + name + q + "\n\n");
    ctx_.record_lines = &control_lines_;
    bool complete = false;
    try {
      control(ctx_);
      complete = true;
    } catch (const Fatal& e) {
      const std::string msg = message_text(e);
      const bool all_read = (c.n_box == 1 || c.n_box == 2) && c.n_gears(1) >= 0 &&
                            c.n_gears(1) <= kMaxFleets && c.n_gears(2) >= 0 &&
                            c.n_gears(2) <= kMaxFleets &&
                            static_cast<int>(control_lines_.size()) == group_count();
      if (contains(msg, "End of file reached before all required inputs")) {
        error(control_path_, count_lines(control_path_),
              msg + " The control file ends after " +
                  plural(static_cast<int>(control_lines_.size()), "group") +
                  "; compare it group by group with the guide");
      } else {
        error(control_path_, e.line() > 0 ? e.line() : control_error_line(msg), msg);
      }
      // A check after the last group still leaves every setting read: go on with the files.
      complete = all_read;
    }
    ctx_.record_lines = nullptr;
    return complete;
  }

  // Settings the program takes without comment but that would break the run or its meaning.
  bool check_settings() {
    const Cntrl& c = ctx_.cntrl;
    const std::string& ctl = control_path_;
    bool sizes_ok = true;
    if (c.year(2) < 1) {
      error(ctl, group_line(10), "the last assessment year is before the first; give first year, "
                                 "last assessment year and last projection year in that order");
      sizes_ok = false;
    }
    if (c.year(3) < c.year(2)) {
      error(ctl, group_line(10), "the last projection year is before the last assessment year");
      sizes_ok = false;
    }
    if (c.n_loops < 1) {
      error(ctl, group_line(2), "the number of bootstrap runs is " + std::to_string(c.n_loops - 1) +
                                    "; give 0 for the deterministic run alone");
      sizes_ok = false;
    }
    if (!(c.ci > 0.0 && c.ci < 100.0))
      warning(ctl, group_line(3), "confidence level " + num(c.ci) +
                                      " is not a percentage between 0 and 100 (80 gives the "
                                      "10th to 90th percentiles)");
    if (c.rec_year(2) < c.rec_year(1))
      error(ctl, group_line(13), "the first recruitment year is after the last");
    if (c.ssb_year(2) < c.ssb_year(1))
      error(ctl, group_line(13), "the first spawning-stock year is after the last");
    for (int b = 1; b <= c.n_box; ++b) {
      int bad = 0, first = -1;
      for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
        const double v = c.maturity(b, a);
        if (!(v >= 0.0 && v <= 1.0)) {
          if (bad++ == 0) first = a;
        }
      }
      if (bad > 0)
        error(ctl, group_line(box_group(b, 2)),
              "maturity at age " + std::to_string(first) + " of box " + std::to_string(b) + " is " +
                  num(c.maturity(b, first)) + (bad > 1 ? " (" + plural(bad, "age") + " in all)" : "") +
                  "; maturity is the fraction of the fish of that age that spawn: give a value "
                  "from 0 to 1");
    }
    return sizes_ok;
  }

  // Settings that give every value a meaning: an unusual value runs, but may be a typing error.
  void check_coded_settings() {
    const Cntrl& c = ctx_.cntrl;
    const std::string& ctl = control_path_;
    auto unusual = [&](int group, const std::string& what, int value, const std::string& meaning) {
      warning(ctl, group_line(group), what + " " + std::to_string(value) + " is unusual; the " +
                                          "program takes it as " + meaning);
    };
    // One box stores 1, a sex-specific run 1 too: only two areas keep the value written.
    if (c.n_box == 2 && c.sr_box == 0 && c.model_type != 1 && c.model_type != 2)
      unusual(0, "model type", c.model_type, "overlap (2); 1 is diffusion, 3 a sex-specific run");
    if (c.weight_type < 0 || c.weight_type > 2)
      unusual(9, "weight type", c.weight_type,
              "2 (weights from the weight file); 0 is growth curves, 1 the weight file with the "
              "plus group on its curve");
    if (c.errortype < 0 || c.errortype > 2)
      unusual(14, "recruitment error type", c.errortype,
              "additive (0 or 2); 1 is lognormal");
  }

  // ---- input files ----
  // Index of the record that holds (b, g, y) in each file's reading order.
  int record_index(InputFile f, int b, int g, int y) const {
    const Cntrl& c = ctx_.cntrl;
    const int years = c.year(2);
    int k = 0;
    switch (f) {
      case InputFile::Abundance:
      case InputFile::FishingMortality:
        return (b - 1) * years + (y - 1);
      case InputFile::Weights:
        for (int bb = 1; bb < b; ++bb) k += (c.n_gears(bb) + 1) * years;
        return k + g * years + (y - 1);
      case InputFile::Catches:
      case InputFile::Discards:
        for (int bb = 1; bb < b; ++bb) k += c.n_gears(bb) * years;
        return k + (g - 1) * years + (y - 1);
      case InputFile::SelectivityModifiers:
        for (int bb = 1; bb < b; ++bb) k += c.n_gears(bb);
        return k + (g - 1);
      case InputFile::NaturalMortality:
      case InputFile::Transfer:
      case InputFile::SpawnerRecruit:
        return b - 1;
    }
    return 0;
  }
  int record_line(InputFile f, int b, int g, int y) const {
    const auto it = record_lines_.find(f);
    if (it == record_lines_.end()) return 0;
    const int k = record_index(f, b, g, y);
    if (k < 0 || k >= static_cast<int>(it->second.size())) return 0;
    return it->second[static_cast<std::size_t>(k)];
  }
  int calendar(int y) const { return ctx_.cntrl.year(4) + y - 1; }

  bool needed(InputFile f) const {
    const Cntrl& c = ctx_.cntrl;
    return f != InputFile::Transfer || (c.n_box == 2 && c.sr_box <= 0);
  }

  void read_files() {
    for (const FileInfo& info : kFiles) {
      if (!needed(info.which)) continue;
      const FileSetting& setting = ctx_.cntrl.*info.setting;
      std::vector<int> lines;
      ctx_.record_lines = &lines;
      try {
        read_input(ctx_, info.which, 1);
        ok_[info.which] = true;
      } catch (const Fatal& e) {
        reader_error(info, setting, e, lines);
      }
      ctx_.record_lines = nullptr;
      record_lines_[info.which] = std::move(lines);
      if (ok_[info.which] && file_kind(setting.kind) == FileKind::Binary) check_binary_size(info, setting);
    }
  }

  void reader_error(const FileInfo& info, const FileSetting& setting, const Fatal& e,
                    const std::vector<int>& lines) {
    const std::string msg = message_text(e);
    const int setting_line = file_group_line(info.group);
    if (e.line() > 0) {
      error(shown(e.file()), e.line(), msg);
    } else if (starts_with(msg, "Inputs in")) {
      error(shown(setting), lines.empty() ? 0 : lines.back(),
            msg + ": records must come in the order box, " +
                (info.which == InputFile::Weights ? std::string("fleet from 0, ")
                 : info.which == InputFile::Catches || info.which == InputFile::Discards ||
                         info.which == InputFile::SelectivityModifiers
                     ? std::string("fleet from 1, ")
                     : std::string()) +
                (info.which == InputFile::NaturalMortality || info.which == InputFile::Transfer ||
                         info.which == InputFile::SelectivityModifiers ||
                         info.which == InputFile::SpawnerRecruit
                     ? std::string("one record each")
                     : "year " + std::to_string(ctx_.cntrl.year(4)) + " to " +
                           std::to_string(calendar(ctx_.cntrl.year(2)))) +
                ", each with its identification fields and one value per age");
    } else if (contains(msg, "binary file")) {
      error(shown(setting), 0, msg);
    } else if (contains(msg, "cannot open input file")) {
      error(control_path_, setting_line,
            "the " + std::string(info.what) + " file " + shown(setting) +
                " named here cannot be opened; names are taken relative to the control file's "
                "folder");
    } else {
      error(control_path_, setting_line, msg);
      if (info.which == InputFile::Discards && file_kind(setting.kind) == FileKind::None)
        note_no_discards(setting_line);
    }
  }

  void check_binary_size(const FileInfo& info, const FileSetting& setting) {
    const Cntrl& c = ctx_.cntrl;
    const std::int64_t values = info.which == InputFile::SpawnerRecruit
                                    ? static_cast<std::int64_t>(c.n_box) * (c.year(2) + 5)
                                    : results_record_values(c);
    const std::int64_t length = 4 * values;
    std::error_code ec;
    const auto size = static_cast<std::int64_t>(fs::file_size(ctx_.path(setting.name), ec));
    if (ec || length <= 0) return;
    const std::int64_t records = size / length;
    if (records < c.n_loops)
      error(shown(setting), 0,
            "holds " + std::to_string(records) + " records of " + std::to_string(length) +
                " bytes, but the control file asks for " + std::to_string(c.n_loops - 1) +
                " bootstrap runs, which need " + std::to_string(c.n_loops) +
                " (the deterministic assessment first, then one per replicate); lower the number "
                "of bootstrap runs or write the missing records");
    if (size % length != 0)
      warning(shown(setting), 0,
              std::to_string(size) + " bytes is not a whole number of records of " +
                  std::to_string(length) +
                  " bytes; check the years, ages and boxes of the control file against the file");
  }

  bool usable(InputFile f) const {
    const auto it = ok_.find(f);
    if (it == ok_.end() || !it->second) return false;
    for (const FileInfo& info : kFiles)
      if (info.which == f) return file_kind((ctx_.cntrl.*info.setting).kind) != FileKind::None;
    return false;
  }

  void check_weights() {
    const Cntrl& c = ctx_.cntrl;
    const auto& w = ctx_.stats.w;
    if (!usable(InputFile::Weights) || c.weight_type == 0) return;
    const std::string file = shown(c.w_file);
    Tally negative, zero, folded, plus;
    for (int b = 1; b <= c.n_box; ++b)
      for (int g = 0; g <= c.n_gears(b); ++g)
        for (int y = 1; y <= c.year(2); ++y) {
          const int line = record_line(InputFile::Weights, b, g, y);
          const std::string rec = "box " + std::to_string(b) + ", fleet " + std::to_string(g) +
                                  ", year " + std::to_string(calendar(y));
          for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
            const double v = w(b, g, a, y);
            if (v < 0.0 || std::isnan(v)) {
              negative.add({file, line, Severity::Error,
                            "weight " + num(v) + " at age " + std::to_string(a) + " (" + rec +
                                "); weights are the mean weight of one fish: give a positive value"});
              break;
            }
            if (v == 0.0 && g == 0 && folded_maturity(b)) {
              folded.add({file, line, Severity::Note,
                          "weight 0 at age " + std::to_string(a) + " (" + rec +
                              ") with a maturity of 1 at every age in the control file: taken "
                              "as each year's maturity folded into the spawning-stock weights, "
                              "where 0 means that no fish of that age are mature"});
              break;
            }
            if (v == 0.0) {
              zero.add({file, line, Severity::Warning,
                        "weight 0 at age " + std::to_string(a) + " (" + rec + "): fish of that age " +
                            (g == 0 ? "add nothing to the spawning stock"
                                    : "add nothing to the yield of the fleet") +
                            "; give the mean weight if they are present"});
              break;
            }
          }
          const int pa = c.age(2, b);
          if (pa > c.age(1, b) && w(b, g, pa, y) > 0.0 && w(b, g, pa, y) < w(b, g, pa - 1, y))
            plus.add({file, line, Severity::Warning,
                      "plus-group weight " + num(w(b, g, pa, y)) + " at age " + std::to_string(pa) +
                          " is below the weight " + num(w(b, g, pa - 1, y)) + " at age " +
                          std::to_string(pa - 1) + " (" + rec +
                          "); the plus group holds that age and all older fish, so its mean "
                          "weight is normally the larger: check the ages of the columns"});
        }
    flush(negative, "with a negative weight");
    flush(zero, "with a zero weight");
    flush(folded, "with a zero spawning-stock weight");
    flush(plus, "with the plus group lighter than the age before");
  }

  void check_age_vectors() {
    const Cntrl& c = ctx_.cntrl;
    if (usable(InputFile::NaturalMortality) && file_kind(c.m_file.kind) == FileKind::Text) {
      for (int b = 1; b <= c.n_box; ++b)
        for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
          const double v = ctx_.stats.m(b, a);
          if (v > 0.0) continue;
          const int line = record_line(InputFile::NaturalMortality, b, 0, 0);
          const std::string text = "natural mortality " + num(v) + " at age " + std::to_string(a) +
                                   " of box " + std::to_string(b);
          if (v == 0.0)
            warning(shown(c.m_file), line,
                    text + ": no fish die of natural causes at that age; give M per year (0.2 is "
                           "a common value)");
          else
            error(shown(c.m_file), line, text + ": M is a rate per year and cannot be negative");
          break;
        }
    }
    if (needed(InputFile::Transfer) && usable(InputFile::Transfer)) {
      for (int b = 1; b <= c.n_box; ++b)
        for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
          const double v = ctx_.stats.t(b, a);
          if (v >= 0.0 && v <= 1.0) continue;
          error(shown(c.t_file), record_line(InputFile::Transfer, b, 0, 0),
                "transfer coefficient " + num(v) + " at age " + std::to_string(a) + " of box " +
                    std::to_string(b) + ": it is the fraction of the fish that move (or mix) each "
                                        "year; give a value from 0 to 1");
          break;
        }
    }
  }

  void check_discards() {
    const Cntrl& c = ctx_.cntrl;
    if (!usable(InputFile::Discards)) return;
    Tally bad;
    for (int b = 1; b <= c.n_box; ++b)
      for (int g = 1; g <= c.n_gears(b); ++g)
        for (int y = 1; y <= c.year(2); ++y)
          for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
            const double d = 1.0 - ctx_.stats.landed_fraction(b, g, a, y);
            if (d >= 0.0 && d <= 1.0) continue;
            bad.add({shown(c.d_file), record_line(InputFile::Discards, b, g, y), Severity::Error,
                     "discard fraction " + num(d) + " at age " + std::to_string(a) + " (box " +
                         std::to_string(b) + ", fleet " + std::to_string(g) + ", year " +
                         std::to_string(calendar(y)) +
                         "): it is the fraction of the fleet's catch in numbers that is "
                         "discarded; give a value from 0 to 1"});
            break;
          }
    flush(bad, "with a fraction outside 0..1");
  }

  // Catch at age against N F/(F+M) (1 - exp(-(F+M))): catches from another source, in other
  // units or for other ages show up here.
  void check_catch_equation() {
    const Cntrl& c = ctx_.cntrl;
    if (!usable(InputFile::Catches) || !usable(InputFile::Abundance) ||
        !usable(InputFile::FishingMortality) || !usable(InputFile::NaturalMortality))
      return;
    const Statistics& st = ctx_.stats;
    const double tol = options_.catch_tolerance;
    int beyond = 0, cells = 0;
    double worst = -1.0;
    int wb = 0, wa = 0, wy = 0;
    double wc = 0.0, wp = 0.0;
    for (int b = 1; b <= c.n_box; ++b)
      for (int y = 1; y <= c.year(2); ++y)
        for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
          const double n = st.n(b, a, y), f = st.f(b, a, y), m = st.m(b, a), z = f + m;
          if (!(n > 0.0 && f > 0.0 && z > 0.0)) continue;
          const double expected = n * f / z * (1.0 - std::exp(-z));
          const double observed = st.c(b, a, y);
          if (!(expected > 0.0) || !std::isfinite(observed)) continue;
          ++cells;
          const double rel = std::fabs(observed - expected) / expected;
          if (rel > tol) ++beyond;
          if (rel > worst) {
            worst = rel;
            wb = b, wa = a, wy = y, wc = observed, wp = expected;
          }
        }
    if (beyond == 0) return;
    warning(shown(c.c_file), record_line(InputFile::Catches, wb, 1, wy),
            "catch at age differs from the catch equation (numbers, F and M of the other files) "
            "by more than " + num(tol * 100.0) + "% in " + std::to_string(beyond) + " of " +
                std::to_string(cells) + " cells; the largest difference is at age " +
                std::to_string(wa) + " of box " + std::to_string(wb) + " in " +
                std::to_string(calendar(wy)) + ": catch " + num(wc) + " (all fleets), equation " +
                num(wp) + ". Check that catches, numbers and F come from the same assessment, "
                "in the same units (numbers, not weight) and for the same ages");
  }

  void check_selectivity_catches() {
    const Cntrl& c = ctx_.cntrl;
    if (!usable(InputFile::Catches) || c.sel_type(1) < 1) return;
    const int y1 = c.sel_type(1), y2 = std::min(c.sel_type(2), c.year(2));
    if (y2 < y1) return;
    for (int b = 1; b <= c.n_box; ++b)
      for (int g = 1; g <= c.n_gears(b); ++g) {
        bool caught = false;
        for (int y = y1; y <= y2 && !caught; ++y)
          for (int a = c.age(1, b); a <= c.age(2, b); ++a)
            if (ctx_.stats.cp(b, g, a, y) > kCatchFill) caught = true;
        if (caught) continue;
        warning(shown(c.c_file), record_line(InputFile::Catches, b, g, y1),
                "fleet " + std::to_string(g) + " of box " + std::to_string(b) +
                    " has no catch in the selectivity years " + std::to_string(calendar(y1)) + "-" +
                    std::to_string(calendar(y2)) +
                    " (zero catches are read as 0.1 fish): its selectivity and current F come "
                    "from nothing; choose selectivity years in which it fished");
      }
  }

  void check_spawner_recruit() {
    const Cntrl& c = ctx_.cntrl;
    if (!usable(InputFile::SpawnerRecruit)) return;
    const double code = ctx_.stats.sr(1, 1);
    if (!(code > 0.0)) return;  // parameters used as they stand
    const int n_ssb = c.ssb_year(2) - c.ssb_year(1) + 1;
    if (c.n_rec < 2 || n_ssb < 2)
      error(control_path_, group_line(13),
            "the spawner-recruit parameters are fitted (code " + num(code) + " in " +
                shown(c.r_file) + ") from " + plural(std::min(c.n_rec, n_ssb), "year") +
                "; a fit needs at least two recruitment and spawning-stock years: widen the years "
                "here or give the parameters with a code of 0 or below");
  }

  // ---- scenario file ----
  void check_scenarios() {
    Cntrl& c = ctx_.cntrl;
    const std::string file = shown(c.q_file);
    try {
      open_scenario_file(ctx_);
    } catch (const Fatal& e) {
      const std::string msg = message_text(e);
      if (e.line() > 0)
        error(shown(e.file()), e.line(), msg);
      else if (contains(msg, "cannot open"))
        error(control_path_, file_group_line(0),
              "the scenario file " + file + " named here cannot be opened");
      else
        error(file, count_lines(ctx_.path(c.q_file.name)), msg);
      return;
    }
    FreeReader& rd = *ctx_.files.scenario_reader;
    const int count_line = rd.line_number();
    const int n = c.n_scenarios;
    if (n < 1) {
      warning(file, count_line, "the number of scenarios is " + std::to_string(n) +
                                    ": nothing is projected");
      return;
    }
    create_project_arrays(c, ctx_.stats);
    const int P = c.year(3) - c.year(2);
    const std::string years = std::to_string(calendar(c.year(2) + 1)) + "-" +
                              std::to_string(calendar(c.year(3)));
    int overrun_line = 0;
    for (int s = 1; s <= n; ++s) {
      std::map<std::pair<int, int>, int> catch_rec, f_rec;
      auto seen = [&](ScenarioBlock block) {
        return ScenarioObserver([&, block](const ScenarioRecordSeen& r) {
          const std::string rec = "box " + std::to_string(r.box) + ", fleet " +
                                  std::to_string(r.fleet) + ", scenario " + std::to_string(s);
          if (r.rest_dropped && r.last_line > r.first_line) {
            error(file, r.first_line,
                  "this record (" + rec + ") holds fewer than the " + std::to_string(P) +
                      " values of the projection years " + years +
                      " on its line and takes the rest from line " + std::to_string(r.last_line) +
                      ", whose remaining values are dropped: give every record box, fleet and "
                      "one value per projection year");
          } else if (r.rest_dropped) {
            warning(file, r.first_line,
                    "this record (" + rec + ") holds more than box, fleet and " +
                        std::to_string(P) + " values (projection years " + years +
                        "); the extra values are ignored");
          } else if (r.last_line > r.first_line && overrun_line == 0) {
            overrun_line = r.first_line;
          }
          auto& recs = block == ScenarioBlock::CatchLimits ? catch_rec : f_rec;
          if (const auto it = recs.find({r.box, r.fleet}); it != recs.end()) {
            std::string m = "a second record for " + rec + " in this block (the first is at line " +
                            std::to_string(it->second) + "): the later one wins";
            if (overrun_line > 0 && overrun_line < r.first_line)
              m += "; the record at line " + std::to_string(overrun_line) +
                   " runs over several lines: if it is one value short it took the next line's "
                   "values, and the records after it are read out of place";
            warning(file, r.first_line, m);
          }
          if (block == ScenarioBlock::CatchLimits) {
            catch_rec[{r.box, r.fleet}] = r.first_line;
            check_catch_limits(file, r, rec);
          } else {
            f_rec[{r.box, r.fleet}] = r.first_line;
            check_f_limits(file, r, rec);
          }
        });
      };
      const ScenarioObserver on_catch = seen(ScenarioBlock::CatchLimits);
      const ScenarioObserver on_f = seen(ScenarioBlock::FLimits);
      try {
        read_scenario_block(ctx_, s, ScenarioBlock::CatchLimits, ctx_.stats.quota, &on_catch);
        read_scenario_block(ctx_, s, ScenarioBlock::FLimits, ctx_.stats.fmax, &on_f);
      } catch (const Fatal& e) {
        std::string msg = message_text(e);
        if (contains(msg, " ends inside ")) {
          msg += " (the file's count is " + std::to_string(n) + "; give the number of scenarios the "
                 "file holds";
          if (overrun_line > 0)
            msg += ", and check the record at line " + std::to_string(overrun_line) +
                   ", which runs over several lines: a record one value short takes the next "
                   "line's values";
          msg += ")";
          error(file, rd.line_number(), msg);
        } else {
          error(e.line() > 0 ? shown(e.file()) : file, e.line() > 0 ? e.line() : rd.line_number(),
                msg);
        }
        return;
      }
      for (const auto& [key, line] : f_rec)
        if (!catch_rec.count(key))
          warning(file, line,
                  "fleet " + std::to_string(key.second) + " of box " + std::to_string(key.first) +
                      " has an F limit but no catch-limit record in scenario " + std::to_string(s) +
                      ": its catch limit is 0, so it will not fish; add a catch-limit record with "
                      "a large limit (99999.) if only the F limit should act");
      for (const auto& [key, line] : catch_rec)
        if (!f_rec.count(key))
          warning(file, line,
                  "fleet " + std::to_string(key.second) + " of box " + std::to_string(key.first) +
                      " has a catch limit but no F-limit record in scenario " + std::to_string(s) +
                      ": its F limit is 0, so it will not fish; add an F-limit record (a value "
                      "or a benchmark code)");
    }
    // Anything after the last block the count covers is not read.
    while (rd.skip_comments()) {
      const FreeReader::Read r = rd.read();
      if (!r.more_on_line()) continue;
      warning(file, rd.line_number(),
              "the file goes on after the " + plural(n, "scenario") +
                  " of its count; what follows is not read: raise the count at line " +
                  std::to_string(count_line) + " or remove the rest");
      break;
    }
  }

  void check_catch_limits(const std::string& file, const ScenarioRecordSeen& r, const std::string& rec) {
    const Cntrl& c = ctx_.cntrl;
    for (int p = 1; p <= c.year(3) - c.year(2); ++p) {
      const double v = ctx_.stats.quota(r.box, r.fleet, p);
      if (v >= 0.0) continue;
      warning(file, r.first_line,
              "catch limit " + num(v) + " in " + std::to_string(calendar(c.year(2) + p)) + " (" +
                  rec + ") is negative: no catch can meet it, so the fleet will not fish");
      return;
    }
    check_catch_limit_size(file, r, rec);
  }

  // ---- units and meant values ----
  // A maturity of 1 at every age: the control file's sign that each year's maturity is folded
  // into the spawning-stock weights.
  bool folded_maturity(int b) const {
    const Cntrl& c = ctx_.cntrl;
    for (int a = c.age(1, b); a <= c.age(2, b); ++a)
      if (c.maturity(b, a) != 1.0) return false;
    return true;
  }

  void note_no_discards(int setting_line) {
    add(control_path_, setting_line, Severity::Note,
        "for a fleet that discards nothing, give a text file of zeros: one record "
        "'box fleet year 0 0 ...' (one 0 per age) for every fleet from 1 and every assessment "
        "year; tools/csv_to_inputs.py writes it from a recipe section with 'quantity = discards' "
        "and 'constant = 0'");
  }

  // The largest yield of box b in the assessment years (landed catch times the fleets' weights,
  // in the yield unit) and its year index; 0 when the inputs do not give it.
  std::pair<double, int> largest_yield(int b) const {
    const Cntrl& c = ctx_.cntrl;
    const Statistics& st = ctx_.stats;
    if (c.weight_type == 0 || !usable(InputFile::Catches) || !usable(InputFile::Weights) ||
        !usable(InputFile::Discards))
      return {0.0, 0};
    std::pair<double, int> best{0.0, 0};
    for (int y = 1; y <= c.year(2); ++y) {
      double yield = 0.0;
      for (int g = 1; g <= c.n_gears(b); ++g)
        for (int a = c.age(1, b); a <= c.age(2, b); ++a)
          yield += st.cp(b, g, a, y) * st.landed_fraction(b, g, a, y) * st.w(b, g, a, y);
      if (yield > best.first) best = {yield, y};
    }
    return best;
  }

  // Catch limits are in thousands of the yield unit; a limit far from the box's yields was most
  // likely written in another unit (tonnes instead of thousand tonnes never binds, silently).
  void check_catch_limit_size(const std::string& file, const ScenarioRecordSeen& r,
                              const std::string& rec) {
    const Cntrl& c = ctx_.cntrl;
    if (r.box < 1 || r.box > c.n_box) return;
    const auto [yield, year] = largest_yield(r.box);
    if (yield <= 0.0) return;
    const double most = yield / 1000.0;  // in the scenario file's unit
    for (int p = 1; p <= c.year(3) - c.year(2); ++p) {
      const double v = ctx_.stats.quota(r.box, r.fleet, p);
      if (v >= kNoCatchLimit || v <= 0.0) continue;
      const bool high = v > 10.0 * most;
      if (!high && v >= most / 100.0) continue;
      warning(file, r.first_line,
              "catch limit " + num(v) + " in " + std::to_string(calendar(c.year(2) + p)) + " (" +
                  rec + ") is " + (high ? "more than 10 times" : "less than a hundredth of") +
                  " the largest yield of box " + std::to_string(r.box) +
                  " in the assessment years, " + num(most) + " (" +
                  std::to_string(calendar(year)) +
                  "): catch limits are in thousands of the yield unit (thousand tonnes with "
                  "numbers in thousands and weights in kg); " +
                  (high ? "a limit in tonnes never binds. Write 99999 or more for no limit"
                        : "check the unit"));
      return;
    }
  }

  void check_f_limits(const std::string& file, const ScenarioRecordSeen& r, const std::string& rec) {
    const Cntrl& c = ctx_.cntrl;
    for (int p = 1; p <= c.year(3) - c.year(2); ++p) {
      const double v = ctx_.stats.fmax(r.box, r.fleet, p);
      const double code = benchmark_code(v);
      const bool is_code = benchmark_field(code) >= 0;
      const std::string when = " in " + std::to_string(calendar(c.year(2) + p)) + " (" + rec + ")";
      if (r.fleet > 1 && code < 0.0 && code != kCodeCurrentF) {
        error(file, r.first_line,
              "F limit " + num(v) + when +
                  ": CANNOT APPLY AGGREGATE BENCHMARKS TO MULTIFLEET PROJECTIONS; fleets after "
                  "the first take an F value or -999 (current F), and benchmark codes only on "
                  "fleet 1");
        return;
      }
      if (v < 0.0 && !is_code && !(c.sr_box > 0 && r.box == 2)) {
        error(file, r.first_line,
              "F limit " + num(v) + when +
                  " is negative and not a benchmark code (" + benchmark_entries() +
                  "): the fleet would be projected at a negative F");
        return;
      }
    }
  }

  void run_checks() {
    if (!read_control()) return;
    const bool sizes_ok = check_settings();
    check_coded_settings();
    if (!sizes_ok) return;
    allocation(ctx_.cntrl, ctx_.stats);
    read_files();
    check_weights();
    check_catch_equation();
    check_selectivity_catches();
    check_discards();
    check_age_vectors();
    check_spawner_recruit();
    check_scenarios();
  }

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

}  // namespace

int Report::errors() const {
  int n = 0;
  for (const Finding& f : findings) n += f.severity == Severity::Error;
  return n;
}

int Report::warnings() const {
  int n = 0;
  for (const Finding& f : findings) n += f.severity == Severity::Warning;
  return n;
}

int Report::notes() const {
  int n = 0;
  for (const Finding& f : findings) n += f.severity == Severity::Note;
  return n;
}

int Report::exit_status() const {
  if (unreadable) return 2;
  return errors() > 0 ? 1 : 0;
}

Report check_run(const std::string& control_path, const Options& options) {
  Checker checker(control_path, options);
  return checker.run();
}

std::string format(const Finding& f) {
  std::string s = f.file;
  if (f.line > 0) s += ":" + std::to_string(f.line);
  s += f.severity == Severity::Error     ? ": error: "
       : f.severity == Severity::Warning ? ": warning: "
                                         : ": note: ";
  return s + f.message;
}

}  // namespace hake::check
