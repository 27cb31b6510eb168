// Writes the tables in long form, one value per row, with numbers that read back exactly.
#include "report/tidy.hpp"

#include <sstream>

#include "report/text.hpp"

namespace hake::report {

namespace {

template <class Member>
std::array<const char*, kBenchFields> bench_column(Member member) {
  std::array<const char*, kBenchFields> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = kBenchRecord[i].*member;
  return out;
}

}  // namespace

const std::array<const char*, kBenchFields> kBenchNames = bench_column(&BenchFieldDef::name);
const std::array<const char*, kBenchFields> kBenchMeaning = bench_column(&BenchFieldDef::meaning);

std::string tables_csv(const RunData& run, const BoxData& box) {
  std::ostringstream out;
  out << "box,class,scenario,run,year,fleet,value\n";
  for (int i = 0; i < 8; ++i) {
    const ClassTable& t = box.classes[static_cast<std::size_t>(i)];
    const bool fleets = i == kFcurr;
    for (int s = 1; s <= t.scenarios; ++s)
      for (int r = 0; r < t.runs; ++r)
        for (int j = 0; j < t.width; ++j) {
          out << box.box << ',' << kClassCodes[static_cast<std::size_t>(i)] << ',' << s << ','
              << r << ',';
          if (fleets)
            out << "NA," << j + 1;
          else
            out << run.calendar(j + 1) << ",NA";
          out << ',' << csv_number(t.value(s, r, j)) << '\n';
        }
  }
  return out.str();
}

std::string benchmarks_csv(const BoxData& box) {
  std::ostringstream out;
  out << "box,run";
  for (const char* name : kBenchNames) out << ',' << name;
  out << '\n';
  for (std::size_t r = 0; r < box.bench.size(); ++r) {
    out << box.box << ',' << r;
    for (double v : box.bench[r]) out << ',' << csv_number(v);
    out << '\n';
  }
  return out.str();
}

}  // namespace hake::report
