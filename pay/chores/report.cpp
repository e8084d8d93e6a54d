// The frame of pay report: the company's settings, a program
// context without a screen, the print job taken from the report run and
// written out as text or PDF, or the report's figures as JSON.
#include "pay/chores/report.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>

#include "btrt/pdf_pages.h"
#include "btrt/pdf_writer.h"
#include "btrt/printer.h"
#include "btrt/run_error.h"
#include "btrt/virtual_terminal.h"
#include "pay/chores/output_file.h"
#include "pay/settings.h"
#include "shared/report_channel.h"
#include "shared/year_archive.h"

namespace bt::pay {
namespace {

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
        spool_path_(folder_ + "/pay-report-" + std::to_string(::getpid()) + ".tmp"),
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
    if (!spool_.is_open()) {
      text_->write(bytes_);
      return;
    }
    std::string piece(std::size_t{1} << 20, '\0');
    for (std::uint64_t at = 0; at < spooled_;) {
      const std::size_t got = spool_.read_at(
          at, std::span(
                  reinterpret_cast<std::uint8_t*>(piece.data()),
                  static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), spooled_ - at))));
      if (got == 0)
        throw btrt::RunError(btrt::err::input_past_end, "report: temporary file cut short");
      text_->write(std::string_view(piece.data(), got));
      at += got;
    }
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
    if (!spool_.is_open() && bytes_.size() + text.size() <= kept_in_memory) {
      bytes_ += text;
      return;
    }
    if (!spool_.is_open()) {
      // Its name goes at once: nothing of it outlives the report.
      spool_ = btrt::File::open(spool_path_, btrt::File::Mode::create);
      btrt::remove_file(spool_path_);
      spool(bytes_);
      bytes_.clear();
      bytes_.shrink_to_fit();
    }
    spool(text);
  }
  void spool(std::string_view text) {
    spool_.write_at(spooled_,
                    std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    spooled_ += text.size();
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
  btrt::File spool_;
  std::uint64_t spooled_ = 0;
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
