// List-directed reading: one statement starts on a new line, takes values across lines and
// drops the rest of its last line.
#include "support/free_reader.hpp"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ios>

#include "support/fatal.hpp"

namespace hake {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_unquoted(char c) { return is_blank(c) || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool iequals(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// Longest line read, and longest piece of a value shown in a message: a file that is not text
// (a 50 MB line, /dev/zero) is refused in bounded memory, and its message stays one line.
constexpr std::size_t kMaxLine = 1u << 20;
constexpr std::size_t kShownValue = 60;

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one.
std::size_t utf8_length(const std::string& s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string printable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80) {
      if (const std::size_t n = utf8_length(text, i); n > 0) {
        out.append(text, i, n);
        i += n - 1;
        continue;
      }
    } else if (b >= 0x20 && b != 0x7F) {
      out += text[i];
      continue;
    }
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string shown_value(const std::string& text) {
  if (text.size() <= kShownValue) return printable(text);
  return printable(text.substr(0, kShownValue)) + "... (" + std::to_string(text.size()) + " characters)";
}

bool parse_int(const std::string& s, int& v) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i >= s.size()) return false;
  long long acc = 0;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return false;
    acc = acc * 10 + (s[i] - '0');
    if (acc > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (neg) acc = -acc;
  if (acc > INT_MAX || acc < INT_MIN) return false;
  v = static_cast<int>(acc);
  return true;
}

namespace {

// Every spelling the reader takes: D or a bare sign for the exponent, NaN and infinities, and
// values out of a double's range.
bool parse_real_any(const std::string& s, double& v) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::string body = s.substr(i);
  if (iequals(body, "nan") || iequals(body, "inf") || iequals(body, "infinity")) {
    v = std::strtod(s.c_str(), nullptr);
    return true;
  }
  std::string t = s.substr(0, i);
  std::size_t digits = 0;
  for (; i < s.size() && is_digit(s[i]); ++i, ++digits) t += s[i];
  if (i < s.size() && s[i] == '.') {
    t += s[i++];
    for (; i < s.size() && is_digit(s[i]); ++i, ++digits) t += s[i];
  }
  if (digits == 0) return false;
  if (i < s.size()) {
    // Exponent: E or D in either case, or a bare sign, as written for exponents beyond 99
    // ("0.1000-120").
    const char e = s[i];
    if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
      ++i;
    } else if (e != '+' && e != '-') {
      return false;
    }
    t += 'e';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) t += s[i++];
    std::size_t ed = 0;
    for (; i < s.size() && is_digit(s[i]); ++i, ++ed) t += s[i];
    if (ed == 0 || i != s.size()) return false;
  }
  // from_chars rounds as strtod does; out of range it leaves the value alone, and strtod gives
  // its overflow and underflow results.
  double x = 0.0;
  const char* first = t.data();
  const char* last = first + t.size();
  if (*first == '+') ++first;
  const auto res = std::from_chars(first, last, x);
  if (res.ec != std::errc() || res.ptr != last) x = std::strtod(t.c_str(), nullptr);
  if (std::isinf(x)) return false;  // a finite text too large for a double
  v = x;
  return true;
}

}  // namespace

// The spelling of nearly every number read, [sign]digits[.digits][E or e[sign]digits], goes
// to from_chars as it stands (the same value the full path gives it after respelling it, without
// building the text again); anything else, or a value from_chars cannot give, takes that path.
bool parse_real(const std::string& s, double& v) {
  const char* p = s.data();
  const char* const end = p + s.size();
  const char* first = p;
  if (p < end && (*p == '+' || *p == '-')) ++p;
  if (first < end && *first == '+') ++first;  // from_chars takes no plus sign
  std::size_t digits = 0;
  for (; p < end && is_digit(*p); ++p) ++digits;
  if (p < end && *p == '.')
    for (++p; p < end && is_digit(*p); ++p) ++digits;
  bool plain = digits > 0;
  if (plain && p < end) {
    plain = *p == 'e' || *p == 'E';
    if (plain) {
      ++p;
      if (p < end && (*p == '+' || *p == '-')) ++p;
      std::size_t exponent_digits = 0;
      for (; p < end && is_digit(*p); ++p) ++exponent_digits;
      plain = exponent_digits > 0 && p == end;
    }
  }
  if (plain) {
    double x = 0.0;
    const auto res = std::from_chars(first, end, x);
    if (res.ec == std::errc() && res.ptr == end && !std::isinf(x)) {
      v = x;
      return true;
    }
  }
  return parse_real_any(s, v);
}

std::string pad(const std::string& s, std::size_t width) {
  std::string r = s.substr(0, width);
  r.resize(width, ' ');
  return r;
}

std::string trim_right(const std::string& s) {
  std::size_t e = s.size();
  while (e > 0 && is_blank(s[e - 1])) --e;
  return s.substr(0, e);
}

FreeReader::FreeReader(std::istream& in, std::string name, RealValues reals)
    : in_(in), name_(std::move(name)), reals_(reals) {}

bool FreeReader::fetch_line() {
  // A line at a time, no longer than kMaxLine.
  line_.clear();
  std::streambuf* buf = in_.rdbuf();
  bool any = false;
  errno = 0;
  // A file that cannot be read (a directory) makes the buffer throw; errno says why.
  const auto next = [&] {
    try {
      return buf->sbumpc();
    } catch (const std::ios_base::failure&) {
      const int err = errno;
      if (err == EISDIR) fail("it is a directory");
      fail(std::string("it cannot be read: ") + std::strerror(err));
    }
  };
  if (in_.good() && buf != nullptr) {
    for (;;) {
      const int c = next();
      if (c == std::char_traits<char>::eof()) break;
      any = true;
      if (c == '\n') break;
      if (line_.size() >= kMaxLine) {
        ++line_no_;
        fail("a line longer than " + std::to_string(kMaxLine) + " characters: this is not a text file");
      }
      line_ += static_cast<char>(c);
    }
  }
  if (!any) {
    if (errno == EISDIR) fail("it is a directory");
    in_.setstate(std::ios::eofbit | std::ios::failbit);
    line_.clear();
    pos_ = 0;
    exhausted_ = true;
    return false;
  }
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  // Editors on some systems start a UTF-8 text with a byte-order mark; it is not data.
  if (line_no_ == 0 && line_.compare(0, 3, "\xEF\xBB\xBF") == 0) line_.erase(0, 3);
  ++line_no_;
  pos_ = 0;
  return true;
}

bool FreeReader::skip_comments() {
  for (;;) {
    if (!pending_) {
      if (!fetch_line()) return false;
      pending_ = true;
    }
    if (!line_.empty() && (line_[0] == '!' || line_[0] == '#' || line_[0] == '*')) {
      pending_ = false;
      continue;
    }
    return true;
  }
}

bool FreeReader::at_eof() {
  if (pending_) return false;
  if (!fetch_line()) return true;
  pending_ = true;
  return false;
}

bool FreeReader::on_comment_line() const {
  return !line_.empty() && (line_[0] == '!' || line_[0] == '#' || line_[0] == '*');
}

void FreeReader::fail(const std::string& what) const {
  Fatal stop({"ERROR: cannot read " + printable(name_) + " at line " + std::to_string(line_no_) + ": " +
              printable(what)});
  stop.locate(name_, line_no_);
  throw stop;
}

bool FreeReader::Read::more_on_line() const {
  if (repeat_left_ > 0) return true;
  for (std::size_t p = r_.pos_; p < r_.line_.size(); ++p)
    if (!is_blank(r_.line_[p])) return true;
  return false;
}

FreeReader::Read::Read(FreeReader& r) : r_(r) {
  if (r_.pending_) {
    r_.pending_ = false;
    r_.pos_ = 0;
  } else if (!r_.fetch_line()) {
    r_.fail("end of file reached where values were expected");
  }
  if (r_.record_lines_) r_.record_lines_->push_back(r_.line_no_);
}

FreeReader::Read::~Read() {
  // The rest of the last line used is dropped: the next statement fetches a new line.
  r_.pos_ = r_.line_.size();
}

FreeReader::Read::Tok FreeReader::Read::next(std::string& text, bool& quoted) {
  if (repeat_left_ > 0) {
    --repeat_left_;
    text = repeat_text_;
    quoted = repeat_quoted_;
    return repeat_null_ ? Tok::Null : Tok::Value;
  }
  if (slash_) return Tok::End;
  const std::string& L = r_.line_;
  std::size_t& p = r_.pos_;
  for (;;) {
    while (p < L.size() && is_blank(L[p])) ++p;
    if (p < L.size()) {
      // A line end after a value is a blank: a comma that follows it on the next line belongs
      // to the same separator and is not a null value.
      if (L[p] == ',' && sep_open_) {
        ++p;
        sep_open_ = false;
        continue;
      }
      break;
    }
    if (!r_.fetch_line()) r_.fail("end of file reached while values were being read");
  }
  if (L[p] == ',') {
    ++p;
    sep_open_ = false;
    return Tok::Null;
  }
  if (L[p] == '/') {
    ++p;
    slash_ = true;
    return Tok::End;
  }

  auto read_quoted = [&](std::string& out) {
    const char q = L[p++];
    out.clear();
    for (;;) {
      if (p >= L.size()) r_.fail("quoted value not closed on its line");
      if (L[p] == q) {
        if (p + 1 < L.size() && L[p + 1] == q) {
          out += q;
          p += 2;
          continue;
        }
        ++p;
        return;
      }
      out += L[p++];
    }
  };
  auto skip_separator = [&]() {
    while (p < L.size() && is_blank(L[p])) ++p;
    sep_open_ = true;
    if (p < L.size() && L[p] == ',') {
      ++p;
      sep_open_ = false;
    }
  };

  quoted = false;
  Tok result = Tok::Value;
  if (L[p] == '\'' || L[p] == '"') {
    read_quoted(text);
    quoted = true;
  } else {
    const std::size_t s = p;
    while (p < L.size() && !ends_unquoted(L[p]) && is_digit(L[p])) ++p;
    if (p > s && p < L.size() && L[p] == '*') {
      int count = 0;
      if (!parse_int(L.substr(s, p - s), count) || count < 1)
        r_.fail("bad repeat count '" + shown_value(L.substr(s, p - s)) + "'");
      ++p;
      if (p >= L.size() || ends_unquoted(L[p])) {
        result = Tok::Null;
        text.clear();
      } else if (L[p] == '\'' || L[p] == '"') {
        read_quoted(text);
        quoted = true;
      } else {
        const std::size_t vs = p;
        while (p < L.size() && !ends_unquoted(L[p])) ++p;
        text = L.substr(vs, p - vs);
      }
      repeat_left_ = count - 1;
      repeat_null_ = result == Tok::Null;
      repeat_quoted_ = quoted;
      repeat_text_ = text;
    } else {
      while (p < L.size() && !ends_unquoted(L[p])) ++p;
      text = L.substr(s, p - s);
    }
  }
  skip_separator();
  return result;
}

FreeReader::Read& FreeReader::Read::operator>>(int& v) {
  std::string text;
  bool quoted = false;
  took_ = false;
  if (next(text, quoted) != Tok::Value) return *this;
  if (quoted || !parse_int(text, v)) r_.fail("'" + shown_value(text) + "' is not an integer");
  took_ = true;
  return *this;
}

FreeReader::Read& FreeReader::Read::operator>>(double& v) {
  std::string text;
  bool quoted = false;
  took_ = false;
  if (next(text, quoted) != Tok::Value) return *this;
  if (quoted || !parse_real(text, v)) r_.fail("'" + shown_value(text) + "' is not a number");
  if (r_.reals_ == RealValues::kFiniteOnly && !std::isfinite(v))
    r_.fail("'" + shown_value(text) + "' is not a finite number");
  took_ = true;
  return *this;
}

FreeReader::Read& FreeReader::Read::operator>>(std::string& v) {
  std::string text;
  bool quoted = false;
  took_ = false;
  if (next(text, quoted) != Tok::Value) return *this;
  v = text.substr(0, 30);
  text_length_ = text.size();
  took_ = true;
  return *this;
}

}  // namespace hake
