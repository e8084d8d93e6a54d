// The run reads the employee file once and the payroll file once (the
// year-to-date pass), so that a company of any size is paid in one pass.
#include "pay/chores/pay_run_day.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "btrt/file.h"
#include "btrt/util.h"
#include "compute/new_paycheck.h"
#include "compute/paycheck.h"
#include "compute/ytd_pass.h"
#include "pay/chores/csv.h"
#include "shared/employee_record.h"
#include "shared/pay_run_journal.h"
#include "shared/payroll_record.h"
#include "shared/record_file.h"

namespace bt::pay {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

// Problems past this number are counted but not listed: 23 of them give 20 lines and "... and 3
// more."
constexpr std::size_t listed_problems = 20;

// Gathers the faults of one hours file, so that a single refusal can name many of them. read_hours
// adds as it goes and calls refuse_if_any at the points where going on would make no sense.
class Problems {
 public:
  explicit Problems(std::string source) : source_(std::move(source)) {}
  void add(std::size_t line, std::size_t column, const std::string& name, const std::string& why) {
    // Counted before the limit is looked at, so that the total stays right when the line itself is
    // dropped.
    ++count_;
    if (lines_.size() >= listed_problems) return;
    std::string at = source_ + " line " + std::to_string(line);
    // Columns are numbered from 1; column 0 stands for a problem of the whole line, which then
    // names no column.
    if (column > 0) at += ", column " + std::to_string(column) + " (" + name + ")";
    lines_.push_back(shown_in_message(at + ": " + why));
  }
  void refuse_if_any() const {
    if (count_ == 0) return;
    std::string text;
    for (const auto& l : lines_) text += l + "\n";
    if (count_ > lines_.size())
      text += "... and " + std::to_string(count_ - lines_.size()) + " more.\n";
    text += "Nothing was written: the hours file is refused as a whole.";
    throw ChoreRefused(text);
  }

 private:
  std::string source_;
  std::vector<std::string> lines_;
  std::size_t count_ = 0;
};

// Decides who may be paid without a row in the hours file: a pay frequency of 360 or an annual
// salary above zero is enough.
bool is_salaried(const EmployeeRecord& e) {
  return e.get(E::pay_frequency) == 360 || e.get(E::annual_salary) > 0;
}

std::string name_of(const EmployeeRecord& e) {
  std::string name = btrt::trim_right(e.get(E::last_name));
  const std::string first = btrt::trim_right(e.get(E::first_name));
  if (!first.empty()) name += ", " + first;
  return name;
}

}  // namespace

// Every row checked before anything is computed: one bad value refuses the
// whole file.
std::map<int, HoursRow> read_hours(std::string_view text, const std::string& source,
                                   const std::vector<EmployeeRecord>& employees) {
  std::vector<CsvRow> rows;
  try {
    rows = parse_csv(text);
  } catch (const CsvError& e) {
    throw ChoreRefused(source + ": " + e.what() +
                       "\nNothing was written: the hours file is refused as a whole.");
  }
  Problems problems(source);
  if (rows.empty()) {
    problems.add(1, 0, "", "the file is empty; its first line names the columns");
    // Throws here without fail, a problem having just been added, so rows.front() below has a row
    // to give.
    problems.refuse_if_any();
  }
  const CsvRow& header = rows.front();
  // One past the last column means that no employee_number column has been found yet.
  std::size_t number_at = header.cells.size();
  // The column each cell goes to, by position. The entry of employee_number stays null, and the
  // row loop passes over it.
  std::vector<const Column*> columns(header.cells.size(), nullptr);
  for (std::size_t c = 0; c < header.cells.size(); ++c) {
    const std::string& name = header.cells[c];
    bool seen = false;
    // Only the cells to the left are compared, so the first use of a name stands and each later
    // one is reported.
    for (std::size_t k = 0; k < c; ++k) seen = seen || header.cells[k] == name;
    if (seen) {
      problems.add(header.line, c + 1, name, "the column is named twice");
    } else if (name == "employee_number") {
      number_at = c;
    } else if (const Column* col = find_column(hours_columns(), name)) {
      columns[c] = col;
    } else {
      problems.add(header.line, c + 1, name,
                   "there is no such column; the columns are employee_number, " +
                       column_names(hours_columns()));
    }
  }
  if (number_at == header.cells.size())
    problems.add(header.line, 0, "", "there is no employee_number column");
  // The rows are read by the header's positions, so a bad header ends the check here; without an
  // employee_number column, number_at would index past the end of every row.
  problems.refuse_if_any();

  const int count = static_cast<int>(employees.size());
  std::map<int, HoursRow> out;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const CsvRow& row = rows[i];
    // A row of another length can't be matched to the header's columns, so none of its cells are
    // looked at.
    if (row.cells.size() != header.cells.size()) {
      problems.add(row.line, 0, "",
                   "the row has " + std::to_string(row.cells.size()) + " values; the header " +
                       std::to_string(header.cells.size()));
      continue;
    }
    const std::string& number_text = row.cells[number_at];
    // The bounds let the number fit the std::int16_t taken from it below, and the lower one keeps
    // employee - 1 from going under zero.
    const Checked n =
        check_cell(Column{"employee_number", std::monostate{}, whole(1, 32767)}, number_text);
    if (!n.ok()) {
      problems.add(row.line, number_at + 1, "employee_number", n.why);
      continue;
    }
    const int employee = std::get<std::int16_t>(n.value);
    // The comparison with count comes first, since the two tests after it index the employees.
    if (employee > count || employees[employee - 1].is_empty() ||
        employees[employee - 1].is_deleted()) {
      problems.add(row.line, number_at + 1, "employee_number",
                   "there is no employee " + std::to_string(employee));
      continue;
    }
    // The first row of an employee is the one kept, and its line is named in the message. A row
    // with bad values is still entered in out, so a second row for that employee is noticed too.
    if (auto it = out.find(employee); it != out.end()) {
      problems.add(row.line, number_at + 1, "employee_number",
                   "employee " + std::to_string(employee) + " has a row already, on line " +
                       std::to_string(it->second.line));
      continue;
    }
    HoursRow hours{row.line, {}};
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      if (!columns[c]) continue;
      const Checked v = check_cell(*columns[c], row.cells[c]);
      if (!v.ok()) {
        problems.add(row.line, c + 1, columns[c]->name, v.why);
        // Only this cell is given up; the rest of the row is still checked, so that one refusal
        // shows all its bad values.
        continue;
      }
      hours.items.emplace_back(std::get<SingleField>(columns[c]->field), std::get<float>(v.value));
    }
    out.emplace(employee, std::move(hours));
  }
  problems.refuse_if_any();
  return out;
}

namespace {

std::string money(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", btrt::round_cents(v));
  return text;
}

}  // namespace

// Made at the first call and kept for the life of the program, so the pointers read_hours takes to
// its elements stay good. Each column must be a single: read_hours takes the field as a
// SingleField and the value as a float, and std::get throws for another type.
const std::vector<Column>& hours_columns() {
  static const std::vector<Column> columns = {
      BT_COLUMN(P, regular_hours, signed_amount()),
      BT_COLUMN(P, overtime_hours, signed_amount()),
      BT_COLUMN(P, pieces, signed_amount()),
      BT_COLUMN(P, tips, signed_amount()),
      BT_COLUMN(P, other_earnings1, signed_amount()),
      BT_COLUMN(P, other_earnings2, signed_amount()),
      BT_COLUMN(P, non_taxable_pay, signed_amount()),
      BT_COLUMN(P, fringe_benefits, signed_amount()),
      BT_COLUMN(P, meals_furnished, signed_amount()),
      BT_COLUMN(P, deduction5, signed_amount()),
      BT_COLUMN(P, deduction6, signed_amount()),
      BT_COLUMN(P, advance_wages, signed_amount()),
      BT_COLUMN(P, advance_tips, signed_amount()),
  };
  return columns;
}

// Everything is computed in memory first and written only at the end, so a refusal or a dry run
// leaves the files alone. The block is a copy, and the date and periods set in it stay within the
// run.
PayRunResult run_pay_day(const CompanyFiles& files, SharedBlock block,
                         const PayRunRequest& request) {
  PayRunResult result;
  result.date = request.date;
  result.dry_run = request.dry_run;

  std::vector<EmployeeRecord> employees = read_all_records<EmployeeRecord>(files.employee);
  // Employee numbers go up to 32767, the same bound read_hours sets; records past it get no
  // paycheck.
  if (employees.size() > 32767) employees.resize(32767);
  const int count = static_cast<int>(employees.size());
  std::map<int, HoursRow> hours;
  if (request.hours) hours = read_hours(*request.hours, request.hours_name, employees);

  // The block as Process Payroll holds it for a new paycheck of the date.
  block.payroll_date = request.date;
  // Taken before the loop, which overwrites block.pay_periods for every employee paid. A setting
  // of zero or less counts as 52.
  const std::int16_t company_periods = block.pay_periods > 0 ? block.pay_periods : 52;
  const std::string company_state = block.company_state;

  const btcp::YearToDateTables ytd = btcp::year_to_date_pass(files.payroll, count, request.date);
  std::uint64_t offset = 0;
  // The record number of the first new paycheck. With no payroll file it is 1 at offset 0; with
  // 250 records it is 251 at offset 250 * P::size.
  std::int64_t next = 1;
  if (btrt::file_exists(files.payroll)) {
    auto payroll = PayrollFile::open(files.payroll, btrt::File::Mode::read_only);
    next = payroll.count() + 1;
    offset = static_cast<std::uint64_t>(next - 1) * P::size;
  }

  PayRunJournal journal;
  journal.offset = offset;
  journal.last_check_date = btrt::date_text(request.date);
  for (int n = 1; n <= count; ++n) {
    const EmployeeRecord& e = employees[n - 1];
    // Empty and deleted records are no employees, so they aren't listed as left out either. From
    // here on the first test that fails gives the one reason reported.
    if (e.is_empty() || e.is_deleted()) continue;
    const auto row = hours.find(n);
    auto leave_out = [&](std::string reason) {
      result.left_out.push_back({n, name_of(e), std::move(reason)});
    };
    if (e.get(E::status) != "1") {
      leave_out("inactive");
      continue;
    }
    // Lets a run be repeated for the same date: those already paid are left out, even with a row
    // in the hours file.
    if (ytd.marked(n)) {
      leave_out("already has a paycheck for " + request.date);
      continue;
    }
    // A salaried employee needs no row, but the items of one that is given are used below all the
    // same.
    if (!is_salaried(e) && row == hours.end()) {
      leave_out(request.hours ? "paid by the hour or piece, and the hours file has no row"
                              : "paid by the hour or piece, and no hours file was given");
      continue;
    }
    const std::int16_t code = e.get(E::pay_frequency);
    const int mode = code == 360 ? btcp::entry_mode::process_360 : btcp::entry_mode::process;
    const std::int16_t periods = btcp::employee_pay_periods(code, company_periods);
    block.pay_periods = periods;
    PayrollRecord r = btcp::new_paycheck(block, e, n, periods, company_state);
    // The items go in between the two steps: after new_paycheck, so that they replace what it
    // filled in, and before finished_paycheck, so that the pay and taxes are worked out from them.
    if (row != hours.end())
      for (const auto& [field, value] : row->second.items) r.set(field, value);
    r = btcp::finished_paycheck(r, e, block, ytd.of(n), mode, periods);
    journal.paychecks.push_back(r);
    // next moves on only for a paycheck put in the journal, so the record numbers run without gaps
    // in the journal's order. A dry run shows the same numbers.
    PayRunPaycheck line{
        n, name_of(e), next++, r.get(P::gross_pay), r.get(P::total_taxes), r.get(P::net_pay)};
    // Each amount is rounded before it is added, so the totals agree with the lines as printed:
    // two amounts of 10.004 make 20.00, not 20.01.
    result.gross += btrt::round_cents(line.gross);
    result.taxes += btrt::round_cents(line.taxes);
    result.net += btrt::round_cents(line.net);
    result.paychecks.push_back(std::move(line));
  }
  // With no paychecks no journal is written, and the last check date isn't touched.
  if (request.dry_run || journal.paychecks.empty()) return result;

  // Journal first, flushed; then the paychecks and record 4; then the
  // journal goes. A crash between is completed by the next start.
  const std::string journal_path = pay_run_journal_path(files.payroll);
  // Outside the try on purpose: the message below says that the journal holds the paychecks, which
  // is true only once this call has returned.
  write_pay_run_journal(journal_path, journal);
  try {
    apply_pay_run(files.payroll, files.company, journal);
    // Removed only after apply_pay_run returns; if that throws, the journal stays for the next
    // start to work from.
    remove_pay_run_journal(journal_path);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string(e.what()) +
                             "\nThe run's paychecks are kept in its journal: the next start of "
                             "the package or of any pay command completes the run.");
  }
  return result;
}

void print_pay_run(const PayRunResult& result, std::ostream& out) {
  char line[128];
  out << "Pay run of " << result.date << (result.dry_run ? " (dry run: nothing written)" : "")
      << ": " << result.paychecks.size()
      << (result.paychecks.size() == 1 ? " paycheck" : " paychecks") << "\n";
  if (!result.paychecks.empty()) {
    std::snprintf(line, sizeof line, "%6s  %-30s %12s %12s %12s\n", "Emp", "Name", "Gross", "Taxes",
                  "Net");
    out << line;
    for (const auto& p : result.paychecks) {
      // The name is padded and cut to 30 characters, so a long one can't push the amounts out of
      // their columns.
      std::snprintf(line, sizeof line, "%6d  %-30.30s %12s %12s %12s\n", p.employee, p.name.c_str(),
                    money(p.gross).c_str(), money(p.taxes).c_str(), money(p.net).c_str());
      out << line;
    }
    std::snprintf(line, sizeof line, "%6s  %-30s %12s %12s %12s\n", "", "Totals",
                  money(result.gross).c_str(), money(result.taxes).c_str(),
                  money(result.net).c_str());
    out << line;
  }
  if (!result.left_out.empty()) {
    out << "Without a paycheck:\n";
    for (const auto& l : result.left_out) {
      std::snprintf(line, sizeof line, "%6d  %-30.30s ", l.employee, l.name.c_str());
      // The reason goes straight to the stream, so its length isn't bound by the line buffer.
      out << line << l.reason << "\n";
    }
  }
}

nlohmann::ordered_json pay_run_json(const PayRunResult& result) {
  // Rounded as a double, so that a float's tail doesn't show: 1234.56 held as a float widens to
  // 1234.56005859375 and goes out as 1234.56.
  auto amount = [](double v) { return btrt::round_cents(v); };
  nlohmann::ordered_json j;
  j["date"] = result.date;
  j["dry_run"] = result.dry_run;
  // Set before the loop so that a run without paychecks still has the member, as an empty array;
  // left_out is treated alike.
  j["paychecks"] = nlohmann::ordered_json::array();
  for (const auto& p : result.paychecks)
    j["paychecks"].push_back({{"employee", p.employee},
                              {"name", p.name},
                              {"record", p.record},
                              {"gross", amount(p.gross)},
                              {"taxes", amount(p.taxes)},
                              {"net", amount(p.net)}});
  j["totals"] = {{"paychecks", result.paychecks.size()},
                 {"gross", amount(result.gross)},
                 {"taxes", amount(result.taxes)},
                 {"net", amount(result.net)}};
  j["left_out"] = nlohmann::ordered_json::array();
  for (const auto& l : result.left_out)
    j["left_out"].push_back({{"employee", l.employee}, {"name", l.name}, {"reason", l.reason}});
  return j;
}

}  // namespace bt::pay
