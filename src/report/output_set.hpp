// The files a companion tool writes, as one set: staged in a fresh folder beside the output
// folder, every write checked, and moved in only when all are complete, so a failure leaves the
// previous set exactly as it was.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace hake::report {

// One output file: its text, or a function that streams it (files too large to hold in memory).
struct Output {
  std::string name;
  std::string text;
  std::function<void(std::ostream&)> stream;  // used instead of `text` when set
  bool gzip = false;                          // written gzip-compressed (name ends in .gz)
};
using Outputs = std::vector<Output>;

// The whole (uncompressed) contents of an output, for tests and small files.
std::string output_text(const Output& o);

// Writes every output into a fresh staging folder (beside `dir`, or inside it when its parent
// cannot be written), each file created exclusively, written, flushed and synced, then moves
// them into `dir` together; a failed move puts back the files it replaced. Files in `stale` that
// this set does not write are removed from `dir` afterwards (earlier outputs of the same tool).
// Throws Fatal naming the file and the reason; on failure `dir` is as it was.
void write_output_set(const std::string& dir, const Outputs& outputs,
                      const std::vector<std::string>& stale = {});

}  // namespace hake::report
