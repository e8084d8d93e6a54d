// BTSM's six summaries: their pages on the demo company, the totals against
// sums worked out here from the paychecks of generated companies, and the
// cases where a summary's rule is easy to get wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "demo_pay_days.h"
#include "page_kit.h"
#include "shared/employee_record.h"
#include "shared/record_file.h"
#include "summary/summaries.h"
#include "summary/summary_page.h"

namespace bt::btsm {
namespace {

using test::count_of;
using test::DemoPayDays;
using P = PayrollRecord;

const SummaryKind all_kinds[] = {SummaryKind::pay,           SummaryKind::hours,
                                 SummaryKind::deduction,     SummaryKind::tax,
                                 SummaryKind::miscellaneous, SummaryKind::consolidated};

const char* name_of(SummaryKind k) {
  switch (k) {
    case SummaryKind::pay:
      return "pay";
    case SummaryKind::hours:
      return "hours";
    case SummaryKind::deduction:
      return "deduction";
    case SummaryKind::tax:
      return "tax";
    case SummaryKind::miscellaneous:
      return "misc";
    case SummaryKind::consolidated:
      break;
  }
  return "consolidated";
}

TEST(SummaryPages, DemoCompany) {
  for (SummaryKind k : all_kinds) {
    SCOPED_TRACE(name_of(k));
    DemoPayDays h("{Enter}");
    const Summary s = compute_summary(h.block, k, SummaryPeriod::quarter(1));
    if (k != SummaryKind::consolidated) {
      show_summary(h.ctx, s);
      test::expect_page(h.term.seen.at(0), "btsm", std::string(name_of(k)) + "_screen.txt");
    }
    show_summary(h.ctx, s, "1", false);
    test::expect_page(h.printer.jobs.back(), "btsm", std::string(name_of(k)) + "_printout.txt");
  }
  // The Consolidated summary on a wide printer.
  DemoPayDays h("");
  h.block.printer_width = 2;
  show_summary(h.ctx, compute_summary(h.block, SummaryKind::consolidated, SummaryPeriod::year()));
  test::expect_page(h.job(), "btsm", "consolidated_wide_printout.txt");
}

// A generated company: each summary's totals row equals the sums of the
// same fields over the paychecks it takes, worked out here from the records.
TEST(SummaryFigures, TotalsAreTheSumsOfThePaychecks) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    DemoPayDays h("");
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> cents(0, 99999);
    std::uniform_int_distribution<int> month(1, 12);
    const auto employees = read_all_records<EmployeeRecord>(h.block.employee_file_name);
    std::vector<P> records;
    auto payroll = PayrollFile::open(h.block.payroll_file_name);
    const SingleField fields[] = {P::regular_hours,
                                  P::overtime_hours,
                                  P::salary,
                                  P::tips,
                                  P::other_earnings1,
                                  P::other_earnings2,
                                  P::non_taxable_pay,
                                  P::medicare_withheld,
                                  P::federal_tax,
                                  P::state_tax,
                                  P::social_security_withheld,
                                  P::employee_sdi,
                                  P::local_tax,
                                  P::employee_ui,
                                  P::deduction1,
                                  P::deduction2,
                                  P::deduction3,
                                  P::deduction4,
                                  P::deduction5,
                                  P::deduction6,
                                  P::advance_wages,
                                  P::advance_tips,
                                  P::cafeteria_plan,
                                  P::k401_plan,
                                  P::fringe_benefits,
                                  P::meals_furnished,
                                  P::gross_pay,
                                  P::regular_pay,
                                  P::overtime_pay,
                                  P::piece_pay,
                                  P::net_pay};
    for (int i = 0; i < 300; ++i) {
      P r = P::blank();
      const int e = 1 + i % static_cast<int>(employees.size() + 2);  // some name nobody
      r.set(P::employee_record_number, static_cast<std::int16_t>(e));
      char date[11];
      std::snprintf(date, sizeof date, "%02d-15-1991", i % 40 == 0 ? 13 : month(rng));
      r.set(P::check_date, date);
      for (SingleField f : fields) r.set(f, static_cast<float>(cents(rng)) / 100.0f);
      payroll.append(r);
      records.push_back(r);
    }
    payroll.close();
    // The paychecks of the third quarter of employees in the file.
    std::vector<P> taken;
    for (const P& r : records) {
      const int m = r.month(), e = r.get(P::employee_record_number);
      if (m >= 7 && m <= 9 && e >= 1 && e <= static_cast<int>(employees.size())) taken.push_back(r);
    }
    // The demo's own paychecks are in January, outside the quarter.
    auto sum = [&](std::initializer_list<SingleField> fs) {
      double t = 0;
      for (const P& r : taken)
        for (SingleField f : fs) t += r.get(f);
      return t;
    };
    const auto q3 = SummaryPeriod::quarter(3);
    struct Case {
      SummaryKind kind;
      std::vector<double> want;
    };
    const Case cases[] = {
        {SummaryKind::pay,
         {sum({P::regular_pay, P::salary, P::piece_pay}), sum({P::overtime_pay}), sum({P::tips}),
          sum({P::other_earnings1}), sum({P::other_earnings2}),
          sum({P::regular_pay, P::salary, P::piece_pay, P::overtime_pay, P::tips,
               P::other_earnings1, P::other_earnings2})}},
        {SummaryKind::hours,
         {sum({P::regular_hours}), sum({P::overtime_hours}),
          sum({P::regular_hours, P::overtime_hours})}},
        {SummaryKind::deduction,
         {sum({P::deduction1}), sum({P::deduction2}), sum({P::deduction3}), sum({P::deduction4}),
          sum({P::deduction5}), sum({P::deduction6})}},
        {SummaryKind::tax,
         {sum({P::federal_tax}), sum({P::social_security_withheld, P::medicare_withheld}),
          sum({P::state_tax}), sum({P::local_tax}), sum({P::employee_sdi}), sum({P::employee_ui})}},
        {SummaryKind::miscellaneous,
         {sum({P::net_pay}), sum({P::non_taxable_pay}), sum({P::cafeteria_plan}),
          sum({P::k401_plan}), sum({P::advance_wages, P::advance_tips}), sum({P::fringe_benefits}),
          sum({P::meals_furnished})}},
        {SummaryKind::consolidated,
         {sum({P::regular_pay, P::salary, P::piece_pay, P::overtime_pay, P::tips,
               P::other_earnings1, P::other_earnings2}),
          sum({P::federal_tax}), sum({P::social_security_withheld, P::medicare_withheld}),
          sum({P::state_tax}), sum({P::local_tax}), sum({P::employee_ui}), sum({P::employee_sdi}),
          sum({P::cafeteria_plan}), sum({P::k401_plan}),
          sum({P::deduction1, P::deduction2, P::deduction3, P::deduction4, P::deduction5}),
          sum({P::non_taxable_pay}), sum({P::net_pay, P::non_taxable_pay})}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(name_of(c.kind));
      const Summary s = compute_summary(h.block, c.kind, q3);
      ASSERT_EQ(s.totals.size(), c.want.size());
      for (std::size_t i = 0; i < c.want.size(); ++i)
        EXPECT_NEAR(s.totals[i], c.want[i], 0.005) << "column " << i;
    }
  }
}

// One employee with paychecks built for the rule at hand.
struct OnePaycheck : DemoPayDays {
  explicit OnePaycheck(std::string_view keys = "") : DemoPayDays(keys) {
    // Only these paychecks: the demo's are dropped.
    std::ofstream(block.payroll_file_name, std::ios::binary | std::ios::trunc).close();
  }
  void add(const char* date, std::initializer_list<std::pair<SingleField, float>> amounts,
           int employee = 1) {
    P r = P::blank();
    r.set(P::employee_record_number, static_cast<std::int16_t>(employee));
    r.set(P::check_date, date);
    for (const auto& [f, v] : amounts) r.set(f, v);
    auto payroll = PayrollFile::open(block.payroll_file_name);
    payroll.append(r);
    payroll.close();
  }
};

TEST(SummaryFigures, RulesOfTheKinds) {
  OnePaycheck h;
  // A date text that is no number is month 0: the year takes it, no month does.
  h.add("  -15-1991", {{P::gross_pay, 100}, {P::regular_pay, 90}, {P::tips, 5}});
  h.add("03-15-1991", {{P::gross_pay, 50},
                       {P::regular_pay, 50},
                       {P::deduction6, 7},
                       {P::net_pay, 40},
                       {P::non_taxable_pay, 3}});
  const Summary year = compute_summary(h.block, SummaryKind::pay, SummaryPeriod::year());
  ASSERT_EQ(year.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(year.rows[0].columns[5], 150);  // the employee's gross pay
  EXPECT_DOUBLE_EQ(year.totals[5], 145);           // the sum of the five totals
  EXPECT_DOUBLE_EQ(compute_summary(h.block, SummaryKind::pay, SummaryPeriod::month(3)).totals[5],
                   50);

  const Summary misc = compute_summary(h.block, SummaryKind::miscellaneous, SummaryPeriod::year());
  EXPECT_DOUBLE_EQ(misc.totals[0], 40);
  EXPECT_DOUBLE_EQ(misc.totals[1], 3);
  const Summary all = compute_summary(h.block, SummaryKind::consolidated, SummaryPeriod::year());
  EXPECT_DOUBLE_EQ(all.totals[11], 43);  // net pay with the non-taxable pay
  EXPECT_DOUBLE_EQ(all.totals[9], 0);    // deduction 6 is no other deduction
  EXPECT_DOUBLE_EQ(
      compute_summary(h.block, SummaryKind::deduction, SummaryPeriod::year()).totals[5], 7);
  show_summary(h.ctx, all);
  EXPECT_EQ(h.job().find("7.00"), std::string::npos);
  // Nobody has hours: the Hours summary lists nobody.
  EXPECT_TRUE(compute_summary(h.block, SummaryKind::hours, SummaryPeriod::year()).rows.empty());
}

// A name longer than a list entry shows is cut where the entry cuts it,
// without the blank it is cut at; the rows are the same kept or handed on.
TEST(SummaryFigures, LongNameAsTheListShowsIt) {
  OnePaycheck h;
  {
    auto file = EmployeeFile::open(h.block.employee_file_name);
    EmployeeRecord e = file.read(1);
    e.set(EmployeeRecord::last_name, std::string(25, 'W'));
    e.set(EmployeeRecord::first_name, "Jo Anne Marie");
    file.write(1, e);
    file.close();
  }
  h.add("02-01-1991", {{P::gross_pay, 10}, {P::regular_pay, 10}});
  const Summary kept = compute_summary(h.block, SummaryKind::pay, SummaryPeriod::year());
  ASSERT_EQ(kept.rows.size(), 1u);
  EXPECT_EQ(kept.rows[0].name, std::string(25, 'W') + ", Jo Anne");
  std::vector<std::string> handed;
  const Summary streamed =
      compute_summary(h.block, SummaryKind::pay, SummaryPeriod::year(), {},
                      [&](const SummaryRow& r, const EmployeeSums&) { handed.push_back(r.name); });
  EXPECT_TRUE(streamed.rows.empty());
  EXPECT_EQ(handed, std::vector<std::string>{kept.rows[0].name});
  EXPECT_EQ(streamed.totals, kept.totals);
}

// Five consolidated blocks a page on an 80-column printer.
TEST(SummaryPages, FiveBlocksAPage) {
  OnePaycheck h;
  for (int e = 1; e <= 7; ++e) h.add("02-01-1991", {{P::gross_pay, 10}}, e);
  show_summary(h.ctx, compute_summary(h.block, SummaryKind::consolidated, SummaryPeriod::year()));
  const std::string& job = h.job();
  ASSERT_EQ(count_of(job, "\f"), 1u);
  EXPECT_EQ(count_of(job.substr(0, job.find('\f')), "Salary & Wages"), 5u);
  EXPECT_EQ(count_of(job.substr(0, job.find('\f')), std::string(78, '-')), 4u);
  EXPECT_EQ(job.find("Totals"), std::string::npos);
}

// Esc while the totals are computed: the summary says it was ended and
// shows no rows or totals of a part of the period.
TEST(SummaryPages, EscWhileComputing) {
  DemoPayDays h("7{poll}{Esc}{Enter}");
  run_summary(h.ctx, SummaryKind::tax);
  const std::string shown = h.term.seen.back();
  EXPECT_NE(shown.find("Report terminated by user"), std::string::npos);
  EXPECT_EQ(shown.find("Totals"), std::string::npos);
  EXPECT_EQ(shown.find("Caruso"), std::string::npos);
}

// The period menu: "M" asks for the month, offered from today's date, and
// takes no month outside 1-12.
TEST(SummaryPages, MonthPrompt) {
  DemoPayDays h("M{Del}{Del}13{Enter}{Del}{Del}1{Enter}{Enter}");
  run_summary(h.ctx, SummaryKind::tax);
  const std::string& page = h.term.seen.back();
  EXPECT_NE(page.find("Tax Summary"), std::string::npos);
  EXPECT_NE(page.find("January"), std::string::npos);
  EXPECT_NE(page.find("Totals"), std::string::npos);
}

}  // namespace
}  // namespace bt::btsm
