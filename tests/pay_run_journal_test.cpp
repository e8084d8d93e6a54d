// The pay run journal's reader on journals no run writes: a head whose
// record count the bytes cannot hold, and a place for the paychecks that is
// not where a run appends. Each is named and kept, and nothing is written.
#include "shared/pay_run_journal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/company_record.h"
#include "shared/payroll_record.h"
#include "test_util.h"

namespace bt::test {
namespace {

namespace fs = std::filesystem;
using P = PayrollRecord;

std::vector<std::uint8_t> text_bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

PayrollRecord paycheck(std::int16_t employee) {
  PayrollRecord r = PayrollRecord::blank();
  r.set(P::employee_record_number, employee);
  r.set(P::check_date, "01-15-1991");
  r.set(P::gross_pay, 400.0f);
  return r;
}

struct Company {
  TempDir d;
  std::string payroll = d.file("PAYROLL.DAT"), company = d.file("COMPANY.DAT");
  std::string journal = pay_run_journal_path(payroll);
  Company(std::size_t payroll_bytes) {
    std::vector<std::uint8_t> bytes(payroll_bytes, 'p');
    write_bytes(payroll, bytes);
    write_bytes(company, std::vector<std::uint8_t>(4 * CompanyHead::record_length, 'c'));
  }
};

// A head that names more paychecks than the bytes hold, by a count whose
// product with the record length wraps around to the bytes there are.
TEST(PayRunJournal, ACountTheBytesCannotHoldIsDamage) {
  // 213 times this is 1 modulo 2 to the 64th.
  std::uint64_t inverse = 1;
  for (int i = 0; i < 6; ++i) inverse *= 2 - P::size * inverse;
  ASSERT_EQ(inverse * P::size, 1u);
  Company c(2 * P::size);
  const auto payroll = bytes_of(c.payroll);
  const std::string head = "BRISKTALLY pay run journal 1\ndate 01/15/1991\noffset 0\nrecords " +
                           std::to_string(inverse) + "\ncheck 0000000000000000\nx";
  write_bytes(c.journal, text_bytes(head));
  const PayRunMended m = mend_pay_run(c.payroll, c.company);
  EXPECT_EQ(m.kind, PayRunMended::Kind::unreadable);
  EXPECT_NE(m.why.find("it holds 1 bytes of paychecks"), std::string::npos) << m.why;
  EXPECT_TRUE(fs::exists(c.journal));
  EXPECT_EQ(bytes_of(c.payroll), payroll);
}

// Journals as the writer makes them, whose checksum holds, but whose place
// for the paychecks is not where a run of this payroll file appends: in the
// middle of a paycheck, or past the end (a hole of zeros would read as
// paychecks; far out, a file of terabytes).
TEST(PayRunJournal, APlaceNoRunAppendsAtIsRefusedAndNothingWritten) {
  struct Case {
    const char* what;
    std::size_t payroll_bytes;
    std::uint64_t offset;
    const char* why;  // empty: completed
  };
  const Case cases[] = {
      {"at the end", 2 * P::size, 2 * P::size, ""},
      {"over a part of the run already written", 2 * P::size, P::size, ""},
      {"after a last paycheck cut short, counted", P::size + 120, 2 * P::size, ""},
      {"over a last paycheck cut short, not counted", P::size + 50, P::size, ""},
      {"an empty file", 0, 0, ""},
      {"inside a paycheck", 2 * P::size, P::size + 7, "its offset splits a paycheck"},
      {"one record past the end", 2 * P::size, 3 * P::size, "it begins past the payroll's end"},
      {"past a missing file's end", 0, P::size, "it begins past the payroll's end"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Company c(k.payroll_bytes);
    if (k.payroll_bytes == 0 && k.offset > 0) fs::remove(c.payroll);
    const auto payroll = fs::exists(c.payroll) ? bytes_of(c.payroll) : std::vector<std::uint8_t>{};
    const auto company = bytes_of(c.company);
    PayRunJournal j;
    j.last_check_date = "01/15/1991";
    j.offset = k.offset;
    j.paychecks = {paycheck(1), paycheck(2)};
    write_pay_run_journal(c.journal, j);
    const PayRunMended m = mend_pay_run(c.payroll, c.company);
    if (*k.why) {
      EXPECT_EQ(m.kind, PayRunMended::Kind::unreadable);
      EXPECT_EQ(m.why, k.why);
      EXPECT_LE(m.line().size(), 80u);
      EXPECT_TRUE(m.line().ends_with(std::string(k.why) + ".")) << m.line();
      EXPECT_TRUE(fs::exists(c.journal));
      EXPECT_EQ(fs::exists(c.payroll), k.payroll_bytes > 0);
      if (fs::exists(c.payroll)) {
        EXPECT_EQ(bytes_of(c.payroll), payroll);
      }
      EXPECT_EQ(bytes_of(c.company), company);
      continue;
    }
    EXPECT_EQ(m.kind, PayRunMended::Kind::completed) << m.why;
    EXPECT_FALSE(fs::exists(c.journal));
    const auto after = bytes_of(c.payroll);
    ASSERT_EQ(after.size(), k.offset + 2 * P::size);
    EXPECT_TRUE(std::equal(after.begin(),
                           after.begin() + static_cast<std::ptrdiff_t>(
                                               std::min<std::size_t>(k.offset, payroll.size())),
                           payroll.begin()));
    EXPECT_EQ(read_company_head(c.company).get(CompanyHead::last_check_date), "01/15/1991");
  }
}

}  // namespace
}  // namespace bt::test
