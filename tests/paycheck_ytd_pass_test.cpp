// The year-to-date pass over payroll files, its "Computing Totals..." screen,
// and a paycheck computed over the fixture files down to its stored bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#include "btrt/virtual_terminal.h"
#include "compute/computing_totals.h"
#include "compute/paycheck.h"
#include "compute/ytd_pass.h"
#include "test_util.h"

namespace bt::btcp {
namespace {

using P = PayrollRecord;
using test::bytes_of;
using test::copy_fixture;
using test::TempDir;

PayrollRecord paycheck(int employee, const char* date, float gross, float cafeteria = 0,
                       float fringe = 0, float ss = 0, float medicare = 0) {
  PayrollRecord r = PayrollRecord::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(employee));
  r.set(P::check_date, date);
  r.set(P::gross_pay, gross);
  r.set(P::cafeteria_plan, cafeteria);
  r.set(P::fringe_benefits, fringe);
  r.set(P::social_security_withheld, ss);
  r.set(P::medicare_withheld, medicare);
  return r;
}

void write_file(const std::string& path, const std::vector<PayrollRecord>& records) {
  std::vector<std::uint8_t> bytes;
  for (const PayrollRecord& r : records) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  test::write_bytes(path, bytes);
}

// Three employees over three pay days, with every kind of record the pass
// must leave out.
std::vector<PayrollRecord> year_so_far() {
  PayrollRecord deleted = paycheck(2, "01-04-1991", 999);
  deleted.mark_deleted(P::deleted_from_menu);
  PayrollRecord abandoned = paycheck(1, "01-11-1991", 999);
  abandoned.mark_deleted(P::deleted_on_screen);
  return {
      paycheck(1, "01-04-1991", 500, 20, 5, 30.0f, 7.0f),
      paycheck(2, "01-04-1991", 300, 0, 0, 18.6f, 4.35f),
      deleted,
      paycheck(1, "01-11-1991", 500, 20, 5, 30.0f, 7.0f),
      abandoned,
      paycheck(3, "01-11-1991", 1000.25f, 0, 10, 62.0f, 14.5f),
      paycheck(0, "01-11-1991", 777),   // no employee
      paycheck(9, "01-11-1991", 777),   // beyond the employee file
      paycheck(-3, "01-11-1991", 777),  // no employee either
      paycheck(2, "01-18-1991", 300),   // after the payroll date
      paycheck(2, "02-01-1991", 300),
  };
}

TEST(YearToDatePass, SumsEachEmployeeUpToThePayrollDate) {
  TempDir dir;
  const std::string path = dir.file("PAYROLL.DAT");
  write_file(path, year_so_far());
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, pass_chunk_records}) {
    btrt::File f = btrt::File::open(path, btrt::File::Mode::read_only);
    const YearToDateTables t = year_to_date_pass(f, 3, "01-11-1991", chunk);
    SCOPED_TRACE("chunk of " + std::to_string(chunk));
    ASSERT_EQ(t.employee_count(), 3);
    EXPECT_DOUBLE_EQ(t.of(1).fica_wages, 970);
    EXPECT_DOUBLE_EQ(t.of(1).gross, 1000);
    EXPECT_EQ(t.of(1).cafeteria, 40.0f);
    EXPECT_EQ(t.of(1).fica_withheld, 74.0f);
    EXPECT_DOUBLE_EQ(t.of(2).fica_wages, 300);
    EXPECT_EQ(t.of(2).fica_withheld, 18.6f + 4.35f);
    EXPECT_DOUBLE_EQ(t.of(3).fica_wages, 1010.25);
    EXPECT_DOUBLE_EQ(t.of(3).gross, 1000.25);
    EXPECT_EQ(t.mark(1), "*");
    EXPECT_EQ(t.mark(2), "");  // its paychecks are of other dates
    EXPECT_EQ(t.mark(3), "*");
    EXPECT_DOUBLE_EQ(t.of(0).gross, 0);
    EXPECT_DOUBLE_EQ(t.of(4).gross, 0);
  }
}

TEST(YearToDatePass, LeavesOutThePaycheckBeingModified) {
  TempDir dir;
  const std::string path = dir.file("PAYROLL.DAT");
  write_file(path, year_so_far());
  // Record 4 is employee 1's paycheck of 01-11-1991: without it only the
  // first week counts, and the mark of that date goes with it.
  const YearToDateTables t = year_to_date_pass(path, 3, "01-11-1991", 4);
  EXPECT_DOUBLE_EQ(t.of(1).gross, 500);
  EXPECT_FALSE(t.marked(1));
  EXPECT_DOUBLE_EQ(t.of(3).gross, 1000.25);
}

TEST(YearToDatePass, DatesCompareAsText) {
  TempDir dir;
  const std::string path = dir.file("PAYROLL.DAT");
  write_file(path, {paycheck(1, "01-15-1991", 100), paycheck(1, "01-15-1990", 10),
                    paycheck(1, "01-16-1991", 1000), paycheck(1, "12-31-1990", 10000)});
  // "12-31-1990" sorts after "01-15-1991" and is left out; "01-15-1990"
  // sorts before it and counts.
  EXPECT_DOUBLE_EQ(year_to_date_pass(path, 1, "01-15-1991").of(1).gross, 110);
  EXPECT_DOUBLE_EQ(year_to_date_pass(path, 1, "12-31-1991").of(1).gross, 11110);
}

TEST(YearToDatePass, ShortFilesAndOddRecords) {
  TempDir dir;
  const std::string path = dir.file("PAYROLL.DAT");
  EXPECT_DOUBLE_EQ(year_to_date_pass(path, 2, "01-11-1991").of(1).gross, 0);  // no file yet

  // A record cut after its gross pay counts (its missing bytes as zeros);
  // fewer than half a record's bytes do not make a record.
  const PayrollRecord r = paycheck(1, "01-04-1991", 250, 0, 7, 0, 0);
  std::vector<std::uint8_t> bytes(r.bytes.begin(), r.bytes.end());
  bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.begin() + 170);
  test::write_bytes(path, bytes);
  YearToDateTables t = year_to_date_pass(path, 2, "01-11-1991");
  EXPECT_DOUBLE_EQ(t.of(1).gross, 500);
  EXPECT_DOUBLE_EQ(t.of(1).fica_wages, 514);  // the fringe at 146 came in too

  bytes.resize(213 + 100);
  test::write_bytes(path, bytes);
  EXPECT_DOUBLE_EQ(year_to_date_pass(path, 2, "01-11-1991").of(1).gross, 250);

  // A date whose month reads 13 in another form is deleted all the same; an
  // unreadable amount counts as 0.
  PayrollRecord odd = paycheck(1, " 13-1-1991", 40);
  PayrollRecord nan = paycheck(2, "01-04-1991", std::numeric_limits<float>::quiet_NaN());
  write_file(path, {odd, nan, paycheck(2, "01-04-1991", 8)});
  t = year_to_date_pass(path, 2, "01-11-1991");
  EXPECT_DOUBLE_EQ(t.of(1).gross, 0);
  EXPECT_DOUBLE_EQ(t.of(2).gross, 8);
}

TEST(YearToDatePass, QuarterlyNoticeMonths) {
  for (int m = 1; m <= 12; ++m) {
    char date[11];
    std::snprintf(date, sizeof date, "%02d-15-1991", m);
    EXPECT_EQ(quarterly_reports_due(date), m == 1 || m == 4 || m == 7 || m == 10) << date;
  }
}

// Keeps the screen as it was each time the pass showed it.
struct ShowingTerminal : btrt::VirtualTerminal {
  std::vector<std::string> shown;
  void present() override { shown.push_back(snapshot()); }
};

TEST(YearToDatePass, ComputingTotalsScreen) {
  TempDir dir;
  const std::string path = dir.file("PAYROLL.DAT");
  write_file(path, year_so_far());
  SharedBlock b;
  b.version = "4.00j";
  for (const char* date : {"04-05-1991", "05-03-1991"}) {
    ShowingTerminal term;
    btrt::Ui ui(term, b.colours);
    b.payroll_date = date;
    const YearToDateTables t = computing_totals(ui, b, path, 3);
    EXPECT_DOUBLE_EQ(t.of(1).gross, 1000);
    ASSERT_EQ(term.shown.size(), 2u);
    const std::string& during = term.shown[0];
    EXPECT_NE(during.find("Screen C.1.1"), std::string::npos);
    EXPECT_EQ(term.row_text(10).substr(29, 19), std::string(19, ' '));
    const bool april = date[1] == '4';
    EXPECT_EQ(during.find("Computing Totals...") != std::string::npos, true);
    EXPECT_EQ(term.row_text(12).substr(21, 36) == "Quarterly Reports are due this month", april)
        << date;
    EXPECT_EQ(term.shown[1].find("Computing Totals..."), std::string::npos);
  }
}

// The fixture files: employee 1 (married, 2 allowances, lives in Brooklyn
// NY, 5.00 additional federal and 2.50 additional state withholding,
// cafeteria 10.00, deductions 1.50, 2.00, 0 and 4.00, 401(K) 3%) has one
// paycheck of 415.63 on 01-15-1991, plus a record cut short; employee 3's
// paycheck of that date has an unreadable gross pay.
TEST(PaycheckOnFixtureFiles, PassThenComputationStoresTheRecord) {
  TempDir dir;
  const std::string payroll_path = copy_fixture(dir, "payroll.dat");
  const std::string employee_path = copy_fixture(dir, "employees.dat");
  auto employees = EmployeeFile::open(employee_path, btrt::File::Mode::read_only);
  auto payroll = PayrollFile::open(payroll_path, btrt::File::Mode::read_write);
  ASSERT_EQ(payroll.count(), 3);

  const YearToDateTables same_day = year_to_date_pass(payroll_path, 3, "01-15-1991");
  EXPECT_EQ(same_day.mark(1), "*");
  EXPECT_EQ(same_day.mark(3), "*");
  EXPECT_DOUBLE_EQ(same_day.of(3).gross, 0);

  SharedBlock b;
  b.company_state = "TX";
  b.pay_periods = 52;
  b.k401_option = "1";
  b.sdi_employee_rate = 0.5f;
  b.sdi_wage_base = 800;
  b.state_rate2 = 1.0f;
  b.ui_employee_wage_base = 7000;
  b.payroll_date = "01-22-1991";
  const YearToDateTables ytd = year_to_date_pass(payroll_path, 3, b.payroll_date);
  EXPECT_DOUBLE_EQ(ytd.of(1).gross, static_cast<double>(415.63f));
  EXPECT_EQ(ytd.mark(1), "");

  // The new paycheck as the entry screen stores it before computing.
  const std::vector<std::uint8_t> before = bytes_of(payroll_path);
  PayrollRecord r = PayrollRecord::blank();
  r.set(P::employee_record_number, std::int16_t{1});
  r.set(P::check_date, "01-22-1991");
  r.set(P::social_security_number, "123-45-6789");
  r.set(P::check_written, "N");
  r.set(P::reserved_flag1, "N");
  r.set(P::reserved_flag2, "N");
  r.set(P::regular_hours, 40.0f);
  r.set(P::overtime_hours, 2.5f);
  r.set(P::regular_rate, 9.5f);
  r.set(P::overtime_rate, 14.25f);
  r.set(P::piece_rate, 0.25f);
  r.set(P::cafeteria_plan, 10.0f);
  r.set(P::deduction1, 1.5f);
  r.set(P::deduction2, 2.0f);
  r.set(P::deduction4, 4.0f);
  r.set(P::state_code, "TX");
  r.set(P::regular_pay, 380.0f);
  r.set(P::overtime_pay, 35.63f);
  r.set(P::gross_pay, 415.63f);
  r.set(P::pay_periods, std::int16_t{52});
  r.bytes[154] = 0x7E;  // undefined bytes stay as they are
  r.bytes[207] = 0x42;
  const std::int64_t n = payroll.append(r);
  ASSERT_EQ(n, 4);

  ASSERT_TRUE(compute_stored_paycheck(payroll, n, employees, b, ytd, entry_mode::process, b.pay_periods));

  PayrollRecord expected = r;
  expected.set(P::k401_plan, 12.47f);                 // 3% of 415.63
  expected.set(P::social_security_withheld, 25.15f);  // 405.63 x 6.2%
  expected.set(P::medicare_withheld, 5.88f);          // 405.63 x 1.45%
  // Taxable 393.16 a week: (20444.32 - 4300 - 3550) x 15% / 52 + 5.00
  expected.set(P::federal_tax, 41.33f);
  expected.set(P::state_tax, 2.5f);      // Texas: the additional withholding
  expected.set(P::employee_sdi, 1.92f);  // 821.26 to date crosses 800: 384.37 x 0.5%
  expected.set(P::employee_ui, 4.06f);   // 405.63 x 1%
  expected.set(P::weeks_worked, 1.0f);
  expected.set(P::total_taxes, 80.84f);
  expected.set(P::total_deductions, 29.97f);
  expected.set(P::net_pay, 304.82f);
  const PayrollRecord stored = payroll.read(n);
  for (std::size_t i = 0; i < P::size; ++i)
    EXPECT_EQ(stored.bytes[i], expected.bytes[i]) << "byte " << i;

  // The records before it are untouched, byte for byte (the short third
  // record reads on into the zeros the append wrote before record 4).
  const std::vector<std::uint8_t> after = bytes_of(payroll_path);
  ASSERT_EQ(after.size(), 4u * 213);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));

  // A deleted record and a record of no employee are left as they are.
  PayrollRecord gone = r;
  gone.mark_deleted(P::deleted_from_menu);
  payroll.write(2, gone);
  PayrollRecord nobody = r;
  nobody.set(P::employee_record_number, std::int16_t{4});
  payroll.write(3, nobody);
  EXPECT_FALSE(compute_stored_paycheck(payroll, 2, employees, b, ytd, entry_mode::modify, b.pay_periods));
  EXPECT_FALSE(compute_stored_paycheck(payroll, 3, employees, b, ytd, entry_mode::modify, b.pay_periods));
  EXPECT_EQ(payroll.read(2), gone);
  EXPECT_EQ(payroll.read(3), nobody);
}

}  // namespace
}  // namespace bt::btcp
