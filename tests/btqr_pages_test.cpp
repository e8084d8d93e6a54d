// BTQR's Form 941 on the demo company with a quarter of paychecks: the
// quarter prompt, both screen pages and the printout against their expected
// pages, the key lines, Esc during the passes and the hand-back to BTRP.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "btrt/file.h"
#include "btrt/printer.h"
#include "btrt/util.h"
#include "chores_test_util.h"
#include "page_kit.h"
#include "pay/demo.h"
#include "pay/settings.h"
#include "quarterly/btqr.h"
#include "quarterly/form941.h"
#include "quarterly/form941_page.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/tax_figures.h"

namespace bt::btqr {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

// A paycheck with its withholding by plain percentages, in cents; social
// security and Medicare on the part under their bases of the employee's
// pay before it (paid_before), none for an exempt employee.
P demo_paycheck(int employee, const std::string& date, double gross, double tips, double eic,
                double& paid_before, bool exempt) {
  // Rounding happens per paycheck, so quarter totals are sums of rounded amounts and not a
  // percentage of the total: 2 percent of 855.75 is 17.115 and is stored as 17.12.
  auto cents = [](double v) { return static_cast<float>(btrt::round_cents(v)); };
  P r = P::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(employee));
  r.set(P::check_date, date);
  r.set(P::gross_pay, cents(gross));
  r.set(P::tips, cents(tips));
  r.set(P::federal_tax, cents(gross * 0.14));
  r.set(P::state_tax, cents(gross * 0.045));
  r.set(P::local_tax, employee % 3 == 0 ? cents(gross * 0.02) : 0.0f);
  r.set(P::advance_eic, cents(eic));
  if (employee == 2) r.set(P::cafeteria_plan, 40.0f);
  if (employee == 3) r.set(P::k401_plan, cents(gross * 0.03));
  if (employee == 6) r.set(P::fringe_benefits, 25.0f);
  // Taxable pay is read back from the record, so gross, tips and the benefit fields have to be set
  // before this line.
  const double pay = tax::fica_taxable_pay(r);
  // The split must see the pay before this check. Employee 1 has 44000 behind him at the fifth
  // check of 11000, so 53400 - 44000 = 9400 of it still bears social security, while Medicare,
  // with its base of 125000, takes it whole.
  const auto w = tax::fica_split(paid_before, pay, 53400, 125000, exempt);
  // The caller's running total moves on only after the split; earlier, this paycheck would count
  // against its own base.
  paid_before += pay;
  r.set(P::social_security_withheld, cents(w.social_security * 0.062));
  r.set(P::medicare_withheld, cents(w.medicare * 0.0145));
  return r;
}

// The demo company with two paychecks a month for its twelve employees
// through March and one in April: employee 1 passes the social security
// base in March, employee 4 has tips, employee 5 the advance credit and
// employee 7 is exempt from social security and Medicare.
struct DemoHarness : test::ProgramHarness<> {
  explicit DemoHarness(std::string_view keys = "") : ProgramHarness(keys) {
    const std::string company = dir.file("demo");
    pay::write_demo_company(company);
    // The clock handed in always answers 0, so the real date of the test run does not come in
    // through it.
    block = pay::load_settings(company, [] { return std::time_t{0}; });
    block.return_kind = "Fed";
    // The programs run in the company directory; the test does not.
    for (std::string* name :
         {&block.employee_file_name, &block.payroll_file_name, &block.deposit_file_name})
      *name = company + "/" + *name;
    {
      // Read, change one field, write back: the other fields of record 7 stay as the demo company
      // has them. The exemption must be in the file before the returns are figured, and it matches
      // the e == 7 passed to demo_paycheck below.
      EmployeeFile ef = EmployeeFile::open(block.employee_file_name);
      E e = ef.read(7);
      e.set(E::fica_exemption, "1");
      ef.write(7, e);
    }
    PayrollFile pf = PayrollFile::open(block.payroll_file_name);
    // Dates must stay in ascending order, because the pay before each check is accumulated in this
    // order. Six dates fall in the first quarter and one in the second; the third and fourth
    // quarters have no paychecks from here.
    const char* dates[] = {"01-15-1991", "01-31-1991", "02-15-1991", "02-28-1991",
                           "03-15-1991", "03-29-1991", "04-15-1991"};
    // Indexed by employee number 1 to 12, so slot 0 is unused. It lives outside the date loop to
    // carry each employee's pay from one check date to the next.
    double paid[13] = {};
    for (const char* date : dates)
      for (int e = 1; e <= 12; ++e) {
        // Employee 1 gets 11000 a check to pass the base: 66000 by the end of March. The others
        // differ by 85.25 a step, from 770.50 for employee 2 to 1623.00 for employee 12, so a
        // mixed-up employee changes the totals.
        const double gross = e == 1 ? 11000 : 600 + 85.25 * e;
        pf.append(
            demo_paycheck(e, date, gross, e == 4 ? 182.40 : 0, e == 5 ? 12.5 : 0, paid[e], e == 7));
      }
  }
  Outcome run() { return btqr::run(ctx); }
  std::string company() const { return dir.file("demo"); }
};

void expect_page(const std::string& got, const std::string& name) {
  test::expect_page(got, "btqr", name);
}

TEST(Form941Pages, DemoScreensPageByPage) {
  // Quarter 1 (today's), Enter on page 1, Enter on page 2.
  DemoHarness h("{Enter}{Enter}{Enter}");
  EXPECT_EQ(h.run(), Outcome::hand_over("BTRP"));
  EXPECT_EQ(h.block.start_token, token_back_from_returns);
  // One screen for each of the three keys: the prompt, page 1 and page 2. The ASSERT stops the
  // test before the indexing below could run past the end.
  ASSERT_EQ(h.term.seen.size(), 3u);
  expect_page(h.term.seen[0], "prompt.txt");
  expect_page(h.term.seen[1], "page1.txt");
  expect_page(h.term.seen[2], "page2.txt");
  EXPECT_TRUE(h.printer.jobs.empty());
}

TEST(Form941Pages, F10PrintsBothPagesAsOnePrintoutFromEitherPage) {
  // Enter takes the default quarter, F10 prints from page 1 and Esc leaves.
  DemoHarness from_first("{Enter}{F10}{Esc}");
  EXPECT_EQ(from_first.run(), Outcome::hand_over("BTRP"));
  ASSERT_EQ(from_first.printer.jobs.size(), 1u);
  expect_page(from_first.job(), "printout.txt");
  EXPECT_EQ(test::count_of(from_first.job(), "\f"), 1u);  // at the end only

  // From page 2 the printout starts at page 1 again; after it the key line
  // comes once more and prints again.
  DemoHarness from_second("{Enter}{Enter}{F10}{F10}{Enter}");
  EXPECT_EQ(from_second.run(), Outcome::hand_over("BTRP"));
  ASSERT_EQ(from_second.printer.jobs.size(), 2u);
  EXPECT_EQ(from_second.job(0), from_first.job());
  EXPECT_EQ(from_second.job(1), from_first.job());
}

TEST(Form941Pages, PrintedWithoutTheScreen) {
  DemoHarness h;
  const auto f = compute_form941(files_of(h.block), 1, rates_of(h.block));
  ASSERT_TRUE(f);
  // The third argument picks printing without the screen; the result must equal the same expected
  // page as the F10 printout above.
  show_form941(h.ctx, *f, "1");
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  expect_page(h.job(), "printout.txt");
  EXPECT_TRUE(h.term.seen.empty());
  // Without form feeds: none anywhere.
  show_form941(h.ctx, *f, "(");
  ASSERT_EQ(h.printer.jobs.size(), 2u);
  EXPECT_EQ(h.job(1).find('\f'), std::string::npos);
}

TEST(Form941Pages, QuarterPrompt) {
  struct Case {
    const char* what;
    const char* keys;
    bool pages;  // the return was shown
    const char* title;
  };
  const Case cases[] = {
      {"0 goes back", "0{Enter}", false, ""},
      {"Esc goes back", "{Esc}", false, ""},
      {"a letter reads as 0", "x{Enter}", false, ""},
      {"above 4 asks again", "5{Enter}2{Enter}{Esc}", true, "Totaling 2nd Quarter Returns"},
      {"another quarter", "4{Enter}{Esc}", true, "Totaling 4th Quarter Returns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DemoHarness h(c.keys);
    EXPECT_EQ(h.run(), Outcome::hand_over("BTRP"));
    EXPECT_EQ(h.block.start_token, token_back_from_returns);
    // Every scripted key must have been used, so a program that leaves the prompt too early fails
    // even when its outcome is right.
    EXPECT_TRUE(h.term.script_done());
    bool shown = false;
    for (const auto& s : h.term.seen) shown = shown || s.find("Screen F.1.1") != std::string::npos;
    EXPECT_EQ(shown, c.pages);
    if (c.pages) {
      // "Totaling " is nine characters long, so substr(9, 3) cuts "2nd" or "4th" out of the title.
      // The last screen seen is the page on which the final Esc was pressed. The fourth quarter
      // has no paychecks, yet its page is still shown.
      EXPECT_NE(h.term.seen.back().find("All Line Numbers refer to IRS FORM 941. " +
                                        std::string(c.title).substr(9, 3) + " quarter"),
                std::string::npos);
    }
  }
}

TEST(Form941Pages, DefaultQuarterFromTodaysMonth) {
  const std::pair<const char*, int> cases[] = {
      {"01-15-1991", 1}, {"03-31-1991", 1}, {"04-01-1991", 2}, {"09-30-1991", 3},
      {"12-31-1991", 4}, {"", 1},           {"13-01-1991", 1}};
  // An empty date and the impossible month 13 both fall back to quarter 1.
  for (auto [today, want] : cases) EXPECT_EQ(default_quarter(today), want) << today;
}

TEST(Form941Pages, EscDuringThePassesShowsNothing) {
  DemoHarness h("{Enter}{poll}{Esc}");
  EXPECT_EQ(h.run(), Outcome::hand_over("BTRP"));
  EXPECT_EQ(h.block.start_token, token_back_from_returns);
  EXPECT_TRUE(h.term.script_done());
  // The shorter text "Screen F.1" also matches "Screen F.1.1", the mark the prompt test looks for.
  for (const auto& s : h.term.seen) EXPECT_EQ(s.find("Screen F.1"), std::string::npos) << s;
  EXPECT_TRUE(h.printer.jobs.empty());
}

TEST(Form941Pages, AFailingReadShowsTheErrorScreenThenThePromptAgain) {
  DemoHarness h("{Enter}{Enter}{Esc}");
  int failures = 0;
  // The hook goes in after the harness has built its files, so their setup is not disturbed. The
  // counter is touched only when operation and path both match, which makes the first read of the
  // payroll file fail with EIO and lets later ones through.
  btrt::set_fault_hook([&](btrt::FileOp op, const std::string& path) {
    return op == btrt::FileOp::read && path == h.block.payroll_file_name && failures++ == 0 ? EIO
                                                                                            : 0;
  });
  const Outcome out = h.run();
  // Cleared before the checks, since a failing ASSERT returns at once and would leave a hook
  // holding references to the dead locals h and failures.
  btrt::set_fault_hook({});
  EXPECT_EQ(out, Outcome::hand_over("BTRP"));
  // Prompt, error screen, prompt again: the second Enter dismisses the error and Esc leaves the
  // prompt.
  ASSERT_EQ(h.term.seen.size(), 3u);
  EXPECT_NE(h.term.seen[1].find("Error #"), std::string::npos) << h.term.seen[1];
  EXPECT_NE(h.term.seen[2].find("Quarter (1-4):"), std::string::npos);
  // The progress text of the broken-off pass must not remain on the new prompt.
  EXPECT_EQ(h.term.seen[2].find("Totaling"), std::string::npos);
}

// ---- pay report 941 ---------------------------------------------------------

using pay::test::run_pay;

// Returns an empty string when the command cannot be started or yields nothing. The path goes to
// the shell in single quotes, so it must not contain one itself.
std::string pdf_text(const std::string& path) {
  std::string out;
  if (FILE* p = ::popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

TEST(Form941Report, TextAndPdfAreBtqrsPrintout) {
  DemoHarness h("{Enter}{F10}{Esc}");
  h.run();
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  const auto r = run_pay({"report", "941", h.company(), "--quarter", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, h.job());
  // Without --quarter, today's quarter (the demo's today is in January).
  EXPECT_EQ(run_pay({"report", "941", h.company()}).out, h.job());

  // The text comparisons above have already run by now; the skip leaves out just the PDF part.
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: PDF not compared";
  const std::string pdf = h.dir.file("941.pdf"), device = h.dir.file("device.pdf");
  ASSERT_EQ(
      run_pay({"report", "941", h.company(), "--quarter", "1", "--format", "pdf", "--out", pdf})
          .status,
      0);
  test::write_bytes(device, btrt::render_pdf(h.job(), {15, 18}));
  const std::string text = pdf_text(pdf);
  EXPECT_EQ(text, pdf_text(device));
  // Two failed conversions would both give empty text and compare equal, so known words of the
  // return are looked for as well.
  EXPECT_NE(text.find("Net Taxes:"), std::string::npos);
  EXPECT_NE(text.find("26th/Last-X"), std::string::npos);
}

TEST(Form941Report, JsonHasEveryLineTheLiabilityAndTheMonths) {
  DemoHarness h;
  const auto f = compute_form941(files_of(h.block), 1, rates_of(h.block));
  ASSERT_TRUE(f);
  const auto r = run_pay({"report", "941", h.company(), "--quarter", "1", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j.at("report"), "941");
  EXPECT_EQ(j.at("quarter"), 1);
  const auto& lines = j.at("lines");
  // 12.4 percent of 124020.60: the 137715 of Medicare wages, less the 12600 employee 1 earns above
  // 53400, less employee 4's tips of 6 x 182.40 = 1094.40.
  EXPECT_DOUBLE_EQ(lines.at("6").get<double>(), 15378.55);
  // 2.9 percent of 137715 is 3993.735, rounded up to the cent.
  EXPECT_DOUBLE_EQ(lines.at("7b").get<double>(), 3993.74);
  EXPECT_DOUBLE_EQ(lines.at("9").get<double>(), -0.02);
  EXPECT_DOUBLE_EQ(lines.at("16").get<double>(), 39731.10);
  EXPECT_DOUBLE_EQ(lines.at("17").get<double>(), 1250.00);
  EXPECT_DOUBLE_EQ(lines.at("18").get<double>(), 38481.10);
  EXPECT_EQ(lines.size(), 14u);
  // Six checks of everyone but the exempt employee 7 come to 137805 gross; less 6 x 40 cafeteria
  // plan and plus 6 x 25 fringe benefits that is 137715.
  EXPECT_DOUBLE_EQ(j.at("taxable").at("medicare_wages").get<double>(), 137715);
  const auto& months = j.at("months");
  ASSERT_EQ(months.size(), 3u);
  EXPECT_EQ(months[2].at("periods")[7].at("letter"), "X");
  EXPECT_EQ(months[2].at("periods")[7].at("days"), "26th/Last");
  // The JSON carries the liability in whole cents, so the computed figure is rounded before
  // comparing.
  EXPECT_DOUBLE_EQ(months[0].at("periods")[3].at("liability").get<double>(),
                   btrt::round_cents(f->liability[0][3]));
  double sum = 0;
  for (const auto& m : months) sum += m.at("federal_liability").get<double>();
  EXPECT_NEAR(sum, 39731.10, 1e-6);
  // Employees 3, 6, 9 and 12 pay local tax: 17.12 + 22.23 + 27.35 + 32.46 = 99.16 a check date,
  // times six dates.
  EXPECT_DOUBLE_EQ(j.at("quarter_totals").at("local_tax").get<double>(), 594.96);
}

TEST(Form941Report, RefusedOptionsWriteNothing) {
  DemoHarness h;
  const std::string out = h.dir.file("941.txt");
  // The first element names its type so that the braced list can be deduced; the rest convert to
  // it. Quarter 5 is refused for its value, the other options although the value given is a
  // plausible one.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{"--month", "2"},
                                                {"--year"},
                                                {"--date", "01-15-1991"},
                                                {"--quarter", "5"},
                                                {"--employee", "3"}}) {
    std::vector<std::string> args = {"report", "941", h.company(), "--out", out};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto r = run_pay(args);
    EXPECT_EQ(r.status, 2) << extra[0] << ": " << r.err;
    EXPECT_FALSE(r.err.empty()) << extra[0];
    // The output file must not even be created, so a refusal has to come before it is opened.
    EXPECT_FALSE(std::filesystem::exists(out)) << extra[0];
  }
}

}  // namespace
}  // namespace bt::btqr
