// Writes the tables in long form, one value per row, with numbers that read back exactly.
#include "report/tidy.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "report/advice.hpp"
#include "report/text.hpp"

namespace hake::report {

namespace {

// Flattens a run's data into CSV with one value per row, and adds a key,value file that describes
// the run. The large tables go straight to the caller's stream, while the summaries and the run
// information are built as strings. Labels, units and benchmark names come from shared helpers, so
// the same scenario or field reads alike in each file that shows it. Row counts of the other files
// must be known before run_info_csv is called, because it records them and then counts its own
// lines.
template <class Member>
std::array<const char*, kBenchFields> bench_column(Member member) {
  std::array<const char*, kBenchFields> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = kBenchRecord[i].*member;
  return out;
}

}  // namespace

// Both arrays are filled from kBenchRecord in the same order, so one index gives the name and the
// meaning of the same field.
const std::array<const char*, kBenchFields> kBenchNames = bench_column(&BenchFieldDef::name);
const std::array<const char*, kBenchFields> kBenchMeaning = bench_column(&BenchFieldDef::meaning);

// A class not listed in the switch gets the fishing-mortality unit, kFcurr among them, so a new
// class of another kind needs its own case.
std::string class_unit(int cls, const Units& u) {
  switch (cls) {
    case kSsbio: return u.ssb;
    case kYield: return u.yield;
    case kBioF:
    case kBioT: return u.biomass;
    case kSsnum:
    case kRecrt: return u.numbers;
    case kDiscw:
    case kCatchT: return u.yield;
    default: return u.f;
  }
}

// The unit follows from the prefix of the field's name. A name that matches none of the prefixes
// gets the SSB unit, so a new kind of field needs a test here. The index is 0-based and is not
// checked.
std::string bench_unit(int field, const Units& u) {
  const std::string name = kBenchNames[static_cast<std::size_t>(field)];
  const auto starts = [&](const char* p) { return name.rfind(p, 0) == 0; };
  if (starts("F_")) return u.f;
  if (starts("YPR_") || starts("SSBPR_")) return u.per_recruit;
  if (starts("SPR_")) return "ratio";
  return u.ssb;  // SSB_*, MSY, Y_*: equilibrium totals, numbers x weight / 1000
}

void write_tables_csv(std::ostream& out, const RunData& run, const BoxData& box, const Settings& st) {
  out << "box,class,unit,scenario,label,run,year,fleet,value\n";
  // Classes from index 8 on are written only for a box with advice tables. tables_csv_rows uses
  // the same bound, and the two must change together or the recorded row count no longer matches
  // the file.
  for (int i = 0; i < (box.has_advice ? kAllClasses : 8); ++i) {
    const ClassTable& t = box.classes[static_cast<std::size_t>(i)];
    const bool fleets = i == kFcurr;
    // Box, class and unit are the same for the whole table, so this part is built once and not for
    // each value.
    const std::string head = std::to_string(box.box) + ',' + class_code(i) +
                             ',' + csv_field(class_unit(i, st.units)) + ',';
    for (int s = 1; s <= t.scenarios; ++s) {
      const std::string label = csv_field(scenario_label(st, s));
      // Run 0 is written too, whereas column_quantiles starts at run 1 and takes the bootstrap
      // runs only.
      for (int r = 0; r < t.runs; ++r)
        for (int j = 0; j < t.width; ++j) {
          out << head << s << ',' << label << ',' << r << ',';
          // Columns of the kFcurr table are fleets and those of the other tables are years. The
          // column that does not apply holds NA, so each row keeps nine fields.
          if (fleets)
            out << "NA," << j + 1;
          else
            out << run.calendar(j + 1) << ",NA";
          out << ',' << csv_number(t.value(s, r, j)) << '\n';
        }
    }
  }
}

long long tables_csv_rows(const BoxData& box) {
  long long rows = 0;
  for (int i = 0; i < (box.has_advice ? kAllClasses : 8); ++i) {
    const ClassTable& t = box.classes[static_cast<std::size_t>(i)];
    // The cast comes first so that the whole product is computed in long long. Two scenarios, 101
    // runs and 10 columns give 2020 rows.
    rows += static_cast<long long>(t.scenarios) * t.runs * t.width;
  }
  return rows;
}

std::string summaries_csv(const BoxData& box, const Settings& st) {
  std::ostringstream out;
  out << "class,unit,scenario,label,year,statistic,value\n";
  for (const SummaryFile& f : box.summaries) {
    std::string unit = "ratio";  // SSB over one of its benchmarks
    // A file whose code matches a class takes that class's unit; one that matches none stays a
    // ratio.
    for (int i = 0; i < kAllClasses; ++i)
      if (f.code == class_code(i)) unit = class_unit(i, st.units);
    for (const SummaryRow& r : f.rows) {
      std::string cls = f.code, year = "NA", u = unit;
      if (f.layout == SummaryLayout::Benchmark) {
        // Summary columns count from 1 and the name array from 0, so column 1 is kBenchNames[0].
        // The unit is replaced for each row as well, since benchmark fields differ in unit.
        cls = "BENCH." + std::string(kBenchNames[static_cast<std::size_t>(r.column - 1)]);
        u = bench_unit(r.column - 1, st.units);
      } else if (f.layout == SummaryLayout::Fleet) {
        cls = f.code + "." + std::to_string(r.column);
      } else {
        // The column is printed as it stands, without the calendar conversion that
        // write_tables_csv applies.
        year = std::to_string(r.column);
      }
      const std::string head = csv_field(cls) + ',' + csv_field(u) + ',' + std::to_string(r.scenario) +
                               ',' + csv_field(scenario_label(st, r.scenario)) + ',' + year + ',';
      // Each summary row turns into kSummaryStats lines that share the same head.
      for (int k = 0; k < kSummaryStats; ++k)
        out << head << kSummaryStatNames[static_cast<std::size_t>(k)] << ','
            << csv_number(r.stats[static_cast<std::size_t>(k)]) << '\n';
    }
  }
  return out.str();
}

void write_sr_params_csv(std::ostream& out, const RunData& run) {
  out << "run,box,sr_type,parm_1,parm_2,std_dev,rho\n";
  // The fields from sr_type on pass through csv_number, so a NaN parameter appears as NA.
  for (const SrParams& p : run.sr_params)
    out << p.run << ',' << p.box << ',' << csv_number(p.sr_type) << ',' << csv_number(p.parm_1) << ','
        << csv_number(p.parm_2) << ',' << csv_number(p.std_dev) << ',' << csv_number(p.rho) << '\n';
}

void write_selectivity_csv(std::ostream& out, const RunData& run) {
  out << "box,fleet,age,run,selectivity\n";
  for (const Selectivity& v : run.selectivity)
    out << v.box << ',' << v.fleet << ',' << v.age << ',' << v.run << ',' << csv_number(v.value) << '\n';
}

std::string run_info_csv(const RunData& run, const Settings& s, int advice, const RowCounts& rows) {
  std::ostringstream out;
  out << "key,value\n";
  // An empty value is written as NA, so a key never stands without a value.
  const auto row = [&](const std::string& k, const std::string& v) {
    out << k << ',' << csv_field(v.empty() ? "NA" : v) << '\n';
  };
  // At least one box is required. The numbers of bootstrap runs and scenarios are taken from the
  // first box and stand for the whole run.
  const BoxData& b1 = run.boxes.front();
  row("first_year", run.first_year_known ? std::to_string(run.first_year) : "NA");
  row("last_assessment_year", run.last_assessment > 0 ? std::to_string(run.calendar(run.last_assessment)) : "NA");
  row("last_projection_year", std::to_string(run.calendar(run.years)));
  row("first_projection_year", std::to_string(run.calendar(run.first_projection())));
  row("advice_year", std::to_string(run.calendar(advice)));
  row("ci", csv_number(run.ci));
  row("recruitment_first_year", run.recruitment_first > 0 ? std::to_string(run.recruitment_first) : "NA");
  row("recruitment_last_year", run.recruitment_last > 0 ? std::to_string(run.recruitment_last) : "NA");
  row("ci_source", run.ci_from_control ? "control file" : "default");
  row("boxes", std::to_string(run.boxes.size()));
  row("bootstrap_runs", std::to_string(b1.boots()));
  row("scenarios", std::to_string(b1.scenarios()));
  for (int sc = 1; sc <= b1.scenarios(); ++sc) row("label_" + std::to_string(sc), scenario_label(s, sc));
  for (const BoxData& box : run.boxes)
    row("fleets_" + std::to_string(box.box), std::to_string(box.fleets()));
  row("unit_numbers", s.units.numbers);
  row("unit_weights", s.units.weights);
  row("unit_ssb", s.units.ssb);
  row("unit_biomass", s.units.biomass);
  row("unit_yield", s.units.yield);
  row("unit_recruits", s.units.recruits);
  row("unit_f", s.units.f);
  for (const BoxData& box : run.boxes) {
    // Levels are found by box number, not by position in the loop; the array has two places, so
    // the number must be 1 or 2.
    const Levels& lv = s.levels[static_cast<std::size_t>(box.box - 1)];
    const std::string b = std::to_string(box.box);
    // A level that was not given has no row at all, so a reader must accept a missing key.
    if (lv.has_blim()) row("blim_" + b, csv_number(lv.blim));
    if (lv.has_bpa()) row("bpa_" + b, csv_number(lv.bpa));
    if (lv.has_btrigger()) row("btrigger_" + b, csv_number(lv.btrigger));
  }
  if (run.has_advice()) {
    row("fbar_first_age", std::to_string(run.fbar_first));
    row("fbar_last_age", std::to_string(run.fbar_last));
  }
  for (const BoxData& box : run.boxes) {
    const Levels& lv = s.levels[static_cast<std::size_t>(box.box - 1)];
    const std::string b = std::to_string(box.box);
    if (lv.has_fmsy()) row("fmsy_" + b, csv_number(lv.fmsy));
    if (!std::isnan(lv.fpa)) row("fpa_" + b, csv_number(lv.fpa));
    if (!std::isnan(lv.flim)) row("flim_" + b, csv_number(lv.flim));
    // The kind of F is stated only when at least one F reference point was written for this box.
    if (lv.has_fmsy() || !std::isnan(lv.fpa) || !std::isnan(lv.flim))
      row("f_reference_" + b, run.has_advice() ? "Fbar" : "apical");
    row("decision_basis_" + b, box.basis.given ? "given" : "own");
  }
  if (!std::isnan(s.tac)) row("tac", csv_number(s.tac));
  row("partial", run.partial ? "yes" : "no");
  row("program", run.program);
  row("control_file", run.control_path);
  row("run_directory", run.shown_dir);
  for (const auto& [name, n] : rows) row("rows_" + name, std::to_string(n));
  // Its own count last: every line so far but the header, and this one.
  const std::string text = out.str();
  // The header's line end stands in for the row about to be added: a header and 40 rows make 41
  // line ends, and with this row there are 41 data rows. Any new key must therefore be written
  // above this point.
  const auto lines = std::count(text.begin(), text.end(), '\n');
  row("rows_run-info.csv", std::to_string(lines));
  return out.str();
}

void write_benchmarks_csv(std::ostream& out, const BoxData& box) {
  out << "box,run";
  for (const char* name : kBenchNames) out << ',' << name;
  out << '\n';
  for (std::size_t r = 0; r < box.bench.size(); ++r) {
    // The run number is the index in box.bench, so the records must stay in run order, starting
    // with run 0.
    out << box.box << ',' << r;
    for (double v : box.bench[r]) out << ',' << csv_number(v);
    out << '\n';
  }
}

}  // namespace hake::report
