// The printer behind the report channel: a device that takes whole print
// jobs. A job is the bytes the programs sent to the printer (text lines,
// form feeds, the condensed and normal print codes) between the start and the
// end of one printout. Three devices: a text file per job, a PDF file per
// job, and a command that reads the job on its standard input.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace btrt {

// A form that must come out whole on one sheet (a check with its stub):
// it starts at byte `at` of the job and holds `lines` lines. A character
// printer feeds continuous forms and has no use for it; a device that cuts
// the job into pages starts the form on a new page when it does not fit on
// what is left of the current one.
// A frame a device with pages draws over a form it sets: rows and columns
// of character cells counted from the form's first line and the page's
// first column (0-based), and a label set small in its upper left corner.
// A character device prints only the job's bytes.
struct FormBox {
  int row = 0;
  int col = 0;
  int rows = 1;
  int cols = 1;
  std::string label;
  bool operator==(const FormBox&) const = default;
};

struct FormStart {
  std::size_t at = 0;
  int lines = 0;
  std::vector<FormBox> boxes = {};  // drawn over the form on a device with pages
  bool operator==(const FormStart&) const = default;
};

// How a device that waits for its printer keeps the user informed. waiting()
// is called every few hundredths of a second while the device waits, with
// the time since it got the job, and answers false when the user gave up;
// done() follows the last waiting() of a job, however the job ended.
struct PrintWait {
  std::function<bool(std::chrono::milliseconds waited)> waiting;
  std::function<void()> done;
};

// A job handed to its device piece by piece while it is written, so that a
// long printout is never held whole. The pieces are the job's bytes in
// order; form() tells of a form whose start (counted from the job's first
// byte) lies in a piece still to come or at the end of the job. finish()
// completes the job as print_forms() would; a stream destroyed unfinished
// drops its job and leaves nothing of it that looks like a finished one.
class JobStream {
 public:
  virtual ~JobStream() = default;
  virtual void write(std::string_view piece) = 0;
  // The same as write(piece); a stream that can keep the piece's bytes
  // without a copy takes them, leaving piece holding others.
  virtual void write_taking(std::string& piece) { write(piece); }
  virtual void form(const FormStart& start) { (void)start; }
  virtual void finish() = 0;
};

class Printer {
 public:
  virtual ~Printer() = default;
  // Hands one finished job to the device. A device that fails throws a
  // RunError with its error number; it leaves nothing of the failed job that
  // looks like a finished one.
  virtual void print(std::string_view job) = 0;
  // The same, with the places where the job's forms start (in the order of
  // the job). Only a device with pages makes use of them.
  virtual void print_forms(std::string_view job, std::span<const FormStart> forms) {
    (void)forms;
    print(job);
  }
  // A device that finishes each job as a file can fix that file before the
  // job is written: hold_next_job() picks the name, keeps other jobs off it
  // and answers its path; the next print() finishes under it. A caller can
  // so note where a job will be before it exists. "" for a device that
  // writes no file.
  virtual std::string hold_next_job() { return {}; }
  // Lets go of a held name whose job is not printed after all.
  virtual void release_held_job() noexcept {}
  // Starts a job to be handed over in pieces; it finishes under the held
  // name, if there is one. A device that takes only whole jobs gets the
  // pieces collected and print_forms() at the end.
  virtual std::unique_ptr<JobStream> start_job();
  // Whom the device tells that it waits; without one it waits silently.
  void set_wait(PrintWait wait) { wait_ = std::move(wait); }

 protected:
  PrintWait wait_;
};

class Ui;
// The waiting of the screen: after half a second a one-line notice on row
// 24 that printing is under way, Esc gives up the wait, and the row is put
// back as it was when the wait is over. Other keys typed meanwhile are
// dropped, as the keyboard is read for Esc.
PrintWait print_wait_notice(Ui& ui);

using Clock = std::function<std::time_t()>;

// Name of the file of a print job started at t (local time), the n-th of
// that second: "job-19910115-093000-1.txt".
std::string job_file_name(std::time_t t, int n, std::string_view extension);

// Writes a finished job file into folder under the first free job name of
// time t and answers its path. The bytes go to a temporary name first and
// are renamed only when all of them are on the disk.
std::string write_job_file(const std::string& folder, std::time_t t, std::string_view extension,
                           std::string_view bytes);

// Picks the first free job name of time t in folder as write_job_file does
// and holds it with an empty temporary file; answers the job's path.
std::string hold_job_file(const std::string& folder, std::time_t t, std::string_view extension);

// Text file device: each job becomes <folder>/job-YYYYMMDD-HHMMSS-N.txt with
// exactly the job's bytes, written under a temporary name and renamed when
// complete. Through the file layer, so its fault hook sees every write.
std::unique_ptr<Printer> make_file_printer(std::string folder, Clock now);

// What the PDF device needs to know of the printer codes.
struct PdfCodes {
  int condensed = 15;  // switches to 132 columns across the page
  int normal = 18;     // back to 80 columns
};

// The job laid out on US Letter pages as an 80-column printer sets it: the
// 66 lines of 80 columns, Courier at 10 characters and 6 lines per inch,
// scaled evenly into the area a laser printer reaches (a margin of at least
// 0.3 inch all round), a new page at every form feed, after every 66 lines
// and before a form that does not fit on the rest of the page; the condensed
// code switches to a size that fits 132 columns, the normal code back. An
// empty job gives one blank page.
std::vector<std::uint8_t> render_pdf(std::string_view job, PdfCodes codes,
                                     std::span<const FormStart> forms = {});

// A job kept elsewhere than in memory (a long one, in a spool file), read
// back in pieces: fills the buffer with the job's bytes from offset on and
// answers how many it gave, 0 at the end.
using JobReader = std::function<std::size_t(std::uint64_t offset, std::span<char> buffer)>;
// render_pdf of such a job.
std::vector<std::uint8_t> render_pdf(const JobReader& job, PdfCodes codes,
                                     std::span<const FormStart> forms = {});

// PDF file device: <folder>/job-YYYYMMDD-HHMMSS-N.pdf, written as the text
// file device writes its files.
std::unique_ptr<Printer> make_pdf_printer(std::string folder, Clock now, PdfCodes codes);

// Command device: starts argv[0] (searched on PATH) with the arguments
// argv[1..] directly, never through a shell, writes the job to its standard
// input and waits for it. Its output is discarded; its first line of error
// output goes into the error's context. A command that cannot be started is
// error 68; one that exits non-zero, dies, or ends without having read the
// whole job is error 25; one that is still running after the time limit, or
// when the user gives up the wait, is stopped and gives error 24.
std::unique_ptr<Printer> make_command_printer(
    std::vector<std::string> argv, std::chrono::milliseconds time_limit = std::chrono::seconds(60));

// Printer command words are kept joined by this character in the company
// settings, so that no shell ever splits them.
constexpr char command_word_separator = '\x1f';

// The device the company settings name: "file" and "pdf" with the print
// folder as target, "command" with the command words joined by
// command_word_separator. Any other device fails its first job with error 68
// (so the programs still run and say why nothing is printed).
std::unique_ptr<Printer> make_printer(std::string_view device, std::string_view target, Clock now,
                                      PdfCodes codes);

// A printer that keeps its jobs in memory (tests, and previews).
class MemoryPrinter : public Printer {
 public:
  std::vector<std::string> jobs;
  std::vector<std::vector<FormStart>> forms;  // of each job
  void print(std::string_view job) override { print_forms(job, {}); }
  void print_forms(std::string_view job, std::span<const FormStart> starts) override {
    jobs.emplace_back(job);
    forms.emplace_back(starts.begin(), starts.end());
  }
};

}  // namespace btrt
