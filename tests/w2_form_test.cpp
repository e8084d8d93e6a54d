// The W-2's boxes, its lines on each paper and the subtotal groups.
#include "reports/w2_form.h"

#include <gtest/gtest.h>

#include "btrt/virtual_terminal.h"
#include "page_kit.h"

namespace bt::btrp {
namespace {

SharedBlock company(std::string state = "NY") {
  SharedBlock b;
  b.company_name = "ACME TOOL WORKS";
  b.company_address1 = "100 MAIN STREET";
  b.company_address2 = "SUITE 4";
  b.company_city = "ALBANY";
  b.company_state = state;
  b.company_zip = "12207";
  b.federal_id = "14-1234567";
  b.state_account = "NY-998877";
  b.locality_name = "MARION";
  b.ss_wage_base = 53400;
  b.sdi_wage_base = 31767;
  b.ui_wage_base = 14600;
  return b;
}

W2Employee someone() {
  return {"123-45-6789", "JOHN Q PUBLIC", "12 ELM ST", "TROY, NY 12180", "TROY", "NY"};
}

TEST(W2Boxes, FromTheYearTotals) {
  const SharedBlock b = company();
  struct Case {
    const char* what;
    double gross, tips;
    bool exempt;
    double ss_wages, ss_tips;
  } cases[] = {
      {"wages alone past the base", 60500, 500, false, 53400, 0},
      {"wages and tips past the base", 53500, 1000, false, 52500, 900},
      {"under the base", 20000, 300, false, 19700, 300},
      {"exempt from FICA", 20000, 300, true, 0, 0},
  };
  for (const auto& c : cases) {
    EmployeeSums s;
    s.gross_pay = c.gross;
    s.tips = c.tips;
    const W2Boxes x = w2_boxes(s, c.exempt, b);
    EXPECT_DOUBLE_EQ(x.ss_wages, c.ss_wages) << c.what;
    EXPECT_DOUBLE_EQ(x.ss_tips, c.ss_tips) << c.what;
    EXPECT_DOUBLE_EQ(x.wages, c.gross) << c.what;
  }
  // Box 28 by the company's state.
  EmployeeSums s;
  s.gross_pay = 40000;
  EXPECT_DOUBLE_EQ(w2_boxes(s, false, company("CA")).local_wages, 31767);
  EXPECT_DOUBLE_EQ(w2_boxes(s, false, company("NJ")).local_wages, 14600);
  EXPECT_DOUBLE_EQ(w2_boxes(s, false, company("IN")).local_wages, 40000);
}

// All pay deferred: no wages in box 10, but social security was withheld,
// so the employee gets a form all the same.
TEST(W2Boxes, AFormForAnyBoxAtACent) {
  EmployeeSums s;
  s.gross_pay = 500;
  s.k401_plan = 300;
  s.cafeteria_plan = 200;
  s.social_security_withheld = 29.45;
  const W2Boxes x = w2_boxes(s, false, company());
  EXPECT_LT(x.wages, 0.01);
  EXPECT_TRUE(x.any());
  EXPECT_FALSE(W2Boxes{}.any());
  W2Boxes tiny;
  tiny.state_tax = 0.009;
  EXPECT_FALSE(tiny.any());
}

W2Form form_of(const SharedBlock& b, double local_tax = 0) {
  EmployeeSums s;
  s.gross_pay = 25000.5;
  s.tips = 1200.25;
  s.federal_tax = 3100.1;
  s.social_security_withheld = 1550.03;
  s.medicare_withheld = 362.51;
  s.k401_plan = 1000;
  s.fringe_benefits = 150;
  s.advance_eic = 12.34;
  s.state_tax = 800.7;
  s.local_tax = local_tax;
  s.employee_sdi = 0;
  s.employee_ui = 22.5;
  s.meals_furnished = 40;
  W2Form f;
  f.boxes = w2_boxes(s, false, b);
  f.employee = someone();
  f.control_number = 7;
  return f;
}

TEST(W2Lines, BoxesTwentySevenToTwentyNineByState) {
  struct Case {
    const char* state;
    double local_tax;
    const char* line22;
  } cases[] = {
      {"CA", 55, "    800.70  24150.50     CA                  24150.50    CASDI"},
      {"NJ", 55, "    800.70  24150.50     NJ                  14600.00   NJ SUI"},
      {"IN", 0, "    800.70  24150.50     IN           0.00   24150.50   MARION"},
      {"NY", 55, "    800.70  24150.50     NY          55.00   24150.50   TROY"},
      {"NY", 0, "    800.70  24150.50     NY"},
  };
  for (const auto& c : cases) {
    SharedBlock b = company(c.state);
    b.sdi_wage_base = 40000;
    const auto lines = w2_lines(form_of(b, c.local_tax), b, W2Mode::continuous, 1, 22, 22);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.line22) << c.state;
  }
  // The employee's own state when the state option says so.
  SharedBlock b = company();
  b.state_option = "5";
  W2Form f = form_of(b);
  f.employee.state = "VT";
  EXPECT_EQ(w2_lines(f, b, W2Mode::continuous, 1, 22, 22)[0].substr(25, 2), "VT");
}

TEST(W2Lines, CaliforniaShowsItsSdiAndMealsInBoxEighteen) {
  const SharedBlock ca = company("CA");
  const auto lines = w2_lines(form_of(ca), ca, W2Mode::continuous, 4, 16, 18);
  EXPECT_NE(lines[0].find(" Meals:   40.00"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("    UI:   22.50"), std::string::npos);
  EXPECT_EQ(lines[2], std::string(52, ' ') + "CASDI:    0.00");
  const SharedBlock ny = company();
  const auto other = w2_lines(form_of(ny), ny, W2Mode::continuous, 4, 16, 18);
  EXPECT_EQ(other[0].find("Meals"), std::string::npos);
  EXPECT_EQ(other[2], "");
}

// The whole form at Left Column 4 on continuous paper and labelled on
// plain paper, as expected pages.
TEST(W2Lines, ExpectedForms) {
  const SharedBlock b = company();
  for (auto [mode, name] : {std::pair{W2Mode::continuous, "form_continuous.txt"},
                            std::pair{W2Mode::substitute, "form_substitute.txt"}}) {
    std::string text;
    for (const auto& l : w2_lines(form_of(b), b, mode, 4, 1, 33)) text += l + "\n";
    test::expect_page(text, "w2", name);
  }
}

std::vector<W2Entry> employees(int n) {
  std::vector<W2Entry> v;
  for (int i = 1; i <= n; ++i) {
    W2Entry e;
    e.employee = i;
    e.boxes.wages = 1000 + i;
    e.boxes.federal_tax = i;
    e.who = someone();
    v.push_back(e);
  }
  return v;
}

struct FormRun {
  explicit FormRun(W2Mode mode, int n, int lines_down = 1, int left_column = 4) {
    h.channel.to_printer();
    W2Writer w(h.channel, b, mode, lines_down, left_column);
    result = run_w2_forms(w, employees(n));
    h.channel.close();
  }
  const std::string& job() const { return h.job(); }
  test::ProgramHarness<> h;
  SharedBlock b = company();
  W2RunResult result;
};

TEST(W2Run, SubtotalFormsEveryFortyOne) {
  {
    FormRun r(W2Mode::continuous, 41);
    EXPECT_EQ(r.result.forms.size(), 41u);
    EXPECT_EQ(test::count_of(r.job(), "42nd Subtotal"), 0u);
  }
  FormRun r(W2Mode::continuous, 42);
  const auto& f = r.result.forms;
  ASSERT_EQ(f.size(), 44u);
  EXPECT_TRUE(f[41].subtotal);
  double first41 = 0;
  for (int i = 1; i <= 41; ++i) first41 += 1000 + i;
  EXPECT_DOUBLE_EQ(f[41].boxes.wages, first41);
  EXPECT_EQ(f[41].control_number, 42);
  EXPECT_FALSE(f[42].subtotal);
  EXPECT_TRUE(f[43].subtotal);
  EXPECT_DOUBLE_EQ(f[43].boxes.wages, 1042);
  EXPECT_EQ(test::count_of(r.job(), " 42nd Subtotal"), 2u);
  // The subtotal form shows no employee, and its box is marked.
  const auto lines = w2_lines(f[41], r.b, W2Mode::continuous, 4, 1, 16);
  EXPECT_EQ(lines[3].substr(56), "X");
  EXPECT_EQ(lines[12].find("JOHN"), std::string::npos);
}

TEST(W2Run, EmployeesWithNothingGetNoFormAndCountInNoGroup) {
  auto list = employees(43);
  list[3].boxes = {};
  list[5].employee = 0;
  test::ProgramHarness<> h;
  const SharedBlock b = company();
  h.channel.to_printer();
  W2Writer w(h.channel, b, W2Mode::continuous, 1, 4);
  const W2RunResult res = run_w2_forms(w, list);
  h.channel.close();
  EXPECT_EQ(res.forms.size(), 41u);
}

TEST(W2Run, SheetsTwoFormsToAPage) {
  // IRS sheets: the run's first form from line 2, the second of a sheet
  // cut after line 22 and fed out; three forms make two sheets.
  FormRun irs(W2Mode::irs_sheets, 3);
  const std::string& job = irs.job();
  EXPECT_EQ(test::count_of(job, "\f"), 2u);
  const std::string sheet1 = job.substr(0, job.find('\f'));
  EXPECT_EQ(test::count_of(sheet1, "\n"), 32u + 22u);
  // Laser: Lines Down blank lines before each sheet's first form, lines 3
  // to 35 and 3 to 22.
  FormRun laser(W2Mode::laser, 2, 3, 1);
  const std::string& l = laser.job();
  EXPECT_EQ(l.substr(0, 3), "\n\n\n");
  EXPECT_EQ(test::count_of(l, "\n"), 3u + 33u + 20u + 1u);
  EXPECT_EQ(test::count_of(l, "\f"), 1u);
  // Continuous paper: no form feeds at all.
  EXPECT_EQ(test::count_of(FormRun(W2Mode::continuous, 3).job(), "\f"), 0u);
}

// Substitute forms carry their frames for a device with pages; the PDF
// draws them, the text of the job is the same either way.
TEST(W2Run, SubstituteFormsCarryTheirFrames) {
  FormRun sub(W2Mode::substitute, 2);
  ASSERT_EQ(sub.h.printer.forms.at(0).size(), 2u);
  const auto& first = sub.h.printer.forms[0][0];
  ASSERT_FALSE(first.boxes.empty());
  EXPECT_EQ(first.boxes[0].label, "Form W-2  Wage and Tax Statement 1991  (substitute)");
  EXPECT_EQ(first.lines, 32 + 7 + 2);  // lines 2 to 33, 7 labels, the dashes, a blank
  std::vector<btrt::FormStart> bare = sub.h.printer.forms[0];
  for (auto& f : bare) f.boxes.clear();
  EXPECT_GT(btrt::render_pdf(sub.job(), {}, sub.h.printer.forms[0]).size(),
            btrt::render_pdf(sub.job(), {}, bare).size());
  FormRun cont(W2Mode::continuous, 2);
  EXPECT_TRUE(cont.h.printer.forms.at(0).empty());
}

TEST(W2Run, AKeyEndsTheRunAtALine) {
  test::ProgramHarness<> h;
  const SharedBlock b = company();
  h.channel.to_printer();
  W2Writer w(h.channel, b, W2Mode::continuous, 1, 4);
  int lines = 0;
  W2RunHooks hooks;
  hooks.after_line = [&] { return ++lines < 40; };
  const W2RunResult res = run_w2_forms(w, employees(50), hooks);
  h.channel.close();
  EXPECT_TRUE(res.terminated);
  EXPECT_EQ(res.forms.size(), 2u);
}

// An entry handed over whole lends its texts to the form and has them
// back: one entry refilled for each employee makes every form with that
// employee's texts, also when the run ends at a form.
TEST(W2Run, AnEntryHandedOverKeepsItsTextsForTheNext) {
  std::vector<std::string> names;
  W2RunHooks hooks;
  hooks.before_form = [&](const W2Employee& who, W2Boxes&) { return who.name != "STOP"; };
  W2Run run(nullptr, hooks, [&](const W2Form& f) {
    if (!f.subtotal) names.push_back(f.employee.name + "/" + f.employee.street);
  });
  W2Entry e = employees(1).front();
  for (const char* name : {"ANN", "BOB LONGER THAN ANY SMALL STRING", "CY"}) {
    e.who.name = name;
    e.who.street += "+";
    ASSERT_TRUE(run.add(std::move(e)));
    EXPECT_EQ(e.who.name, name);
  }
  e.who.name = "STOP";
  EXPECT_FALSE(run.add(std::move(e)));
  EXPECT_EQ(e.who.name, "STOP");
  EXPECT_EQ(names, (std::vector<std::string>{"ANN/12 ELM ST+",
                                             "BOB LONGER THAN ANY SMALL STRING/12 ELM ST++",
                                             "CY/12 ELM ST+++"}));
}

}  // namespace
}  // namespace bt::btrp
