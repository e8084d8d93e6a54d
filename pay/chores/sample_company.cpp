// Generating a large company. The payroll file is written in large blocks;
// the figures are simple but consistent, so that a check of the company
// finds nothing.
#include "pay/chores/sample_company.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "btrt/file.h"
#include "btrt/util.h"
#include "pay/chores/init.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"

namespace bt::pay {
namespace {

// Paychecks gathered in memory before each write to the payroll file.
constexpr std::size_t block_records = 4096;

// Friday k (from 0) of 1991 as MM-DD-YYYY; past the year the dates go on
// into 1992.
std::string friday(int k) {
  static constexpr int days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // day starts as a day count from January 1, 1991, whose first Friday is the 4th, and the loop
  // takes off whole months until the rest fits. For k = 4 it is 32, less 31 for January:
  // 02-01-1991. For k = 52 it is 368, less the 365 days of 1991: 01-03-1992.
  int day = 4 + 7 * k, month = 0, year = 1991;
  for (;;) {
    // Every fourth year is enough of a leap year rule for the years near 1991; February 1992 gets
    // 29 days.
    int len = days_in[month] + (month == 1 && year % 4 == 0 ? 1 : 0);
    if (day <= len) break;
    day -= len;
    if (++month == 12) {
      month = 0;
      ++year;
    }
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", month + 1, day, year);
  return buf;
}

// Everything that varies is worked out from n, so the same number gives the same employee each
// time. The number is stored in 16 bits, which limits n to 32,767.
EmployeeRecord employee(int n) {
  using E = EmployeeRecord;
  E r = E::blank();
  char text[32];
  r.set(E::employee_number, static_cast<std::int16_t>(n));
  std::snprintf(text, sizeof text, "Sample%05d", n);
  r.set(E::last_name, text);
  r.set(E::first_name, "Pat");
  // The number is split over the last two groups, so each n has its own: 12345 gives 900-01-2345.
  std::snprintf(text, sizeof text, "900-%02d-%04d", n / 10000, n % 10000);
  r.set(E::social_security_number, text);
  r.set(E::street_address, "1 Main Street");
  r.set(E::city, "NEW YORK");
  r.set(E::state_code, "NY");
  r.set(E::zip_code, "10001");
  // Twenty rates from 5.00 to 14.50 in steps of a half, which a float holds exactly; employee 7
  // gets 8.50.
  r.set(E::regular_rate, 5.0f + static_cast<float>(n % 20) * 0.5f);
  r.set(E::deduction1, 10.0f);
  r.set(E::pay_frequency, std::int16_t{52});
  r.set(E::fica_exemption, "0");
  r.set(E::unemployment_code, "0");
  r.set(E::status, "1");
  r.set(E::federal_allowances, static_cast<std::int16_t>(n % 4));
  r.set(E::state_allowances, static_cast<std::int16_t>(n % 4));
  r.set(E::advance_eic, "0");
  r.set(E::federal_marital_status, n % 2 ? "M" : "S");
  r.set(E::state_filing_status, n % 2 ? "M" : "S");
  r.set(E::hire_date, "850101");
  return r;
}

PayrollRecord paycheck(const EmployeeRecord& e, int n, const std::string& date) {
  using P = PayrollRecord;
  using E = EmployeeRecord;
  auto cents = [](double v) { return static_cast<float>(btrt::round_cents(v)); };
  P r = P::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(n));
  r.set(P::check_date, date);
  r.set(P::social_security_number, e.get(E::social_security_number));
  r.set(P::check_written, "Y");
  r.set(P::reserved_flag1, "N");
  r.set(P::reserved_flag2, "N");
  const float rate = e.get(E::regular_rate);
  const float hours = 40, overtime = static_cast<float>(n % 5);
  r.set(P::regular_hours, hours);
  r.set(P::overtime_hours, overtime);
  r.set(P::regular_rate, rate);
  r.set(P::overtime_rate, cents(rate * 1.5));
  const float regular = cents(double{hours} * rate);
  // Uses the overtime rate as stored, already rounded, so hours times the rate on the record gives
  // the pay on the record.
  const float overtime_pay = cents(double{overtime} * r.get(P::overtime_rate));
  r.set(P::regular_pay, regular);
  r.set(P::overtime_pay, overtime_pay);
  const float gross = cents(double{regular} + overtime_pay);
  r.set(P::gross_pay, gross);
  const float federal = cents(gross * 0.12), state = cents(gross * 0.04), ss = cents(gross * 0.062),
              medicare = cents(gross * 0.0145), sdi = cents(std::min(0.60, gross * 0.005));
  r.set(P::federal_tax, federal);
  r.set(P::state_tax, state);
  r.set(P::social_security_withheld, ss);
  r.set(P::medicare_withheld, medicare);
  r.set(P::employee_sdi, sdi);
  // Adds the rounded taxes rather than taking one percentage of the gross, which could differ from
  // their sum by a cent or more.
  const float taxes = cents(double{federal} + state + ss + medicare + sdi);
  r.set(P::total_taxes, taxes);
  const float deduction = e.get(E::deduction1);
  r.set(P::deduction1, deduction);
  r.set(P::total_deductions, deduction);
  r.set(P::net_pay, cents(double{gross} - deduction - taxes));
  r.set(P::weeks_worked, 1.0f);
  r.set(P::state_code, "NY");
  r.set(P::pay_periods, std::int16_t{52});
  return r;
}

}  // namespace

// The company is set up first; its employee file is then replaced whole and its payroll file
// filled from the start.
void write_sample_company(const std::string& dir, int employees, int paychecks) {
  InitOptions o;
  o.name = "Sample Company";
  init_company(dir, o);

  std::vector<EmployeeRecord> staff;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(employees) * EmployeeRecord::size);
  for (int n = 1; n <= employees; ++n) {
    // Kept in memory because every paycheck takes its rate, deduction and social security number
    // from here; employee n is at index n - 1.
    staff.push_back(employee(n));
    bytes.insert(bytes.end(), staff.back().bytes.begin(), staff.back().bytes.end());
  }
  btrt::write_file_atomic(dir + "/EMPLOYEE.DAT", bytes);

  btrt::File f = btrt::File::open(dir + "/PAYROLL.DAT", btrt::File::Mode::read_write);
  std::vector<std::uint8_t> block;
  block.reserve(block_records * PayrollRecord::size);
  std::uint64_t at = 0;
  // Writes the block at the running byte offset and moves the offset past it. clear() keeps the
  // memory, so the one reserve above serves every block.
  auto flush = [&] {
    f.write_at(at, block);
    at += block.size();
    block.clear();
  };
  // Dates are the outer loop, giving the whole staff one date before the next begins.
  for (int k = 0; k < paychecks; ++k) {
    const std::string date = friday(k);
    for (int n = 1; n <= employees; ++n) {
      PayrollRecord r = paycheck(staff[static_cast<std::size_t>(n - 1)], n, date);
      block.insert(block.end(), r.bytes.begin(), r.bytes.end());
      if (block.size() >= block_records * PayrollRecord::size) flush();
    }
  }
  // Writes what is left after the last full block; 10 employees with 52 paychecks make 520
  // records, all written here.
  flush();
  f.sync();
}

}  // namespace bt::pay
