// The entry screen and the records around the current one: PgUp and PgDn in
// the first field, the delete box, and a run-time error in the middle of the
// screen, which leaves every record whole.
#include <gtest/gtest.h>

#include <cerrno>

#include "btcp_test_util.h"
#include "compute/paycheck.h"

namespace bt::btcp::test {
namespace {

struct TwoEmployees : Company {
  TwoEmployees() { employees({ann, carl}); }
  // A stored, computed paycheck of employee n on the payroll date.
  PayrollRecord stored(int n, float hours) {
    const EmployeeRecord& e = n == 1 ? ann : carl;
    PayrollRecord r = PayrollRecord::blank();
    r.set(P::employee_record_number, static_cast<std::int16_t>(n));
    r.set(P::check_date, b.payroll_date);
    r.set(P::regular_rate, e.get(E::regular_rate));
    r.set(P::regular_hours, hours);
    r.set(P::state_code, "TX");
    r.set(P::pay_periods, std::int16_t{52});
    compute_gross(r);
    compute_paycheck(r, e, b, {}, entry_mode::modify, r.get(P::pay_periods));
    return r;
  }
  EmployeeRecord ann = employee("Ann", "B", "Abbott", 9.5f);
  EmployeeRecord carl = employee("Carl", "", "Zimmer", 12.25f);
};

TEST(BtcpEntryRecords, PgDnInTheFirstFieldOfRecordOneStaysThere) {
  TwoEmployees c;
  EXPECT_EQ(c.run("P{Enter}{Enter}{PgDn}{PgUp}40{Enter}{F2}{Enter}{Esc}{Esc}"),
            Outcome::hand_over("PAY"));
  for (std::size_t i = 3; i <= 5; ++i)  // the screen, then after PgDn and PgUp
    EXPECT_NE(c.term.seen.at(i).find("Employee: Ann B. Abbott"), std::string::npos) << i;
  const auto records = c.paychecks();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].is_deleted());
  EXPECT_EQ(records[0].get(P::regular_hours), 40.0f);
}

TEST(BtcpEntryRecords, PgUpShowsTheNextPaycheckAndPassesDeletedOnes) {
  TwoEmployees c;
  c.b.payroll_date = "01-08-1991";
  PayrollRecord deleted = c.stored(1, 10);
  deleted.mark_deleted(PayrollRecord::deleted_from_menu);
  const PayrollRecord first = c.stored(1, 40);
  c.payroll({first, deleted, c.stored(2, 30)});
  // Record 1 chosen, PgUp to record 3 (Carl), 45 hours computed there,
  // then back with PgDn to record 1, left without computing it again.
  EXPECT_EQ(c.run("M{Enter}{Enter}{PgUp}45{Enter}{PgDn}{Esc}{Esc}{Enter}{Esc}{Esc}{Esc}"),
            Outcome::hand_over("PAY"));
  EXPECT_NE(c.term.last_with("Employee: Carl Zimmer"), "");
  const auto records = c.paychecks();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], first);
  EXPECT_EQ(records[1], deleted);
  PayrollRecord expected = c.stored(2, 45);
  EXPECT_EQ(records[2].get(P::regular_hours), 45.0f);
  EXPECT_EQ(records[2].get(P::net_pay), expected.get(P::net_pay));
  EXPECT_EQ(c.term.last_with("Record has not been saved."), "");
}

TEST(BtcpEntryRecords, TheNewPaycheckLeftByPgDnIsKept) {
  TwoEmployees c;
  c.b.today_date = c.b.payroll_date;
  c.payroll({c.stored(2, 30)});
  // The new paycheck (record 2) gets its hours, then PgDn to record 1 and Esc
  // there: nothing is deleted, and no question about saving comes up.
  EXPECT_EQ(c.run("P{Enter}{Enter}38{PgDn}{Esc}{Esc}{Enter}{Esc}{Esc}"), Outcome::hand_over("PAY"));
  const auto records = c.paychecks();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_FALSE(records[1].is_deleted());
  EXPECT_EQ(records[1].get(P::regular_hours), 38.0f);
  EXPECT_EQ(records[1].get(P::gross_pay), 361.0f);
  EXPECT_EQ(c.term.last_with("Record has not been saved."), "");
  EXPECT_NE(c.term.last_with("Screen C.1.1").find("* Abbott, Ann B"), std::string::npos);
}

TEST(BtcpEntryRecords, EnterInTheDeleteBoxMarksThePaycheckDeleted) {
  TwoEmployees c;
  // Mode 1: Tab twice to deduction 5, then down past the advances to the box.
  EXPECT_EQ(c.run("P{Enter}{Enter}{Tab}{Tab}{Down}{Down}{Down}{Down}{Enter}{Esc}{Esc}"),
            Outcome::hand_over("PAY"));
  const auto records = c.paychecks();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].get(P::check_date), "13-13-1991");
  EXPECT_EQ(records[0].get(P::employee_record_number), 1);
  EXPECT_GE(c.syncs, 1);
  EXPECT_EQ(c.term.last_with("Press <F10> to print stub"), "");
  EXPECT_NE(c.term.last_with("Screen C.1.1").find("   Abbott, Ann B"), std::string::npos);
}

TEST(BtcpEntryRecords, MovementKeysInModeOneSkipTheTakenFields) {
  TwoEmployees c;
  // Down from field 10 (meals) goes to the check number; Tab from there to
  // the nearest tax row; Up from federal tax wraps to employee UI.
  EXPECT_THROW(c.run("P{Enter}{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}"),
               btrt::ScriptExhausted);
  EXPECT_EQ(c.term.cursor_row(), 20);
  TwoEmployees d;
  EXPECT_THROW(d.run("P{Enter}{Enter}{Up}{Tab}"), btrt::ScriptExhausted);
  EXPECT_EQ(d.term.cursor_row(), 15);
  EXPECT_EQ(d.term.cursor_col(), 45);
  TwoEmployees e;
  EXPECT_THROW(e.run("P{Enter}{Enter}{Tab}{Up}"), btrt::ScriptExhausted);
  EXPECT_EQ(e.term.cursor_row(), 15);
  TwoEmployees f;
  EXPECT_THROW(f.run("P{Enter}{Enter}{BackTab}"), btrt::ScriptExhausted);
  EXPECT_EQ(f.term.cursor_row(), 9);  // deduction 5, the first of the right column
  EXPECT_EQ(f.term.cursor_col(), 70);
}

TEST(BtcpEntryRecords, AFailedWriteLeavesTheRecordAsItWas) {
  TwoEmployees c;
  int writes = 0;
  c.fault = [&](btrt::FileOp op, const std::string& path) {
    if (op != btrt::FileOp::write || path != c.b.payroll_file_name) return 0;
    return ++writes > 1 ? ENOSPC : 0;  // the new record is written, then the disk is full
  };
  EXPECT_EQ(c.run("P{Enter}{Enter}40{Enter}{Enter}{Esc}"), Outcome::hand_over("PAY"));
  EXPECT_NE(c.term.last_with("Error # 61.  Refer to the manual under Error Codes."), "");
  const auto records = c.paychecks();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].get(P::regular_hours), 0.0f);  // as created
  EXPECT_EQ(records[0].get(P::employee_record_number), 1);
  EXPECT_EQ(records[0].get(P::check_written), "N");
  EXPECT_EQ(c.b.pay_periods, 52);
}

}  // namespace
}  // namespace bt::btcp::test
