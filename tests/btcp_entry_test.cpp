// BTCP's Process Payroll and Modify Payroll run by key script: the records
// they leave in the payroll file, field by field, the screens on the way,
// the questions when a paycheck is left, and company record 4.
#include <gtest/gtest.h>

#include <array>

#include "btcp_test_util.h"
#include "btrt/run_error.h"
#include "btrt/util.h"
#include "compute/paycheck.h"
#include "compute/stub.h"

namespace bt::btcp::test {
namespace {

constexpr std::size_t company_records = 5;
constexpr std::size_t record4 = 3 * 165;

std::vector<std::uint8_t> company_pattern() {
  std::vector<std::uint8_t> bytes(company_records * 165);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

// Ann is paid by the hour with two standing deductions, one of them 2 % of
// gross pay, and a 401(K) amount; Carl is a second hourly employee.
struct PayDay : Company {
  PayDay() {
    b.deduction_type4 = "1";
    ann.set(E::deduction1, 5.0f);
    ann.set(E::deduction4, 0.02f);
    ann.set(E::k401_plan, 10.0f);
    employees({ann, carl});
    bt::test::write_bytes(b.company_file_name, company_pattern());
  }
  EmployeeRecord ann = employee("Ann", "B", "Abbott", 9.5f);
  EmployeeRecord carl = employee("Carl", "", "Zimmer", 12.25f);
};

// A new paycheck as the routine makes it, built here from the record's
// rules rather than from the program's code.
PayrollRecord fresh(const SharedBlock& b, const EmployeeRecord& e, int n, std::int16_t periods) {
  PayrollRecord r = PayrollRecord::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(n));
  r.set(P::check_date, b.payroll_date);
  r.set(P::social_security_number, e.get(E::social_security_number));
  r.set(P::check_written, "N");
  r.set(P::reserved_flag1, "N");
  r.set(P::reserved_flag2, "N");
  r.set(P::regular_rate, e.get(E::regular_rate));
  r.set(P::overtime_rate, static_cast<float>(btrt::round_cents(e.get(E::regular_rate) * 1.5f)));
  r.set(P::piece_rate, e.get(E::piece_rate));
  r.set(P::deduction1, e.get(E::deduction1));
  r.set(P::deduction2, e.get(E::deduction2));
  r.set(P::deduction3, e.get(E::deduction3));
  r.set(P::k401_plan, e.get(E::k401_plan));
  r.set(P::cafeteria_plan, e.get(E::cafeteria_plan));
  r.set(P::state_code, "TX");
  r.set(P::pay_periods, periods);
  return r;
}

// What Enter in the compute box leaves: the pay, then the computation.
PayrollRecord computed(PayrollRecord r, const EmployeeRecord& e, SharedBlock b,
                       const YearToDate& ytd, int mode) {
  const float regular =
      static_cast<float>(btrt::round_cents(r.get(P::regular_hours) * r.get(P::regular_rate)));
  const float overtime =
      static_cast<float>(btrt::round_cents(r.get(P::overtime_hours) * r.get(P::overtime_rate)));
  r.set(P::regular_pay, regular);
  r.set(P::overtime_pay, overtime);
  r.set(P::piece_pay, 0.0f);
  r.set(P::gross_pay, static_cast<float>(btrt::round_cents(static_cast<double>(regular) + overtime +
                                                           r.get(P::salary))));
  compute_paycheck(r, e, b, ytd, mode, r.get(P::pay_periods));
  return r;
}

void expect_same_paycheck(const PayrollRecord& actual, const PayrollRecord& expected) {
  struct Named {
    const char* name;
    SingleField f;
  };
  for (auto [name, f] : std::vector<Named>{{"regular hours", P::regular_hours},
                                           {"overtime hours", P::overtime_hours},
                                           {"regular rate", P::regular_rate},
                                           {"overtime rate", P::overtime_rate},
                                           {"salary", P::salary},
                                           {"medicare", P::medicare_withheld},
                                           {"federal", P::federal_tax},
                                           {"state", P::state_tax},
                                           {"social security", P::social_security_withheld},
                                           {"sdi", P::employee_sdi},
                                           {"local", P::local_tax},
                                           {"ui", P::employee_ui},
                                           {"eic", P::advance_eic},
                                           {"deduction 1", P::deduction1},
                                           {"deduction 4", P::deduction4},
                                           {"401(K)", P::k401_plan},
                                           {"weeks", P::weeks_worked},
                                           {"gross", P::gross_pay},
                                           {"regular pay", P::regular_pay},
                                           {"overtime pay", P::overtime_pay},
                                           {"total taxes", P::total_taxes},
                                           {"total deductions", P::total_deductions},
                                           {"net", P::net_pay}})
    EXPECT_EQ(actual.get(f), expected.get(f)) << name;
  EXPECT_EQ(actual, expected) << "some byte differs";
}

TEST(BtcpEntry, ProcessPayrollNewPaycheckComputedSavedAndItsStubPrinted) {
  PayDay c;
  EXPECT_EQ(c.run("P{Enter}{Enter}40{Down}5{Enter}{F2}{F10}{Esc}{Esc}"), Outcome::hand_over("PAY"));

  const auto records = c.paychecks();
  ASSERT_EQ(records.size(), 1u);
  c.b.payroll_date = "01-15-1991";
  PayrollRecord expected = fresh(c.b, c.ann, 1, 52);
  expected.set(P::regular_hours, 40.0f);
  expected.set(P::overtime_hours, 5.0f);
  expected = computed(expected, c.ann, c.b, {}, entry_mode::process);
  EXPECT_FLOAT_EQ(expected.get(P::deduction4), 9.03f);  // 2 % of 451.25
  expect_same_paycheck(records[0], expected);

  // The save was on the disk before the stub was offered; the stub printed
  // is the record's.
  EXPECT_GE(c.term.syncs_at("Press <F10> to print stub"), 1);
  ASSERT_EQ(c.printer.jobs.size(), 1u);
  SharedBlock names = c.b;
  EXPECT_EQ(c.printer.jobs[0], stub_text(records[0], c.ann, names));

  // Back in the list the employee carries the mark of a paycheck on the date.
  const std::string list = c.term.last_with("Screen C.1.1");
  EXPECT_NE(list.find("* Abbott, Ann B"), std::string::npos) << list;
  EXPECT_EQ(c.b.payroll_date, "01-15-1991");
  EXPECT_EQ(c.b.pay_periods, 52);

  // Record 4 got the last check date and nothing else changed.
  std::vector<std::uint8_t> company = company_pattern();
  const std::string date = "01/15/1991";
  std::copy(date.begin(), date.end(), company.begin() + record4 + 11);
  EXPECT_EQ(bt::test::bytes_of(c.b.company_file_name), company);
}

TEST(BtcpEntry, EntryScreenPagesOfAFreshAndAComputedPaycheck) {
  {
    PayDay c;
    EXPECT_THROW(c.run("P{Enter}{Enter}"), btrt::ScriptExhausted);
    expect_page(c.term.snapshot(), "entry_fresh.txt");
  }
  {
    PayDay c;
    EXPECT_THROW(c.run("P{Enter}{Enter}40{Down}5{Enter}"), btrt::ScriptExhausted);
    expect_page(c.term.snapshot(), "entry_computed.txt");
  }
}

TEST(BtcpEntry, EscEscEscAbandonsTheNewPaycheck) {
  PayDay c;
  c.run("P{Enter}{Enter}40{Enter}{Esc}{Esc}{Esc}{Esc}{Esc}");
  const auto records = c.paychecks();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].is_deleted());
  EXPECT_EQ(records[0].get(P::check_date), "13-13-1991");
  EXPECT_EQ(records[0].get(P::employee_record_number), 1);
  for (std::size_t i = 12; i < 213; ++i) ASSERT_EQ(records[0].bytes[i], ' ') << i;
  EXPECT_NE(c.term.last_with("Record has not been saved."), "");
  EXPECT_NE(c.term.last_with("saving this record?  <Esc>ape to exit"), "");
  EXPECT_EQ(c.term.last_with("Press <F10> to print stub"), "");
  const std::string list = c.term.last_with("Screen C.1.1");
  EXPECT_NE(list.find("   Abbott, Ann B"), std::string::npos) << list;
  EXPECT_GE(c.syncs, 1);
}

TEST(BtcpEntry, LeavingQuestionsAndTheirAnswers) {
  struct Case {
    const char* name;
    const char* keys;
    const char* seen;      // a screen showed this
    const char* not_seen;  // and none this
    bool kept;             // the paycheck is live at the end
  };
  for (auto k : std::vector<Case>{
           // Not computed: the warning, any other key back to the screen,
           // then compute and save.
           {"warning", "P{Enter}{Enter}40{Esc}x{Enter}{F2}{Enter}{Esc}{Esc}",
            "in the compute box to compute taxes.", "Record has not been saved.", true},
           // Not saved: F2 in the question saves.
           {"save late", "P{Enter}{Enter}40{Enter}{Esc}{F2}{Enter}{Esc}{Esc}",
            "Press <F2> now to save or", "Are you sure", true},
           // Any other key shows the question again; F2 in the second saves.
           {"again", "P{Enter}{Enter}40{Enter}{Esc}x{Esc}{F2}{Enter}{Esc}{Esc}",
            "or press <F2> to save....", "Warning, you did not", true},
           // Gross pay below the minimum wage per hour: any key back, Esc on.
           {"minimum wage", "P{Enter}{Down}{Enter}80{Enter}{F2}x{F2}{Esc}{Enter}{Esc}{Esc}",
            "is less than minimum wage.  Press <Esc>ape", "Record has not been saved.", true},
           // Advance tips above tips.
           {"tips",
            "P{Enter}{Enter}40{Enter}{Tab}{Tab}{Down}{Down}{Down}5{F2}x{F2}{Esc}{Enter}{Esc}{Esc}",
            "Advance tips exceed tips earned.", "minimum wage", true},
       }) {
    PayDay c;
    c.carl.set(E::regular_rate, 1.0f);
    c.employees({c.ann, c.carl});
    EXPECT_EQ(c.run(k.keys), Outcome::hand_over("PAY")) << k.name;
    EXPECT_NE(c.term.last_with(k.seen), "") << k.name;
    EXPECT_EQ(c.term.last_with(k.not_seen), "") << k.name;
    const auto records = c.paychecks();
    ASSERT_EQ(records.size(), 1u) << k.name;
    EXPECT_EQ(!records[0].is_deleted(), k.kept) << k.name;
  }
}

TEST(BtcpEntry, MessageBoxFitsItsLongestLineAndIsCentred) {
  PayDay c;
  c.run("P{Enter}{Enter}40{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}");
  // Longest line 38: the frame from column 21 to 60, a blank row each side.
  expect_page(c.term.last_with("Warning, you did not press <ENTER>"), "entry_warning.txt");
}

TEST(BtcpEntry, ModifyPayrollRecomputesWithoutTheSaveQuestion) {
  PayDay c;
  c.b.payroll_date = "01-08-1991";
  // Ann is already past the social security base before this week; the
  // paycheck of the week is stored as first computed.
  PayrollRecord earlier = fresh(c.b, c.ann, 1, 52);
  earlier.set(P::check_date, "01-01-1991");
  earlier.set(P::gross_pay, 60000.0f);
  PayrollRecord week = fresh(c.b, c.ann, 1, 52);
  week.set(P::regular_hours, 40.0f);
  week = computed(week, c.ann, c.b, {60000, 60000, 0, 0}, entry_mode::modify);
  ASSERT_EQ(week.get(P::social_security_withheld), 0.0f);
  c.payroll({earlier, week});

  EXPECT_EQ(c.run("M{Enter}{Enter}45{Enter}{Esc}{Enter}{Esc}{Esc}{Esc}"),
            Outcome::hand_over("PAY"));
  EXPECT_EQ(c.term.last_with("Record has not been saved."), "");
  EXPECT_EQ(c.term.last_with("Warning, you did not"), "");
  EXPECT_NE(c.term.last_with("Press <F10> to print stub"), "");
  EXPECT_NE(c.term.last_with("Screen C.2.2"), "");

  const auto records = c.paychecks();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], earlier);
  PayrollRecord expected = week;
  expected.set(P::regular_hours, 45.0f);
  expected = computed(expected, c.ann, c.b, {60000, 60000, 0, 0}, entry_mode::modify);
  expect_same_paycheck(records[1], expected);
  // The earlier paycheck's wages keep this one past the base.
  EXPECT_EQ(records[1].get(P::social_security_withheld), 0.0f);
  EXPECT_GT(records[1].get(P::medicare_withheld), 0.0f);
  // Modify leaves record 4 alone.
  EXPECT_EQ(bt::test::bytes_of(c.b.company_file_name), company_pattern());
}

TEST(BtcpEntry, ModifySelectionPagesAndLastItem) {
  PayDay c;
  c.b.payroll_date = "01-08-1991";
  std::vector<PayrollRecord> list;
  for (int i = 0; i < 20; ++i) list.push_back(fresh(c.b, i % 2 ? c.carl : c.ann, i % 2 + 1, 52));
  list[3].set(P::check_date, "01-01-1991");  // another date: not listed
  list[5].mark_deleted(PayrollRecord::deleted_from_menu);
  c.payroll(list);
  c.run("M{Enter}{PgDn}{PgDn}{PgUp}{Esc}{Esc}{Esc}");
  ASSERT_GE(c.term.seen.size(), 5u);
  const std::string& first = c.term.seen[2];
  EXPECT_EQ(btrt::test::line(first, 4),
            "           Select Employee                  Date: 01/08/1991");
  EXPECT_EQ(btrt::test::line(first, 5).substr(44), "Brisk Tool & Die");
  EXPECT_EQ(btrt::test::line(first, 6), "  1    Abbott, Ann B");
  EXPECT_EQ(btrt::test::line(first, 7), "  2    Zimmer, Carl");
  EXPECT_EQ(btrt::test::line(first, 9), "  5    Abbott, Ann B");  // 4 and 6 left out
  EXPECT_EQ(btrt::test::line(first, 23), "  20   Zimmer, Carl");
  EXPECT_EQ(btrt::test::line(first, 25),
            " Cursor: <Up> <Dn> <Home> <End> <PgDn>          Select: <ENTER>        <Esc>ape");
  const std::string& second = c.term.seen[3];
  EXPECT_EQ(btrt::test::line(second, 6), "       Last Item");
  EXPECT_EQ(c.term.seen[4], first);  // PgDn after "Last Item" starts again
  EXPECT_EQ(c.term.seen[5], first);  // and so does PgUp
}

// Enter on a page without paychecks chooses nothing and says so on row 24,
// until the next key of the list.
TEST(BtcpEntry, ModifyEnterOnNoPaycheckSaysWhy) {
  struct Case {
    int paychecks;
    const char* keys;
    const char* reason;  // "" when none is to be shown
  };
  for (auto k : std::vector<Case>{
           {0, "M{Enter}{Enter}", "No paychecks for this date.  <Esc>ape to enter another date."},
           {18, "M{Enter}{PgDn}{Enter}", "No paycheck on this line.  <PgUp> for the first page."},
           {18, "M{Enter}{PgDn}{Enter}{PgUp}", ""}}) {
    PayDay c;
    c.b.payroll_date = "01-08-1991";
    c.payroll(std::vector<PayrollRecord>(static_cast<std::size_t>(k.paychecks),
                                         fresh(c.b, c.ann, 1, 52)));
    EXPECT_THROW(c.run(k.keys), btrt::ScriptExhausted);
    EXPECT_EQ(btrt::trim_right(c.term.row_text(24)),
              *k.reason ? std::string(7, ' ') + k.reason : "")
        << k.keys;
    EXPECT_NE(c.term.snapshot().find("Screen C.2.1"), std::string::npos) << k.keys;
  }
}

TEST(BtcpEntry, DuplicateDateWarningAndInactiveEmployee) {
  {
    PayDay c;
    c.b.today_date = "01-08-1991";
    c.payroll({fresh(c.b, c.ann, 1, 52)});
    // Esc at the warning goes back to the list; any other key goes on.
    c.run("P{Enter}{Enter}{Esc}{Enter}x40{Enter}{F2}{Enter}{Esc}{Esc}");
    const std::string warned = c.term.last_with("Payroll record exist for employee for");
    EXPECT_NE(warned.find("01-08-1991.  Press <Esc>ape to enter"), std::string::npos) << warned;
    EXPECT_NE(warned.find("another employee or any other key to"), std::string::npos);
    const auto records = c.paychecks();
    ASSERT_EQ(records.size(), 2u);  // both paychecks stay
    EXPECT_FALSE(records[1].is_deleted());
    EXPECT_EQ(records[1].get(P::regular_hours), 40.0f);
  }
  {
    PayDay c;
    c.ann.set(E::status, "0");
    c.employees({c.ann, c.carl});
    c.run("P{Enter}{Enter}x{Esc}{Esc}");
    const std::string box = c.term.last_with("Inactive employee.  A payroll");
    EXPECT_NE(box.find("cannot be computed.  Press"), std::string::npos);
    EXPECT_NE(box.find("any key to select again."), std::string::npos);
    EXPECT_TRUE(c.paychecks().empty());
  }
}

TEST(BtcpEntry, CheckNumberStateDateAndWeeksValidation) {
  PayDay c;
  c.b.today_date = "01-08-1991";
  // Mode 2 (pay frequency 360) stops at every field.
  c.ann.set(E::pay_frequency, std::int16_t{360});
  c.employees({c.ann, c.carl});
  c.b.pay_periods = 26;
  const std::string keys =
      "P{Enter}{Enter}"
      "{Up}{Up}{Up}{Up}32100{Enter}"               // check number refused: edited again
      "32099{Down}"                                // the highest number
      "0{Down}"                                    // date: value 0 keeps it
      "2.5{Down}"                                  // weeks: halves to even
      "zz{Down}tx{Down}"                           // state refused, then taken upper-cased
      "{Up}{Up}{Up}13/32/91{Enter}1/22/91{Enter}"  // date refused, then taken
      "{Esc}{Esc}{F2}{Enter}{Esc}{Esc}";
  EXPECT_EQ(c.run(keys), Outcome::hand_over("PAY"));
  EXPECT_NE(c.term.last_with("Screen C.2.2"), "");
  const auto records = c.paychecks();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].get(P::check_number), 32099.0f);
  EXPECT_EQ(records[0].get(P::weeks_worked), 2.0f);
  EXPECT_EQ(records[0].get(P::state_code), "TX");
  EXPECT_EQ(records[0].get(P::check_date), "01-22-1991");
  EXPECT_EQ(records[0].get(P::pay_periods), 26);  // the company's frequency
  EXPECT_NE(c.term.last_with("Invalid Date."), "");
  EXPECT_NE(c.term.last_with("          State:   zz"), "");
}

// A run left without a paycheck on its date leaves record 4 alone.
TEST(BtcpEntry, NoPaycheckNoLastCheckDate) {
  PayDay c;
  EXPECT_EQ(c.run("P{Enter}{Esc}{Esc}"), Outcome::hand_over("PAY"));
  EXPECT_NE(c.term.last_with("Screen C.1.1"), "");
  EXPECT_EQ(bt::test::bytes_of(c.b.company_file_name), company_pattern());
  // Nor does one whose only paycheck was left without saving.
  PayDay d;
  EXPECT_EQ(d.run("P{Enter}{Enter}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}"), Outcome::hand_over("PAY"));
  EXPECT_NE(d.term.last_with("saving this record?"), "");
  EXPECT_EQ(bt::test::bytes_of(d.b.company_file_name), company_pattern());
}

// A payroll date outside the tables' year is warned about once on the date
// screen; Enter again takes it.
TEST(BtcpEntry, PayrollDateOutsideTheTablesYearIsWarnedOnce) {
  const char* warning =
      " The tax tables are for 1991, not 2026.  <ENTER> again uses this date anyway.";
  {
    PayDay c;
    c.b.today_date = "12-20-2026";  // a new company on the computer's clock
    EXPECT_THROW(c.run("P{Enter}"), btrt::ScriptExhausted);
    EXPECT_EQ(c.term.cursor_row(), 12);  // still on the date
    EXPECT_EQ(btrt::trim_right(c.term.row_text(25)), warning);
    EXPECT_EQ(c.term.last_with("Screen C.1.1"), "");
  }
  {
    PayDay c;
    c.b.today_date = "12-20-2026";
    EXPECT_THROW(c.run("P{Enter}{Enter}"), btrt::ScriptExhausted);
    EXPECT_NE(c.term.last_with("Screen C.1.1"), "");
    EXPECT_EQ(c.b.payroll_date, "12-20-2026");
  }
  {
    PayDay c;  // corrected to a date of the year: taken at once, no warning left
    c.b.today_date = "12-20-2026";
    EXPECT_THROW(c.run("P{Enter}1/22/91{Enter}"), btrt::ScriptExhausted);
    EXPECT_NE(c.term.last_with("Screen C.1.1"), "");
    EXPECT_EQ(c.b.payroll_date, "01-22-1991");
  }
  {
    PayDay c;  // a date of the year is never warned about
    EXPECT_THROW(c.run("P{Enter}"), btrt::ScriptExhausted);
    EXPECT_EQ(c.term.last_with("tax tables are for"), "");
    EXPECT_NE(c.term.last_with("Screen C.1.1"), "");
  }
  {
    PayDay c;  // Modify Payroll warns too: a recomputation uses the same tables
    c.b.payroll_date = "01-05-1990";
    EXPECT_THROW(c.run("M{Enter}"), btrt::ScriptExhausted);
    EXPECT_NE(c.term.last_with("The tax tables are for 1991, not 1990."), "");
  }
}

// A refused entry says why on row 24, under the field, and keeps what was
// typed in the field for correction; the reason goes once it is corrected.
TEST(BtcpEntry, RefusedEntriesSayWhyAndKeepTheTypedValue) {
  struct Case {
    bool every_field;  // pay frequency 360: the state is reached too
    const char* keys;
    int row;
    const char* shown;
    const char* reason;
  };
  for (auto k : std::vector<Case>{
           {false, "{Up}32100{Enter}", 20, "32100", "Invalid Check Number (0 - 32099)."},
           {false, "{Up}-1{Enter}", 20, "-1   ", "Invalid Check Number (0 - 32099)."},
           {true, "{Up}zz{Enter}", 23, "zz", "Invalid State Code."},
           {true, "{Up}{Up}{Up}13/32/91{Enter}", 21, "13/32/91  ", "Invalid Date."}}) {
    for (bool corrected : {false, true}) {
      PayDay c;
      if (k.every_field) {
        c.ann.set(E::pay_frequency, std::int16_t{360});
        c.employees({c.ann, c.carl});
      }
      std::string keys = std::string("P{Enter}{Enter}") + k.keys;
      if (corrected) keys += k.row == 21 ? "1/9/91{Enter}" : k.row == 23 ? "tx{Enter}" : "7{Enter}";
      EXPECT_THROW(c.run(keys), btrt::ScriptExhausted);
      const std::string screen = c.term.snapshot();
      const std::string reason_row = c.term.row_text(24);
      if (corrected) {
        EXPECT_EQ(reason_row.find("Invalid"), std::string::npos) << k.keys << "\n" << screen;
        EXPECT_NE(c.term.cursor_row(), k.row) << k.keys;  // taken: on to another field
        continue;
      }
      EXPECT_EQ(c.term.cursor_row(), k.row) << k.keys;  // edited again
      EXPECT_EQ(c.term.row_text(k.row).substr(19, std::string(k.shown).size()), k.shown)
          << k.keys << "\n"
          << screen;
      EXPECT_EQ(reason_row.substr(19, std::string(k.reason).size()), k.reason) << k.keys << "\n"
                                                                               << screen;
    }
  }
  PayDay c;
  EXPECT_THROW(c.run("P{Enter}{Enter}{Up}0{Enter}"), btrt::ScriptExhausted);
  EXPECT_EQ(c.term.cursor_row(), 5);  // check number 0 is taken
}

}  // namespace
}  // namespace bt::btcp::test
