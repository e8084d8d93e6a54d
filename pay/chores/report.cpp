// The frame of pay report: the company's settings, a program
// context without a screen, the print job taken from the report run and
// written out as text or PDF, or the report's figures as JSON.
#include "pay/chores/report.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "btrt/pdf_pages.h"
#include "btrt/pdf_writer.h"
#include "btrt/printer.h"
#include "btrt/run_error.h"
#include "btrt/util.h"
#include "btrt/virtual_terminal.h"
#include "pay/chores/output_file.h"
#include "pay/settings.h"
#include "shared/report_channel.h"
#include "shared/year_archive.h"

namespace bt::pay {
namespace {

// A long text job kept on the disk until the report is done, in a few
// temporary files beside the company's files (their names go at once):
// the job in pieces, piece k at the end of file k % files. Each file has a
// thread of its own that writes its pieces and at the end reads them
// back, so that the copying into and out of the files' pages goes on side
// by side; the pieces go to the output on the calling thread, in order. A
// failed write is thrown by a later piece or by copy_to, the earliest
// piece's first; a failed read by copy_to when its piece's turn comes. A
// few pieces a file are in memory.
class TextSpool {
 public:
  // The files: path + ".tmp", path + "-2.tmp", ...
  explicit TextSpool(const std::string& path) {
    const unsigned files = std::max(1u, btrt::helper_threads(most_files));
    for (unsigned k = 0; k < files; ++k) {
      const std::string name = path + (k ? "-" + std::to_string(k + 1) : "") + ".tmp";
      auto& lane = lanes_.emplace_back(std::make_unique<Lane>());
      lane->number = k;
      lane->file = btrt::File::open(name, btrt::File::Mode::create);
      btrt::remove_file(name);
    }
    // Everything that may throw comes before the first thread starts.
    if (btrt::helper_threads(most_files) == 0) return;
    for (auto& lane : lanes_) {
      try {
        lane->thread = std::thread([this, l = lane.get()] { run(*l); });
      } catch (const std::system_error&) {
        break;  // the pieces of a file without its thread are written here
      }
    }
  }
  ~TextSpool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_lanes();
    for (auto& lane : lanes_)
      if (lane->thread.joinable()) lane->thread.join();
  }
  TextSpool(const TextSpool&) = delete;
  TextSpool& operator=(const TextSpool&) = delete;

  void write(std::string_view text) {
    while (!text.empty()) {
      if (filling_.capacity() < piece_size) {
        filling_ = spare();
        filling_.clear();
        filling_.reserve(piece_size);
      }
      const std::size_t n = std::min(text.size(), piece_size - filling_.size());
      filling_.append(text.substr(0, n));
      text.remove_prefix(n);
      if (filling_.size() == piece_size) hand_on(std::exchange(filling_, {}));
    }
  }
  // The same as write(bytes), keeping the bytes themselves: bytes is left
  // holding others.
  void take(std::string& bytes) {
    if (bytes.empty()) return;
    if (!filling_.empty()) hand_on(std::exchange(filling_, {}));
    std::string kept = spare();
    kept.swap(bytes);
    hand_on(std::move(kept));
  }

  // The whole job, in order, to out.
  void copy_to(OutputFile& out) {
    if (!filling_.empty()) hand_on(std::exchange(filling_, {}));
    {
      std::unique_lock lock(mutex_);
      here_.wait(lock, [this] { return in_flight_ == 0; });
      throw_first_failure();
      reading_ = true;
    }
    wake_lanes();
    for (std::uint64_t k = 0; k < placed_.size(); ++k) {
      Lane& lane = *lanes_[k % lanes_.size()];
      Piece piece;
      if (lane.thread.joinable()) {
        {
          std::unique_lock lock(mutex_);
          here_.wait(lock, [&lane] { return !lane.read.empty(); });
          piece = std::move(lane.read.front());
          lane.read.pop_front();
        }
        // Room for its next piece while this one goes out.
        lane.wake.notify_one();
      } else {
        piece.bytes = spare();
        read_back(lane, k, piece);
      }
      if (piece.failed) std::rethrow_exception(piece.failed);
      out.write(piece.bytes);
      give_back(std::move(piece.bytes));
    }
  }

 private:
  static constexpr std::size_t piece_size = 512 << 10;
  static constexpr unsigned most_files = 4;
  // Pieces waiting for a file's thread, or read back and waiting here.
  static constexpr std::size_t pieces_a_file = 2;

  struct Piece {
    std::string bytes;
    std::uint64_t index = 0;
    std::uint64_t at = 0;  // in its file
    std::exception_ptr failed;
  };
  struct Lane {
    std::size_t number = 0;
    btrt::File file;
    std::uint64_t end = 0;  // of what was handed to it
    std::thread thread;
    std::condition_variable wake;  // what its thread waits for
    std::deque<Piece> to_write;    // handed on, not yet written
    std::deque<Piece> read;        // read back, not yet taken
    std::uint64_t next_read = 0;   // how many of its pieces are read back
    std::exception_ptr failed;     // the first write that failed
    std::uint64_t failed_at = 0;   // its piece
  };
  // Where each piece is: its file's is k % files.
  struct Placed {
    std::uint64_t at = 0;
    std::size_t size = 0;
  };

  std::size_t most_in_flight() const { return pieces_a_file * lanes_.size(); }

  // A string given back (its bytes those of its last use), else a new one.
  std::string spare() {
    std::lock_guard lock(mutex_);
    if (free_.empty()) return {};
    std::string piece = std::move(free_.back());
    free_.pop_back();
    return piece;
  }
  // Under the lock.
  void keep_spare(std::string piece) {
    if (free_.size() < most_in_flight() + 2) free_.push_back(std::move(piece));
  }
  void give_back(std::string piece) {
    std::lock_guard lock(mutex_);
    keep_spare(std::move(piece));
  }
  void wake_lanes() {
    for (auto& lane : lanes_) lane->wake.notify_one();
  }

  void hand_on(std::string bytes) {
    const std::uint64_t k = placed_.size();
    Lane& lane = *lanes_[k % lanes_.size()];
    placed_.push_back({lane.end, bytes.size()});
    Piece piece{std::move(bytes), k, lane.end, nullptr};
    lane.end += piece.bytes.size();
    if (!lane.thread.joinable()) {
      write_piece(lane, piece);
      give_back(std::move(piece.bytes));
      std::lock_guard lock(mutex_);
      throw_first_failure();
      return;
    }
    {
      std::unique_lock lock(mutex_);
      here_.wait(lock, [this] { return in_flight_ < most_in_flight() || any_failed_; });
      ++in_flight_;
      lane.to_write.push_back(std::move(piece));
      if (any_failed_) {
        // Every piece handed on is written or failed first: the earliest
        // failure is then the one one thread would have met.
        lane.wake.notify_one();
        here_.wait(lock, [this] { return in_flight_ == 0; });
        throw_first_failure();
      }
    }
    lane.wake.notify_one();
  }

  // Under the lock.
  void throw_first_failure() const {
    const Lane* first = nullptr;
    for (const auto& lane : lanes_)
      if (lane->failed && (!first || lane->failed_at < first->failed_at)) first = lane.get();
    if (first) std::rethrow_exception(first->failed);
  }

  void write_piece(Lane& lane, const Piece& piece) {
    if (lane.failed) return;
    try {
      lane.file.write_at(
          piece.at,
          std::span(reinterpret_cast<const std::uint8_t*>(piece.bytes.data()), piece.bytes.size()));
    } catch (...) {
      std::lock_guard lock(mutex_);
      lane.failed = std::current_exception();
      lane.failed_at = piece.index;
      any_failed_ = true;
    }
  }
  // Only once every piece is placed.
  void read_back(Lane& lane, std::uint64_t k, Piece& piece) {
    const Placed& p = placed_[k];
    try {
      piece.bytes.resize(p.size);
      const std::size_t got = lane.file.read_at(
          p.at, std::span(reinterpret_cast<std::uint8_t*>(piece.bytes.data()), p.size));
      if (got != p.size)
        throw btrt::RunError(btrt::err::input_past_end, "report: temporary file cut short");
    } catch (...) {
      piece.failed = std::current_exception();
    }
  }

  // A file's thread: its pieces written as they come, then read back in
  // order while there is room for them; its file is closed when its last
  // piece is read (the pages go back then, beside the others').
  void run(Lane& lane) {
    std::unique_lock lock(mutex_);
    for (;;) {
      lane.wake.wait(lock, [&] {
        return stopping_ || !lane.to_write.empty() ||
               (reading_ && lane.read.size() < pieces_a_file);
      });
      if (stopping_) return;
      if (!lane.to_write.empty()) {
        Piece piece = std::move(lane.to_write.front());
        lane.to_write.pop_front();
        lock.unlock();
        write_piece(lane, piece);
        lock.lock();
        --in_flight_;
        keep_spare(std::move(piece.bytes));
        here_.notify_one();
        continue;
      }
      // Reading back: this file's next piece, if the job has one.
      const std::uint64_t k = lane.next_read * lanes_.size() + lane.number;
      if (k >= placed_.size()) {
        lock.unlock();
        lane.file.close();
        return;
      }
      ++lane.next_read;
      lock.unlock();
      Piece piece;
      piece.index = k;
      try {
        piece.bytes = spare();
        read_back(lane, k, piece);
      } catch (...) {
        piece.failed = std::current_exception();
      }
      lock.lock();
      lane.read.push_back(std::move(piece));
      here_.notify_one();
    }
  }

  std::vector<std::unique_ptr<Lane>> lanes_;
  std::mutex mutex_;
  std::condition_variable here_;  // what the calling thread waits for
  std::vector<std::string> free_;
  std::string filling_;
  std::vector<Placed> placed_;  // the pieces handed on
  std::size_t in_flight_ = 0;   // handed on, not yet written
  bool any_failed_ = false, reading_ = false, stopping_ = false;
};

// The printer of pay report: it keeps what the run prints as one job, with
// the places where its forms start, for the output to take at the end. A
// text job goes on as it comes (whole, or in pieces from a long printout):
// into the output's own temporary when the output is a file; otherwise,
// past a few megabytes, into a temporary file beside the company's files
// that is copied out at the end. A PDF job is kept the same way (past a few
// megabytes its text and its forms wait in spool files beside the company's
// files) and laid out into the output page by page at the end. A long
// printout is so never held whole, and the output still appears whole or
// not at all.
class KeptJob : public btrt::Printer {
 public:
  // text: the output; nullptr for a PDF, laid out with codes.
  // folder: the company's, where the spool files of a long job wait.
  KeptJob(OutputFile* text, bool to_file, std::string folder, btrt::PdfCodes codes)
      : text_(text),
        to_file_(to_file),
        folder_(std::move(folder)),
        spool_path_(folder_ + "/pay-report-" + std::to_string(::getpid())),
        codes_(codes) {}

  void print(std::string_view job) override { print_forms(job, {}); }
  void print_forms(std::string_view job, std::span<const btrt::FormStart> starts) override {
    if (text_) return put(job);
    const std::uint64_t base = pdf_size_;
    put_pdf(job);
    for (const auto& f : starts) form_pdf({base + f.at, f.lines, f.boxes});
  }
  std::unique_ptr<btrt::JobStream> start_job() override {
    if (!text_) return std::make_unique<PdfPieces>(*this);
    return std::make_unique<Pieces>(*this);
  }
  // The text kept back goes to the output.
  void finish_text() {
    if (!spool_) {
      text_->write(bytes_);
      return;
    }
    spool_->copy_to(*text_);
  }
  // The PDF's pages into out.
  void finish_pdf(OutputFile& out) {
    btrt::PdfWriter pdf([&out](std::string_view piece) { out.write(piece); });
    if (pdf_spool_)
      pdf_spool_->write_pages(pdf);
    else
      btrt::write_pdf_pages(bytes_, codes_, forms_, pdf);
  }

 private:
  class Pieces : public btrt::JobStream {
   public:
    explicit Pieces(KeptJob& job) : job_(job) {}
    void write(std::string_view piece) override { job_.put(piece); }
    void write_taking(std::string& piece) override { job_.put_taking(piece); }
    void finish() override {}

   private:
    KeptJob& job_;
  };
  // Forms come with their places in their own job.
  class PdfPieces : public btrt::JobStream {
   public:
    explicit PdfPieces(KeptJob& job) : job_(job), base_(job.pdf_size_) {}
    void write(std::string_view piece) override { job_.put_pdf(piece); }
    void form(const btrt::FormStart& f) override {
      job_.form_pdf({base_ + f.at, f.lines, f.boxes});
    }
    void finish() override {}

   private:
    KeptJob& job_;
    std::uint64_t base_;
  };

  static constexpr std::size_t kept_in_memory = 4 << 20;

  void put(std::string_view text) {
    if (to_file_) return text_->write(text);
    if (!spool_ && bytes_.size() + text.size() <= kept_in_memory) {
      bytes_ += text;
      return;
    }
    if (!spool_) {
      // Its names go at once: nothing of it outlives the report.
      spool_ = std::make_unique<TextSpool>(spool_path_);
      spool_->write(bytes_);
      bytes_.clear();
      bytes_.shrink_to_fit();
    }
    spool_->write(text);
  }
  void put_taking(std::string& text) {
    if (!spool_ || to_file_) return put(text);
    spool_->take(text);
  }

  void put_pdf(std::string_view text) {
    pdf_size_ += text.size();
    if (!pdf_spool_ && bytes_.size() + text.size() <= kept_in_memory) {
      bytes_ += text;
      return;
    }
    if (!pdf_spool_) {
      pdf_spool_ = std::make_unique<btrt::SpooledPdfJob>(folder_, codes_);
      pdf_spool_->write(bytes_);
      for (const auto& f : forms_) pdf_spool_->form(f);
      bytes_.clear();
      bytes_.shrink_to_fit();
      forms_.clear();
      forms_.shrink_to_fit();
    }
    pdf_spool_->write(text);
  }
  void form_pdf(const btrt::FormStart& f) {
    if (pdf_spool_)
      pdf_spool_->form(f);
    else
      forms_.push_back(f);
  }

  OutputFile* text_;
  bool to_file_;
  std::string folder_;
  std::string spool_path_;
  btrt::PdfCodes codes_;
  std::string bytes_;
  std::vector<btrt::FormStart> forms_;
  std::unique_ptr<TextSpool> spool_;
  std::unique_ptr<btrt::SpooledPdfJob> pdf_spool_;
  std::uint64_t pdf_size_ = 0;  // bytes of the PDF's job so far
};

std::string kind_names() {
  std::string s;
  for (const auto& k : report_kinds()) s += (s.empty() ? "" : ", ") + std::string(k.name);
  return s;
}

void refuse_options_not_taken(const ReportKind& kind, const ReportRequest& r) {
  auto refuse = [&](const std::string& option) {
    throw ChoreRefused(std::string(kind.what) + " takes no " + option);
  };
  if (!(kind.options & option_date) && !r.date.empty()) refuse("--date");
  if (!(kind.options & option_period)) {
    if (r.month) refuse("--month");
    if (r.quarter && !(kind.options & option_quarter)) refuse("--quarter");
    if (r.year) refuse("--year");
  }
  if (!(kind.options & option_employee) && r.employee) refuse("--employee");
  if (!(kind.options & option_mode) && r.mode) refuse("--mode");
  if (!(kind.options & option_summary) && !r.summary.empty()) refuse("--kind");
  if (!(kind.options & option_state) && !r.state.empty()) refuse("--state");
}

}  // namespace

const ReportKind* find_report_kind(std::string_view name) {
  for (const auto& k : report_kinds())
    if (k.name == name) return &k;
  return nullptr;
}

void check_report_request(const ReportRequest& request) {
  const ReportKind* kind = find_report_kind(request.kind);
  if (!kind)
    throw ChoreRefused("there is no report \"" + request.kind + "\"; the reports are " +
                       kind_names());
  refuse_options_not_taken(*kind, request);
}

void run_report(const CompanyFiles& files, const ReportRequest& request, std::ostream& out) {
  check_report_request(request);
  const ReportKind* kind = find_report_kind(request.kind);

  SharedBlock block = load_settings(files.dir);
  // The programs run in the company directory; the report runs where it is
  // started, so it names the files whole.
  block.employee_file_name = files.employee;
  block.payroll_file_name = files.payroll;
  block.company_file_name = files.company;
  block.deposit_file_name = files.deposit;
  if (request.archive) {
    // An archived year: its paychecks and deposits, the employees in use.
    const std::string dir = year_archive_dir(files.dir, request.archive);
    if (!std::filesystem::is_directory(dir))
      throw ChoreRefused("there is no archive of " + std::to_string(request.archive) + " (" + dir +
                         "); pay new-year makes it");
    for (std::string* name : {&block.payroll_file_name, &block.deposit_file_name})
      *name = dir + name->substr(name->rfind('/'));
  }

  OutputFile file(request.out, out);

  // No one is at a screen: a report that asks for a key gets none (the
  // virtual terminal's key script is empty and says so).
  btrt::VirtualTerminal screen;
  btrt::Ui ui(screen, block.colours);
  const bool text = request.format == ReportFormat::text;
  const bool to_file = !request.out.empty() && request.out != "-";
  KeptJob printer(text ? &file : nullptr, to_file, files.dir,
                  {block.condensed_code, block.normal_print_code});
  ReportChannel channel(ui, printer);
  Context ctx{block, ui, ""};
  ctx.report_channel = &channel;

  if (request.format == ReportFormat::json && kind->figures_text) {
    kind->figures_text(ctx, request, [&file](std::string_view piece) { file.write(piece); });
  } else if (request.format == ReportFormat::json) {
    file.write(
        kind->figures(ctx, request).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
        "\n");
  } else {
    try {
      kind->pages(ctx, request);
      channel.close();
    } catch (const btrt::ScriptExhausted&) {
      throw std::runtime_error(std::string(kind->what) +
                               " waited for a key on the printer; nothing was written");
    }
    if (text)
      printer.finish_text();
    else
      printer.finish_pdf(file);
  }
  file.commit();
}

}  // namespace bt::pay
