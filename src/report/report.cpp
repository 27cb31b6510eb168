// Drives the report: reads the whole run first, builds every output in memory, then writes them,
// so a bad input leaves nothing behind and a write never leaves a half file under its name.
#include "report/report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "report/decision.hpp"
#include "report/observed.hpp"
#include "report/reference.hpp"
#include "report/stats.hpp"
#include "report/text.hpp"
#include "report/tidy.hpp"
#include "support/fatal.hpp"
#include "support/number_format.hpp"

namespace fs = std::filesystem;

namespace hake::report {

// Returns the text without printing it: run_tool sends it to the output stream for --help, with
// status 0, and to the error stream after a command line error, with status 2. The defaults named
// here are applied in make_settings, run_tool and the functions they call, so a changed default
// has to be changed in both places.
std::string usage() {
  return "Usage: hakecast-report [--out DIR] [--control FILE] [options] [RUNDIR]\n"
         "\n"
         "Turns a finished hakecast run directory (default: the current directory) into the\n"
         "tables that go into advice, tidy CSV of every output and an index.html.\n"
         "\n"
         "  RUNDIR            folder holding the per-run tables SSBIO-1.OUT ... BENCH-1.OUT\n"
         "  --out DIR         where to write the report (default: RUNDIR/report)\n"
         "  --control FILE    the run's control file (a relative name is taken from RUNDIR):\n"
         "                    calendar years, the last assessment year and the confidence level;\n"
         "                    without it the first year comes from a .STA summary, every year is\n"
         "                    treated as a projection year and the level is 80%\n"
         "  --blim V          limit spawning stock, in the unit of the SSBIO tables (box 1, and\n"
         "                    box 2 unless --blim2 is given); gives the risk tables\n"
         "  --bpa V           precautionary spawning stock (likewise; --bpa2 for box 2)\n"
         "  --btrigger V      MSY Btrigger (default: --bpa; --btrigger2 for box 2)\n"
         "  --fbar A1-A2      ages of the run's Fbar tables (FBART ... CATCH, written by the\n"
         "                    programs with --fbar); needed with them unless --console names them;\n"
         "                    ages that are not the control file's are refused\n"
         "  --fmsy V          FMSY (box 1, and box 2 unless --fmsy2): in Fbar units when the run\n"
         "                    has Fbar tables, else apical F. With MSY Btrigger, the decision\n"
         "                    tables, matrices and quadrants judge every run by SSB/MSY Btrigger\n"
         "                    and F/FMSY instead of its own benchmarks\n"
         "  --fpa V, --flim V precautionary and limit F, in the same F (--fpa2, --flim2 for box 2)\n"
         "  --advice-year Y   advice year of the catch options (default: the year of the\n"
         "                    catch options in RUNDIR/options/, else the second projection\n"
         "                    year)\n"
         "  --tac V           catch before the advice year, in the scenario file's unit of\n"
         "                    catch limits (default: the median catch of the year before)\n"
         "  --labels FILE     scenario names, one a line (default: scenario 1, ...)\n"
         "  --units N,W       unit of numbers (ones, thousands, millions) and of weights\n"
         "                    (g, kg, t) in the inputs (default: thousands,kg)\n"
         "  --discard-weights FILE  the discard weight file the run was given (with\n"
         "                    --control; relative to the control file's folder): weighs the\n"
         "                    observed discards; without it they are not known\n"
         "  --console FILE    the run's console log: an ERROR: line marks the run unfinished\n"
         "  --partial         report a run that did not finish (its complete scenarios)\n"
         "  --help            this text\n"
         "  --                the next argument is the run directory, even if it begins with -\n"
         "\n"
         "Writes for every box B: decision-B, options-B and matrix-B (.csv and .txt), risk-B\n"
         "(.csv and .txt, with --blim), quadrants-B.csv, tables-B.csv, summaries-B.csv,\n"
         "benchmarks-B.csv; and sr-params.csv, selectivity.csv, observed-catch.csv (with\n"
         "--control: the catches of the assessment years as the inputs give them, beside the\n"
         "model's), run-info.csv, index.html.\n"
         "Above 1,000 bootstrap runs the files with a row per run are gzip-compressed (.gz).\n"
         "The files are written together: on any failure the previous report stays as it was.\n"
         "Figures are drawn by the R package hakecastr (save_figures) into the same folder;\n"
         "index.html shows them, after the catch options of hakecast-options when RUNDIR/options/\n"
         "holds them. Exit status 0 on success, 1 when the run or a setting cannot\n"
         "be used or the report cannot be written, 2 for a bad command line (--fbar ages\n"
         "that are not the run's included).\n";
}

// Sorts the arguments into option texts, flags and the run folder, and stops at the first mistake
// by returning with error set; it throws nothing of its own and opens no file. Values stay text
// here, and make_settings turns them into numbers. An option given twice keeps its last value.
Arguments parse_arguments(const std::vector<std::string>& args) {
  Arguments a;
  Options& o = a.options;
  bool have_dir = false;
  bool options_end = false;  // after "--" every argument is the run folder
  // Each flag is paired with a pointer to its field in the result, so one loop serves them all. An
  // option that takes a value needs just a line here, and then its use in make_settings or
  // run_tool.
  const std::pair<const char*, std::string*> valued[] = {
      {"--out", &o.out},           {"--control", &o.control},     {"--console", &o.console},
      {"--labels", &o.labels},     {"--units", &o.units},         {"--blim", &o.blim},
      {"--bpa", &o.bpa},           {"--btrigger", &o.btrigger},   {"--blim2", &o.blim2},
      {"--bpa2", &o.bpa2},         {"--btrigger2", &o.btrigger2}, {"--advice-year", &o.advice_year},
      {"--tac", &o.tac},           {"--fbar", &o.fbar},           {"--fmsy", &o.fmsy},
      {"--fpa", &o.fpa},           {"--flim", &o.flim},           {"--fmsy2", &o.fmsy2},
      {"--fpa2", &o.fpa2},         {"--flim2", &o.flim2},         {"--discard-weights", &o.discard_weights}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    bool taken = false;
    // Just the first "--" ends the options. A second one falls through to the run folder branch,
    // so a folder that is itself called "--" can still be named.
    if (!options_end && s == "--") {
      options_end = true;
      continue;
    }
    for (const auto& [flag, into] : valued) {
      if (options_end) break;
      const std::string f = flag;
      // Accepts the flag alone or the flag followed by "=". Testing with the "=" keeps a flag from
      // matching a longer one that begins the same way: "--blim2=5" does not begin with "--blim=",
      // so the loop goes on until it meets --blim2.
      if (s != f && s.rfind(f + "=", 0) != 0) continue;
      taken = true;
      // For "--blim=5" the flag has 6 characters, so the value starts at position 7 and is "5". In
      // the other form the next argument is taken as the value whatever it begins with, and i
      // moves past it so that it is not read again as an argument of its own.
      if (s != f) {
        *into = s.substr(f.size() + 1);
      } else if (i + 1 < args.size()) {
        *into = args[++i];
      } else {
        // The flag was the last argument. Clearing the field drops a value from an earlier use, so
        // "--blim 3 --blim" is refused instead of quietly keeping the 3.
        into->clear();
      }
      // Catches a missing value, "--blim=" and an empty argument alike. An empty text means "not
      // given" in make_settings, so letting one through would ignore the option without a word.
      if (into->empty()) a.error = f + " needs a value";
      break;
    }
    if (taken) {
    } else if (!options_end && (s == "--help" || s == "-h")) {
      // Parsing goes on after --help, so a later mistake may set error as well; run_tool looks at
      // help first and still prints the usage with status 0. A mistake before --help returns at
      // once, and then the error wins.
      a.help = true;
    } else if (!options_end && s == "--partial") {
      // No value is taken, so "--partial=1" does not match here and ends as an unknown option.
      o.partial = true;
    } else if (!options_end && s.size() > 1 && s[0] == '-') {
      // The length test lets a lone "-" pass as a run folder; anything longer that begins with a
      // dash and matched nothing above is an error, unless "--" came before it.
      a.error = "unknown option " + s;
    } else if (have_dir) {
      a.error = "more than one run directory given (" + o.dir + ", " + s + ")";
    } else {
      o.dir = s;
      // A flag of its own, rather than a test of the folder's text, tells a second folder from the
      // first even when the first one given was empty.
      have_dir = true;
    }
    if (!a.error.empty()) return a;
  }
  return a;
}

// Turns the option texts into checked settings, before any run data is read. The order matters:
// box 1's levels, box 2's taken from them where it has none of its own, the checks on both boxes,
// and last the MSY Btrigger that falls back on Bpa.
Settings make_settings(const Options& o) {
  Settings s;
  // An option not given becomes kNoLevel, a NaN, which the has_ tests and std::isnan below tell
  // from a real level. Comparisons with NaN are false, so a missing level must be tested for and
  // not compared.
  const auto level = [](const std::string& flag, const std::string& v) {
    return v.empty() ? kNoLevel : positive_number(flag, v);
  };
  Levels& l1 = s.levels[0];
  Levels& l2 = s.levels[1];
  l1.blim = level("--blim", o.blim);
  l1.bpa = level("--bpa", o.bpa);
  l1.btrigger = level("--btrigger", o.btrigger);
  // Box 2 inherits level by level, not as a set: with --blim 100 --blim2 60 --bpa 140 it gets Blim
  // 60 and Bpa 140.
  l2.blim = o.blim2.empty() ? l1.blim : level("--blim2", o.blim2);
  l2.bpa = o.bpa2.empty() ? l1.bpa : level("--bpa2", o.bpa2);
  // Box 1's MSY Btrigger is still without its Bpa fallback here, and has to be: with --bpa 140
  // --bpa2 90 and no Btrigger, box 2 inherits "not given" and is later filled with its own 90, not
  // with box 1's 140.
  l2.btrigger = o.btrigger2.empty() ? l1.btrigger : level("--btrigger2", o.btrigger2);
  l1.fmsy = level("--fmsy", o.fmsy);
  l1.fpa = level("--fpa", o.fpa);
  l1.flim = level("--flim", o.flim);
  l2.fmsy = o.fmsy2.empty() ? l1.fmsy : level("--fmsy2", o.fmsy2);
  l2.fpa = o.fpa2.empty() ? l1.fpa : level("--fpa2", o.fpa2);
  l2.flim = o.flim2.empty() ? l1.flim : level("--flim2", o.flim2);
  // These are just the ages the user claims. Whether the run has Fbar tables, and whether its log
  // agrees, is settled by apply_reference_points once the run is loaded.
  if (!o.fbar.empty()) {
    const std::array<int, 2> ages = parse_age_range("--fbar", o.fbar);
    s.fbar_first = ages[0];
    s.fbar_last = ages[1];
  }
  // Both boxes are checked after inheriting, because a pair can clash in box 2 alone: --fpa 0.4
  // with --flim2 0.3 passes box 1, which has no Flim, and fails in box 2. The message then names
  // --fpa and --flim2, the flags the two values really came from.
  for (std::size_t b = 0; b < s.levels.size(); ++b) {
    const Levels& l = s.levels[b];
    // Both values must be given for the comparison to count, and equal values are accepted.
    if (!std::isnan(l.fpa) && !std::isnan(l.flim) && l.fpa > l.flim)
      throw Fatal({"ERROR: " + std::string(b == 1 && !o.fpa2.empty() ? "--fpa2 " : "--fpa ") +
                   csv_number(l.fpa) + " is above " + (b == 1 && !o.flim2.empty() ? "--flim2 " : "--flim ") +
                   csv_number(l.flim) + ": the precautionary F lies below the limit"});
    if (l.has_blim() && l.has_bpa() && l.bpa < l.blim) {
      // The box 2 flag is named just when box 2 had its own value; an inherited level is reported
      // under the box 1 flag the user typed.
      const bool own_bpa = b == 1 && !o.bpa2.empty(), own_blim = b == 1 && !o.blim2.empty();
      throw Fatal({"ERROR: " + std::string(own_bpa ? "--bpa2 " : "--bpa ") + csv_number(l.bpa) + " is below " +
                   (own_blim ? "--blim2 " : "--blim ") + csv_number(l.blim) +
                   ": the precautionary level lies above the limit"});
    }
  }
  // Runs after the checks and after the inheriting, for each box by itself. A Btrigger the user
  // gave is left alone; btrigger_derived lets the index page mark a borrowed one as "(= Bpa)".
  for (Levels& l : s.levels)
    if (!l.has_btrigger() && l.has_bpa()) {
      l.btrigger = l.bpa;
      l.btrigger_derived = true;
    }
  if (!o.units.empty()) s.units = parse_units(o.units);
  // Without the option advice_year keeps its 0, which run_tool reads as "not chosen by the user"
  // and may replace with the year of the catch options folder.
  if (!o.advice_year.empty()) s.advice_year = whole_number("--advice-year", o.advice_year);
  if (!o.tac.empty()) s.tac = positive_number("--tac", o.tac);
  if (!o.labels.empty()) {
    // The number of scenarios is not known until the run is loaded, so the length of the list is
    // checked later, by check_labels, which uses labels_given and labels_file.
    s.labels = read_labels(o.labels);
    s.labels_given = true;
    s.labels_file = o.labels;
  }
  s.partial = o.partial;
  return s;
}

// Needs a loaded run with at least one box. Too few names are refused; surplus names are accepted,
// so a file of 6 names serves a run of 4 scenarios.
void check_labels(const Settings& s, const RunData& run) {
  if (!s.labels_given) return;
  // The first box's count stands for the whole run. It is an int, hence the cast of the list's
  // size, which avoids comparing signed with unsigned.
  const int n = run.boxes.front().scenarios();
  if (static_cast<int>(s.labels.size()) < n)
    throw Fatal({"ERROR: the labels file " + s.labels_file + " names " +
                 std::to_string(s.labels.size()) + " scenarios; the run has " + std::to_string(n)});
}

std::vector<std::string> box_figure_names(const Settings& s, const BoxData& box) {
  std::vector<std::string> names;
  const std::string b = std::to_string(box.box);
  for (int sc = 1; sc <= box.scenarios(); ++sc) names.push_back("summary-" + b + "-" + std::to_string(sc) + ".png");
  names.push_back("sr-" + b + ".png");
  names.push_back("kobe-" + b + ".png");
  // Box numbers start at 1 and the levels at 0, hence the minus one. Without a Blim no risk figure
  // is expected, just as the page then has no risk section.
  if (s.levels[static_cast<std::size_t>(box.box - 1)].has_blim()) names.push_back("risk-" + b + ".png");
  names.push_back("matrix-" + b + ".png");
  return names;
}

// The names of all boxes in one list. run_tool uses it to see which figures lie in the output
// folder, and index_html to decide whether there are any.
std::vector<std::string> figure_names(const RunData& run, const Settings& s) {
  std::vector<std::string> names;
  for (const BoxData& box : run.boxes) {
    const std::vector<std::string> mine = box_figure_names(s, box);
    names.insert(names.end(), mine.begin(), mine.end());
  }
  return names;
}

namespace {

// What build_report computed for one box, shared by the files and the index page.
struct BoxTables {
  // The strategy matrices on the page find their cells in this list and in risk by position, so
  // both must stay in the order scenario first, then projection year.
  std::vector<DecisionRow> decision;
  std::vector<RiskRow> risk;
  // May be empty, and then the page leaves the catch options of the box out.
  std::vector<OptionRow> options;
  // One year's quadrants: build_report asks for the last year of the box.
  std::vector<Quadrants> quadrants;
};

// Three decimals for every probability of the page. Callers pass NAN where a probability is not
// defined.
std::string html_p(double v) { return html_fixed(v, 3); }
// Takes a year counted from 1 within the run, not a calendar year; 0 or less means that the event
// does not happen within the run.
std::string html_year(const RunData& run, int j) {
  return j > 0 ? std::to_string(run.calendar(j)) : "not reached";
}

// The caption of a figure of box_figure_names; a stock summary is named by its scenario.
std::string figure_caption(const std::string& name, const Settings& s) {
  if (name.rfind("summary-", 0) == 0) {
    // In "summary-2-13.png" the prefix takes positions 0 to 7, so the search from 8 finds the dash
    // after the box number at 9, and the scenario starts at 10. std::stoi stops at the dot and
    // gives 13. A name without digits there would make it throw.
    const int scenario = std::stoi(name.substr(name.find('-', 8) + 1));
    return "Stock summary: " + scenario_label(s, scenario);
  }
  if (name.rfind("sr-", 0) == 0) return "Stock and recruitment";
  if (name.rfind("kobe", 0) == 0) return "Kobe phase plot";
  if (name.rfind("risk", 0) == 0) return "P(SSB < Blim) and P(SSB < Bpa) by year";
  // Whatever matches no prefix above is taken for the matrix figure, so a new kind of figure needs
  // its own test before this line.
  return "Strategy matrix";
}

// A string literal of R, and a word of the shell, for the command the page shows.
std::string r_string(const std::string& text) {
  // Inside an R string a backslash and a double quote need a backslash before them; without it a
  // path such as C:\runs would be read as an escape sequence.
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}
std::string shell_quote(const std::string& text) {
  // Within single quotes a POSIX shell takes every character as it stands except the single quote
  // itself. That one is written by closing the quotes, adding an escaped quote and opening them
  // again, so it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The address is the bare file name, so the links hold as long as the page and the files stay in
// one folder, wherever that folder is moved.
std::string link(const std::string& file) {
  return "<a href=\"" + xml_escape(file) + "\">" + xml_escape(file) + "</a>";
}

// Lays out what build_report has already computed; apart from the medians of the benchmarks it
// works out no statistics. Each entry of tables belongs to the box at the same position in
// run.boxes, and outputs must hold every other file already, because the list at the foot of the
// page is made from it.
std::string index_html(const RunData& run, const Settings& s, const std::vector<BoxTables>& tables,
                       const Outputs& outputs, const Figures& figures, const std::string& out_dir,
                       const OptionsFolder& options) {
  const std::vector<std::string> warnings = unit_warnings(run, s);
  // The heading takes its numbers of scenarios and bootstrap runs, and the table of labels its
  // length, from the first box.
  const BoxData& b1 = run.boxes.front();
  std::ostringstream h;
  h << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    << "<title>hakecast report" << (run.partial ? " (partial run)" : "") << ": "
    << xml_escape(run.shown_dir) << "</title>\n<style>\n"
    << "body{font-family:\"DejaVu Sans\",Verdana,Arial,Helvetica,sans-serif;margin:1.5em;"
       "color:#222;max-width:1400px}\n"
    << "h1{font-size:1.5em}h2{font-size:1.3em;border-bottom:1px solid #ccc;margin-top:1.8em}"
       "h3{font-size:1.05em;margin-top:1.4em}\n"
    << ".figs{display:flex;flex-wrap:wrap;gap:12px}.figs figure{margin:0}"
       ".figs img{max-width:100%;border:1px solid #ddd}\n"
    << ".scroll{max-height:30em;overflow:auto;border:1px solid #ddd;display:inline-block;"
       "max-width:100%}\n"
    << "table{border-collapse:collapse;font-size:.88em}td,th{border:1px solid #ccc;padding:2px 6px;"
       "text-align:right}th{background:#f3f3f3;position:sticky;top:0}td.l,th.l{text-align:left;white-space:nowrap}\n"
    << ".note{color:#7a4a00}.partial{background:#fde0dc;border:2px solid #b2182b;padding:.6em}\n"
    << "code{background:#f4f4f4}\n</style>\n</head>\n<body>\n";
  h << "<h1>hakecast report" << (run.partial ? " (partial run)" : "") << "</h1>\n";
  if (run.partial) {
    h << "<div class=\"partial\"><strong>Partial run:</strong> the run did not finish; the tables "
         "hold its complete scenarios only.<ul>\n";
    for (const auto& u : run.unfinished) h << "<li>" << xml_escape(u) << "</li>\n";
    h << "</ul></div>\n";
  }
  // The catch options of hakecast-options first: the table advice is given from.
  h << options_section(options, run.calendar(advice_index(run, s)));
  h << "<p>Run directory: <code>" << xml_escape(run.shown_dir) << "</code>";
  if (!run.control_path.empty()) h << "; control file <code>" << xml_escape(run.control_path) << "</code>";
  if (!run.program.empty()) h << "; written by " << xml_escape(run.program);
  h << ".<br>" << run.boxes.size() << (run.boxes.size() == 1 ? " box" : " boxes") << ", "
    << b1.scenarios() << (b1.scenarios() == 1 ? " scenario" : " scenarios") << ", " << b1.boots()
    << " usable bootstrap runs (run 0, the deterministic run, is shown beside them and never "
       "counted), years "
    << run.calendar(1) << " to " << run.calendar(run.years);
  // last_assessment counts years within the run, and 0 means it is not known. With 20 the
  // projection starts in run year 21, which calendar() turns into the year shown.
  if (run.last_assessment > 0) h << " (projection from " << run.calendar(run.last_assessment + 1) << ")";
  h << ". Bounds at the " << fixed(run.ci, 3) << "% level"
    << (run.ci_from_control ? " of the control file" : " (default)") << ".</p>\n";
  h << "<p>Units (inputs in " << xml_escape(s.units.numbers) << " and " << xml_escape(s.units.weights)
    << "): spawning stock and biomass in " << xml_escape(s.units.ssb) << ", yield in "
    << xml_escape(s.units.yield) << ", recruits and spawning numbers in "
    << xml_escape(s.units.recruits) << ", F " << xml_escape(s.units.f) << ".</p>\n";
  h << "<table>\n<tr><th>Scenario</th><th class=\"l\">Label</th></tr>\n";
  for (int sc = 1; sc <= b1.scenarios(); ++sc)
    h << "<tr><td>" << sc << "</td><td class=\"l\">" << xml_escape(scenario_label(s, sc)) << "</td></tr>\n";
  h << "</table>\n";
  h << "<p>Reference levels: ";
  for (const BoxData& box : run.boxes) {
    const Levels& lv = s.levels[static_cast<std::size_t>(box.box - 1)];
    h << "box " << box.box << ": Blim " << (lv.has_blim() ? csv_number(lv.blim) : "not given") << ", Bpa "
      << (lv.has_bpa() ? csv_number(lv.bpa) : "not given") << ", MSY Btrigger "
      << (lv.has_btrigger() ? csv_number(lv.btrigger) + (lv.btrigger_derived ? " (= Bpa)" : "")
                            : "not given")
      << (box.box < static_cast<int>(run.boxes.size()) ? "; " : "");
  }
  h << " (" << xml_escape(s.units.ssb) << ").";
  for (const BoxData& box : run.boxes) {
    const Levels& lv = s.levels[static_cast<std::size_t>(box.box - 1)];
    // A box without any F reference point is passed over, so the page does not carry a line of
    // nothing but "not given".
    if (!lv.has_fmsy() && std::isnan(lv.fpa) && std::isnan(lv.flim)) continue;
    const auto f = [](double v) { return std::isnan(v) ? std::string("not given") : csv_number(v); };
    h << " F reference points, box " << box.box << " (as " << xml_escape(f_name(run)) << "): FMSY "
      << f(lv.fmsy) << ", Fpa " << f(lv.fpa) << ", Flim " << f(lv.flim) << ".";
  }
  if (run.has_advice())
    h << " Fbar: mean F over ages " << run.fbar_first << " to " << run.fbar_last
      << " (FBART, total; FBARL, landed); DISCW discards, CATCH = landings + discards (" << xml_escape(s.units.yield)
      << ").";
  h << "</p>\n";
  // The same condition decides in build_report whether observed-catch.csv is written, so the link
  // has a file behind it.
  if (run.have_observed)
    h << "<p>Catches of the assessment years: " << link("observed-catch.csv")
      << " sets the observed ones, from the run's inputs (landings: catch at age &times; landed "
         "fraction &times; catch weight, summed; discards with the discard weights), beside the "
         "model's YIELD and CATCH, which come from numbers, F and M by the catch equation. An advice "
         "sheet shows the observed ones.</p>\n";
  for (const BoxData& box : run.boxes)
    h << "<p>Decision basis" << (run.boxes.size() > 1 ? ", box " + std::to_string(box.box) : "") << ": "
      << xml_escape(basis_text(run, box, s)) << ".</p>\n";
  if (!warnings.empty()) {
    h << "<div class=\"partial\"><strong>Warnings on units:</strong><ul>\n";
    for (const auto& w : warnings) h << "<li>" << xml_escape(w) << "</li>\n";
    h << "</ul></div>\n";
  }
  if (!run.notes.empty()) {
    h << "<ul>\n";
    for (const auto& n : run.notes) h << "<li class=\"note\">" << xml_escape(n) << "</li>\n";
    h << "</ul>\n";
  }

  // Figures: drawn by the R package into this folder.
  const std::vector<std::string> names = figure_names(run, s);
  bool any = false;
  // figures holds the names run_tool found in the output folder before the page was built. One hit
  // is enough to drop the hint below and to open a figure block in each box.
  for (const auto& n : names) any = any || figures.count(n) > 0;
  if (!any) {
    const std::string dir = run.shown_dir;
    // The command passes three readers, so it is quoted from the inside out: r_string for R,
    // shell_quote for the shell around the R code, and xml_escape for the page. In another order
    // the text copied from the browser would no longer be the command meant.
    const std::string call = "hakecastr::save_figures(hakecastr::read_run(" + r_string(dir) + "), " +
                             r_string(out_dir.empty() ? dir + "/report" : out_dir) + ")";
    h << "<p class=\"note\">No figures yet. They are drawn by the R package hakecastr into this "
         "folder; make them with</p>\n<pre>Rscript -e "
      << xml_escape(shell_quote(call)) << "</pre>\n<p>and open this page again.</p>\n";
  }

  for (std::size_t bi = 0; bi < run.boxes.size(); ++bi) {
    const BoxData& box = run.boxes[bi];
    const BoxTables& t = tables[bi];
    const std::string b = std::to_string(box.box);
    // Here the levels are taken by position, elsewhere by box number less one. The two agree as
    // long as run.boxes holds box 1 first and box 2 second.
    const Levels& lv = s.levels[bi];
    h << "<h2>Box " << b << "</h2>\n";
    // Catch options.
    if (!t.options.empty()) {
      // All rows share one advice year, so the first row's serves the headings. It is a year of
      // the run; the catch and F columns are for that year and the SSB columns for the one after.
      const int a = t.options.front().advice;
      h << "<h3 id=\"options-" << b << "\">Catch options for " << run.calendar(a) << "</h3>\n";
      h << "<p>The run's own scenarios (its scenario file), each as the run projected it";
      // The two years can differ when the user gives --advice-year, since run_tool then does not
      // take over the year of the options folder. The sentence keeps a reader from comparing the
      // two tables as if they were for the same year.
      if (options.advice_year > 0 && options.advice_year != run.calendar(a))
        h << "; the catch options of hakecast-options at the top of the page are for " << options.advice_year;
      h << ".</p>\n<p>" << link("options-" + b + ".txt")
        << ", " << link("options-" + b + ".csv") << ". Medians over the bootstrap runs; SSB in "
        << run.calendar(a + 1) << ".</p>\n<div class=\"scroll\"><table>\n<tr><th class=\"l\">Basis</th>"
        << "<th>Catch " << run.calendar(a) << " (" << xml_escape(s.units.yield) << ")</th><th>F apical "
        << run.calendar(a) << "</th><th>SSB " << run.calendar(a + 1) << " (" << xml_escape(s.units.ssb)
        << ")</th><th>% SSB change</th><th>% TAC change</th><th>P(SSB&lt;Blim) " << run.calendar(a + 1)
        << "</th><th>max P(SSB&lt;Blim)</th><th>in</th><th>P(SSB&ge;Bpa)&ge;0.95 from</th>";
      // Five more headings; the row loop adds its five cells under the same condition. The two
      // must change together, or the columns shift against their headings.
      if (box.has_advice)
        h << "<th>" << xml_escape(f_name(run)) << " " << run.calendar(a) << "</th><th>landed "
          << xml_escape(f_name(run)) << "</th><th>Catch total</th><th>Landings</th><th>Discards</th>";
      h << "</tr>\n";
      for (const OptionRow& o : t.options) {
        // The last cells keep two kinds of gap apart: "NA (no Bpa)" when there is no level to
        // reach, and "not reached" from html_year when there is one but the run never meets it.
        h << "<tr><td class=\"l\">" << xml_escape(scenario_label(s, o.scenario)) << "</td><td>"
          << html_num(o.catch_a) << "</td><td>" << html_num(o.f_a) << "</td><td>" << html_num(o.ssb_next)
          << "</td><td>" << html_fixed(o.ssb_change_pct, 1)
          << "</td><td>" << html_fixed(o.tac_change_pct, 1)
          << "</td><td>" << html_p(o.p_blim_next) << "</td><td>" << html_p(o.max_p) << "</td><td>"
          << (o.max_p_year > 0 ? std::to_string(run.calendar(o.max_p_year)) : "NA") << "</td><td>"
          << (lv.has_bpa() ? html_year(run, o.rebuild) : "NA (no Bpa)") << "</td>";
        if (box.has_advice)
          h << "<td>" << html_num(o.fbar) << "</td><td>" << html_num(o.fbar_landed) << "</td><td>"
            << html_num(o.catch_total) << "</td><td>" << html_num(o.landings) << "</td><td>"
            << html_num(o.discards) << "</td>";
        h << "</tr>\n";
      }
      h << "</table></div>\n";
    }

    if (any) {
      h << "<div class=\"figs\">\n";
      for (const auto& n : box_figure_names(s, box)) {
        // A folder may hold just some of the figures, for instance when they were drawn before a
        // Blim was given; leaving out the missing ones avoids broken images.
        if (!figures.count(n)) continue;
        const std::string caption = xml_escape(figure_caption(n, s));
        h << "<figure><img src=\"" << xml_escape(n) << "\" alt=\"" << caption << ", box " << b
          << "\"><figcaption>" << caption << " (" << link(n) << ")</figcaption></figure>\n";
      }
      h << "</div>\n";
    }

    // Risk.
    if (lv.has_blim()) {
      // This section and the two risk files rest on the same condition, has_blim, so the links are
      // not written without their files. The rows in t.risk exist either way.
      h << "<h3 id=\"risk-" << b << "\">Risk: P(SSB &lt; Blim) and P(SSB &lt; Bpa)</h3>\n<p>" << link("risk-" + b + ".txt")
        << ", " << link("risk-" + b + ".csv") << ". Blim " << csv_number(lv.blim) << ", Bpa "
        << (lv.has_bpa() ? csv_number(lv.bpa) : "not given") << " " << xml_escape(s.units.ssb)
        << "; the precautionary criterion is the largest yearly P(SSB &lt; Blim), at most 0.05.</p>\n"
        << "<div class=\"scroll\"><table>\n<tr><th class=\"l\">Scenario</th><th>Year</th><th>Runs</th>"
           "<th>P(SSB&lt;Blim)</th><th>P(SSB&lt;Bpa)</th><th>SSB lower</th><th>SSB median</th>"
           "<th>SSB upper</th></tr>\n";
      for (const RiskRow& r : t.risk)
        h << "<tr><td class=\"l\">" << xml_escape(scenario_label(s, r.scenario)) << "</td><td>"
          << run.calendar(r.year) << "</td><td>" << r.ssb.runs << "</td><td>"
          << html_p(r.below_blim.defined() ? r.below_blim.value() : NAN) << "</td><td>"
          << html_p(r.below_bpa.defined() ? r.below_bpa.value() : NAN) << "</td><td>"
          << html_num(r.ssb.lower) << "</td><td>" << html_num(r.ssb.median) << "</td><td>"
          << html_num(r.ssb.upper) << "</td></tr>\n";
      h << "</table></div>\n";
    }

    // Strategy matrices.
    const auto matrix = [&](const std::string& title, auto value) {
      // Draws one scenario by year grid; value(scenario, year) gives the probability of a cell, or
      // NAN. The title goes into the page unescaped, since the callers pass ready HTML with tags
      // and entities.
      h << "<p>" << title << "</p>\n<div class=\"scroll\"><table>\n<tr><th class=\"l\">Scenario</th>";
      for (int y = run.first_projection(); y <= box.years(); ++y) h << "<th>" << run.calendar(y) << "</th>";
      h << "</tr>\n";
      for (int sc = 1; sc <= box.scenarios(); ++sc) {
        h << "<tr><td class=\"l\">" << xml_escape(scenario_label(s, sc)) << "</td>";
        for (int y = run.first_projection(); y <= box.years(); ++y) h << "<td>" << html_p(value(sc, y)) << "</td>";
        h << "</tr>\n";
      }
      h << "</table></div>\n";
    };
    h << "<h3 id=\"matrix-" << b << "\">Strategy matrices</h3>\n<p>" << link("matrix-" + b + ".txt") << ", "
      << link("matrix-" + b + ".csv") << ", " << link("quadrants-" + b + ".csv") << ". Decision basis: "
      << xml_escape(basis_text(run, box, s))
      << (box.basis.given ? "; SSB<sub>MSY</sub> below stands for MSY Btrigger, F<sub>MSY</sub> for FMSY" : "")
      << ".</p>\n";
    // The number of projection years, both ends counted: from year 21 to year 30 there are 10. It
    // is the length of one scenario's stretch of rows in t.decision and t.risk.
    const std::size_t years = static_cast<std::size_t>(box.years() - run.first_projection() + 1);
    // Turns scenario and year into a row number. With 10 projection years from year 21, scenario 2
    // in year 23 is row 1 * 10 + 2 = 12, counted from 0. Nothing checks the index, so a change to
    // the order or the years of decision_rows or risk_rows must be matched here.
    const auto at = [&](int sc, int y) {
      return static_cast<std::size_t>(sc - 1) * years + static_cast<std::size_t>(y - run.first_projection());
    };
    matrix("P(SSB &ge; SSB<sub>MSY</sub> and F &le; F<sub>MSY</sub>), the green Kobe quadrant:",
           [&](int sc, int y) {
             const Probability& p = t.decision[at(sc, y)].prob[kGreen];
             return p.defined() ? p.value() : NAN;
           });
    if (lv.has_blim())
      matrix("P(SSB &lt; Blim):", [&](int sc, int y) {
        const Probability& p = t.risk[at(sc, y)].below_blim;
        return p.defined() ? p.value() : NAN;
      });
    if (!t.quadrants.empty()) {
      h << "<p>Kobe quadrants in " << run.calendar(t.quadrants.front().year)
        << " (shares of the runs):</p>\n<table>\n<tr><th class=\"l\">Scenario</th><th>Runs</th>"
           "<th>green</th><th>orange</th><th>yellow</th><th>red</th></tr>\n";
      for (const Quadrants& q : t.quadrants) {
        h << "<tr><td class=\"l\">" << xml_escape(scenario_label(s, q.scenario)) << "</td><td>" << q.runs
          << "</td>";
        // The counts come out in their stored order and have to match the headings green, orange,
        // yellow, red. The cast prevents an integer division, which would turn 37 of 100 into 0
        // instead of 0.37, and a scenario without runs gets NAN rather than a division by zero.
        for (int c : q.count) h << "<td>" << html_p(q.runs > 0 ? static_cast<double>(c) / q.runs : NAN) << "</td>";
        h << "</tr>\n";
      }
      h << "</table>\n<p>green: SSB &ge; SSB<sub>MSY</sub> and F &le; F<sub>MSY</sub>; orange: "
           "SSB &ge; SSB<sub>MSY</sub> and F &gt; F<sub>MSY</sub>; yellow: SSB &lt; SSB<sub>MSY</sub> "
           "and F &le; F<sub>MSY</sub>; red: SSB &lt; SSB<sub>MSY</sub> and F &gt; F<sub>MSY</sub>.</p>\n";
    }

    // Decision table, every year.
    h << "<h3 id=\"decision-" << b << "\">Decision table</h3>\n<p>" << link("decision-" + b + ".txt") << ", "
      << link("decision-" + b + ".csv")
      << ". "
      << (box.basis.given ? "Decision basis: " + xml_escape(basis_text(run, box, s)) +
                                "; the other criteria against each run's own benchmarks."
                          : std::string("Each bootstrap run judged against its own benchmarks."))
      << "</p>\n<div class=\"scroll\"><table>\n"
      << "<tr><th class=\"l\">Scenario</th><th>Year</th>";
    // Headings come from kCriterionList and cells from each row's prob, with nothing but their
    // order to tie them, so the two must list the criteria alike.
    for (const Criterion& c : kCriterionList) h << "<th>P(" << xml_escape(c.short_label) << ")</th>";
    h << "</tr>\n";
    for (const DecisionRow& r : t.decision) {
      h << "<tr><td class=\"l\">" << xml_escape(scenario_label(s, r.scenario)) << "</td><td>"
        << run.calendar(r.year) << "</td>";
      for (const Probability& p : r.prob) h << "<td>" << html_p(p.defined() ? p.value() : NAN) << "</td>";
      h << "</tr>\n";
    }
    h << "</table></div>\n";

    // Benchmarks: run 0 and the median of the bootstrap runs beside each name.
    h << "<h3 id=\"benchmarks-" << b << "\">Benchmarks</h3>\n<p>" << link("benchmarks-" + b + ".csv")
      << ". Median over the " << box.boots() << " bootstrap runs.</p>\n<div class=\"scroll\"><table>\n"
      << "<tr><th>#</th><th class=\"l\">Name</th><th>Run 0</th><th>Median</th><th class=\"l\">Unit</th>"
         "<th class=\"l\">Meaning</th></tr>\n";
    for (int i = 0; i < kBenchFields; ++i) {
      std::vector<double> v;
      // Starts at 1 because run 0 is the deterministic run, shown in its own column and kept out
      // of the median. benchmark() counts its fields from 1 while the name and meaning arrays
      // count from 0, hence i + 1 beside plain i.
      for (int r = 1; r <= box.boots(); ++r) v.push_back(box.benchmark(r, i + 1));
      h << "<tr><td>" << i + 1 << "</td><td class=\"l\">" << kBenchNames[static_cast<std::size_t>(i)]
        << "</td><td>" << html_num(box.benchmark(0, i + 1)) << "</td><td>"
        << html_num(bootstrap_quantiles(v, run.ci).median) << "</td><td class=\"l\">"
        << xml_escape(bench_unit(i, s.units)) << "</td><td class=\"l\">"
        << xml_escape(kBenchMeaning[static_cast<std::size_t>(i)]) << "</td></tr>\n";
    }
    h << "</table></div>\n";
  }

  h << "<h2>Files</h2>\n<ul>\n";
  for (const auto& o : outputs) h << "<li>" << link(o.name) << "</li>\n";
  // index.html is added by hand because the page is not yet among the outputs while it is being
  // written.
  h << "<li>" << link("index.html") << " (this page)</li>\n</ul>\n</body>\n</html>\n";
  return h.str();
}

}  // namespace

// Computes the tables of each box once, shares them between the files and the page, and returns
// the outputs without touching the disk. Small files are complete texts; large ones are functions
// that write their rows later. Those functions refer to run, so run must outlive the returned
// outputs until they have been written.
Outputs build_report(const RunData& run, const Settings& s, const Figures& figures,
                     const std::string& out_dir, const OptionsFolder& options) {
  const int advice = advice_index(run, s);
  Outputs out;
  // Every tidy file's rows go into run-info.csv, for readers to tell a whole file from a cut one.
  RowCounts rows;
  // Adds a file whose text is complete. For a .csv the rows are the line ends less one for the
  // header, so a header and 3 rows, each ended by a newline, count as 3. The count has to be taken
  // before the text is moved away.
  const auto text = [&](const std::string& name, std::string contents) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0)
      rows.emplace_back(name, std::count(contents.begin(), contents.end(), '\n') - 1);
    out.push_back({name, std::move(contents), {}, false});
  };
  // Files with a row per run or more: streamed, and compressed for many runs; `n` is the number
  // of rows the writer will write.
  const bool gzip = run.boxes.front().boots() > kGzipAbove;
  // The text does not exist yet, so the caller has to give the row count, and it must equal what
  // the writer will produce. The .gz ending goes into both lists, so that run-info.csv names the
  // file as it is on disk.
  const auto per_run = [&](const std::string& name, long long n, std::function<void(std::ostream&)> write) {
    rows.emplace_back(name + (gzip ? ".gz" : ""), n);
    out.push_back({name + (gzip ? ".gz" : ""), "", std::move(write), gzip});
  };
  std::vector<BoxTables> tables;
  for (const BoxData& box : run.boxes) {
    const std::string b = std::to_string(box.box);
    const Levels& lv = s.levels[static_cast<std::size_t>(box.box - 1)];
    BoxTables t;
    t.decision = decision_rows(run, box);
    // Worked out even without a Blim, because the catch options and the matrix files take these
    // rows too; hence also before option_rows.
    t.risk = risk_rows(run, box, lv);
    t.options = option_rows(run, box, s, t.risk, advice);
    t.quadrants = quadrant_rows(run, box, box.years());
    text("decision-" + b + ".csv", decision_csv(run, box, t.decision));
    text("decision-" + b + ".txt", decision_txt(run, box, t.decision, s));
    if (lv.has_blim()) {
      text("risk-" + b + ".csv", risk_csv(run, box, s, t.risk));
      text("risk-" + b + ".txt", risk_txt(run, box, s, t.risk));
    }
    text("options-" + b + ".csv", options_csv(run, s, t.options));
    text("options-" + b + ".txt", options_txt(run, box, s, t.options));
    text("matrix-" + b + ".csv", matrix_csv(run, box, s, t.decision, t.risk));
    text("matrix-" + b + ".txt", matrix_txt(run, box, s, t.decision, t.risk, t.quadrants));
    text("quadrants-" + b + ".csv", quadrants_csv(run, s, t.quadrants));
    // The writer runs after this loop has ended. That is sound because box refers to the element
    // inside run.boxes, not to a variable of the loop, and s is captured as a copy.
    per_run("tables-" + b + ".csv", tables_csv_rows(box), [&run, &box, s](std::ostream& os) { write_tables_csv(os, run, box, s); });
    text("summaries-" + b + ".csv", summaries_csv(box, s));
    per_run("benchmarks-" + b + ".csv", static_cast<long long>(box.bench.size()), [&box](std::ostream& os) { write_benchmarks_csv(os, box); });
    // The move empties t, so it comes after every use of the tables in this pass. One entry is
    // added per box, which keeps tables in step with run.boxes.
    tables.push_back(std::move(t));
  }
  if (run.have_sr_params)
    per_run("sr-params.csv", static_cast<long long>(run.sr_params.size()), [&run](std::ostream& os) { write_sr_params_csv(os, run); });
  if (run.have_observed) text("observed-catch.csv", observed_catch_csv(run, run.observed));
  if (run.have_selectivity)
    per_run("selectivity.csv", static_cast<long long>(run.selectivity.size()), [&run](std::ostream& os) { write_selectivity_csv(os, run); });
  // Comes after all the data files because it lists their row counts. Its own contents are made
  // before text() adds its row, so it does not list itself.
  text("run-info.csv", run_info_csv(run, s, advice, rows));
  // Must be last: the page links to everything in out, so a file added after this line would be
  // missing from its list.
  text("index.html", index_html(run, s, tables, out, figures, out_dir, options));
  return out;
}

// Covers every name build_report can give, 35 in all, whatever the run: both boxes, the risk files
// that need a Blim, and the large files in both forms. A new output file has to be added here as
// well.
std::vector<std::string> report_names() {
  std::vector<std::string> names;
  for (const char* b : {"1", "2"}) {
    for (const char* stem : {"decision-", "risk-", "options-", "matrix-"}) {
      names.push_back(std::string(stem) + b + ".csv");
      names.push_back(std::string(stem) + b + ".txt");
    }
    names.push_back(std::string("quadrants-") + b + ".csv");
    names.push_back(std::string("summaries-") + b + ".csv");
    // Which of the two forms appears depends on the number of bootstrap runs, so a folder used for
    // a small run and then for a large one can meet both.
    for (const char* stem : {"tables-", "benchmarks-"}) {
      names.push_back(std::string(stem) + b + ".csv");
      names.push_back(std::string(stem) + b + ".csv.gz");
    }
  }
  for (const char* name : {"sr-params.csv", "selectivity.csv"}) {
    names.push_back(name);
    names.push_back(std::string(name) + ".gz");
  }
  names.push_back("observed-catch.csv");
  names.push_back("run-info.csv");
  names.push_back("index.html");
  return names;
}

void write_outputs(const std::string& dir, const Outputs& outputs) {
  write_output_set(dir, outputs, report_names());
}

// Takes the tool from arguments to exit status, with its streams passed in. Everything that can be
// refused is settled before write_outputs, and each exception that reaches the handlers below
// becomes a message and a status.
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
    // Made before the run is loaded, so a mistyped level or unit is reported without reading the
    // tables first. It is not const because the advice year may still be filled in below.
    Settings settings = make_settings(a.options);
    LoadOptions load;
    load.dir = a.options.dir;
    load.control = a.options.control;
    load.console = a.options.console;
    load.partial = a.options.partial;
    RunData run = load_run(load);
    if (!a.options.discard_weights.empty() && a.options.control.empty())
      throw Fatal({"ERROR: --discard-weights needs --control: the observed catches are read from the "
                   "inputs the control file names"},
                  2);
    // Has to come before build_report, which looks at run.have_observed to decide on
    // observed-catch.csv and its paragraph on the page.
    if (!a.options.control.empty()) read_observed(run, resolve_control(load.dir, load.control), a.options.discard_weights);
    check_labels(settings, run);
    // Settles the Fbar ages and each box's decision basis in run. The unit check and all the
    // tables depend on them, so it must come before both.
    apply_reference_points(run, settings);
    const std::vector<std::string> warnings = unit_warnings(run, settings);
    // The default folder lies inside the run folder; a name given with --out is used as it stands,
    // so a relative one is taken from the current directory.
    const std::string dir =
        a.options.out.empty() ? (fs::path(a.options.dir) / "report").string() : a.options.out;
    Figures figures;
    // Looks in the output folder, not in the run folder, because the page refers to its images by
    // bare name.
    for (const auto& n : figure_names(run, settings))
      if (fs::is_regular_file(fs::path(dir) / n)) figures.insert(n);
    std::error_code ec;
    // Absolute, so that the R command shown on the page works from any directory. The form with an
    // error code does not throw when the system cannot give the path; build_report then gets the
    // folder as the user typed it.
    const fs::path shown_out = fs::absolute(dir, ec).lexically_normal();
    const OptionsFolder options = read_options_folder(a.options.dir, dir);
    // One advice year on the page: the options table's, unless the user names another.
    if (settings.advice_year == 0 && options.advice_year > 0) {
      // Must be set before build_report, where advice_index uses it for every table. A year from
      // --advice-year is not 0 and so stays.
      settings.advice_year = options.advice_year;
      settings.advice_year_from_options = true;
    }
    const Outputs outputs = build_report(run, settings, figures, ec ? dir : shown_out.string(), options);
    // The functions of the large files run in here, so this is where their rows are made, while
    // run is still alive.
    write_outputs(dir, outputs);
    // The warnings were gathered before the tables were built but are printed after the writing,
    // so a report that fails shows its error alone. They leave the exit status at 0.
    for (const auto& w : warnings) err << "hakecast-report: warning: " << w << "\n";
    for (const auto& n : run.notes) out << "hakecast-report: note: " << n << "\n";
    if (run.partial) out << "hakecast-report: partial run: only its complete scenarios are reported\n";
    out << "hakecast-report: wrote " << outputs.size() << " files to " << dir << " (open "
        << (fs::path(dir) / "index.html").string() << ")\n";
  } catch (const Fatal& stop) {
    for (const auto& line : stop.lines()) err << "hakecast-report: " << line << "\n";
    // Just status 2, the bad command line, is passed on; every other status of a Fatal ends as 1,
    // which keeps to the exit codes the usage text promises.
    return stop.status() == 2 ? 2 : 1;
  } catch (const std::bad_alloc&) {
    // This handler must stand before the one for std::exception, from which std::bad_alloc
    // derives; the other way round it would never be reached.
    err << "hakecast-report: ERROR: out of memory: the run needs more memory than the tool may take "
           "(nothing was written)\n";
    return 1;
  } catch (const std::exception& e) {
    err << "hakecast-report: ERROR: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace hake::report
