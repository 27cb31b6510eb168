// Reading the fixed-order records of a text input file: the record layouts of the input files
// and the sequence check that every reader of them shares.
#pragma once

#include <string>

#include "inputs/input_files.hpp"
#include "support/fatal.hpp"

namespace hake {

[[noreturn]] inline void out_of_sequence(const char* what) {
  throw Fatal({std::string("ERROR: Inputs in ") + what + " file out of proper sequence"});
}

inline int calendar(const Cntrl& c, int y) { return c.year(YearSlot::kFirstCalendar) + y - 1; }

// Which leading fields the records of a text file carry after the box number, and so which
// loops order them: box, then fleet (from first_fleet to n_gears(box)), then assessment year.
struct RecordLayout {
  bool fleet = false;
  int first_fleet = 1;
  bool year = false;
};

// Reads every record of a text file in its fixed order. A record holds the box, the fleet and
// the calendar year where the layout has them, then one value per age of its box, read into
// at(b, g, y, a); then done(b, g, y) runs. Leading fields other than those expected end the run
// (the file is out of sequence); g and y are 0 where the layout has no fleet or year.
template <class At, class Done>
void read_text_records(const Cntrl& c, RecordedText& in, const RecordLayout& layout, const char* what,
                       At at, Done done) {
  for (int b = 1; b <= c.n_box; ++b) {
    const int g_first = layout.fleet ? layout.first_fleet : 0;
    const int g_last = layout.fleet ? c.n_gears(b) : 0;
    for (int g = g_first; g <= g_last; ++g) {
      const int y_last = layout.year ? c.year(YearSlot::kLastData) : 0;
      for (int y = layout.year ? 1 : 0; y <= y_last; ++y) {
        int box = 0, fleet = -1, year = 0;  // a null field keeps a value that matches nothing
        {
          auto rd = in.read();
          rd >> box;
          if (layout.fleet) rd >> fleet;
          if (layout.year) rd >> year;
          for (int a = c.age(1, b); a <= c.age(2, b); ++a) rd >> at(b, g, y, a);
        }
        if (box != b || (layout.fleet && fleet != g) || (layout.year && year != calendar(c, y)))
          out_of_sequence(what);
        done(b, g, y);
      }
    }
  }
  in.finish();
}

inline void nothing_after(int, int, int) {}

}  // namespace hake
