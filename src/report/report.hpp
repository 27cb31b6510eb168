// The report tool as a library: arguments, the set of outputs built in memory, and their
// writing (each to a temporary name, renamed when complete).
#pragma once

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "report/advice.hpp"
#include "report/options_page.hpp"
#include "report/output_set.hpp"
#include "report/run_data.hpp"
#include "report/settings.hpp"

namespace hake::report {

// The command line as given; values are checked when the settings are made from it.
struct Options {
  std::string dir = ".";
  std::string out;  // "" = DIR/report
  std::string control, console, labels, units;
  std::string blim, bpa, btrigger, blim2, bpa2, btrigger2, advice_year, tac;
  std::string fbar, fmsy, fpa, flim, fmsy2, fpa2, flim2;
  std::string discard_weights;  // as given to the programs; relative to the control file's folder
  bool partial = false;
};

struct Arguments {
  Options options;
  bool help = false;
  std::string error;  // non-empty when the command line cannot be used
};
Arguments parse_arguments(const std::vector<std::string>& args);
std::string usage();

// Settings from the options; throws Fatal on a value that cannot be used. Labels are checked
// against the scenarios by check_labels once the run is read.
Settings make_settings(const Options& o);
void check_labels(const Settings& s, const RunData& run);

// Figure files (made by the R package) found in the output folder.
using Figures = std::set<std::string>;
// Names of every figure the index can show for a run, in page order: per box the stock summary
// of each scenario, the stock-recruitment plot, Kobe, risk (with Blim) and strategy matrix.
std::vector<std::string> figure_names(const RunData& run, const Settings& s);
std::vector<std::string> box_figure_names(const Settings& s, const BoxData& box);

// Every output of the report, in the order written; index.html last, with the catch options of
// `options` (hakecast-options) at its top when there are any. The per-run files are
// streamed from `run` when written (it must outlive the outputs) and gzip-compressed above
// kGzipAbove bootstrap runs. Throws Fatal on an advice year that is not a projection year.
Outputs build_report(const RunData& run, const Settings& s, const Figures& figures = {},
                     const std::string& out_dir = "", const OptionsFolder& options = {});

constexpr int kGzipAbove = 1000;

// Every name the report may write in its folder (both boxes, plain and compressed forms), so
// that a new report removes the files of an earlier one that it does not write again.
std::vector<std::string> report_names();

// Writes the set staged and whole (write_output_set); files of an earlier report that this one
// does not write are removed.
void write_outputs(const std::string& dir, const Outputs& outputs);

// The whole tool: returns the exit status; messages go to `out` and `err`.
int run_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace hake::report
