// The W-3 on the demo company's year: its page, its screen, and that its
// boxes are the sums of the W-2 boxes it transmits.
#include <gtest/gtest.h>

#include "pay/chores/sample_company.h"
#include "reports/w3.h"
#include "w2_test_util.h"

namespace bt::btrp {
namespace {

using test::AnnualHarness;

double cents(double v) {
  return btrt::round_cents(v);
}

// The W-2 forms a run over every employee writes, and their boxes summed.
W2Boxes w2_sums(const W2Company& c, const SharedBlock& b, int* forms = nullptr) {
  test::ProgramHarness<> h;
  h.channel.to_printer();
  W2Writer w(h.channel, b, W2Mode::continuous, 1, 4);
  const W2RunResult r = run_w2_forms(w, c.entries);
  h.channel.close();
  W2Boxes sum;
  int n = 0;
  for (const W2Form& f : r.forms)
    if (!f.subtotal) sum += f.boxes, ++n;
  if (forms) *forms = n;
  return sum;
}

void expect_w3_adds_up(const SharedBlock& b, const char* what) {
  const W2Company c = w2_company(b);
  const W3Totals t = w3_totals(c);
  int forms = 0;
  const W2Boxes s = w2_sums(c, b, &forms);
  EXPECT_GT(forms, 0) << what;
  EXPECT_EQ(cents(t.federal_tax), cents(s.federal_tax)) << what;
  EXPECT_EQ(cents(t.wages), cents(s.wages)) << what;
  EXPECT_EQ(cents(t.fica), cents(s.ss_tax)) << what;
  EXPECT_EQ(cents(t.ss_wages), cents(s.ss_wages)) << what;
  EXPECT_EQ(cents(t.ss_tips), cents(s.ss_tips)) << what;
  EXPECT_EQ(cents(t.advance_eic), cents(s.advance_eic)) << what;
  // The W-3's own pass, which makes no W-2 entries, comes to the same bits.
  const std::optional<W3Totals> own = company_w3_totals(b);
  ASSERT_TRUE(own) << what;
  for (const auto box : {&W3Totals::advance_eic, &W3Totals::federal_tax, &W3Totals::wages,
                         &W3Totals::fica, &W3Totals::ss_wages, &W3Totals::ss_tips})
    EXPECT_EQ((*own).*box, t.*box) << what;
}

// The social security wages of an employee paid the advance credit are his
// W-2's box 12, not less by the credit; a paycheck of an employee number
// past the employee file counts nowhere.
TEST(BtrpW3, BoxesAreTheSumsOfTheW2Boxes) {
  AnnualHarness h;
  {
    PayrollFile pf = PayrollFile::open(h.block.payroll_file_name);
    double paid = 0;
    pf.append(test::annual_paycheck(13, "06-28-1991", paid));
  }
  expect_w3_adds_up(h.block, "demo year");
  const W3Totals t = w3_totals(w2_company(h.block));
  EXPECT_GT(t.advance_eic, 0);
  EXPECT_GT(t.ss_tips, 0);

  for (auto [employees, paychecks] : {std::pair{60, 52}, std::pair{7, 26}}) {
    test::TempDir dir;
    pay::write_sample_company(dir.path(), employees, paychecks);
    SharedBlock b = pay::load_settings(dir.path(), [] { return std::time_t{0}; });
    for (std::string* name : {&b.employee_file_name, &b.payroll_file_name})
      *name = dir.path() + "/" + *name;
    expect_w3_adds_up(b, "generated");
  }
}

TEST(BtrpW3, ExpectedPageAndScreen) {
  AnnualHarness h("{F10}{Esc}");
  run_w3(h.ctx);
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  test::expect_page(h.job(), "w2", "w3_printed.txt");
  test::expect_page(h.term.seen.at(0), "w2", "w3_screen.txt");
}

TEST(BtrpW3, EscWhileComputingGoesBack) {
  AnnualHarness h("{poll}{Esc}");
  run_w3(h.ctx);
  EXPECT_TRUE(h.printer.jobs.empty());
  for (const auto& s : h.term.seen) EXPECT_EQ(s.find("W - 3 Form"), std::string::npos);
}

}  // namespace
}  // namespace bt::btrp
