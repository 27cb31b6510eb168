// One run context passed by reference to every routine: the settings, the result arrays, the
// random stream, the console, the open files and the small state carried between calls. Data
// only: the routines that work on it live in the subsystem folders above.
#pragma once

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/console.hpp"
#include "state/equilibrium.hpp"
#include "state/records.hpp"
#include "state/settings.hpp"
#include "state/statistics.hpp"
#include "support/free_reader.hpp"
#include "support/offset_array.hpp"

namespace hake {

// State of ran1 and rnorm, kept for the whole program.
struct RandomState {
  bool initialised = false;
  int ix1 = 0, ix2 = 0, ix3 = 0;
  std::array<double, 98> r{};  // r[1..97]
  bool have_stored = false;
  double stored = 0.0;
};

// Files that stay open across phases.
struct OpenFiles {
  std::ofstream sel;  // "sel.OUT"
  // tables[b][i]: i = 1..8 the class tables, 9 the benchmark table, 10..13 the advice tables
  // (open only when they are asked for); b = 1..2.
  std::array<std::array<std::fstream, kTableCodes.size()>, 3> tables;
  std::ifstream scenario;
  std::unique_ptr<FreeReader> scenario_reader;
  std::fstream srparms;  // "SR_PARMS.OUT"
  std::unique_ptr<FreeReader> srparms_reader;
};

// Carried recruitment deviation of each box (reset at the first projection step of a run).
struct DynamicsState {
  OffsetArray<double, 1> eps{Extent{1, 2}};
};

// What a text input gave on its first reading, item by item in reading order: the value and
// whether the read stored it (a null value or a slash stores nothing).
struct TextRecording {
  bool complete = false;
  std::vector<double> values;
  std::vector<char> stored;
};

struct InputsState {
  int read_recruit_penalty = 0;  // the penalty years have been asked (once per program run)
  bool srparms_header_written = false;
  // Set by the projection driver: a text input is read from disk once per program run and
  // its recording replayed for every later run (the file gives the same values every time).
  bool reuse_text = false;
  std::array<TextRecording, 9> text;  // one per input file, in reading order
};

struct BenchmarksState {
  Equilibrium equilibrium;  // left by the last benchmark evaluation, for the next
};

struct ProjectionState {
  int n_badloops = 0;
};

// Ages over which the advice tables average F, from the command line (--fbar A1-A2); without
// the option no advice table is written.
struct FbarAges {
  bool on = false;
  int first = 0;
  int last = 0;
};

// Inputs of the advice tables and of the forecast beyond the control file, from the command
// line: discard weights at age (without them a fleet's discards are weighed with its landings
// weights) and the number of assessment years whose mean weights every projection year takes
// (0: the last assessment year's, as the weight type says).
struct AdviceInputs {
  std::string discard_weights;  // file name as given, relative to the run folder; "" = none
  int forecast_means = 0;
  // discard_w(b, g, a, y): y = 1..year(2) as read; year(2) + 1 holds the weights of every
  // projection year. Created only when a file is given.
  OffsetArray<double, 4> discard_w;
};

// What the programs' command line asks for.
struct ProgramOptions {
  FbarAges fbar;
  AdviceInputs advice;
};

struct RunContext {
  explicit RunContext(Console& c, std::string directory = "") : console(c), dir(std::move(directory)) {}

  Cntrl cntrl;
  Statistics stats;
  RandomState rng;
  Console& console;
  OpenFiles files;
  DynamicsState dyn;
  InputsState inputs;
  BenchmarksState bench;
  ProjectionState proj;
  FbarAges fbar;
  AdviceInputs advice;

  // When set (by a checking tool), receives the first line of every group of the control file
  // and of every record of a text input file, in reading order, so findings can name a line.
  std::vector<int>* record_lines = nullptr;

  // Directory that holds the run's files ("" = the working directory); lets tests use a
  // scratch folder without changing directory.
  std::string dir;
  std::string path(const std::string& name) const {
    const std::string n = trim_right(name);
    return dir.empty() ? n : dir + "/" + n;
  }
};

}  // namespace hake
