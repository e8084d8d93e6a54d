// The year-to-date pass and its "Computing Totals..." screen.
#include "compute/ytd_pass.h"

#include <algorithm>
#include <span>

#include "btrt/screen.h"
#include "shared/payroll_record.h"

namespace bt::btcp {
namespace {

// Chunks are read straight into records: a record is its 213 bytes.
static_assert(sizeof(PayrollRecord) == PayrollRecord::size);

std::string_view check_date_of(const PayrollRecord& r) {
  return {reinterpret_cast<const char*>(r.bytes.data() + PayrollRecord::check_date.offset),
          PayrollRecord::check_date.width};
}

// The month of a check date; the plain "MM-" form is read without making a
// text of it, any other form the way every reader reads it.
int month_of(const PayrollRecord& r, std::string_view date) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(date[0]) && digit(date[1]) && date[2] == '-')
    return (date[0] - '0') * 10 + (date[1] - '0');
  return r.month();
}

}  // namespace

YearToDateTables::YearToDateTables(int employee_count)
    : entries_(static_cast<std::size_t>(std::max(employee_count, 0))) {}

YearToDate YearToDateTables::of(int employee) const {
  if (employee < 1 || employee > employee_count()) return {};
  return entries_[static_cast<std::size_t>(employee - 1)].totals;
}

bool YearToDateTables::marked(int employee) const {
  if (employee < 1 || employee > employee_count()) return false;
  return entries_[static_cast<std::size_t>(employee - 1)].marked;
}

void YearToDateTables::set_mark(int employee) {
  if (employee < 1 || employee > employee_count()) return;
  entries_[static_cast<std::size_t>(employee - 1)].marked = true;
}

void YearToDateTables::add(int employee, float gross, float cafeteria, float fringe,
                           float social_security, float medicare) {
  if (employee < 1 || employee > employee_count()) return;
  YearToDate& t = entries_[static_cast<std::size_t>(employee - 1)].totals;
  // The double sums take each single as it is; the single sums stay single.
  t.fica_wages = t.fica_wages + gross - cafeteria + fringe;
  t.gross = t.gross + gross;
  t.cafeteria = t.cafeteria + cafeteria;
  t.fica_withheld = t.fica_withheld + social_security + medicare;
}

YearToDateTables year_to_date_pass(btrt::File& payroll, int employee_count,
                                   std::string_view payroll_date, std::size_t chunk_records,
                                   std::int64_t left_out) {
  YearToDateTables tables(employee_count);
  const std::int64_t count = record_count(payroll.length(), PayrollRecord::size);
  scan_records<PayrollRecord>(
      payroll, 1, count,
      [&](std::int64_t n, const PayrollRecord& r) {
        if (n == left_out) return true;
        const std::string_view date = check_date_of(r);
        if (month_of(r, date) == 13) return true;
        const int c = date.compare(payroll_date);
        if (c > 0) return true;
        const int e = r.get(PayrollRecord::employee_record_number);
        if (e < 1 || e > employee_count) return true;
        tables.add(e, r.get(PayrollRecord::gross_pay), r.get(PayrollRecord::cafeteria_plan),
                   r.get(PayrollRecord::fringe_benefits),
                   r.get(PayrollRecord::social_security_withheld),
                   r.get(PayrollRecord::medicare_withheld));
        if (c == 0) tables.set_mark(e);
        return true;
      },
      // A small file needs no buffer of a full chunk.
      static_cast<std::size_t>(std::clamp<std::int64_t>(
          count, 1, static_cast<std::int64_t>(std::max<std::size_t>(chunk_records, 1)))));
  return tables;
}

YearToDateTables year_to_date_pass(const std::string& payroll_path, int employee_count,
                                   std::string_view payroll_date, std::int64_t left_out) {
  if (!btrt::file_exists(payroll_path)) return YearToDateTables(employee_count);
  btrt::File f = btrt::File::open(payroll_path, btrt::File::Mode::read_only);
  return year_to_date_pass(f, employee_count, payroll_date, pass_chunk_records, left_out);
}

bool quarterly_reports_due(std::string_view payroll_date) {
  const double month = field_value(payroll_date.substr(0, payroll_date.find('-')));
  return month == 1 || month == 4 || month == 7 || month == 10;
}

YearToDateTables computing_totals(btrt::Ui& ui, const SharedBlock& block,
                                  const std::string& payroll_path, int employee_count) {
  const int text = block.colours.text_colour;
  ui.cls();
  btrt::screen_title(ui, text, block.version, "C.1.1");
  btrt::text_at(ui, "Computing Totals...", 10, 30, text);
  if (quarterly_reports_due(block.payroll_date))
    btrt::text_at(ui, "Quarterly Reports are due this month", 12, 22, block.colours.notice_colour);
  ui.term.present();
  YearToDateTables tables = year_to_date_pass(payroll_path, employee_count, block.payroll_date);
  btrt::text_at(ui, std::string(79, ' '), 10, 1, text);
  ui.term.present();
  return tables;
}

}  // namespace bt::btcp
