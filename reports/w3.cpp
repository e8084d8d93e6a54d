/*
 * Adds up six year amounts over a company's employees, lays them out as the lines of a form, and
 * shows or prints those lines. The totals come by two routes, from W-2 entries already made or
 * from a fresh pass over the employee and payroll files, and both end in the same per-employee
 * addition. The menu function computes them once and then loops between display and printing, so a
 * second copy on paper shows the same figures without another pass.
 */
#include "reports/w3.h"

#include "btrt/file.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"
#include "shared/report_channel.h"
#include "shared/report_run.h"

namespace bt::btrp {

void W3Totals::add(const EmployeeSums& s, const SocialSecurityPay& ss) {
  advance_eic += s.advance_eic;
  federal_tax += s.federal_tax;
  fica += s.fica_withheld();
  wages += s.component_wages();
  ss_wages += ss.wages;
  ss_tips += ss.tips;
}

W3Totals w3_totals(const W2Company& company) {
  W3Totals t;
  // The social security wages and tips are taken from the boxes already worked out for each form,
  // not computed again, so the two reports cannot differ.
  for (const W2Entry& e : company.entries) t.add(e.sums, {e.boxes.ss_wages, e.boxes.ss_tips});
  return t;
}

std::optional<W3Totals> company_w3_totals(const SharedBlock& b, const std::function<bool()>& stop) {
  // As the W-2 entries are made: the employee file first, then the pass
  // over as many employees as it holds.
  std::vector<bool> exempt;
  // Without an employee file the list stays empty, the pass is asked for no employees and the loop
  // at the end adds nothing.
  if (btrt::file_exists(b.employee_file_name)) {
    EmployeeFile ef = EmployeeFile::open(b.employee_file_name, btrt::File::Mode::read_only);
    exempt.reserve(static_cast<std::size_t>(ef.count()));
    ef.scan(1, ef.count(), [&](std::int64_t, const EmployeeRecord& r) {
      // One entry is pushed for every record, exempt or not: the position in the list stands for
      // the record number, and skipping a record would shift all later exemptions.
      exempt.push_back(r.view(EmployeeRecord::fica_exemption) == "1");
      return true;
    });
  }
  TotalsScope scope;
  scope.stop = stop;
  scope.sums = SumsKept::transmittal;
  const EmployeeTotals totals =
      employee_totals(b.payroll_file_name, static_cast<std::int64_t>(exempt.size()), scope);
  // An interrupted pass holds only part of the year, so no totals are handed back at all.
  if (!totals.complete) return std::nullopt;
  W3Totals t;
  for (std::size_t i = 0; i < exempt.size(); ++i) {
    // Record numbers start at 1 and the list at 0: exempt[0] belongs to employee 1.
    const EmployeeSums s = totals.of(static_cast<std::int64_t>(i) + 1);
    t.add(s, social_security_pay(s, exempt[i], b.ss_wage_base));
  }
  return t;
}

// The screen form has 16 lines and the printed one 21, the five extra being the heading block.
std::vector<std::string> w3_lines(const W3Totals& t, const SharedBlock& b, bool printed) {
  const FormatPattern amount("     ###########,.##");
  std::vector<std::string> l{""};
  if (printed) {
    l.push_back("");
    l.push_back(btrt::trim_right(btrt::centre_text(btrt::trim_right(b.company_name), 80)));
    l.push_back("");
    l.push_back(text_at(32, "Date: " + b.payroll_date));
    l.push_back("");
  }
  l.push_back("");
  l.push_back(text_at(35, "W - 3 Form"));
  l.push_back("");
  l.push_back(text_at(38, "1991"));
  l.push_back("");
  l.push_back("");
  l.push_back(text_at(41, "8) Advance EIC payments"));
  l.push_back(text_at(44, amount(t.advance_eic)));
  l.push_back("");
  l.push_back("9) Federal Tax Withheld           10) Wages   11) FICA Withheld");
  l.push_back(text_at(4, amount(t.federal_tax, t.wages, t.fica)));
  l.push_back("");
  l.push_back(text_at(32, "13) SS Wages         14) SS Tips"));
  l.push_back(text_at(24, amount(t.ss_wages, t.ss_tips)));
  l.push_back("");
  return l;
}

void print_w3(ReportChannel& channel, const W3Totals& t, const SharedBlock& b, bool form_feed) {
  channel.to_printer();
  for (const std::string& line : w3_lines(t, b, true)) channel.line(line);
  if (form_feed) channel.form_feed(true);
  channel.close();
}

void run_w3(Context& ctx) {
  auto& ui = ctx.ui;
  const int c = ctx.block.colours.text_colour;
  ui.cls();
  btrt::screen_title(ui, c, ctx.block.version, "Screen F.3.0");
  btrt::text_at(ui, "Computing Totals....", 12, 30, c);
  btrt::text_at(ui, "Press <Esc> to Terminate.", 25, 28, c);
  ui.term.present();
  const std::optional<W3Totals> totals = company_w3_totals(ctx.block, [&ui] {
    const auto k = ui.term.poll_key();
    // Esc (27) stops the pass; another key read here is used up and the pass goes on.
    return k && *k == 27;
  });
  if (!totals) return;
  const W3Totals& t = *totals;
  ReportChannel& channel = report_channel_of(ctx);
  for (;;) {
    // Needed on every turn, since printing has switched the channel to the printer.
    channel.to_screen();
    ui.cls();
    int row = 1;
    for (const std::string& line : w3_lines(t, ctx.block, false))
      if (row <= 24) btrt::text_at(ui, line, row++, 1, c);
    btrt::text_at(ui, "Screen F.3.1", 1, 67, c);
    const std::string k = btrt::key_line(ui, key_lines::print_only);
    // Key "1" prints with a form feed and "(" without one; anything else returns to the menu.
    if (k != "1" && k != "(") {
      channel.to_screen();
      return;
    }
    print_w3(channel, t, ctx.block, k == "1");
  }
}

}  // namespace bt::btrp
