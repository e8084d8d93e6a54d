// "Totals by Pay Period" on the demo company with two computed pay days:
// the three screens and the printouts against their expected pages, and
// the keys that lead from one screen to the next.
#include <gtest/gtest.h>

#include <string>

#include "compute/paycheck.h"
#include "page_kit.h"
#include "pay/demo.h"
#include "pay/settings.h"
#include "reports/btrp.h"
#include "reports/period_totals_page.h"
#include "shared/employee_record.h"
#include "shared/record_file.h"

namespace bt::btrp {
namespace {

using E = EmployeeRecord;
using P = PayrollRecord;
using btrt::test::line;

// The demo company with the paychecks of every active employee computed for
// 01-08-1991 and 01-15-1991: 40 hours a week (and 3 of overtime on the
// second), the salaried at their salary.
struct DemoPayDays : test::ProgramHarness<> {
  explicit DemoPayDays(std::string_view keys) : ProgramHarness(keys) {
    const std::string co = dir.file("demo");
    pay::write_demo_company(co);
    block = pay::load_settings(co);
    for (std::string* name : {&block.employee_file_name, &block.payroll_file_name,
                              &block.deposit_file_name, &block.company_file_name})
      *name = co + "/" + *name;
    auto employees = read_all_records<E>(block.employee_file_name);
    auto payroll = PayrollFile::open(block.payroll_file_name);
    std::vector<btcp::YearToDate> ytd(employees.size() + 1);
    for (const char* date : {"01-08-1991", "01-15-1991"}) {
      for (std::size_t n = 1; n <= employees.size(); ++n) {
        const E& e = employees[n - 1];
        if (e.get(E::status) != "1") continue;
        const auto periods = e.get(E::pay_frequency);
        P r = P::blank();
        r.set(P::employee_record_number, static_cast<std::int16_t>(n));
        r.set(P::check_date, date);
        r.set(P::social_security_number, e.get(E::social_security_number));
        const float rate = e.get(E::regular_rate);
        r.set(P::regular_rate, rate);
        r.set(P::overtime_rate, rate * 1.5f);
        r.set(P::piece_rate, e.get(E::piece_rate));
        if (e.get(E::annual_salary) > 0) r.set(P::salary, e.get(E::annual_salary) / periods);
        if (rate > 0) r.set(P::regular_hours, 40.0f);
        if (rate > 0 && date[4] == '5') r.set(P::overtime_hours, 3.0f);
        if (e.get(E::piece_rate) > 0) r.set(P::pieces, 150.0f);
        r.set(P::deduction1, e.get(E::deduction1));
        r.set(P::deduction2, e.get(E::deduction2));
        r.set(P::cafeteria_plan, e.get(E::cafeteria_plan));
        r.set(P::k401_plan, e.get(E::k401_plan));
        r.set(P::state_code, "NY");
        r.set(P::pay_periods, periods);
        btcp::compute_gross(r);
        btcp::compute_paycheck(r, e, block, ytd[n], btcp::entry_mode::process, periods);
        payroll.append(r);
        btcp::YearToDate& y = ytd[n];
        y.fica_wages += r.get(P::gross_pay) - r.get(P::cafeteria_plan) + r.get(P::fringe_benefits);
        y.gross += r.get(P::gross_pay);
        y.cafeteria += r.get(P::cafeteria_plan);
        y.fica_withheld += r.get(P::social_security_withheld) + r.get(P::medicare_withheld);
      }
    }
    payroll.close();
    block.payroll_date = "01-15-1991";
  }
};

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
