// pay report period-totals: the printout of BTRP's period totals and deposit
// screens as text and PDF, the figures by name, and a date refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chores_test_util.h"
#include "demo_pay_days.h"
#include "reports/period_totals_page.h"

namespace bt::pay::test {
namespace {

using nlohmann::json;

class PeriodReportTest : public ChoresTest {
 protected:
  void SetUp() override {
    bt::test::write_demo_pay_days(dir);
    files = company_files(dir);
  }
  json figures(const char* date) {
    CliRun r = run_pay({"report", "period-totals", dir, "--date", date, "--format", "json"});
    EXPECT_EQ(r.status, exit_ok) << r.err;
    return json::parse(r.out);
  }
};

TEST_F(PeriodReportTest, TextIsWhatBtrpPrints) {
  // F10 on the totals, F10 on the taxes to be deposited, Enter on the
  // summary: the two print jobs of the screens.
  bt::test::DemoPayDays h("{Enter}{F10}{F10}{Enter}");
  btrp::totals_by_pay_period(h.ctx);
  ASSERT_EQ(h.printer.jobs.size(), 2u);
  const CliRun r = run_pay({"report", "period-totals", dir, "--date", "01-15-1991"});
  ASSERT_EQ(r.status, exit_ok) << r.err;
  EXPECT_EQ(r.out, h.job(0) + h.job(1));
  const std::string pdf = tmp.file("p.pdf");
  ASSERT_EQ(run_pay({"report", "period-totals", dir, "--date", "01-15-1991", "--format", "pdf",
                     "--out", pdf})
                .status,
            exit_ok);
  EXPECT_TRUE(read_text(pdf).starts_with("%PDF-"));
}

TEST_F(PeriodReportTest, JsonHasEveryFigureByName) {
  const json j = figures("01-15-1991");
  EXPECT_EQ(j.at("payroll_date"), "01-15-1991");
  EXPECT_EQ(j.at("period").at("paychecks"), 10);
  EXPECT_EQ(j.at("period").at("form_941_federal_liability"), 1536.38);
  EXPECT_EQ(j.at("period").at("net_pay_with_reimbursement"), 3743.97);
  EXPECT_EQ(j.at("deposit_requirements").at("required_payroll_deposit"), 6125.70);
  EXPECT_EQ(j.at("deposit_requirements").at("futa"), 43.95);
  const json& fed = j.at("taxes_to_be_deposited").at("federal");
  EXPECT_EQ(fed.at("amount"), 1695.22);
  EXPECT_EQ(fed.at("message"), "  - A deposit is due by February 15th");
  const json& summary = j.at("deposit_summary");
  ASSERT_EQ(summary.size(), 12u);
  EXPECT_EQ(summary[0].at("label"), "Fed. Tax Liability");
  EXPECT_EQ(summary[0].at("total"), 2945.22);
  EXPECT_EQ(summary[0].at("quarters")[0], 2945.22);
  EXPECT_EQ(j.at("quarters")[0].at("federal_liability"), 2945.22);
  // The first pay day alone.
  EXPECT_EQ(figures("01-08-1991").at("through_date").at("as_of"), "01-08-1991");
}

TEST_F(PeriodReportTest, ADateThatIsNoDateIsRefused) {
  const CliRun r = run_pay({"report", "period-totals", dir, "--date", "13-45-1991"});
  EXPECT_NE(r.status, exit_ok);
  EXPECT_TRUE(r.out.empty());
  EXPECT_FALSE(r.err.empty());
}

}  // namespace
}  // namespace bt::pay::test
