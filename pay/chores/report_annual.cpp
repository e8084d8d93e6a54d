#include "pay/chores/report_annual.h"

#include "btrt/printer.h"
#include "btrt/util.h"
#include "btrt/virtual_terminal.h"
#include "pay/chores/json_text.h"
#include "pay/chores/stored_text.h"
#include "reports/w3.h"
#include "shared/report_channel.h"

namespace bt::pay {
namespace {

using btrp::W2Mode;
using nlohmann::ordered_json;

double cents(double v) {
  return btrt::round_cents(v);
}

W2Mode mode_of(const ReportRequest& r) {
  switch (r.mode) {
    case 1:
      return W2Mode::screen;
    case 2:
      return W2Mode::continuous;
    case 3:
      return W2Mode::irs_sheets;
    case 6:
      return W2Mode::laser;
    default:
      return W2Mode::substitute;
  }
}

btrp::W2Company company_of(Context& ctx) {
  btrp::W2Company c = btrp::w2_company(ctx.block);
  return c;
}

// The entries the request names: every employee, or the one of --employee.
std::vector<btrp::W2Entry> chosen(const btrp::W2Company& c, const ReportRequest& r) {
  if (!r.employee) return c.entries;
  if (r.employee > static_cast<int>(c.entries.size()))
    throw ChoreRefused("there is no employee " + std::to_string(r.employee));
  return {c.entries[static_cast<std::size_t>(r.employee - 1)]};
}

btrp::W2RunResult write_forms(Context& ctx, const ReportRequest& r) {
  const btrp::W2Company c = company_of(ctx);
  ReportChannel& channel = report_channel_of(ctx);
  channel.to_printer();
  // As a run on the screen after the W-2 menu: Lines Down 1, Left Column 4.
  btrp::W2Writer writer(channel, ctx.block, mode_of(r), 1, 4);
  return btrp::run_w2_forms(writer, chosen(c, r));
}

void w2_pages(Context& ctx, const ReportRequest& r) {
  write_forms(ctx, r);
}

void boxes_text(JsonText& j, const btrp::W2Boxes& x) {
  j.member("box7_allocated_tips", cents(x.allocated_tips));
  j.member("box8_advance_eic", cents(x.advance_eic));
  j.member("box9_federal_tax", cents(x.federal_tax));
  j.member("box10_wages", cents(x.wages));
  j.member("box11_social_security_tax", cents(x.ss_tax));
  j.member("box12_social_security_wages", cents(x.ss_wages));
  j.member("box13_social_security_tips", cents(x.ss_tips));
  j.member("box16_fringe_benefits", cents(x.fringe));
  j.member("box17_401k", cents(x.k401));
  j.member("box18_meals", cents(x.meals));
  j.member("box18_employee_ui", cents(x.employee_ui));
  j.member("box18_sdi", cents(x.sdi));
  j.member("box24_state_tax", cents(x.state_tax));
  j.member("box25_state_wages", cents(x.wages));
  j.member("box27_local_tax", cents(x.local_tax));
  j.member("box28_local_wages", cents(x.local_wages));
}

void w2_figures_text(Context& ctx, const ReportRequest& r,
                     const std::function<void(std::string_view)>& write) {
  const btrp::W2Company c = company_of(ctx);
  const auto entries = chosen(c, r);
  std::size_t next = 0;
  // Which employee each employee form is: the entries in order, less those
  // without a form.
  std::vector<int> numbers;
  for (const auto& e : entries)
    if (e.employee > 0 && e.boxes.any()) numbers.push_back(e.employee);
  // The run's forms without a printer: the same groups and subtotals.
  btrt::VirtualTerminal screen;
  btrt::Ui ui(screen, ctx.block.colours);
  btrt::MemoryPrinter none;
  ReportChannel channel(ui, none);
  // On the printer side the forms' lines only collect; on the screen side
  // every line would scroll the whole window.
  channel.to_printer();
  btrp::W2Writer writer(channel, ctx.block, W2Mode::continuous, 1, 4);
  const btrp::W2RunResult run = btrp::run_w2_forms(writer, entries);
  JsonText j(write);
  j.begin_object();
  j.member("report", "w2");
  j.member("company", shown_text(ctx.block.company_name));
  j.member("federal_id", shown_text(ctx.block.federal_id));
  j.member("state_account", shown_text(ctx.block.state_account));
  j.key("forms").begin_array();
  for (const btrp::W2Form& f : run.forms) {
    j.begin_object();
    j.member("control_number", f.control_number);
    j.member("subtotal", f.subtotal);
    if (!f.subtotal) {
      j.member("employee_number", numbers.at(next++));
      j.member("name", shown_text(f.employee.name));
      j.member("ssn", shown_text(f.employee.ssn));
      j.member("street", shown_text(f.employee.street));
      j.member("address", shown_text(f.employee.address_line));
    }
    j.key("boxes").begin_object();
    boxes_text(j, f.boxes);
    j.end_object();
    j.end_object();
  }
  j.end_array();
  j.end_object();
  j.finish();
}

void w3_pages(Context& ctx, const ReportRequest&) {
  btrp::print_w3(report_channel_of(ctx), btrp::w3_totals(company_of(ctx)), ctx.block);
}

ordered_json w3_figures(Context& ctx, const ReportRequest&) {
  const btrp::W3Totals t = btrp::w3_totals(company_of(ctx));
  return ordered_json{{"report", "w3"},
                      {"company", shown_text(ctx.block.company_name)},
                      {"box8_advance_eic", cents(t.advance_eic)},
                      {"box9_federal_tax", cents(t.federal_tax)},
                      {"box10_wages", cents(t.wages)},
                      {"box11_fica", cents(t.fica)},
                      {"box13_social_security_wages", cents(t.ss_wages)},
                      {"box14_social_security_tips", cents(t.ss_tips)}};
}

}  // namespace

ReportKind w2_report_kind() {
  return ReportKind{"w2",    "the W-2 forms", option_employee | option_mode, "", w2_pages,
                    nullptr, w2_figures_text};
}

ReportKind w3_report_kind() {
  return ReportKind{"w3", "the W-3 transmittal", 0, "", w3_pages, w3_figures};
}

}  // namespace bt::pay
