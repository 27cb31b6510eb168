// Settles a run's spawner-recruit relation after its file is read: decodes the model codes,
// asks the console questions, fits or converts the parameters, and keeps every scenario on the
// same relation through the parameter table "SR_PARMS.OUT".
#include "inputs/sr_inputs.hpp"

#include <cmath>
#include <cstdio>
#include <ios>
#include <memory>
#include <string>

#include "benchmarks/per_recruit.hpp"
#include "dynamics/stock_recruit.hpp"
#include "estimation/sr_fit.hpp"
#include "inputs/getdata.hpp"
#include "inputs/input_files.hpp"
#include "release/release.hpp"
#include "support/fatal.hpp"
#include "support/free_reader.hpp"
#include "support/number_format.hpp"

namespace hake {

namespace {

constexpr const char* kTableName = "SR_PARMS.OUT";

using release::kSteepnessCodes;
// Fixed-point fields of the table (parameters in the fixed form, sigma and rho).
constexpr int kFixedWidth = release::kSrTableFixedWidth;
constexpr int kFixedDigits = release::kSrTableFixedDigits;
// Parameters below the single-precision 0.01 switch the row to exponent fields.
constexpr double kExponentBelow = 0.009999999776482582;
constexpr double kMaxCode = 20.0;

bool steepness_form(const RunContext& ctx) { return ctx.cntrl.do_steepness(1) != 0; }

// Unfished spawning stock per recruit of each box (phi0[b], b = 1..2), divided by 1000.
void unfished_spr(RunContext& ctx, double* phi0) {
  const double x[2] = {0.0, 0.0};
  const int nx = ctx.cntrl.sr_box > 0 ? 1 : ctx.cntrl.n_box;
  const PerRecruitResult r = objective_yr(ctx, x, nx, PrObjective::kYieldPerRecruit);
  for (int b = 1; b <= 2; ++b) phi0[b] = r.sspr_of(b) / 1000.0;
}

// Rows 2 and 3 of every box read as (R0, h) become the relation's own (alpha, beta).
void steepness_to_rows(RunContext& ctx) {
  double phi0[3] = {0.0, 0.0, 0.0};
  unfished_spr(ctx, phi0);
  auto& sr = ctx.stats.sr;
  for (int b = 1; b <= ctx.cntrl.n_box; ++b) {
    const SrParameters p = ctx.cntrl.sr_type(b) == 1
                               ? beverton_holt_from_steepness(sr(SrRow::kAlpha, b), sr(SrRow::kBeta, b), phi0[b])
                               : ricker_from_steepness(sr(SrRow::kAlpha, b), sr(SrRow::kBeta, b), phi0[b]);
    sr(SrRow::kAlpha, b) = p.alpha;
    sr(SrRow::kBeta, b) = p.beta;
  }
}

// The table is opened on the first usable run of each scenario (and whenever it is needed and
// closed): overwritten in the first scenario, read from its start in the later ones. A table
// that cannot be opened for reading stays closed until a row is actually wanted.
void open_table(RunContext& ctx, int r) {
  auto& file = ctx.files.srparms;
  if (r != 1 && file.is_open()) return;
  ctx.files.srparms_reader.reset();
  close_srparms(ctx);
  const std::string path = ctx.path(kTableName);
  if (ctx.cntrl.opensrfile == 0) {
    file.open(path, std::ios::out | std::ios::trunc);
    if (!file.is_open())
      throw Fatal({std::string("ERROR: The spawner-recruit parameter table ") + kTableName +
                   " cannot be created"});
  } else {
    file.open(path, std::ios::in);
    if (file.is_open())
      ctx.files.srparms_reader = std::make_unique<FreeReader>(file, kTableName);
  }
}

FreeReader& table_reader(RunContext& ctx) {
  if (!ctx.files.srparms_reader)
    throw Fatal({std::string("ERROR: The spawner-recruit parameter table ") + kTableName +
                     " written by the first scenario",
                 "       cannot be opened"});
  return *ctx.files.srparms_reader;
}

void write_line(RunContext& ctx, const std::string& line) {
  ctx.files.srparms << line << '\n';
  if (!ctx.files.srparms)
    throw Fatal({std::string("ERROR: Cannot write the spawner-recruit parameter table ") +
                 kTableName});
}

// First scenario: fit or take the parameters, then note the run's row.
void write_mode(RunContext& ctx, int r) {
  Cntrl& c = ctx.cntrl;
  auto& sr = ctx.stats.sr;
  if (r == 1) {
    write_line(ctx, srparms_header());
    ctx.inputs.srparms_header_written = true;
  }
  double p1[3] = {0.0, 0.0, 0.0};
  double p2[3] = {0.0, 0.0, 0.0};
  if (sr(SrRow::kCode, 1) > 0.0) {
    sr_fit(ctx);
    if (r == 1) ctx.console.message("ESTIMATING SPAWNER-RECRUIT PARAMETERS");
    double phi0[3] = {0.0, 0.0, 0.0};
    if (steepness_form(ctx)) unfished_spr(ctx, phi0);
    for (int b = 1; b <= c.n_box; ++b) {
      p1[b] = sr(SrRow::kAlpha, b);
      p2[b] = sr(SrRow::kBeta, b);
      if (steepness_form(ctx)) {
        const SteepnessParameters s = c.sr_type(b) == 1
                                          ? beverton_holt_to_steepness(sr(SrRow::kAlpha, b), sr(SrRow::kBeta, b), phi0[b])
                                          : ricker_to_steepness(sr(SrRow::kAlpha, b), sr(SrRow::kBeta, b), phi0[b]);
        p1[b] = s.r0;
        p2[b] = s.h;
      }
    }
  } else {
    for (int b = 1; b <= c.n_box; ++b) {
      p1[b] = sr(SrRow::kAlpha, b);
      p2[b] = sr(SrRow::kBeta, b);
    }
    if (steepness_form(ctx)) steepness_to_rows(ctx);
  }
  write_line(ctx, srparms_row(ctx, r, p1, p2));
}

// Later scenarios: the row of the first scenario, as rounded in the table, instead of a fit.
void read_mode(RunContext& ctx, int r) {
  Cntrl& c = ctx.cntrl;
  auto& sr = ctx.stats.sr;
  if (sr(SrRow::kCode, 1) > 0.0) {
    FreeReader& rd = table_reader(ctx);
    if (r == 1) {
      auto header = rd.read();
    }
    // The run number is never compared with the run: from run 10,000 on its four columns hold
    // asterisks, which must not stop the run.
    std::string run;
    auto row = rd.read();
    row >> run;
    for (int b = 1; b <= c.n_box; ++b) {
      int type = 0;
      row >> type >> sr(SrRow::kAlpha, b) >> sr(SrRow::kBeta, b) >> sr(SrRow::kSigma, b) >> sr(SrRow::kRho, b);
      // Box 2's columns of a sex-specific run repeat box 1's; box 2 takes box 1's whole relation
      // below.
      if (!(c.sr_box > 0 && b == 2)) c.sr_type(b) = type;
    }
  }
  if (steepness_form(ctx)) steepness_to_rows(ctx);
}

}  // namespace

void close_srparms(RunContext& ctx) {
  auto& file = ctx.files.srparms;
  if (file.is_open()) {
    // Closing flushes what the first scenario wrote: a full disk shows here. Every earlier
    // write was checked, so a flag left by reading the table back is no write failure.
    file.clear();
    file.close();
    if (!file)
      throw Fatal({std::string("ERROR: Cannot write the spawner-recruit parameter table ") +
                   kTableName});
  }
  file.clear();
}

std::string srparms_header() {
  std::string h = " RUN #   " + std::string(" SR_TYPE  ");
  for (const char* label : {"PARM 1", "PARM 2", "STD. DEV.", "    RHO   "}) h += " " + right_align(label, 12);
  return h;
}

std::string srparms_row(const RunContext& ctx, int r, const double* p1, const double* p2) {
  const Cntrl& c = ctx.cntrl;
  const auto& sr = ctx.stats.sr;
  // The form of the parameter fields follows box 1 alone, for every box of the row.
  const bool exponent = p1[1] < kExponentBelow || p2[1] < kExponentBelow;
  auto parameter = [&](double v) {
    return exponent ? format_d(v, 12, 5) : format_f(v, kFixedWidth, kFixedDigits);
  };
  std::string line = " " + format_i(r - 1, 4) + "   ";
  for (int b = 1; b <= c.n_box; ++b) {
    // Both sexes of a sex-specific run use box 1's relation (box 2 takes it over only after
    // this row is written), so box 2's columns show box 1's.
    const int k = c.sr_box > 0 ? 1 : b;
    line += " " + format_i(c.sr_type(k), 10);
    line += " " + parameter(p1[k]);
    line += " " + parameter(p2[k]);
    line += " " + format_f(sr(SrRow::kSigma, k), kFixedWidth, kFixedDigits);
    line += " " + format_f(sr(SrRow::kRho, k), kFixedWidth, kFixedDigits);
  }
  return line;
}

void ask_penalty_years(RunContext& ctx) {
  Cntrl& c = ctx.cntrl;
  Console& con = ctx.console;
  con.empty(11);
  con.message("ENTER THE FIRST AND LAST YEARS OF THE RANGE OF RECRUITMENT OBSERVATIONS THAT");
  con.message("WILL BE USED TO DEFINE THE MAXIMUM RECRUITMENT PENALTY (ENTER ANY NEGATIVE ");
  con.message("VALUE TO USE THE MAXIMUM OBSERVED RECRUITMENT): ");
  // A null answer keeps the years as they stand.
  int first = c.rec_penalty(1) + c.year(YearSlot::kFirstCalendar) - 1;
  int last = c.rec_penalty(2) + c.year(YearSlot::kFirstCalendar) - 1;
  {
    auto rd = con.input().read();
    rd >> first >> last;
  }
  // Years far outside any data range are held to a safe integer range before the subtraction.
  auto index = [&](int year) {
    const long long i = static_cast<long long>(year) - c.year(YearSlot::kFirstCalendar) + 1;
    return static_cast<int>(i > 1000000000LL ? 1000000000LL : i < -1000000000LL ? -1000000000LL : i);
  };
  int& p1 = c.rec_penalty(1);
  int& p2 = c.rec_penalty(2);
  p1 = index(first);
  p2 = index(last);
  if (p1 > 0) {
    if (p1 < c.rec_year(1)) p1 = c.rec_year(1);
    if (p1 > 0 && p1 > c.rec_year(2)) p1 = c.rec_year(2);
  }
  if (p2 > 0) {
    if (p2 < p1) p2 = p1;
    if (p2 > 0 && p2 > c.rec_year(2)) p2 = c.rec_year(2);
  }
  // A positive first year with a last year of 0 or less leaves no year to average: the penalty
  // would compare the curve with zero recruitment.
  if (p1 > 0 && p2 < p1)
    throw Fatal({"ERROR: The last year of the recruitment penalty range comes before the first;",
                 "       enter two years in order, or a negative value for the maximum observed",
                 "       recruitment"});
  ctx.inputs.read_recruit_penalty = 1;
}

void curve_warning(RunContext& ctx) {
  Console& con = ctx.console;
  con.empty(11);
  con.message("WARNING: Spawner recruit curve specified for area/stock 1 differs from that");
  con.message("         specified for area/stock 2. Do you wish to continue (yes/no)?");
  std::string answer;
  {
    auto rd = con.input().read();
    rd >> answer;
  }
  if (!answer.empty() && (answer[0] == 'N' || answer[0] == 'n')) throw user_stop();
}

void decode_sr_codes(RunContext& ctx) {
  Cntrl& c = ctx.cntrl;
  const auto& sr = ctx.stats.sr;
  for (int b = 1; b <= c.n_box; ++b) {
    const double magnitude = std::fabs(sr(SrRow::kCode, b));
    // Rounded to the nearest whole number, halves upward; codes above 20 have no meaning.
    if (!(magnitude < kMaxCode + 0.5)) {
      char text[32];
      std::snprintf(text, sizeof text, "%g", sr(SrRow::kCode, b));
      throw Fatal({"ERROR: Spawner-recruit model code " + std::string(text) + " for area/stock " +
                   std::to_string(b) + " is above 20"});
    }
    int code = static_cast<int>(std::floor(magnitude));
    if (magnitude - code >= 0.5) ++code;
    c.sr_type(b) = code;
    if (code > 10) {
      c.sr_type(b) = code - 10;
      c.sr_penalty(b) = 1;
      if (ctx.inputs.read_recruit_penalty == 0) ask_penalty_years(ctx);
    }
    if (kSteepnessCodes && (c.sr_type(b) == 7 || c.sr_type(b) == 8)) {
      c.do_steepness(b) = 1;
      c.sr_type(b) = c.sr_type(b) - 6;
    }
    if (c.n_box > 1 && b == c.n_box && c.sr_type(b) != c.sr_type(1)) curve_warning(ctx);
  }
}

void sr_inputs(RunContext& ctx, int r, int /*s*/) {
  Cntrl& c = ctx.cntrl;
  auto& sr = ctx.stats.sr;

  // The text form gives the deviations' own standard deviation; the projection draws
  // innovations of an autocorrelated series, whose deviation is smaller by sqrt(1 - rho^2).
  // (The binary form's sign change is made by the reader.)
  if (file_kind(c.r_file.kind) == FileKind::Text) {
    const int boxes = c.sr_box > 0 ? 1 : c.n_box;
    for (int b = 1; b <= boxes; ++b) {
      const double rho = sr(SrRow::kRho, b);
      if (!(std::fabs(rho) <= 1.0))
        throw Fatal({"ERROR: The autocorrelation of the recruitment residuals of area/stock " +
                         std::to_string(b),
                     "       must lie between -1 and 1"});
      sr(SrRow::kSigma, b) = sr(SrRow::kSigma, b) * std::sqrt(1.0 - rho * rho);
      if (sr(SrRow::kSigma, b) > 0.0) ctx.stats.sr_mse_minimum(b) = sr(SrRow::kSigma, b);
    }
    if (c.sr_box > 0) sr(SrRow::kCode, 2) = sr(SrRow::kCode, 1);
  }

  decode_sr_codes(ctx);

  open_table(ctx, r);
  if (c.opensrfile == 0)
    write_mode(ctx, r);
  else
    read_mode(ctx, r);

  // Both sexes share box 1's relation and residuals, its type included: a binary file may store
  // another code for box 2, which would otherwise read box 1's parameters as another relation.
  if (c.sr_box > 0) {
    for (int k = SrRow::kAlpha; k <= SrRow::residual(c.year(YearSlot::kLastData)); ++k) sr(k, 2) = sr(k, 1);
    c.sr_type(2) = c.sr_type(1);
  }
}

}  // namespace hake
