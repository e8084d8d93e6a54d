// pay report w2 and w3: the pages BTRP prints, the modes, one employee, and
// every box by name.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chores_test_util.h"
#include "pay/chores/sample_company.h"
#include "w2_test_util.h"

namespace bt::pay::test {
namespace {

using nlohmann::json;

class AnnualReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bt::test::annual_demo(tmp, block);
    dir = tmp.file("demo");
  }
  CliRun report(std::vector<std::string> args) {
    args.insert(args.begin(), {"report"});
    args.insert(args.begin() + 2, dir);
    return run_pay(args);
  }
  bt::test::TempDir tmp;
  SharedBlock block;
  std::string dir;
};

// One W-2 in each mode, and the W-3, as expected pages.
TEST_F(AnnualReportTest, ExpectedPagesOfEachMode) {
  for (const char* mode : {"1", "2", "3", "4", "6"}) {
    const CliRun r = report({"w2", "--mode", mode, "--employee", "4"});
    ASSERT_EQ(r.status, exit_ok) << r.err;
    bt::test::expect_page(r.out, "w2", std::string("employee4_mode") + mode + ".txt");
  }
  const CliRun w3 = report({"w3"});
  ASSERT_EQ(w3.status, exit_ok) << w3.err;
  bt::test::expect_page(w3.out, "w2", "w3_printed.txt");
}

TEST_F(AnnualReportTest, JsonHasEveryBoxOfEveryForm) {
  const CliRun r = report({"w2", "--format", "json"});
  ASSERT_EQ(r.status, exit_ok) << r.err;
  const json j = json::parse(r.out);
  const json& forms = j.at("forms");
  ASSERT_EQ(forms.size(), 12u);  // no employee without a form in the demo
  const json& first = forms[0];
  EXPECT_EQ(first.at("subtotal"), false);
  EXPECT_EQ(first.at("boxes").at("box12_social_security_wages"), 53400.0);
  EXPECT_EQ(first.at("boxes").at("box13_social_security_tips"), 0.0);
  // Employee 8 deferred all of his pay: no wages, a form all the same.
  bool deferred = false;
  for (const json& f : forms)
    if (f.at("employee_number") == 8) {
      deferred = true;
      EXPECT_EQ(f.at("boxes").at("box10_wages"), 0.0);
      EXPECT_GT(f.at("boxes").at("box11_social_security_tax").get<double>(), 0);
    }
  EXPECT_TRUE(deferred);

  const json w3 = json::parse(report({"w3", "--format", "json"}).out);
  double box12 = 0;
  for (const json& f : forms)
    box12 += f.at("boxes").at("box12_social_security_wages").get<double>();
  EXPECT_DOUBLE_EQ(w3.at("box13_social_security_wages").get<double>(), btrt::round_cents(box12));
}

// Past 41 forms the JSON is written form by form as the run makes them: the
// subtotal forms fall between the employees, and each employee form still
// names its own employee and boxes, the same as the page's forms.
TEST(AnnualReportJson, ManyFormsAroundTheSubtotals) {
  bt::test::TempDir dir;
  pay::write_sample_company(dir.path(), 90, 4);
  const CliRun r = run_pay({"report", "w2", dir.path(), "--format", "json"});
  ASSERT_EQ(r.status, exit_ok) << r.err;
  const json forms = json::parse(r.out).at("forms");
  ASSERT_EQ(forms.size(), 90u + 3u);  // after the 41st and the 82nd, and for the last group
  int employee = 0;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const json& f = forms[i];
    EXPECT_EQ(f.at("control_number"), static_cast<int>(i) + 1);
    const bool subtotal = i == 41 || i == 83 || i == 92;
    EXPECT_EQ(f.at("subtotal"), subtotal) << i;
    if (subtotal) {
      EXPECT_FALSE(f.contains("employee_number")) << i;
      continue;
    }
    EXPECT_EQ(f.at("employee_number"), ++employee) << i;
    EXPECT_NE(f.at("name").get<std::string>().find(std::to_string(employee)), std::string::npos);
  }
  const CliRun one = run_pay({"report", "w2", dir.path(), "--format", "json", "--employee", "60"});
  ASSERT_EQ(one.status, exit_ok) << one.err;
  const json alone = json::parse(one.out).at("forms");
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].at("boxes"), forms[60].at("boxes"));  // after one subtotal
}

TEST_F(AnnualReportTest, RefusedOptions) {
  EXPECT_NE(report({"w2", "--mode", "5"}).status, exit_ok);
  EXPECT_NE(report({"w3", "--mode", "4"}).status, exit_ok);
  EXPECT_NE(report({"address", "--mode", "4"}).status, exit_ok);
  EXPECT_NE(report({"w2", "--employee", "40"}).status, exit_ok);
  const std::string pdf = tmp.file("w2.pdf");
  ASSERT_EQ(report({"w2", "--format", "pdf", "--out", pdf}).status, exit_ok);
}

}  // namespace
}  // namespace bt::pay::test
