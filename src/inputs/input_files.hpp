// Access to the nine input files: what a kind flag means, the text reader of one file, and the
// fixed-length records of the assessment program's binary results files.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "state/context.hpp"
#include "support/free_reader.hpp"

namespace hake {

enum class FileKind { None, Text, Binary };

// What a kind flag of the control file asks for (the one place the flag values are decoded).
FileKind file_kind(int flag);

// Largest age and number of years the binary working table holds.
struct BinaryLimits {
  int max_age;
  int max_years;
};
BinaryLimits binary_limits();

// The file's name as shown in messages (the setting's name without its padding).
std::string file_label(const FileSetting& fs);

// A text input file opened for free-format reading; closed when the object goes.
class TextInput {
 public:
  // A file that cannot be opened is a fatal input error naming it.
  TextInput(const RunContext& ctx, const FileSetting& fs);
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  FreeReader::Read read() { return reader_.read(); }
  FreeReader& reader() { return reader_; }

 private:
  std::ifstream in_;
  FreeReader reader_;
};

// A text input read from disk once per program run: the first reading goes to the file (and
// fails where the file fails) and records what every item gave; later readings of the same
// file replay that, item by item, so a null value or a slash again leaves its target as it is.
// Files named like the program's own outputs (.OUT, .STA) may change during a run and are
// read from disk every time.
class RecordedText {
 public:
  RecordedText(const RunContext& ctx, const FileSetting& fs, TextRecording& rec);
  RecordedText(const RecordedText&) = delete;
  RecordedText& operator=(const RecordedText&) = delete;

  // One read statement, as FreeReader::Read.
  class Read {
   public:
    explicit Read(RecordedText& t);
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    Read& operator>>(int& v);
    Read& operator>>(double& v);

   private:
    RecordedText& t_;
    std::optional<FreeReader::Read> live_;
  };
  Read read() { return Read(*this); }

  // The reading ended without an error: later readings may replay it.
  void finish();

 private:
  TextRecording& rec_;
  std::optional<TextInput> live_;
  bool keep_ = false;       // record this reading for replay
  std::size_t next_ = 0;    // next item to replay
  bool replay(double& v);   // false when the value was not stored
};

// Which values of a binary record are refused: infinities always; not-a-number values too,
// except in the catch file, whose reading turns them into the catch floor.
enum class BinaryValues { kFiniteOnly, kNanAllowed };

// Reads record r (1-based) of a file of fixed-length records holding `count` little-endian
// IEEE single-precision values each, widening every value to double into `out`. Only that
// record's bytes are read. A missing file, one too short for record r, or a value that the
// policy refuses is fatal.
void read_binary_record(const std::string& path, const std::string& label, std::int64_t count,
                        int r, std::vector<double>& out,
                        BinaryValues values = BinaryValues::kFiniteOnly);

// One record of a binary results file laid out box, age, year (ages age(1,b)..age(2,b),
// years 1..year(2)), for the boxes in use.
class ResultsRecord {
 public:
  // Checks the binary limits, then reads record r of the file.
  ResultsRecord(const RunContext& ctx, const FileSetting& fs, int r,
                BinaryValues values = BinaryValues::kFiniteOnly);
  double operator()(int b, int a, int y) const;

 private:
  std::vector<double> values_;
  int years_ = 0;
  int first_age_[3] = {0, 0, 0};
  std::int64_t box_start_[3] = {0, 0, 0};  // index of the box's first value
};

// Values in one record of a results file: year(2) times the ages of every box in use.
std::int64_t results_record_values(const Cntrl& cntrl);

// Checks that the settings fit the binary working table (ages, years; with `sr_layout`, the
// year(2)+5 rows of a spawner-recruit record). Fatal with a message naming the file otherwise.
void check_binary_limits(const Cntrl& cntrl, const FileSetting& fs, bool sr_layout);

}  // namespace hake
