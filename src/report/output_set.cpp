// Staged, checked writing of an output set. Every byte goes through write(2) with its result
// checked, so a full disk or a memory limit ends the tool with the reason instead of a file cut
// short under its final name.
#include "report/output_set.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <streambuf>

#include "support/fatal.hpp"

namespace fs = std::filesystem;

namespace hake::report {

namespace {

[[noreturn]] void fail(const std::string& what, int err) {
  throw Fatal({"ERROR: cannot write " + what + ": " + std::strerror(err)});
}

// A stream buffer over a file descriptor that keeps the first error; with `gzip` the bytes are
// deflated into the gzip format on the way.
class CheckedFile : public std::streambuf {
 public:
  CheckedFile(int fd, bool gzip) : fd_(fd), gzip_(gzip) {
    setp(buf_, buf_ + sizeof buf_);
    if (gzip_) {
      std::memset(&z_, 0, sizeof z_);
      // 15 + 16: a gzip header and trailer around the deflate stream. The fastest level: the
      // per-run tables of a large run compress about tenfold even so, in a third of the time.
      if (deflateInit2(&z_, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        error_ = ENOMEM;
      else z_open_ = true;
    }
  }
  ~CheckedFile() override {
    if (z_open_) deflateEnd(&z_);
  }
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;

  // Flushes everything (and ends the gzip stream); 0 or the first error's errno.
  int finish() {
    drain();
    if (gzip_ && error_ == 0) deflate_out(nullptr, 0, Z_FINISH);
    return error_;
  }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    setp(buf_, buf_ + sizeof buf_);
    if (error_ != 0) return false;
    if (n == 0) return true;
    if (gzip_) deflate_out(buf_, n, Z_NO_FLUSH);
    else raw_write(buf_, n);
    return error_ == 0;
  }
  void raw_write(const char* p, std::size_t n) {
    while (n > 0 && error_ == 0) {
      const ssize_t w = ::write(fd_, p, n);
      if (w < 0) {
        if (errno != EINTR) error_ = errno;
        continue;
      }
      if (w == 0) {
        error_ = EIO;
        break;
      }
      p += w;
      n -= static_cast<std::size_t>(w);
    }
  }
  void deflate_out(const char* p, std::size_t n, int flush) {
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p));
    z_.avail_in = static_cast<uInt>(n);
    do {
      z_.next_out = reinterpret_cast<Bytef*>(zbuf_);
      z_.avail_out = sizeof zbuf_;
      const int r = deflate(&z_, flush);
      if (r == Z_STREAM_ERROR) {
        error_ = EIO;
        return;
      }
      raw_write(zbuf_, sizeof zbuf_ - z_.avail_out);
      if (error_ != 0) return;
      if (flush == Z_FINISH && r == Z_STREAM_END) return;
    } while (z_.avail_out == 0 || (flush == Z_FINISH));
  }

  int fd_;
  bool gzip_;
  int error_ = 0;
  z_stream z_{};
  bool z_open_ = false;
  char buf_[1 << 16];
  char zbuf_[1 << 16];
};

bool same_filesystem(const std::string& a, const fs::path& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// A fresh folder for the staged files: beside `dir` when its parent can be written and is on the
// same filesystem (files are moved in, not copied), else inside it. mkdtemp creates it with a
// name no one else holds, readable by the owner only.
std::string make_staging(const fs::path& dir) {
  const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
  std::string name = (parent / ("." + dir.filename().string() + ".staging-XXXXXX")).string();
  if (::mkdtemp(name.data()) != nullptr) {
    if (same_filesystem(name, dir)) return name;
    ::rmdir(name.c_str());  // the output folder is a mount point
  }
  name = (dir / ".staging-XXXXXX").string();
  if (::mkdtemp(name.data()) != nullptr) return name;
  fail("a staging folder beside or in " + dir.string(), errno);
}

// Writes one output into `path`, created exclusively (a planted link is never followed).
void write_one(const fs::path& path, const Output& o, const std::string& shown) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) fail(shown, errno);
  int err = 0;
  try {
    CheckedFile buf(fd, o.gzip);
    std::ostream os(&buf);
    if (o.stream) o.stream(os);
    else os.write(o.text.data(), static_cast<std::streamsize>(o.text.size()));
    err = buf.finish();
    if (err == 0 && !os) err = EIO;
  } catch (const std::bad_alloc&) {
    err = ENOMEM;
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) fail(shown, err);
}

}  // namespace

std::string output_text(const Output& o) {
  if (!o.stream) return o.text;
  std::ostringstream s;
  o.stream(s);
  return s.str();
}

void write_output_set(const std::string& dir_name, const Outputs& outputs,
                      const std::vector<std::string>& stale) {
  fs::path dir = fs::path(dir_name).lexically_normal();
  if (!dir.has_filename() && dir.has_parent_path()) dir = dir.parent_path();  // "out/"
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) fail("the output folder " + dir_name, ec.value());
  if (!fs::is_directory(dir)) fail("the output folder " + dir_name, ENOTDIR);
  const fs::path staging = make_staging(dir);
  const fs::path previous = staging / "previous";
  // Whatever happens, the staging folder goes.
  struct Cleanup {
    fs::path p;
    ~Cleanup() {
      std::error_code e;
      fs::remove_all(p, e);
    }
  } cleanup{staging};

  for (const Output& o : outputs) write_one(staging / o.name, o, (dir / o.name).string());
  if (::mkdir(previous.c_str(), 0700) != 0) fail("a staging folder in " + staging.string(), errno);

  // Move in; the files replaced are kept as hard links so that a failed move can put them back.
  enum class Before { kNone, kKept, kUnkept };  // no file, a file kept aside, one not kept
  std::vector<std::pair<fs::path, Before>> moved;
  for (const Output& o : outputs) {
    const fs::path target = dir / o.name;
    Before before = Before::kKept;
    if (::link(target.c_str(), (previous / o.name).c_str()) != 0)
      before = errno == ENOENT ? Before::kNone : Before::kUnkept;
    if (::rename((staging / o.name).c_str(), target.c_str()) != 0) {
      const int err = errno;
      for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        if (it->second == Before::kKept)
          ::rename((previous / it->first.filename()).c_str(), it->first.c_str());
        else if (it->second == Before::kNone)
          ::unlink(it->first.c_str());
      }
      fail(target.string(), err);
    }
    moved.emplace_back(target, before);
  }
  for (const std::string& name : stale) {
    bool written = false;
    for (const Output& o : outputs) written = written || o.name == name;
    const fs::path p = dir / name;
    if (!written && fs::is_regular_file(fs::symlink_status(p, ec))) fs::remove(p, ec);
  }
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace hake::report
