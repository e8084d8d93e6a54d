// "Totals by Pay Period" on the demo company with two computed pay days:
// the three screens and the printouts against their expected pages, and
// the keys that lead from one screen to the next.
#include <gtest/gtest.h>

#include <string>

#include "demo_pay_days.h"
#include "page_kit.h"
#include "reports/btrp.h"
#include "reports/period_totals_page.h"
#include "shared/employee_record.h"
#include "shared/record_file.h"

namespace bt::btrp {
namespace {

using btrt::test::line;
using test::DemoPayDays;

TEST(PeriodTotalsPages, TheThreeScreensAndBackAgain) {
  // The date as offered, Enter to the deposits, Enter to the summary, "P"
  // back to the deposits, "P" back to the totals, then Esc there.
  DemoPayDays h("{Enter}{Enter}{Enter}PP{Esc}");
  totals_by_pay_period(h.ctx);
  const auto& seen = h.term.seen;
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_NE(line(seen[0], 5).find("Pay Period Totals"), std::string::npos);
  test::expect_page(seen[1], "btrp", "period_totals_screen.txt");
  test::expect_page(seen[2], "btrp", "taxes_to_deposit_screen.txt");
  test::expect_page(seen[3], "btrp", "deposit_summary_screen.txt");
  EXPECT_EQ(seen[4], seen[2]);
  EXPECT_EQ(seen[5], seen[1]);
  EXPECT_TRUE(h.printer.jobs.empty());
}

TEST(PeriodTotalsPages, ReverseAndBrightLines) {
  DemoPayDays h("{Enter}{Esc}");
  totals_by_pay_period(h.ctx);
  const auto& c = h.block.colours;
  const auto reverse = btrt::make_attr(c.screen_background, c.report_colour & 7);
  EXPECT_EQ(h.term.at(3, 1).attr, reverse);   // " Wages Paid"
  EXPECT_EQ(h.term.at(8, 44).attr, reverse);  // " Deductions"
  EXPECT_EQ(h.term.at(1, 1).attr, btrt::make_attr(c.bright_colour, c.screen_background));
  EXPECT_EQ(line(h.term.snapshot(), 25).substr(0, 19), " <F10> Print Report");
}

TEST(PeriodTotalsPages, PrintoutsOfTheTotalsAndOfBothDepositScreens) {
  // F10 on the totals prints them with the deposit requirements and goes on
  // to the deposits; F10 there prints both deposit screens; F10 on the
  // summary's key line prints both again; Enter ends.
  DemoPayDays h("{Enter}{F10}{F10}{F10}{Enter}");
  totals_by_pay_period(h.ctx);
  ASSERT_EQ(h.printer.jobs.size(), 3u);
  test::expect_page(h.job(0), "btrp", "period_totals_printout.txt");
  test::expect_page(h.job(1), "btrp", "deposit_screens_printout.txt");
  EXPECT_EQ(h.job(2), h.job(1));
  EXPECT_EQ(test::count_of(h.job(0), "\f"), 1u);
  EXPECT_EQ(test::count_of(h.job(1), "\f"), 1u);
}

// Esc or an emptied date at the prompt, and Esc while the payroll file is
// read, end the run without a screen.
TEST(PeriodTotalsPages, EscAtThePromptOrDuringTheComputation) {
  for (const char* keys : {"{Esc}", "{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Enter}",
                           "{Enter}{poll}{Esc}"}) {
    DemoPayDays h(keys);
    totals_by_pay_period(h.ctx);
    EXPECT_EQ(h.term.snapshot().find("Screen P.2.1"), std::string::npos) << keys;
    EXPECT_TRUE(h.printer.jobs.empty());
  }
}

}  // namespace
}  // namespace bt::btrp

namespace bt::btrp {
namespace {

// "T" and "7" in the period reports menu both open the date prompt.
TEST(PeriodTotalsPages, ChosenFromThePeriodReportsMenu) {
  for (const char* keys : {"PT{Esc}", "P7{Esc}"}) {
    DemoPayDays h(keys);
    h.block.start_token = 11;
    EXPECT_THROW(run(h.ctx), btrt::ScriptExhausted);
    const auto& seen = h.term.seen;
    ASSERT_GE(seen.size(), 3u) << keys;
    EXPECT_NE(line(seen[2], 1).find("Screen P.2.0"), std::string::npos) << keys;
    EXPECT_NE(line(seen.back(), 1).find("P.0.0"), std::string::npos) << keys;
  }
}

}  // namespace
}  // namespace bt::btrp
