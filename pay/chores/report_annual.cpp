#include "pay/chores/report_annual.h"

#include "btrt/printer.h"
#include "btrt/util.h"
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

// Each entry the request names, as the pass makes them: every employee, or
// the one of --employee (refused before the pass when there is none).
void each_chosen(Context& ctx, const ReportRequest& r,
                 const std::function<void(btrp::W2Entry&)>& each) {
  if (r.employee && r.employee > btrp::w2_employee_count(ctx.block))
    throw ChoreRefused("there is no employee " + std::to_string(r.employee));
  btrp::each_w2_entry(ctx.block, {}, [&](btrp::W2Entry& e) {
    if (!r.employee || e.employee == r.employee) each(e);
  });
}

void w2_pages(Context& ctx, const ReportRequest& r) {
  ReportChannel& channel = report_channel_of(ctx);
  channel.to_printer();
  // As a run on the screen after the W-2 menu: Lines Down 1, Left Column 4.
  btrp::W2Writer writer(channel, ctx.block, mode_of(r), 1, 4);
  const btrp::W2RunHooks hooks;
  btrp::W2Run run(&writer, hooks);
  each_chosen(ctx, r, [&run](btrp::W2Entry& e) { run.add(std::move(e)); });
  run.finish();
}

void boxes_text(JsonText& j, const btrp::W2Boxes& x) {
  const auto member = [&j](JsonText::Name name, double v) {
    j.known_key(name);
    j.money(cents(v));
  };
  member("box7_allocated_tips", x.allocated_tips);
  member("box8_advance_eic", x.advance_eic);
  member("box9_federal_tax", x.federal_tax);
  member("box10_wages", x.wages);
  member("box11_social_security_tax", x.ss_tax);
  member("box12_social_security_wages", x.ss_wages);
  member("box13_social_security_tips", x.ss_tips);
  member("box16_fringe_benefits", x.fringe);
  member("box17_401k", x.k401);
  member("box18_meals", x.meals);
  member("box18_employee_ui", x.employee_ui);
  member("box18_sdi", x.sdi);
  member("box24_state_tax", x.state_tax);
  member("box25_state_wages", x.wages);
  member("box27_local_tax", x.local_tax);
  member("box28_local_wages", x.local_wages);
}

void w2_figures_text(Context& ctx, const ReportRequest& r,
                     const std::function<void(std::string_view)>& write) {
  if (r.employee && r.employee > btrp::w2_employee_count(ctx.block))
    throw ChoreRefused("there is no employee " + std::to_string(r.employee));
  JsonText j(write);
  // The run's forms, the same groups and subtotals as on paper, each
  // written as it is made; the employee form is the entry's being added.
  int employee = 0;
  std::string shown;  // one room for the texts of every form
  const btrp::W2RunHooks hooks;
  btrp::W2Run run(nullptr, hooks, [&](const btrp::W2Form& f) {
    j.begin_object();
    j.known_member("control_number", f.control_number);
    j.known_member("subtotal", f.subtotal);
    if (!f.subtotal) {
      j.known_member("employee_number", employee);
      const auto text = [&](JsonText::Name name, std::string_view stored) {
        shown_text(stored, shown);
        j.known_key(name).value(shown);
      };
      text("name", f.employee.name);
      text("ssn", f.employee.ssn);
      text("street", f.employee.street);
      text("address", f.employee.address_line);
    }
    j.known_key("boxes").begin_object();
    boxes_text(j, f.boxes);
    j.end_object();
    j.end_object();
  });
  bool started = false;
  const auto start = [&] {
    if (started) return;
    started = true;
    j.begin_object();
    j.member("report", "w2");
    j.member("company", shown_text(ctx.block.company_name));
    j.member("federal_id", shown_text(ctx.block.federal_id));
    j.member("state_account", shown_text(ctx.block.state_account));
    j.key("forms").begin_array();
  };
  // The head goes out with the first entry, after the pass: a damaged
  // payroll file fails before any of the text.
  each_chosen(ctx, r, [&](btrp::W2Entry& e) {
    start();
    employee = e.employee;
    run.add(std::move(e));
  });
  start();
  run.finish();
  j.end_array();
  j.end_object();
  j.finish();
}

// Without a stop the pass always reaches the end of the file.
btrp::W3Totals w3_totals_of(Context& ctx) {
  return btrp::company_w3_totals(ctx.block).value();
}

void w3_pages(Context& ctx, const ReportRequest&) {
  btrp::print_w3(report_channel_of(ctx), w3_totals_of(ctx), ctx.block);
}

ordered_json w3_figures(Context& ctx, const ReportRequest&) {
  const btrp::W3Totals t = w3_totals_of(ctx);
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
