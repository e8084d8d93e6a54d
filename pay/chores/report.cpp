// The frame of pay report: the company's settings, a program
// context without a screen, the print job taken from the report run and
// written out as text or PDF, or the report's figures as JSON.
#include "pay/chores/report.h"

#include <filesystem>
#include <span>

#include "btrt/printer.h"
#include "btrt/virtual_terminal.h"
#include "pay/chores/output_file.h"
#include "pay/settings.h"
#include "shared/report_channel.h"
#include "shared/year_archive.h"

namespace bt::pay {
namespace {

// The printer of pay report: it keeps what the run prints as one job, with
// the places where its forms start, for the output to take at the end.
class KeptJob : public btrt::Printer {
 public:
  void print(std::string_view job) override { print_forms(job, {}); }
  void print_forms(std::string_view job, std::span<const btrt::FormStart> starts) override {
    for (const auto& f : starts) forms.push_back({bytes.size() + f.at, f.lines, f.boxes});
    bytes += job;
  }
  std::string bytes;
  std::vector<btrt::FormStart> forms;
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
  KeptJob printer;
  ReportChannel channel(ui, printer);
  Context ctx{block, ui, ""};
  ctx.report_channel = &channel;

  if (request.format == ReportFormat::json && kind->figures_text) {
    kind->figures_text(ctx, request, [&file](std::string_view text) { file.write(text); });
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
    if (request.format == ReportFormat::text) {
      file.write(printer.bytes);
    } else {
      const auto pdf = btrt::render_pdf(
          printer.bytes, {block.condensed_code, block.normal_print_code}, printer.forms);
      file.write(std::string_view(reinterpret_cast<const char*>(pdf.data()), pdf.size()));
    }
  }
  file.commit();
}

}  // namespace bt::pay
