// The first phase of a run: find the control file, read its groups into the run settings, tie
// the boxes together, check the years and size the bad-run flags.
#include "control/control.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "release/release.hpp"
#include "support/fatal.hpp"
#include "support/number_format.hpp"

namespace hake {

namespace {

constexpr int kFieldWidth = 30;  // a character value of the control file
// Run numbers and calendar years fill 5- and 4-character fields of the tables and summaries.
constexpr int kMaxBootstrapRuns = 99999;
constexpr int kMaxCalendarYear = 9999;

// A name the program would cut could silently name another file.
void check_name_length(std::size_t length, const std::string& kept, const std::string& where) {
  if (length > static_cast<std::size_t>(kFieldWidth))
    throw Fatal({"ERROR: The name beginning '" + trim_right(kept) + "' " + where + " has " +
                 std::to_string(length) + " characters; at most " + std::to_string(kFieldWidth) +
                 " are kept"});
}

// A growth curve of another type than 1 or 2 gives no weight: where weights or the plus group's
// age come from the curve, the run would go on with weights left from before (zeros in the
// first run). A curve nothing uses may hold any type.
void check_used_curve(const Cntrl& c, int b, int g) {
  const int type = c.growth(b, g).type;
  if (type == 1 || type == 2) return;
  std::string use;
  if (c.weight_type == 0)
    use = "weight type 0 takes every weight from the growth curves";
  else if (c.weight_type == 1)
    use = "weight type 1 takes the plus group's weight from the growth curves";
  else if (g == 1 && c.age_plus(b) < c.age(2, b))
    use = "the plus-group age " + std::to_string(c.age_plus(b)) +
          " below the oldest age asks for the plus group's mean age from this curve";
  else
    return;
  throw Fatal({"ERROR: Growth curve type of box " + std::to_string(b) + ", weight slot " +
                   std::to_string(g) + " is " + std::to_string(type) +
                   "; it must be 1 (von Bertalanffy) or 2 (Gompertz),",
               "       since " + use});
}

// Years of a range given first and last: a reversed range would select no year at all.
void check_order(long long first, long long last, const std::string& what) {
  if (last < first)
    throw Fatal({"ERROR: " + what + " " + std::to_string(first) + " to " + std::to_string(last) +
                 " are reversed: the first year must not follow the last"});
}

// Reads one answer line from standard input; an input that has ended gets a message that says
// which question was left unanswered.
std::string read_answer(Console& con, const std::string& what) {
  FreeReader& in = con.input();
  std::string s;
  std::size_t length = 0;
  try {
    auto rd = in.read();
    rd >> s;
    length = rd.took() ? rd.text_length() : 0;
  } catch (const Fatal&) {
    if (in.at_eof()) throw Fatal({"ERROR: standard input ended before " + what});
    throw;
  }
  check_name_length(length, s, "typed for the control file");
  return s;
}

void wait_for_enter(Console& con) {
  FreeReader& in = con.input();
  if (in.at_eof())
    throw Fatal({"ERROR: standard input ended before ENTER was pressed to continue"});
  con.wait_line();
}

bool can_open(const std::string& path, std::ifstream& file) {
  std::error_code ec;
  if (path.empty() || std::filesystem::is_directory(path, ec)) return false;
  file.open(path);
  return static_cast<bool>(file);
}

// Calendar years become indices through sums that could leave the integer range on absurd
// input; such input stops rather than wrapping.
int checked(long long v, const char* what) {
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    throw Fatal({std::string("ERROR: ") + what + " out of range in the control file"});
  return static_cast<int>(v);
}

std::string shortest(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

std::string i11(int v) { return " " + format_i(v, 11); }

// One group into work arrays that start cleared, so an item left empty (null value or slash)
// reads as zero or a blank name, the values the settings hold at program start.
struct Group {
  int i[4] = {0, 0, 0, 0};
  double r[kMaxAge + 1] = {};
  std::string c[1];
};

Group group(RunContext& ctx, FreeReader& src, int ni, int nr, int nc) {
  Group g;
  g.c[0] = std::string(kFieldWidth, ' ');
  readit(ctx, src, ni, nr, nc, g.i, g.r, g.c);
  return g;
}

void read_file_setting(RunContext& ctx, FreeReader& src, FileSetting& fs) {
  const Group g = group(ctx, src, 1, 0, 1);
  fs.kind = g.i[0];
  fs.name = pad(g.c[0], kNameWidth);
}

}  // namespace

void readit(RunContext& ctx, FreeReader& source, int ni, int nr, int nc, int* ints, double* reals,
            std::string* texts) {
  if (!source.skip_comments())
    throw Fatal({"ERROR: End of file reached before all required inputs have",
                 "       been read (you are missing something in this file)."});
  if (ctx.record_lines) ctx.record_lines->push_back(source.line_number());
  auto rd = source.read();
  for (int k = 0; k < ni; ++k) rd >> ints[k];
  for (int k = 0; k < nr; ++k) rd >> reals[k];
  for (int k = 0; k < nc; ++k) {
    std::string v;
    rd >> v;
    if (!rd.took()) continue;
    check_name_length(rd.text_length(), v, "in the control file " + source.name());
    texts[k] = pad(v, kFieldWidth);
  }
}

void control(RunContext& ctx) {
  Console& con = ctx.console;
  Cntrl& c = ctx.cntrl;

  std::string name;
  if constexpr (release::kAsksForControlFile) {
    con.message("ENTER THE NAME OF CONTROL FILE: ");
    name = pad(read_answer(con, "the name of the control file was entered"), kFieldWidth);
    con.empty(4);
  } else {
    // Release 2.01 asks nothing at first: it looks for "proj.ctl" in the working directory.
    name = pad("proj.ctl", kFieldWidth);
  }
  std::ifstream file;
  while (!can_open(ctx.path(name), file)) {
    file.clear();
    con.empty(4);
    con.raw(" ERROR: The control file " + name);
    con.message("is not in the current directory or is being used by another process.");
    con.message("Use CONTROL-C to abort or enter a new name: ");
    name = pad(read_answer(con, "a new name of the control file was entered"), kFieldWidth);
  }
  c.control_name = name;
  con.message("READING CONTROL FILE");
  FreeReader src(file, trim_right(name), RealValues::kFiniteOnly);

  c.sr_penalty(1) = 0;
  c.sr_penalty(2) = 0;

  // Groups 1 and 2.
  c.model_type = group(ctx, src, 1, 0, 0).i[0];
  c.n_box = group(ctx, src, 1, 0, 0).i[0];
  if (c.n_box != 1 && c.n_box != 2) throw Fatal({"ERROR: inappropriate number of areas/stocks/sexes"});

  // Groups 3 to 9.
  const int boots = group(ctx, src, 1, 0, 0).i[0];
  if (boots < 0 || boots > kMaxBootstrapRuns)
    throw Fatal({"ERROR: Number of bootstrap runs is " + std::to_string(boots) +
                 "; it must lie between 0 and " + std::to_string(kMaxBootstrapRuns)});
  c.n_loops = boots + 1;
  c.ci = group(ctx, src, 0, 1, 0).r[0];
  if (!(c.ci > 0.0 && c.ci < 100.0))
    throw Fatal({"ERROR: Confidence level is " + shortest(c.ci) +
                 "; it must lie strictly between 0 and 100 (percent)"});
  c.seed = group(ctx, src, 1, 0, 0).i[0];
  c.patch = group(ctx, src, 1, 0, 0).i[0];
  c.yr_box = group(ctx, src, 1, 0, 0).i[0];
  const int sex_type = group(ctx, src, 1, 0, 0).i[0];
  const double sex1 = group(ctx, src, 0, 1, 0).r[0];

  const bool sex_specific = c.n_box == 2 && c.model_type == 3;
  if (c.n_box == 1) {
    c.model_type = 1;
    c.sr_box = 0;
    c.yr_box = 1;
    c.sex_fraction(1) = 1.0;
    c.sex_fraction(2) = 1.0;
  } else if (!sex_specific) {
    c.sr_box = 0;
    c.sex_fraction(1) = 1.0;
    c.sex_fraction(2) = 1.0;
  } else {
    if (sex_type < 1)
      throw Fatal(
          {"ERROR: A sex-specific analysis is indicated, but a non-positive sex type was entered"});
    c.sr_box = sex_type > 3 ? 3 : sex_type;
    con.empty(4);
    con.raw(" NOTE: You have set the model type to a value of 3 in file " + name);
    con.raw("       making this a sex-specific run.");
    con.empty(1);
    con.message("      Press ENTER key to continue or CONTROL-C to abort.");
    wait_for_enter(con);
    con.empty(1);
    // Written so that a fraction that is not a number fails too.
    if (!(sex1 < 1.0)) throw Fatal({"ERROR: There must be a finite fraction of sex 2"});
    if (!(sex1 > 0.0)) throw Fatal({"ERROR: There must be a finite fraction of sex 1"});
    c.sex_fraction(1) = sex1;
    c.sex_fraction(2) = 1.0 - sex1;
    c.model_type = 1;
  }

  // Group 10.
  c.weight_type = group(ctx, src, 1, 0, 0).i[0];

  // Group 11: calendar years become indices from the first assessment year.
  {
    const Group g = group(ctx, src, 3, 0, 0);
    const long long y0 = g.i[0];
    if (g.i[1] < g.i[0])
      throw Fatal({"ERROR: Last assessment year " + std::to_string(g.i[1]) +
                   " precedes the first assessment year " + std::to_string(g.i[0])});
    // A projection ending before the data would index years that no array holds.
    if (g.i[2] < g.i[1])
      throw Fatal({"ERROR: Last projection year " + std::to_string(g.i[2]) +
                   " precedes the last assessment year " + std::to_string(g.i[1])});
    if (g.i[2] > kMaxCalendarYear)
      throw Fatal({"ERROR: Last projection year is " + std::to_string(g.i[2]) +
                   "; calendar years must not go beyond " + std::to_string(kMaxCalendarYear)});
    c.year(YearSlot::kFirstCalendar) = g.i[0];
    c.year(YearSlot::kFirst) = 1;
    c.year(YearSlot::kLastData) = checked(g.i[1] - y0 + 1, "Last assessment year");
    c.year(YearSlot::kLast) = checked(g.i[2] - y0 + 1, "Last projection year");
  }
  const long long y0 = c.year(YearSlot::kFirstCalendar);

  // Group 12.
  {
    const Group g = group(ctx, src, c.n_box == 2 ? 3 : 2, 0, 0);
    c.age(1, 1) = g.i[0];
    c.age(1, 2) = g.i[0];
    c.age(2, 1) = g.i[1];
    if (c.n_box == 2) c.age(2, 2) = g.i[2];
    // The age arrays hold ages 0..100 only.
    for (int b = 1; b <= c.n_box; ++b)
      if (c.age(1, b) < 0 || c.age(2, b) > kMaxAge || c.age(1, b) > c.age(2, b))
        throw Fatal({"ERROR: Ages must lie between 0 and " + std::to_string(kMaxAge) +
                     ", the first age not above the oldest age"});
  }

  // Group 13.
  {
    const Group g = group(ctx, src, 2, 0, 0);
    if (g.i[0] > 0 && g.i[0] < y0)
      throw Fatal(
          {"ERROR: First year given for selectivity computations precedes first year in data"});
    // A first year of 0 or less means no selectivity years; the last year is then unused.
    if (g.i[0] > 0) check_order(g.i[0], g.i[1], "Selectivity years");
    c.sel_type(1) = checked(g.i[0] - y0 + 1, "First selectivity year");
    c.sel_type(2) = checked(g.i[1] - y0 + 1, "Last selectivity year");
  }

  // Group 14.
  const Group rec = group(ctx, src, 4, 0, 0);
  check_order(rec.i[0], rec.i[1], "Recruitment years");
  check_order(rec.i[2], rec.i[3], "Spawning-stock years");
  c.rec_year(1) = checked(rec.i[0] - y0 + 1, "First recruitment year");
  c.rec_year(2) = checked(rec.i[1] - y0 + 1, "Last recruitment year");
  c.n_rec = checked(static_cast<long long>(rec.i[1]) - rec.i[0] + 1, "Number of recruitment years");
  c.ssb_year(1) = checked(rec.i[2] - y0 + 1, "First spawning-stock year");
  c.ssb_year(2) = checked(rec.i[3] - y0 + 1, "Last spawning-stock year");

  // Group 15.
  c.errortype = group(ctx, src, 1, 0, 0).i[0];
  con.message("RECRUITMENT YEARS" + i11(rec.i[0]) + i11(rec.i[1]) + i11(rec.i[2]) + i11(rec.i[3]));

  // Groups 16 to 19 for each box.
  for (int b = 1; b <= c.n_box; ++b) {
    c.n_gears(b) = group(ctx, src, 1, 0, 0).i[0];
    con.message("N_gears" + i11(b) + i11(c.n_gears(b)));
    if (sex_specific && b == 2 && c.n_gears(2) != c.n_gears(1))
      throw Fatal({"ERROR: Different number of fisheries for each sex."});
    if (c.n_gears(b) < 0 || c.n_gears(b) > kMaxFleets)
      throw Fatal({"ERROR: Number of fleets of box " + std::to_string(b) +
                   " must lie between 0 and " + std::to_string(kMaxFleets)});

    const double plus = group(ctx, src, 0, 1, 0).r[0];
    if (!(std::fabs(plus) < 2147483648.0))
      throw Fatal({"ERROR: Plus-group age out of range in the control file"});
    c.age_plus(b) = static_cast<int>(std::trunc(plus));
    con.message("Plus-age" + i11(b) + i11(c.age_plus(b)));

    const Group mat = group(ctx, src, 0, c.age(2, b) - c.age(1, b) + 1, 0);
    for (int a = c.age(1, b); a <= c.age(2, b); ++a) c.maturity(b, a) = mat.r[a - c.age(1, b)];

    for (int g = 0; g <= c.n_gears(b); ++g) {
      const Group gr = group(ctx, src, 1, 8, 0);
      Growth& gw = c.growth(b, g);
      gw.type = gr.i[0];
      check_used_curve(c, b, g);
      gw.p[1] = gr.r[0];
      gw.p[2] = gr.r[1];
      gw.p[3] = gr.r[2] + gr.r[7] / 12.0;  // start age moved by x8 months
      gw.p[4] = gr.r[3];
      gw.p[5] = gr.r[4];
      gw.p[6] = gr.r[5];
      gw.p[7] = gr.r[6];
    }
  }

  // Groups 20 to 29.
  for (FileSetting* fs : {&c.q_file, &c.n_file, &c.f_file, &c.w_file, &c.c_file, &c.m_file,
                          &c.s_file, &c.r_file, &c.t_file, &c.d_file})
    read_file_setting(ctx, src, *fs);

  if (!sex_specific && c.n_box == 2 && c.age(2, 1) != c.age(2, 2))
    throw Fatal({"ERROR: Oldest age must be the same for both stocks/areas"});
  if (c.sel_type(2) > c.year(YearSlot::kLastData))
    throw Fatal(
        {"ERROR: Last year given for selectivity computations greater than last year in data"});
  for (int k = 1; k <= 2; ++k) {
    if (c.rec_year(k) < 1 || c.rec_year(k) > c.year(YearSlot::kLastData))
      throw Fatal({"ERROR: Years specified for recruitment computations outside range"});
    if (c.ssb_year(k) < 1 || c.ssb_year(k) > c.year(YearSlot::kLastData))
      throw Fatal({"ERROR: Years specified for spawning biomass computations outside range"});
  }

  // Every run is made: the bad-run list "BAD.OUT" is not read.
  c.bad.create(Extent{1, c.n_loops});
  file.close();
}

}  // namespace hake
