// The text file printer, the naming of job files, and the choice of the
// device from the company settings.
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <span>
#include <utility>

#include "btrt/file.h"
#include "btrt/pdf_pages.h"
#include "btrt/printer.h"
#include "btrt/run_error.h"

namespace btrt {
namespace {

// More jobs than this in one second means something is looping.
constexpr int max_jobs_per_second = 9999;

// The names of a device's job files: the first free one of the time the job
// is printed, or the one held for it in advance.
class JobFiles {
 public:
  JobFiles(std::string folder, Clock now, std::string_view extension)
      : folder_(std::move(folder)), now_(std::move(now)), extension_(extension) {}
  ~JobFiles() { release(); }
  JobFiles(const JobFiles&) = delete;
  JobFiles& operator=(const JobFiles&) = delete;

  std::string hold() {
    if (held_.empty()) held_ = hold_job_file(folder_, now_(), extension_);
    return held_;
  }
  void release() noexcept {
    if (held_.empty()) return;
    ::unlink((held_ + ".tmp").c_str());
    held_.clear();
  }
  // The held name, or the first free one now, for a job that is written
  // under it piece by piece; the name is that job's from here on.
  std::string take() {
    hold();
    return std::exchange(held_, {});
  }
  void write(std::string_view bytes) {
    if (held_.empty()) {
      write_job_file(folder_, now_(), extension_, bytes);
      return;
    }
    const std::string path = std::exchange(held_, {});
    // The held name's placeholder is replaced by the job itself.
    write_file_atomic(path,
                      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }

 private:
  std::string folder_;
  Clock now_;
  std::string extension_;
  std::string held_;
};

// A job that goes to its device whole: the pieces collected, then
// print_forms().
class CollectedJob : public JobStream {
 public:
  explicit CollectedJob(Printer& printer) : printer_(printer) {}
  void write(std::string_view piece) override { job_.append(piece); }
  void form(const FormStart& start) override { forms_.push_back(start); }
  void finish() override { printer_.print_forms(job_, forms_); }

 private:
  Printer& printer_;
  std::string job_;
  std::vector<FormStart> forms_;
};

// A text job written straight into its file's temporary; the rename at the
// end finishes it.
class TextFileJob : public JobStream {
 public:
  explicit TextFileJob(std::string path) : file_(std::move(path)) {}
  void write(std::string_view piece) override {
    file_.append(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
  }
  void finish() override { file_.finish(); }

 private:
  AtomicFileWriter file_;
};

class FilePrinter : public Printer {
 public:
  FilePrinter(std::string folder, Clock now) : files_(std::move(folder), std::move(now), "txt") {}
  void print(std::string_view job) override { files_.write(job); }
  std::unique_ptr<JobStream> start_job() override {
    return std::make_unique<TextFileJob>(files_.take());
  }
  std::string hold_next_job() override { return files_.hold(); }
  void release_held_job() noexcept override { files_.release(); }

 private:
  JobFiles files_;
};

class PdfPrinter : public Printer {
 public:
  PdfPrinter(std::string folder, Clock now, PdfCodes codes)
      : folder_(folder), files_(std::move(folder), std::move(now), "pdf"), codes_(codes) {}
  void print(std::string_view job) override { print_forms(job, {}); }
  void print_forms(std::string_view job, std::span<const FormStart> forms) override {
    write([&](PdfWriter& pdf) { write_pdf_pages(job, codes_, forms, pdf); });
  }
  std::unique_ptr<JobStream> start_job() override;
  std::string hold_next_job() override { return files_.hold(); }
  void release_held_job() noexcept override { files_.release(); }

 private:
  friend class PdfJob;
  // The pages go into the job file's temporary as each one ends; the rename
  // at the end finishes the job, and a failure on the way removes it.
  void write(const std::function<void(PdfWriter&)>& pages) {
    AtomicFileWriter file(files_.take());
    PdfWriter pdf([&file](std::string_view bytes) {
      file.append(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    });
    pages(pdf);
    file.finish();
  }
  std::string folder_;
  JobFiles files_;
  PdfCodes codes_;
};

// A long job waits in spool files beside the job files until it is whole;
// the pages are then laid out from them.
class PdfJob : public JobStream {
 public:
  PdfJob(PdfPrinter& printer) : printer_(printer), spool_(printer.folder_, printer.codes_) {}
  void write(std::string_view piece) override { spool_.write(piece); }
  void form(const FormStart& start) override { spool_.form(start); }
  void finish() override {
    printer_.write([this](PdfWriter& pdf) { spool_.write_pages(pdf); });
  }

 private:
  PdfPrinter& printer_;
  SpooledPdfJob spool_;
};

std::unique_ptr<JobStream> PdfPrinter::start_job() {
  return std::make_unique<PdfJob>(*this);
}

// A device the settings do not name: every job fails, with the reason.
class MissingPrinter : public Printer {
 public:
  explicit MissingPrinter(std::string why) : why_(std::move(why)) {}
  void print(std::string_view) override { throw RunError(err::device_unavailable, why_); }

 private:
  std::string why_;
};

std::vector<std::string> split_words(std::string_view joined) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = joined.find(command_word_separator, start);
    words.emplace_back(joined.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return words;
}

}  // namespace

std::unique_ptr<JobStream> Printer::start_job() {
  return std::make_unique<CollectedJob>(*this);
}

std::string job_file_name(std::time_t t, int n, std::string_view extension) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  return "job-" + std::string(stamp) + "-" + std::to_string(n) + "." + std::string(extension);
}

std::string hold_job_file(const std::string& folder, std::time_t t, std::string_view extension) {
  for (int n = 1; n <= max_jobs_per_second; ++n) {
    std::string path = folder + "/" + job_file_name(t, n, extension);
    if (file_exists(path) || file_exists(path + ".tmp")) continue;
    // An empty temporary under the name holds it, as a job being written does.
    File::open(path + ".tmp", File::Mode::create).close();
    return path;
  }
  throw_os_error(EEXIST, "name the print job", folder);
}

std::string write_job_file(const std::string& folder, std::time_t t, std::string_view extension,
                           std::string_view bytes) {
  for (int n = 1; n <= max_jobs_per_second; ++n) {
    std::string path = folder + "/" + job_file_name(t, n, extension);
    // A temporary of a job still being written elsewhere holds its name too.
    if (file_exists(path) || file_exists(path + ".tmp")) continue;
    write_file_atomic(path,
                      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return path;
  }
  throw_os_error(EEXIST, "name the print job", folder);
}

std::unique_ptr<Printer> make_file_printer(std::string folder, Clock now) {
  return std::make_unique<FilePrinter>(std::move(folder), std::move(now));
}

std::unique_ptr<Printer> make_pdf_printer(std::string folder, Clock now, PdfCodes codes) {
  return std::make_unique<PdfPrinter>(std::move(folder), std::move(now), codes);
}

std::unique_ptr<Printer> make_printer(std::string_view device, std::string_view target, Clock now,
                                      PdfCodes codes) {
  if (device == "file") return make_file_printer(std::string(target), std::move(now));
  if (device == "pdf") return make_pdf_printer(std::string(target), std::move(now), codes);
  if (device == "command") {
    std::vector<std::string> words = split_words(target);
    if (words.front().empty())
      return std::make_unique<MissingPrinter>("printer command: none is set");
    return make_command_printer(std::move(words));
  }
  return std::make_unique<MissingPrinter>("printer device \"" + std::string(device) +
                                          "\" is not one of file, pdf, command");
}

}  // namespace btrt
