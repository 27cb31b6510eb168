// Shared set-up of the fuzz targets: a private scratch folder for the files the readers open, a
// run context over string streams, and settings filled by the program's own control phase.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "control/control.hpp"
#include "state/context.hpp"
#include "support/fatal.hpp"

namespace hake::fuzz {

// A folder under $TMPDIR made at start-up and removed at normal exit, so a target never writes
// into the source tree and leaves nothing behind.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "hake-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) abort();
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline const ScratchDir& scratch() {
  static ScratchDir dir;
  return dir;
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!o) abort();
}

inline std::string as_string(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A fatal error is the program's refusal of the input, not a fault. HAKE_FUZZ_VERBOSE=1 shows
// the message, to see why an input (a seed, a reproducer) was refused.
inline void refused(const Fatal& e) {
  static const bool verbose = std::getenv("HAKE_FUZZ_VERBOSE") != nullptr;
  if (verbose)
    for (const auto& line : e.lines()) std::fprintf(stderr, "refused: %s\n", line.c_str());
}

// Console answers, console output and a run context whose files live in the scratch folder.
struct Session {
  explicit Session(std::string answers = "")
      : in(std::move(answers)), con(in, out), ctx(con, scratch().path()) {}
  std::istringstream in;
  std::ostringstream out;
  Console con;
  RunContext ctx;
};

// Settings read by control() from a control text (written to the scratch folder as `name`).
// Bad set-up text is a fault of the target itself, so it aborts.
inline Cntrl settings_from(const std::string& name, const std::string& control_text) {
  write_file(scratch().file(name), control_text);
  Session s(name + "\n");
  try {
    control(s.ctx);
  } catch (const Fatal& e) {
    for (const auto& line : e.lines()) std::fprintf(stderr, "set-up refused: %s\n", line.c_str());
    abort();
  }
  return s.ctx.cntrl;
}

// The plaice example's control file without its comments: one box, one fleet, ages 1..10,
// assessment 1980-2017, projection to 2030, text inputs.
inline const char* kPlaiceControl =
    "1\n1\n12\n80\n1957\n0\n1\n0\n0.5\n2\n1980 2017 2030\n1 10\n2015 2017\n"
    "1981 2016 1980 2015\n1\n1\n12.0\n0.00 0.50 0.50 1.00 1.00 1.00 1.00 1.00 1.00 1.00\n"
    "1 42.5 0.20 -1.2 1.0 1.0E-5 3.0 0.0 0.0\n1 42.5 0.20 -1.2 1.0 1.0E-5 3.0 6.0 0.0\n"
    "0 proj.scn\n0 naa.txt\n0 faa.txt\n0 waa.txt\n0 caa.txt\n0 m.txt\n0 selmod.txt\n0 sr.txt\n"
    "-1 none\n0 discard.txt\n";

// The two-fleet example's control file without its comments: one box, two fleets, ages 1..8,
// assessment 1991-2020, projection to 2035, abundance and F in binary results files.
inline const char* kTwoFleetControl =
    "1\n1\n50\n90\n-4711\n0\n1\n0\n0.5\n2\n1991 2020 2035\n1 8\n2018 2020\n"
    "1992 2020 1991 2019\n1\n2\n10.0\n0 0.2 0.6 0.9 1 1 1 1\n"
    "1 70 0.22 -1.1 1 1.0E-5 3 0 0\n1 70 0.22 -1.1 1 1.0E-5 3 6 0\n"
    "1 70 0.22 -1.1 1 1.0E-5 3 6 0\n"
    "0 proj.scn\n1 n.bin\n1 f.bin\n0 waa.txt\n0 caa.txt\n0 m.txt\n0 selmod.txt\n0 sr.txt\n"
    "-1 none\n0 discard.txt\n";

}  // namespace hake::fuzz
