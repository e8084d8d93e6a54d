// BTCP's menu and its two deletions: the page itself, the payroll file
// deleted behind F10, and the hidden "%" that deletes one record by number.
#include <gtest/gtest.h>

#include "btcp_test_util.h"
#include "btrt/util.h"

namespace bt::btcp::test {
namespace {

PayrollRecord paycheck(int employee, const char* date, float gross) {
  PayrollRecord r = PayrollRecord::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(employee));
  r.set(P::check_date, date);
  r.set(P::social_security_number, "123-45-6789");
  r.set(P::gross_pay, gross);
  r.set(P::net_pay, gross);
  return r;
}

TEST(BtcpMenu, Page) {
  Company c;
  c.b.company_state = "NY";
  c.b.pay_periods = 26;
  EXPECT_EQ(c.run("{Esc}"), Outcome::hand_over("PAY"));
  expect_page(c.term.seen.back(), "menu.txt");
}

TEST(BtcpMenu, DeletePayrollFileScreenAndOutcomes) {
  {
    Company c;  // no payroll file
    // D opens the deletion screen, F10 confirms, Enter dismisses the result and Esc leaves the
    // menu. With no file to delete the same keys apply, and the result page reports the failure
    // instead.
    EXPECT_EQ(c.run("D{F10}{Enter}{Esc}"), Outcome::hand_over("PAY"));
    const std::string screen = c.term.last_with("<<<< Delete Payroll Data File >>>>");
    expect_page(screen, "delete_file_failed.txt");
  }
  {
    Company c;
    c.payroll({paycheck(1, "01-08-1991", 100)});
    c.run("D{F10}{Enter}{Esc}");
    EXPECT_NE(c.term.last_with("File Deleted...").find("Screen C.3.0"), std::string::npos);
    EXPECT_FALSE(btrt::file_exists(c.b.payroll_file_name));
  }
  {
    Company c;
    c.payroll({paycheck(1, "01-08-1991", 100)});
    // With x instead of F10 the deletion is given up at once. No result waits for Enter, so the
    // Esc that follows already belongs to the menu.
    c.run("Dx{Esc}");
    EXPECT_TRUE(btrt::file_exists(c.b.payroll_file_name));
    EXPECT_EQ(c.term.last_with("File Deleted"), "");
  }
}

TEST(BtcpMenu, DeleteOneRecordTwiceLeavesTheSamePattern) {
  Company c;
  c.payroll({paycheck(1, "01-08-1991", 100), paycheck(2, "01-08-1991", 200),
             paycheck(1, "01-15-1991", 300)});
  c.run("%2{Enter}{Esc}");
  const auto once = bt::test::bytes_of(c.b.payroll_file_name);
  c.term.seen.clear();
  c.run("%2{Enter}{Esc}");
  const auto twice = bt::test::bytes_of(c.b.payroll_file_name);
  EXPECT_EQ(once, twice);
  // A deleted record is overwritten in place, not cut out: three records of 213 bytes remain, so
  // the numbers of the records after it do not shift.
  ASSERT_EQ(twice.size(), 3u * 213);
  const auto records = c.paychecks();
  EXPECT_EQ(records[1].get(P::employee_record_number), 1);
  EXPECT_EQ(records[1].get(P::check_date), "13-13-91  ");
  // The two-byte employee number and the ten-character date take up the first 12 bytes; the
  // pattern is blank through the rest of the record.
  for (std::size_t i = 12; i < 213; ++i) EXPECT_EQ(records[1].bytes[i], ' ') << i;
  EXPECT_EQ(records[0], paycheck(1, "01-08-1991", 100));
  EXPECT_EQ(records[2], paycheck(1, "01-15-1991", 300));
  const std::string screen = c.term.last_with("This routine deletes a record.");
  EXPECT_EQ(btrt::test::line(screen, 1),
            "This routine deletes a record.  Press ENTER for the menu.");
  EXPECT_EQ(btrt::test::line(screen, 8).substr(0, 15), "Record Number: ");
  // run() does not reset the count, so it covers both runs: one flush of the payroll file for each
  // deletion makes two.
  EXPECT_GE(c.syncs, 2);
}

TEST(BtcpMenu, DeleteOneRecordRefusesWhatIsNotThere) {
  struct Case {
    const char* typed;
    bool notice;
  };
  // The file holds records 1 to 3. Nothing typed, zero, a negative number and letters go back to
  // the menu without a word, while 4 and 99999 lie past the end and bring the notice.
  for (auto k : std::vector<Case>{{"", false},
                                  {"0", false},
                                  {"-3", false},
                                  {"abc", false},
                                  {"4", true},
                                  {"99999", true}}) {
    Company c;
    c.payroll({paycheck(1, "01-08-1991", 100), paycheck(2, "01-08-1991", 200),
               paycheck(1, "01-15-1991", 300)});
    const auto before = bt::test::bytes_of(c.b.payroll_file_name);
    // The notice takes a key of its own, so 4 is sent as %4, Enter, Enter, Esc. Without the second
    // Enter the Esc would be spent on the notice, not on leaving the menu.
    std::string keys =
        "%" + std::string(k.typed) + "{Enter}" + (k.notice ? "{Enter}" : "") + "{Esc}";
    EXPECT_EQ(c.run(keys), Outcome::hand_over("PAY")) << k.typed;
    EXPECT_EQ(bt::test::bytes_of(c.b.payroll_file_name), before) << k.typed;
    const std::string notice = c.term.last_with("There is no record");
    EXPECT_EQ(!notice.empty(), k.notice) << k.typed;
    if (k.notice) {
      EXPECT_NE(notice.find("the payroll file holds 3 records.  Press any key."),
                std::string::npos);
    }
  }
}

// The menu's last check date is the one Process Payroll left in record 4,
// never the payroll date the block offers (a new company's is the clock's).
TEST(BtcpMenu, LastCheckDateIsRecordFoursOrNone) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> record4;  // the 21 bytes; empty: no company file
    const char* shown;
  };
  // The date fills bytes 11 to 20, the last ten of the 21, so it may have at most ten characters;
  // a longer one would be copied past the end of the vector. An empty date leaves just the fill.
  auto head = [](const std::string& date, std::uint8_t fill) {
    std::vector<std::uint8_t> bytes(21, fill);
    std::copy(date.begin(), date.end(), bytes.begin() + 11);
    return bytes;
  };
  for (const auto& k :
       std::vector<Case>{{"no company file", {}, ""},
                         {"blank", head("", ' '), ""},
                         {"zeros", head("", 0), ""},
                         {"not a date", head("ab/cd/efgh", ' '), ""},
                         {"written by a run", head("01/22/1991", ' '), "01/22/1991"},
                         {"dashes", head("03-01-1991", 0), "03/01/1991"}}) {
    Company c;
    // Both dates of the block differ from the dates in the table, so a menu that fell back on
    // either of them would fail the comparison.
    c.b.today_date = c.b.payroll_date = "12-20-2026";
    if (!k.record4.empty()) {
      // Records are 165 bytes long, so record 4 starts at byte 495 and its date at byte 506.
      std::vector<std::uint8_t> file(4 * 165, ' ');
      std::copy(k.record4.begin(), k.record4.end(), file.begin() + 3 * 165);
      bt::test::write_bytes(c.b.company_file_name, file);
    }
    EXPECT_EQ(c.run("{Esc}"), Outcome::hand_over("PAY"));
    EXPECT_EQ(btrt::trim_right(c.term.row_text(16).substr(22)),
              btrt::trim_right(std::string("o  Last Check Date:   ") + k.shown))
        << k.name;
  }
}

}  // namespace
}  // namespace bt::btcp::test
