#include "pay/chores/report_annual.h"

#include "btrt/printer.h"
#include "btrt/util.h"
#include "btrt/virtual_terminal.h"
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

ordered_json boxes_json(const btrp::W2Boxes& x) {
  return ordered_json{{"box7_allocated_tips", cents(x.allocated_tips)},
                      {"box8_advance_eic", cents(x.advance_eic)},
                      {"box9_federal_tax", cents(x.federal_tax)},
                      {"box10_wages", cents(x.wages)},
                      {"box11_social_security_tax", cents(x.ss_tax)},
                      {"box12_social_security_wages", cents(x.ss_wages)},
                      {"box13_social_security_tips", cents(x.ss_tips)},
                      {"box16_fringe_benefits", cents(x.fringe)},
                      {"box17_401k", cents(x.k401)},
                      {"box18_meals", cents(x.meals)},
                      {"box18_employee_ui", cents(x.employee_ui)},
                      {"box18_sdi", cents(x.sdi)},
                      {"box24_state_tax", cents(x.state_tax)},
                      {"box25_state_wages", cents(x.wages)},
                      {"box27_local_tax", cents(x.local_tax)},
                      {"box28_local_wages", cents(x.local_wages)}};
}

ordered_json w2_figures(Context& ctx, const ReportRequest& r) {
  const btrp::W2Company c = company_of(ctx);
  const auto entries = chosen(c, r);
  ordered_json forms = ordered_json::array();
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
  for (const btrp::W2Form& f : run.forms) {
    ordered_json j;
    j["control_number"] = f.control_number;
    j["subtotal"] = f.subtotal;
    if (!f.subtotal) {
      j["employee_number"] = numbers.at(next++);
      j["name"] = shown_text(f.employee.name);
      j["ssn"] = shown_text(f.employee.ssn);
      j["street"] = shown_text(f.employee.street);
      j["address"] = shown_text(f.employee.address_line);
    }
    j["boxes"] = boxes_json(f.boxes);
    forms.push_back(std::move(j));
  }
  return ordered_json{{"report", "w2"},
                      {"company", shown_text(ctx.block.company_name)},
                      {"federal_id", shown_text(ctx.block.federal_id)},
                      {"state_account", shown_text(ctx.block.state_account)},
                      {"forms", std::move(forms)}};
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
  return ReportKind{"w2", "the W-2 forms", option_employee | option_mode, "", w2_pages, w2_figures};
}

ReportKind w3_report_kind() {
  return ReportKind{"w3", "the W-3 transmittal", 0, "", w3_pages, w3_figures};
}

}  // namespace bt::pay
