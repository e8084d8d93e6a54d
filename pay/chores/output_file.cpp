// Buffered export output through the file layer.
#include "pay/chores/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "btrt/run_error.h"
#include "pay/chores/company_files.h"

namespace bt::pay {
namespace {

constexpr std::size_t buffer_size = 1 << 20;
// Pieces at least this large are written as they come.
constexpr std::size_t direct_size = 64 << 10;
// Written bytes handed to the disk at a time while the export goes on.
constexpr std::uint64_t writeback_step = std::uint64_t{8} << 20;

}  // namespace

OutputFile::OutputFile(const std::string& path, std::ostream& out) : path_(path) {
  if (path.empty() || path == "-") {
    out_ = &out;
    return;
  }
  // An export into a link writes the file it leads to, beside which the
  // temporary then is.
  path_ = written_path(path);
  struct stat st {};
  if (!btrt::memory_files::in_use() && ::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
      !S_ISDIR(st.st_mode)) {
    stream_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (stream_ < 0) btrt::throw_os_error(errno, "open", path_);
    return;
  }
  temp_ = path_ + ".tmp";
  // A temporary left by an export that was stopped is simply replaced.
  ::unlink(temp_.c_str());
  file_ = btrt::File::open(temp_, btrt::File::Mode::create);
  // Only to have the kernel start writing the pages out early, so that the
  // sync at the end finds little left to write; without it nothing changes
  // but the time of that sync.
  if (!btrt::memory_files::in_use()) writeback_ = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
}

OutputFile::~OutputFile() {
  if (writeback_ >= 0) ::close(writeback_);
  if (stream_ >= 0) {
    ::close(stream_);
    return;
  }
  if (!out_ && !committed_) {
    file_.close();
    ::unlink(temp_.c_str());
  }
}

void OutputFile::write(std::string_view text) {
  // A writer that fills its own large pieces (the JSON text's are 128 KB)
  // needs no second copy.
  if (text.size() >= direct_size) {
    if (!buffer_.empty()) flush();
    return put(text);
  }
  buffer_ += text;
  if (buffer_.size() >= buffer_size) flush();
}

void OutputFile::put(std::string_view text) {
  if (stream_ >= 0) {
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(stream_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) btrt::throw_os_error(n < 0 ? errno : EIO, "write", path_);
      done += static_cast<std::size_t>(n);
    }
  } else if (out_) {
    out_->write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!*out_) btrt::throw_os_error(EIO, "write", "standard output");
  } else {
    file_.write_at(written_,
                   std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    written_ += text.size();
    if (writeback_ >= 0 && written_ - handed_ >= writeback_step) {
      ::sync_file_range(writeback_, static_cast<off_t>(handed_),
                        static_cast<off_t>(written_ - handed_), SYNC_FILE_RANGE_WRITE);
      handed_ = written_;
    }
  }
}

void OutputFile::flush() {
  put(buffer_);
  buffer_.clear();
}

void OutputFile::commit() {
  flush();
  if (out_) {
    out_->flush();
    if (!*out_) btrt::throw_os_error(EIO, "write", "standard output");
    return;
  }
  if (stream_ >= 0) return;
  file_.sync();
  file_.close();
  btrt::rename_file(temp_, path_);
  committed_ = true;
}

}  // namespace bt::pay
