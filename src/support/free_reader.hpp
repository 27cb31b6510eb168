// List-directed ("free format") reading shared by the control file, the console answers, the
// input files, the scenario file and the tables read back, so that every text is read by one set
// of rules: blank/comma/line-end separators, quotes, slash, repeat counts, null values, D exponents.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace hake {

// What a real value may be. What the user writes must be a finite number; the program's own
// tables, read back, may legitimately hold not-a-number values that a run wrote.
enum class RealValues { kAny, kFiniteOnly };

class FreeReader {
 public:
  // `name` is used in error messages: a file name or "standard input".
  FreeReader(std::istream& in, std::string name, RealValues reals = RealValues::kAny);

  const std::string& name() const { return name_; }
  // Number of the last line taken from the stream (1-based; 0 before any).
  int line_number() const { return line_no_; }

  // Skips lines whose first character is '!', '#' or '*'. Returns false when the stream ends
  // before a line that is not a comment; otherwise the next read starts on that line.
  bool skip_comments();
  // True when no further line can be read.
  bool at_eof();
  // True when the line being read starts with a comment marker (a read ran onto a comment line).
  bool on_comment_line() const;
  // True once a line was asked for and the stream had none.
  bool exhausted() const { return exhausted_; }

  // When set, the line on which each later read statement starts is appended to `lines`
  // (checking tools use it to point at a record).
  void log_record_lines(std::vector<int>* lines) { record_lines_ = lines; }

  // One read statement: it starts on the next line, takes values over as many lines as needed,
  // and on destruction drops what is left of the last line used.
  class Read {
   public:
    explicit Read(FreeReader& r);
    ~Read();
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;

    Read& operator>>(int& v);
    Read& operator>>(double& v);
    // Character value: quotes removed, cut to 30 characters (not padded).
    Read& operator>>(std::string& v);
    // Length of the last character value before it was cut.
    std::size_t text_length() const { return text_length_; }

    // True once a slash ended the statement; later items are left untouched.
    bool ended() const { return slash_; }
    // True when the last >> stored a value (false for a null value or after a slash).
    bool took() const { return took_; }
    // True when the current line holds more than this statement has taken so far (what the
    // statement would drop if it ended here).
    bool more_on_line() const;

   private:
    enum class Tok { Value, Null, End };
    Tok next(std::string& text, bool& quoted);

    FreeReader& r_;
    bool slash_ = false;
    bool sep_open_ = false;
    bool took_ = false;  // the last value's separator has not yet met its comma
    std::size_t text_length_ = 0;
    int repeat_left_ = 0;
    bool repeat_null_ = false;
    bool repeat_quoted_ = false;
    std::string repeat_text_;
  };

  Read read() { return Read(*this); }

  // Throws the one-line input error naming this source and the current line.
  [[noreturn]] void fail(const std::string& what) const;

 private:
  friend class Read;
  bool fetch_line();  // makes the next line current; false at end of stream

  std::istream& in_;
  std::string name_;
  RealValues reals_;
  bool exhausted_ = false;
  std::string line_;
  std::size_t pos_ = 0;
  int line_no_ = 0;
  bool pending_ = false;  // line_ was looked at but not yet taken by a statement
  std::vector<int>* record_lines_ = nullptr;
};

// Parses a whole token as a number under the list-directed rules (exposed for tests and for
// readers of single fields). Return false when the text is not a number of that type.
// Text for a message: bytes that are not printable text (control bytes, broken UTF-8) as \xNN.
std::string printable(const std::string& text);
// A value read, for a message: printable, and cut to a few dozen characters with its length.
std::string shown_value(const std::string& text);

bool parse_int(const std::string& s, int& v);
bool parse_real(const std::string& s, double& v);

// Pads or cuts a character value to a fixed field, as the settings store file names.
std::string pad(const std::string& s, std::size_t width);
// Drops trailing blanks (names are opened without their padding).
std::string trim_right(const std::string& s);

}  // namespace hake
