// Console pieces that need the reader's line handling.
#include "support/console.hpp"

namespace hake {

void Console::wait_line() {
  out_.flush();
  FreeReader::Read rd(reader_);  // takes one line; an ended input stops with an input error
  (void)rd;
}

}  // namespace hake
