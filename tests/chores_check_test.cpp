// The company check: a clean generated company, each kind of damage found
// and named, deleted paychecks left alone, and a file that cannot be read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "btrt/util.h"
#include "chores_test_util.h"
#include "pay/chores/check.h"
#include "pay/chores/payroll_export.h"
#include "pay/chores/sample_company.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/period_pass.h"

namespace bt::pay::test {
namespace {

using P = PayrollRecord;

// Damages the files of a generated company and looks at what check_company reports about them.
// Each test starts from a fresh sample company, changes records or raw bytes, runs the check, and
// then compares the counts, the listed lines, the status or the printed text of the CheckReport.
// Tests that try several kinds of damage keep the original bytes and write them back between
// tries, since one leftover would add findings to the next. LargeCheckTest reuses the helpers on a
// company big enough to be checked in several parts.
class CheckTest : public ChoresTest {
 protected:
  void SetUp() override {
    write_sample_company(dir, 5, 3);  // 15 paychecks
    files = company_files(dir);
  }
  // Record numbers start at 1. The record is read, changed and written back in place, and no total
  // is recomputed here, so changing one amount leaves the stored totals as they were; the
  // wrong_total cases depend on that.
  void change_paycheck(std::int64_t n, const std::function<void(P&)>& change) {
    PayrollFile f = PayrollFile::open(files.payroll, btrt::File::Mode::read_write);
    P r = f.read(n);
    change(r);
    f.write(n, r);
  }
  std::string printed(const CheckReport& r) {
    std::ostringstream out;
    print_check_report(r, out);
    return out.str();
  }
};

TEST_F(CheckTest, AGeneratedCompanyIsClean) {
  CheckReport r = check_company(files);
  EXPECT_EQ(r.status(), 0);
  EXPECT_EQ(printed(r),
            "EMPLOYEE.DAT: 5 records of 312 bytes\n"
            "PAYROLL.DAT: 15 records of 213 bytes\n"
            "COMPANY.DAT: 4 records of 165 bytes\n"
            "DEPOSIT.DAT: 0 records of 32 bytes\n"
            "No findings.\n");
}

// Every single of a paycheck is looked at, wherever it lies in the record
// (most side by side, a few on their own), and only NaN and infinity are
// findings: the largest finite single and the smallest steps are amounts.
TEST_F(CheckTest, EverySingleOfAPaycheckIsTestedForNaNAndInfinity) {
  const auto payroll = bt::test::bytes_of(files.payroll);
  // A single is NaN or infinite when its eight exponent bits are all ones. These are a quiet NaN,
  // a signalling NaN, both infinities and a NaN with every bit set; 0x7F7FFFFF below is one step
  // under infinity and must pass.
  const std::uint32_t not_finite[] = {0x7FC00000u, 0x7F800001u, 0x7F800000u, 0xFF800000u,
                                      0xFFFFFFFFu};
  const std::uint32_t finite[] = {0x7F7FFFFFu, 0xFF7FFFFFu, 0x00000001u, 0x80800000u};
  int singles = 0;
  for (const auto& c : payroll_columns()) {
    // get_if gives null for a column of another type, which leaves just the singles.
    const auto* f = std::get_if<SingleField>(&c.field);
    if (!f) continue;
    ++singles;
    for (std::uint32_t bits : not_finite) {
      // The bits are copied straight into the record because handing them over as a float could
      // turn the signalling NaN into a quiet one.
      change_paycheck(8, [&](P& r) { std::memcpy(r.bytes.data() + f->offset, &bits, 4); });
      const CheckReport r = check_company(files);
      const auto& listed = r.listed[static_cast<std::size_t>(Finding::not_finite)];
      ASSERT_EQ(listed.size(), 1u) << c.name << " " << bits << "\n" << printed(r);
      // "PAYROLL.DAT record 8: " is 22 characters long, so the comparison covers the prefix and
      // the column name and leaves out the rest.
      EXPECT_EQ(listed[0].substr(0, 22 + c.name.size()), "PAYROLL.DAT record 8: " + c.name) << bits;
      bt::test::write_bytes(files.payroll, payroll);
    }
    for (std::uint32_t bits : finite) {
      change_paycheck(8, [&](P& r) { std::memcpy(r.bytes.data() + f->offset, &bits, 4); });
      // Just this kind is counted, since a huge amount may well upset the totals and give findings
      // of another kind.
      EXPECT_EQ(check_company(files).counts[static_cast<std::size_t>(Finding::not_finite)], 0)
          << c.name << " " << bits;
      bt::test::write_bytes(files.payroll, payroll);
    }
  }
  // Guards the loop itself: if columns were dropped or changed type, the checks above would pass
  // with fewer fields tried.
  EXPECT_EQ(singles, 41);
}

TEST_F(CheckTest, EachKindOfDamageIsFoundAndNamed) {
  const auto payroll = bt::test::bytes_of(files.payroll);
  const auto employees = bt::test::bytes_of(files.employee);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<void()> damage;
    Finding kind;
    // The start of the expected line; what follows it in the report is not compared.
    const char* line;
  };
  const Case cases[] = {
      {"a partial record",
       [&] {
         auto b = payroll;
         // 15 records of 213 bytes are 3,195, and the 100 added make the 3,295 that the message
         // names.
         b.resize(b.size() + 100, ' ');
         bt::test::write_bytes(files.payroll, b);
       },
       Finding::partial_record,
       "PAYROLL.DAT: 3295 bytes is not a whole number of 213-byte records (15 records and 100 "
       "bytes over; counted as 15)"},
      {"an employee number past the file",
       [&] { change_paycheck(7, [](P& r) { r.set(P::employee_record_number, std::int16_t{6}); }); },
       Finding::unknown_employee,
       "PAYROLL.DAT record 7: employee number 6 is not in EMPLOYEE.DAT (1 to 5)"},
      {"employee number 0",
       [&] { change_paycheck(2, [](P& r) { r.set(P::employee_record_number, std::int16_t{0}); }); },
       Finding::unknown_employee, "PAYROLL.DAT record 2: employee number 0 is not in"},
      {"a check date of another form",
       [&] { change_paycheck(4, [](P& r) { r.set(P::check_date, "1/4/1991"); }); },
       Finding::bad_check_date,
       "PAYROLL.DAT record 4: check date \"1/4/1991  \" is not a date MM-DD-YYYY"},
      {"a day that is not in the calendar",
       [&] { change_paycheck(15, [](P& r) { r.set(P::check_date, "02-30-1991"); }); },
       Finding::bad_check_date, "PAYROLL.DAT record 15: check date \"02-30-1991\""},
      {"a NaN amount", [&] { change_paycheck(5, [&](P& r) { r.set(P::tips, nan); }); },
       Finding::not_finite, "PAYROLL.DAT record 5: tips is not a number"},
      {"an infinite rate in the employee file",
       [&] {
         auto b = employees;
         EmployeeRecord e;
         // Records are 312 bytes long, so the second one begins at offset 312, which is why the
         // finding names record 2.
         std::copy_n(b.begin() + 312, 312, e.bytes.begin());
         e.set(EmployeeRecord::regular_rate, inf);
         std::copy(e.bytes.begin(), e.bytes.end(), b.begin() + 312);
         bt::test::write_bytes(files.employee, b);
       },
       Finding::not_finite, "EMPLOYEE.DAT record 2: regular_rate is infinite"},
      {"a gross pay a cent off",
       [&] {
         change_paycheck(9, [](P& r) {
           // Gross and net pay rise by the same cent, so net pay still fits the gross and
           // gross_pay is the one wrong total. Raising the gross alone would break the expectation
           // of exactly one finding.
           r.set(P::gross_pay, r.get(P::gross_pay) + 0.01f);
           r.set(P::net_pay, r.get(P::net_pay) + 0.01f);
         });
       },
       Finding::wrong_total, "PAYROLL.DAT record 9: gross_pay is "},
      {"total taxes without one tax",
       [&] { change_paycheck(1, [](P& r) { r.set(P::state_tax, r.get(P::state_tax) + 1.0f); }); },
       Finding::wrong_total, "PAYROLL.DAT record 1: total_taxes is"},
      {"total deductions", [&] { change_paycheck(3, [](P& r) { r.set(P::deduction6, 2.5f); }); },
       Finding::wrong_total,
       "PAYROLL.DAT record 3: total_deductions is 10.00, its parts add up to 12.50"},
      {"net pay", [&] { change_paycheck(6, [](P& r) { r.set(P::advance_eic, 3.0f); }); },
       Finding::wrong_total, "PAYROLL.DAT record 6: net_pay is"},
      {"a NaN deposit",
       [&] {
         DepositRecord d;
         d.set(DepositRecord::amount, nan);
         // Kind and quarter get valid digits so that the amount is all there is to find in this
         // record.
         d.set(DepositRecord::kind_digit, "1");
         d.set(DepositRecord::quarter_digit, "1");
         bt::test::write_bytes(files.deposit, {d.bytes.begin(), d.bytes.end()});
       },
       Finding::not_finite, "DEPOSIT.DAT record 1: amount is not a number"},
      {"a missing deposit file", [&] { std::filesystem::remove(files.deposit); },
       Finding::missing_file, "DEPOSIT.DAT is missing"},
  };
  for (const auto& c : cases) {
    c.damage();
    CheckReport r = check_company(files);
    EXPECT_EQ(r.status(), 1) << c.what;
    // Exactly one finding is allowed, so each damage has to be chosen such that it does not trip a
    // second test of the check.
    EXPECT_EQ(r.findings(), 1) << c.what << "\n" << printed(r);
    const auto& listed = r.listed[static_cast<std::size_t>(c.kind)];
    ASSERT_EQ(listed.size(), 1u) << c.what << "\n" << printed(r);
    EXPECT_EQ(listed[0].substr(0, std::string(c.line).size()), c.line) << c.what;
    // Undo the damage for the next case.
    bt::test::write_bytes(files.payroll, payroll);
    bt::test::write_bytes(files.employee, employees);
    bt::test::write_bytes(files.deposit, {});  // the company holds no deposits
  }
}

TEST_F(CheckTest, DeletedPaychecksAreCountedAndNotChecked) {
  change_paycheck(2, [](P& r) { r.mark_deleted(P::deleted_from_menu); });
  // The employee number and the NaN would both be findings in a live paycheck, so status 0 shows
  // that the deletion mark is what keeps them out.
  change_paycheck(3, [](P& r) {
    r.mark_deleted(P::deleted_on_screen);
    r.set(P::employee_record_number, std::int16_t{-5});
    r.set(P::gross_pay, std::numeric_limits<float>::quiet_NaN());
  });
  CheckReport r = check_company(files);
  EXPECT_EQ(r.status(), 0) << printed(r);
  EXPECT_EQ(r.deleted_paychecks, 2);
  EXPECT_NE(printed(r).find("PAYROLL.DAT: 15 records of 213 bytes (2 deleted)\n"),
            std::string::npos);
}

TEST_F(CheckTest, ManyFindingsOfAKindAreCountedBeyondTheListed) {
  for (std::int64_t n = 1; n <= 15; ++n)
    change_paycheck(n, [](P& r) { r.set(P::check_date, "1991-01-04"); });
  CheckReport r = check_company(files);
  EXPECT_EQ(r.counts[static_cast<std::size_t>(Finding::bad_check_date)], 15);
  // All 15 paychecks are counted but ten are listed, which leaves the 5 in the closing line.
  EXPECT_NE(printed(r).find("... and 5 more like these\n15 findings.\n"), std::string::npos)
      << printed(r);
}

TEST_F(CheckTest, AFileThatCannotBeReadGivesStatusTwo) {
  std::filesystem::remove(files.deposit);
  // A directory under the file's name exists but cannot be read as a file. That separates status 2
  // from a merely missing file, which is a finding with status 1.
  std::filesystem::create_directory(files.deposit);
  CheckReport r = check_company(files);
  EXPECT_EQ(r.status(), 2);
  ASSERT_EQ(r.unreadable.size(), 1u);
  EXPECT_EQ(r.unreadable[0].rfind("DEPOSIT.DAT: ", 0), 0u);
  EXPECT_NE(printed(r).find("The check is not complete"), std::string::npos);
}

TEST_F(CheckTest, NothingIsWritten) {
  // With the deposit file gone, a check that opened its files for writing could create it again.
  std::filesystem::remove(files.deposit);
  const auto before = std::filesystem::last_write_time(files.payroll);
  check_company(files);
  EXPECT_FALSE(std::filesystem::exists(files.deposit));
  EXPECT_EQ(std::filesystem::last_write_time(files.payroll), before);
}

}  // namespace
}  // namespace bt::pay::test

namespace bt::pay::test {
namespace {

// A payroll file large enough to be looked at in runs side by side (70,000
// paychecks) with findings in every run and more wrong totals than are
// listed: the check names and counts what one pass front to back does.
class LargeCheckTest : public CheckTest {
 protected:
  // 1,400 employees with 50 paychecks each make the 70,000 records. The base SetUp is not called,
  // so the small company is never written.
  void SetUp() override {
    write_sample_company(dir, 1400, 50);
    files = company_files(dir);
  }
};

TEST_F(LargeCheckTest, FindingsOfRunsSideBySideAreThoseOfOnePass) {
  if (btrt::helper_threads(1) == 0) GTEST_SKIP() << "one processor: the file is one run";
  ASSERT_GT(pass_parts(70'000), 1u);
  {
    // The block ends the life of the file object before the check opens the same file.
    PayrollFile f = PayrollFile::open(files.payroll, btrt::File::Mode::read_write);
    // The numbers lie at both ends and around the quarters and the middle of the file, where a
    // split into runs could lose or repeat a record. Employee 9999 is beyond the 1,400 there are.
    for (std::int64_t n : {3, 17'500, 34'999, 35'000, 52'501, 70'000}) {
      P r = f.read(n);
      r.set(P::employee_record_number, 9999);
      f.write(n, r);
    }
    // From 1,000 in steps of 2,750 up to 69,750 makes 26 records. Record 17,500 is also in the
    // list above and so counts once under each kind.
    for (std::int64_t n = 1'000; n <= 70'000; n += 2'750) {
      P r = f.read(n);
      r.set(P::state_tax, r.get(P::state_tax) + 1);
      f.write(n, r);
    }
  }
  const CheckReport spread = check_company(files);
  std::size_t parts_on_one = 0;
  const CheckReport alone = bt::test::on_one_processor([&] {
    // The number of parts is taken inside the call, while the limit to one processor holds, to
    // prove that this report came from a single run.
    parts_on_one = pass_parts(70'000);
    return check_company(files);
  });
  EXPECT_EQ(parts_on_one, 1u);
  EXPECT_EQ(printed(spread), printed(alone));
  EXPECT_EQ(spread.counts[static_cast<std::size_t>(Finding::unknown_employee)], 6);
  EXPECT_EQ(spread.counts[static_cast<std::size_t>(Finding::wrong_total)], 26);
  const auto& wrong = spread.listed[static_cast<std::size_t>(Finding::wrong_total)];
  ASSERT_EQ(wrong.size(), listed_findings);
  // The tenth wrong total in file order is 1,000 + 9 × 2,750 = 25,750. Another record here would
  // mean that the runs were not joined in order before the list was cut.
  EXPECT_EQ(wrong.back().substr(0, 25), "PAYROLL.DAT record 25750:");
}

}  // namespace
}  // namespace bt::pay::test
