// Opening and decoding the input files; everything that depends on the file kinds or on the
// binary layout is kept here so the reading sequence only deals with values.
#include "inputs/input_files.hpp"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "release/release.hpp"
#include "support/fatal.hpp"

namespace hake {

// The no-file flag is tested first and 0 means text; any other value, negative ones included, is
// taken as binary.
FileKind file_kind(int flag) {
  if (flag == release::kNoFileFlag) return FileKind::None;
  if (flag == 0) return FileKind::Text;
  return FileKind::Binary;
}

BinaryLimits binary_limits() {
  return BinaryLimits{release::kBinaryMaxAge, release::kBinaryMaxYears};
}

std::string file_label(const FileSetting& fs) { return trim_right(fs.name); }

// in_ is declared before reader_, so the stream exists when the reader is given it; swapping the
// members would break that. Opening is checked before anything is read.
TextInput::TextInput(const RunContext& ctx, const FileSetting& fs)
    : in_(ctx.path(fs.name)), reader_(in_, file_label(fs), RealValues::kFiniteOnly) {
  if (!in_.is_open()) throw Fatal({"ERROR: cannot open input file " + file_label(fs)});
  reader_.log_record_lines(ctx.record_lines);
}

namespace {

// The program's own tables end so; an input named like one may be rewritten during the run.
bool named_like_an_output(const std::string& label) {
  // The ending is compared without regard to case, so "run1.out" counts as an output. The cast to
  // unsigned char is required because toupper is undefined for negative char values.
  for (const char* ext : {".OUT", ".STA"}) {
    const std::size_t n = std::char_traits<char>::length(ext);
    if (label.size() < n) continue;
    bool same = true;
    for (std::size_t i = 0; i < n; ++i)
      same = same && std::toupper(static_cast<unsigned char>(label[label.size() - n + i])) == ext[i];
    if (same) return true;
  }
  return false;
}

}  // namespace

RecordedText::RecordedText(const RunContext& ctx, const FileSetting& fs, TextRecording& rec)
    : rec_(rec) {
  // Leaving live_ empty is what marks a replay: the item readers and finish() test it, and the
  // file is not opened again.
  if (rec_.complete) return;
  keep_ = ctx.inputs.reuse_text && !named_like_an_output(file_label(fs));
  // Items kept from a reading that failed midway are dropped, since the file is now read again
  // from its start.
  rec_.values.clear();
  rec_.stored.clear();
  live_.emplace(ctx, fs);
}

void RecordedText::finish() {
  // A replay has nothing to complete, and a file that may change keeps its recording incomplete,
  // so the next reading goes to disk again.
  if (live_ && keep_) rec_.complete = true;
}

// Items are matched by position alone, so a replay must ask for them in the recorded order. If 3,
// a null and 0.2 were recorded, the second call returns false and leaves v alone, but still moves
// on to the third item.
bool RecordedText::replay(double& v) {
  if (next_ >= rec_.values.size())
    throw std::logic_error("RecordedText: a reading asks for more items than were recorded");
  const bool stored = rec_.stored[next_] != 0;
  if (stored) v = rec_.values[next_];
  ++next_;
  return stored;
}

RecordedText::Read::Read(RecordedText& t) : t_(t) {
  if (t.live_) live_.emplace(t.live_->reader());
}

RecordedText::Read& RecordedText::Read::operator>>(double& v) {
  if (!live_) {
    t_.replay(v);
    return *this;
  }
  *live_ >> v;
  if (t_.keep_) {
    // A null item is recorded too, with whatever v held, so that both vectors stay the same length
    // and the positions agree in a replay.
    t_.rec_.stored.push_back(static_cast<char>(live_->took()));
    t_.rec_.values.push_back(v);
  }
  return *this;
}

RecordedText::Read& RecordedText::Read::operator>>(int& v) {
  if (!live_) {
    // Integers share the vector of doubles, which holds every 32-bit integer exactly, so the cast
    // back gives the same number.
    double d = 0.0;
    if (t_.replay(d)) v = static_cast<int>(d);
    return *this;
  }
  *live_ >> v;
  if (t_.keep_) {
    t_.rec_.stored.push_back(static_cast<char>(live_->took()));
    t_.rec_.values.push_back(static_cast<double>(v));
  }
  return *this;
}

void read_binary_record(const std::string& path, const std::string& label, std::int64_t count,
                        int r, std::vector<double>& out, BinaryValues values) {
  if (r < 1 || count < 1)
    throw Fatal({"ERROR: no record " + std::to_string(r) + " in binary file " + label});
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) throw Fatal({"ERROR: cannot open input file " + label});
  // Each value takes 4 bytes. With count = 100, record 3 starts at byte 800 and ends at 1199.
  const std::int64_t length = 4 * count;
  const std::int64_t start = static_cast<std::int64_t>(r - 1) * length;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
  in.seekg(static_cast<std::streamoff>(start), std::ios::beg);
  if (in) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
  if (!in || in.gcount() != static_cast<std::streamsize>(length))
    throw Fatal({"ERROR: binary file " + label + " is too short for record " + std::to_string(r) +
                 " (bytes " + std::to_string(start) + ".." + std::to_string(start + length - 1) +
                 ")"});
  out.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char* p = bytes.data() + 4 * i;
    // Assembling the bytes low end first gives the same result on any host byte order. The bytes
    // 00 00 80 3F become 0x3F800000, which is 1.0.
    const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) |
                               (static_cast<std::uint32_t>(p[1]) << 8) |
                               (static_cast<std::uint32_t>(p[2]) << 16) |
                               (static_cast<std::uint32_t>(p[3]) << 24);
    const double v = static_cast<double>(std::bit_cast<float>(bits));
    if (!std::isfinite(v) && !(values == BinaryValues::kNanAllowed && std::isnan(v)))
      throw Fatal({"ERROR: binary file " + label + ", record " + std::to_string(r) + ": value " +
                   std::to_string(i + 1) + " of the record is " +
                   (std::isnan(v) ? std::string("not a number") : std::string(v > 0 ? "inf" : "-inf")) +
                   "; only finite numbers are accepted"});
    out[i] = v;
  }
}

std::int64_t results_record_values(const Cntrl& cntrl) {
  std::int64_t ages = 0;
  // Both end ages count: ages 0..8 and 1..8 give 9 + 8 = 17, and 40 years make 680 values.
  for (int b = 1; b <= cntrl.n_box; ++b) ages += cntrl.age(2, b) - cntrl.age(1, b) + 1;
  return ages * cntrl.year(YearSlot::kLastData);
}

void check_binary_limits(const Cntrl& cntrl, const FileSetting& fs, bool sr_layout) {
  const BinaryLimits lim = binary_limits();
  const std::string head = "ERROR: binary file " + file_label(fs) + ": ";
  if (sr_layout) {
    // The five extra rows count against the same limit as the years, hence the 5 taken off in the
    // message.
    if (cntrl.year(YearSlot::kLastData) < 1 || SrRow::residual(cntrl.year(YearSlot::kLastData)) > lim.max_years)
      throw Fatal({head + "a spawner-recruit record holds at most " +
                   std::to_string(lim.max_years - 5) + " assessment years"});
    return;
  }
  if (cntrl.year(YearSlot::kLastData) < 1 || cntrl.year(YearSlot::kLastData) > lim.max_years)
    throw Fatal({head + "at most " + std::to_string(lim.max_years) +
                 " assessment years can be read"});
  for (int b = 1; b <= cntrl.n_box; ++b)
    if (cntrl.age(1, b) < 0 || cntrl.age(2, b) > lim.max_age || cntrl.age(2, b) < cntrl.age(1, b))
      throw Fatal({head + "ages must lie within 0.." + std::to_string(lim.max_age)});
}

ResultsRecord::ResultsRecord(const RunContext& ctx, const FileSetting& fs, int r,
                             BinaryValues values) {
  const Cntrl& c = ctx.cntrl;
  // Checked before any offset is computed, so that each box has at least one age and one year and
  // the sizes below are positive.
  check_binary_limits(c, fs, false);
  years_ = c.year(YearSlot::kLastData);
  std::int64_t start = 0;
  // Boxes are numbered from 1 and element 0 stays unused, so these arrays hold two boxes at most.
  for (int b = 1; b <= c.n_box; ++b) {
    first_age_[b] = c.age(1, b);
    box_start_[b] = start;
    start += static_cast<std::int64_t>(c.age(2, b) - c.age(1, b) + 1) * years_;
  }
  read_binary_record(ctx.path(fs.name), file_label(fs), results_record_values(c), r, values_,
                     values);
}

double ResultsRecord::operator()(int b, int a, int y) const {
  // Years vary fastest, then ages, then boxes. With 40 years and ages 0..8 in box 1, box 2 starts
  // at 360; if its first age is 1, age 3 in year 5 is 360 + 2 * 40 + 4 = 444. The arguments are
  // not checked, so callers must stay within the box's ages and years.
  const std::int64_t i =
      box_start_[b] + static_cast<std::int64_t>(a - first_age_[b]) * years_ + (y - 1);
  return values_[static_cast<std::size_t>(i)];
}

}  // namespace hake
