// Drives the report: reads the whole run first, builds every output in memory, then writes them,
// so a bad input leaves nothing behind and a write never leaves a half file under its name.
#include "report/report.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "report/decision.hpp"
#include "report/figures.hpp"
#include "report/text.hpp"
#include "report/tidy.hpp"
#include "support/fatal.hpp"
#include "support/number_format.hpp"

namespace fs = std::filesystem;

namespace hake::report {

std::string usage() {
  return "Usage: hakecast-report [--out DIR] [--control FILE] [RUNDIR]\n"
         "\n"
         "Turns a finished hakecast run directory (default: the current directory) into\n"
         "decision tables, long-format CSV, SVG figures and an index.html.\n"
         "\n"
         "  RUNDIR          folder holding the per-run tables SSBIO-1.OUT ... BENCH-1.OUT\n"
         "  --out DIR       where to write the report (default: RUNDIR/report)\n"
         "  --control FILE  the run's control file: calendar years, the last assessment year\n"
         "                  and the confidence level are taken from it; without it the first\n"
         "                  year comes from a .STA summary, every year is treated as a\n"
         "                  projection year and the band level is 80%\n"
         "  --help          this text\n"
         "\n"
         "Writes decision-B.csv/.txt, tables-B.csv, benchmarks-B.csv, fan-B-CLASS-sS.svg\n"
         "and kobe-B.svg for every box B, and index.html. Exit status 0 on success, 1 when\n"
         "the run cannot be read or the report cannot be written, 2 for a bad command line.\n";
}

Arguments parse_arguments(const std::vector<std::string>& args) {
  Arguments a;
  bool have_dir = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    auto value = [&](const std::string& flag, std::string& into) {
      if (s.rfind(flag + "=", 0) == 0) {
        into = s.substr(flag.size() + 1);
      } else if (i + 1 < args.size()) {
        into = args[++i];
      } else {
        a.error = flag + " needs a value";
        return;
      }
      if (into.empty()) a.error = flag + " needs a value";
    };
    if (s == "--help" || s == "-h") {
      a.help = true;
    } else if (s == "--out" || s.rfind("--out=", 0) == 0) {
      value("--out", a.options.out);
    } else if (s == "--control" || s.rfind("--control=", 0) == 0) {
      value("--control", a.options.control);
    } else if (s.size() > 1 && s[0] == '-') {
      a.error = "unknown option " + s;
    } else if (have_dir) {
      a.error = "more than one run directory given (" + a.options.dir + ", " + s + ")";
    } else {
      a.options.dir = s;
      have_dir = true;
    }
    if (!a.error.empty()) return a;
  }
  return a;
}

Outputs build_report(const RunData& run) {
  Outputs out;
  for (const BoxData& box : run.boxes) {
    const std::string b = std::to_string(box.box);
    const std::vector<DecisionRow> rows = decision_rows(run, box);
    out.emplace_back("decision-" + b + ".csv", decision_csv(run, box, rows));
    out.emplace_back("decision-" + b + ".txt", decision_txt(run, box, rows));
    out.emplace_back("tables-" + b + ".csv", tables_csv(run, box));
    out.emplace_back("benchmarks-" + b + ".csv", benchmarks_csv(box));
    Figure kobe = kobe_plot(run, box);
    out.emplace_back(kobe.file, std::move(kobe.svg));
    for (int cls : kFanClasses)
      for (Figure& f : fan_charts(run, box, cls)) out.emplace_back(f.file, std::move(f.svg));
  }
  out.emplace_back("index.html", index_html(run, out));
  return out;
}

namespace {

bool has(const Outputs& outputs, const std::string& name) {
  for (const auto& o : outputs)
    if (o.first == name) return true;
  return false;
}

const char* fan_heading(int cls) {
  switch (cls) {
    case kSsbio: return "Spawning stock biomass";
    case kYield: return "Yield";
    case kRecrt: return "Recruits";
    default: return "Apical fishing mortality";
  }
}

}  // namespace

std::string index_html(const RunData& run, const Outputs& outputs) {
  std::ostringstream h;
  h << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    << "<title>hakecast report: " << xml_escape(run.shown_dir) << "</title>\n"
    << "<style>\n"
    << "body{font-family:\"DejaVu Sans\",Verdana,Arial,Helvetica,sans-serif;margin:1.5em;"
       "color:#222;max-width:1600px}\n"
    << "h1{font-size:1.5em}h2{font-size:1.3em;border-bottom:1px solid #ccc;margin-top:1.8em}"
       "h3{font-size:1.05em;margin-top:1.4em}\n"
    << ".figs{display:flex;flex-wrap:wrap;gap:12px}.figs img{max-width:100%;border:1px solid #ddd}\n"
    << "table{border-collapse:collapse;font-size:.9em}td,th{border:1px solid #ccc;padding:2px 6px;"
       "text-align:left}\n.note{color:#7a4a00}\n"
    << "</style>\n</head>\n<body>\n";
  h << "<h1>hakecast report</h1>\n<p>Run directory: <code>" << xml_escape(run.shown_dir) << "</code>. ";
  h << run.boxes.size() << (run.boxes.size() == 1 ? " box" : " boxes") << ", "
    << run.boxes.front().scenarios() << (run.boxes.front().scenarios() == 1 ? " scenario" : " scenarios")
    << ", " << run.boxes.front().boots() << " usable bootstrap runs, years "
    << run.calendar(1) << " to " << run.calendar(run.years);
  if (run.last_assessment > 0)
    h << " (projection from " << run.calendar(run.last_assessment + 1) << ")";
  h << ". Bands at the " << fixed(run.ci, 3) << "% level"
    << (run.ci_from_control ? " of the control file" : " (default)") << ".</p>\n";
  if (!run.notes.empty()) {
    h << "<ul>\n";
    for (const auto& n : run.notes) h << "<li class=\"note\">" << xml_escape(n) << "</li>\n";
    h << "</ul>\n";
  }
  for (const BoxData& box : run.boxes) {
    const std::string b = std::to_string(box.box);
    h << "<h2>Box " << b << "</h2>\n<h3>Tables</h3>\n<ul>\n"
      << "<li>Decision table: <a href=\"decision-" << b << ".txt\">text</a>, <a href=\"decision-"
      << b << ".csv\">CSV</a> (probabilities over the bootstrap runs, each run against its own "
         "benchmarks; run 0 reported separately)</li>\n"
      << "<li><a href=\"tables-" << b << ".csv\">tables-" << b
      << ".csv</a>: every value of the per-run tables, one per row (box, class, scenario, run, "
         "year or fleet, value)</li>\n"
      << "<li><a href=\"benchmarks-" << b << ".csv\">benchmarks-" << b
      << ".csv</a>: the 38 benchmark fields of every run</li>\n</ul>\n";
    // The last projection year at a glance; the full tables are linked above.
    const std::vector<DecisionRow> rows = decision_rows(run, box);
    if (!rows.empty()) {
      const int last = rows.back().year;
      h << "<p>Last projection year, " << run.calendar(last) << ", over " << box.boots()
        << " bootstrap runs:</p>\n<table>\n<tr><th>Scenario</th>";
      for (const Criterion& c : kCriterionList) h << "<th>P(" << xml_escape(c.short_label) << ")</th>";
      h << "</tr>\n";
      for (const DecisionRow& r : rows) {
        if (r.year != last) continue;
        h << "<tr><td>" << r.scenario << "</td>";
        for (const Probability& p : r.prob)
          h << "<td>" << (p.defined() ? format_f(p.value(), 5, 3) : "NA") << "</td>";
        h << "</tr>\n";
      }
      h << "</table>\n";
    }
    const std::string kobe = "kobe-" + b + ".svg";
    if (has(outputs, kobe))
      h << "<h3>Kobe phase plot</h3>\n<div class=\"figs\"><img src=\"" << kobe
        << "\" alt=\"Kobe phase plot of box " << b << "\"></div>\n";
    for (int cls : kFanClasses) {
      h << "<h3>" << fan_heading(cls) << "</h3>\n<div class=\"figs\">\n";
      for (int s = 1; s <= box.scenarios(); ++s) {
        const std::string f = "fan-" + b + "-" + kClassCodes[static_cast<std::size_t>(cls)] + "-s" +
                              std::to_string(s) + ".svg";
        if (has(outputs, f))
          h << "<img src=\"" << f << "\" alt=\"" << fan_heading(cls) << ", box " << b
            << ", scenario " << s << "\">\n";
      }
      h << "</div>\n";
    }
  }
  h << "<h2>Benchmark fields</h2>\n<table>\n<tr><th>#</th><th>Column</th><th>Meaning</th></tr>\n";
  for (int i = 0; i < kBenchFields; ++i)
    h << "<tr><td>" << i + 1 << "</td><td>" << kBenchNames[static_cast<std::size_t>(i)] << "</td><td>"
      << xml_escape(kBenchMeaning[static_cast<std::size_t>(i)]) << "</td></tr>\n";
  h << "</table>\n</body>\n</html>\n";
  return h.str();
}

void write_outputs(const std::string& dir, const Outputs& outputs) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir))
    throw Fatal({"ERROR: cannot create the output folder " + dir});
  for (const auto& [name, contents] : outputs) {
    const fs::path final_path = fs::path(dir) / name;
    const fs::path temp = fs::path(dir) / ("." + name + ".tmp");
    {
      std::ofstream f(temp, std::ios::out | std::ios::trunc | std::ios::binary);
      f << contents;
      f.close();
      if (!f) {
        fs::remove(temp, ec);
        throw Fatal({"ERROR: cannot write " + final_path.string()});
      }
    }
    fs::rename(temp, final_path, ec);
    if (ec) {
      fs::remove(temp, ec);
      throw Fatal({"ERROR: cannot write " + final_path.string()});
    }
  }
}

int run_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parse_arguments(args);
  if (a.help) {
    out << usage();
    return 0;
  }
  if (!a.error.empty()) {
    err << "hakecast-report: " << a.error << "\n\n" << usage();
    return 2;
  }
  try {
    LoadOptions load;
    load.dir = a.options.dir;
    load.control = a.options.control;
    const RunData run = load_run(load);
    const Outputs outputs = build_report(run);
    const std::string dir =
        a.options.out.empty() ? (fs::path(a.options.dir) / "report").string() : a.options.out;
    write_outputs(dir, outputs);
    for (const auto& n : run.notes) out << "hakecast-report: note: " << n << "\n";
    out << "hakecast-report: wrote " << outputs.size() << " files to " << dir << " (open "
        << (fs::path(dir) / "index.html").string() << ")\n";
  } catch (const Fatal& stop) {
    for (const auto& line : stop.lines()) err << "hakecast-report: " << line << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "hakecast-report: ERROR: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace hake::report
