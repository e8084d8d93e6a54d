// The entry routine: payroll date, employee selection (Process Payroll),
// paycheck selection (Modify Payroll), the new payroll record, and the last
// check date left in company record 4.
#include "compute/entry.h"

#include <algorithm>
#include <vector>

#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "compute/computing_totals.h"
#include "compute/entry_screen.h"
#include "compute/entry_session.h"
#include "compute/message_box.h"
#include "compute/new_paycheck.h"
#include "compute/paycheck.h"
#include "shared/company_record.h"
#include "shared/employee_list.h"
#include "shared/period_pass.h"

namespace bt::btcp {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

constexpr int page_lines = 18;  // paycheck selection rows 6 to 23
constexpr std::string_view paycheck_keys =
    " Cursor: <Up> <Dn> <Home> <End> <PgDn>          Select: <ENTER>        <Esc>ape ";

bool active(const EmployeeRecord& e) {
  return e.get(E::status) == "1";
}

// Employee selection of Process Payroll; ends when the user leaves the list.
void employee_selection(EntrySession& s) {
  auto& ui = s.ctx.ui;
  auto& b = s.ctx.block;
  std::vector<btrt::PickEntry> list = build_employee_list(s.employees);
  int position = 0;
  for (;;) {
    for (auto& entry : list) entry.mark = s.ytd.marked(entry.record()) ? "*" : " ";
    ui.cls();
    btrt::screen_title(ui, b.colours.text_colour, b.version, "C.1.1");
    btrt::text_at(ui, "Date: " + btrt::date_text(b.payroll_date), 4, 40, b.colours.text_colour);
    btrt::text_at(ui, b.company_name, 5, 40, b.colours.text_colour);
    const int n = btrt::employee_pick_list(ui, 5, 23, 1, position, list, false, 39);
    if (n < 1 || n > s.employee_count) return;
    const EmployeeRecord e = s.employees.read(n);
    const std::int16_t code = e.get(E::pay_frequency);
    const int mode = code == 360 ? entry_mode::process_360 : entry_mode::process;
    if (s.ytd.marked(n)) {
      const int k = message_box(ui, {"Payroll record exist for employee for",
                                     b.payroll_date + ".  Press <Esc>ape to enter",
                                     "another employee or any other key to", "continue."});
      if (k == btrt::key::esc) continue;
    }
    b.pay_periods = s.start.company_pay_periods;
    if (!active(e)) {
      message_box(ui, {"Inactive employee.  A payroll", "cannot be computed.  Press",
                       "any key to select again."});
      continue;
    }
    const std::int16_t periods = employee_pay_periods(code, s.start.company_pay_periods);
    b.pay_periods = periods;
    const PayrollRecord r = new_paycheck(b, e, n, periods, s.start.company_state);
    const std::int64_t number = s.payroll.append(r);
    run_entry_screen(s, number, mode, true);
  }
}

// "Last, First I" of the paycheck list, cut to 32.
std::string list_name(const EmployeeRecord& e) {
  std::string name = btrt::trim_right(e.get(E::last_name)) + ", " +
                     btrt::trim_right(e.get(E::first_name)) + " " +
                     btrt::trim_right(e.get(E::middle_initial));
  return name.substr(0, 32);
}

// Paycheck selection of Modify Payroll; ends on Esc.
void paycheck_selection(EntrySession& s) {
  auto& ui = s.ctx.ui;
  auto& b = s.ctx.block;
  const int text = b.colours.text_colour;
  std::size_t page = 0;
  std::string reason;  // why the last Enter chose nothing, shown on row 24
  for (;;) {
    // The paychecks of the date, read afresh: the entry screen may have
    // deleted one or moved it to another date.
    std::vector<std::int64_t> found;
    std::vector<std::string> names;
    period_pass(s.payroll, PassScope{Period::on(b.payroll_date), s.employee_count},
                [&](std::int64_t n, const PayrollRecord& r) {
                  found.push_back(n);
                  names.push_back(list_name(s.employees.read(r.get(P::employee_record_number))));
                });
    // "Last Item" takes a line of its own after the last paycheck.
    const std::size_t lines = found.size() + 1;
    const std::size_t pages = (lines + page_lines - 1) / page_lines;
    if (page >= pages) page = 0;

    ui.cls();
    btrt::screen_title(ui, text, b.version, "C.2.1");
    btrt::text_at(ui, "Select Employee", 4, 12, text);
    btrt::text_at(ui, "Date: " + btrt::date_text(b.payroll_date), 4, 45, text);
    btrt::text_at(ui, b.company_name, 5, 45, text);
    int rows_with_records = 0;
    bool last_shown = false;
    for (int i = 0; i < page_lines; ++i) {
      const std::size_t k = page * page_lines + static_cast<std::size_t>(i);
      if (k < found.size()) {
        btrt::text_at(ui, std::to_string(found[k]), 6 + i, 3, b.colours.value_colour);
        btrt::text_at(ui, names[k], 6 + i, 8, b.colours.value_colour);
        ++rows_with_records;
      } else if (k == found.size()) {
        btrt::text_at(ui, "Last Item", 6 + i, 8, text);
        last_shown = true;
      }
    }
    btrt::RecordPick pick;
    pick.last_row = 6 + std::max(rows_with_records, 1) - 1;
    pick.bar_col = 2;
    pick.bar_width = 39;
    pick.key_line = std::string(paycheck_keys);
    if (!reason.empty()) btrt::text_at(ui, reason, 24, 8, b.colours.alert_colour);
    reason.clear();
    const std::string answer = btrt::record_pick_list(ui, pick);
    b.key = answer;
    if (answer == "\x1b") return;
    if (answer == "PgDn") {
      page = last_shown ? 0 : page + 1;
      continue;
    }
    if (answer == "PgUp") {
      page = 0;
      continue;
    }
    const double value = btrt::text_value(answer);
    const auto n = static_cast<std::int64_t>(value);
    if (answer.empty() || std::find(found.begin(), found.end(), n) == found.end()) {
      // Enter on "Last Item", the only line of a page without paychecks.
      reason = found.empty() ? "No paychecks for this date.  <Esc>ape to enter another date."
                             : "No paycheck on this line.  <PgUp> for the first page.";
      continue;
    }
    const PayrollRecord r = s.payroll.read(n);
    const int employee = r.get(P::employee_record_number);
    const EmployeeRecord e = s.employees.read(employee);
    b.pay_periods = s.start.company_pay_periods;
    if (!active(e)) {
      message_box(ui, {"Inactive employee.  A payroll", "cannot be computed.  Press",
                       "any key to select again."});
      continue;
    }
    b.pay_periods = employee_pay_periods(e.get(E::pay_frequency), s.start.company_pay_periods);
    run_entry_screen(s, n, entry_mode::modify, false);
  }
}

// The last check date into company record 4: 21 bytes read, changed and
// written back, the rest of the file untouched.
void write_last_check_date(const SharedBlock& b) {
  const std::string date = btrt::date_text(b.payroll_date);
  update_company_head(b.company_file_name,
                      [&](CompanyHead& head) { head.set(CompanyHead::last_check_date, date); });
}

// The marks say which employees have a live paycheck on the payroll date.
bool any_paycheck_on_date(const EntrySession& s) {
  for (int n = 1; n <= s.employee_count; ++n)
    if (s.ytd.marked(n)) return true;
  return false;
}

}  // namespace

std::string last_check_date_text(const SharedBlock& b) {
  const CompanyHead head = read_company_head(b.company_file_name);
  const std::string date =
      btrt::normalise_date(btrt::trim_right(head.get(CompanyHead::last_check_date)));
  return date.empty() ? "" : btrt::date_text(date);
}

EntrySession::EntrySession(Context& c, int m, const EntryStart& s) : ctx(c), mode(m), start(s) {
  employees = EmployeeFile::open(c.block.employee_file_name);
  employee_count = static_cast<int>(std::min<std::int64_t>(employees.count(), 32767));
  ytd = YearToDateTables(employee_count);
  payroll = PayrollFile::open(c.block.payroll_file_name);
}

YearToDate year_to_date_except(PayrollFile& payroll, int employee, std::string_view payroll_date,
                               std::int64_t left_out) {
  // The same chunked pass as Process Payroll, so a full year's file is read
  // in large pieces; only this employee's entry is kept.
  if (employee < 1) return {};
  return year_to_date_pass(payroll.path(), employee, payroll_date, left_out).of(employee);
}

void run_entry(Context& ctx, int mode, const EntryStart& start) {
  auto& b = ctx.block;
  for (;;) {
    const std::string kept = b.payroll_date;
    if (mode != entry_mode::modify && !b.today_date.empty()) b.payroll_date = b.today_date;
    const char* id = mode == entry_mode::process ? "C.1.0" : "C.2.0";
    const std::string answer =
        btrt::payroll_date_entry(ctx.ui, id, b.version, b.payroll_date, tax_tables_year);
    b.key = answer;
    if (answer.empty()) {
      b.payroll_date = kept;
      return;
    }
    if (answer == "\x1b") return;

    EntrySession s(ctx, mode, start);
    if (mode == entry_mode::modify) {
      paycheck_selection(s);
      continue;  // Esc in the selection goes back to the date
    }
    s.ytd = computing_totals(ctx.ui, b, b.payroll_file_name, s.employee_count);
    employee_selection(s);
    s.payroll.sync();
    // A run left without a paycheck on its date (a wrong date tried, say)
    // leaves no last check date that no check stands behind.
    if (any_paycheck_on_date(s)) write_last_check_date(b);
    return;
  }
}

}  // namespace bt::btcp
