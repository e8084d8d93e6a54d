// pay report w2 and w3: the pages BTRP prints, the modes, one employee, and
// every box by name.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "btrt/file.h"
#include "chores_test_util.h"
#include "pay/chores/company_files.h"
#include "pay/chores/sample_company.h"
#include "pay/chores/stored_text.h"
#include "pay/settings.h"
#include "reports/w2.h"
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

// A company of more employees than one batch of forms holds, with
// employees who get no form between the others (so that the groups of 41
// and the control numbers run across the batches) and texts that are not
// plain ASCII.
class ManyFormsCompany : public ::testing::Test {
 protected:
  static constexpr int employees = 1300;
  void SetUp() override {
    pay::write_sample_company(dir.path(), employees, 2);
    const CompanyFiles files = company_files(dir.path());
    auto payroll = PayrollFile::open(files.payroll, btrt::File::Mode::read_write);
    for (std::int64_t n = 1; n <= payroll.count(); ++n) {
      PayrollRecord p = payroll.read(n);
      if (without_form(p.get(PayrollRecord::employee_record_number))) {
        p.mark_deleted(PayrollRecord::deleted_from_menu);
        payroll.write(n, p);
      }
    }
    auto staff = EmployeeFile::open(files.employee, btrt::File::Mode::read_write);
    for (const int n : {3, 600, 1299}) {
      EmployeeRecord e = staff.read(n);
      e.set(EmployeeRecord::first_name,
            "Ren\x82"
            "e");  // an e acute in the PC set
      e.set(EmployeeRecord::street_address, "1 \"Quoted\" Rd \\ Back");
      staff.write(n, e);
    }
  }
  static bool without_form(int employee) { return employee % 97 == 5 || employee == 512; }

  // The JSON the library writes of the forms the paper run makes of every
  // employee, one after the other.
  std::string expected() const {
    const CompanyFiles files = company_files(dir.path());
    SharedBlock b = load_settings(files.dir);
    b.employee_file_name = files.employee;
    b.payroll_file_name = files.payroll;
    const btrp::W2Company company = btrp::w2_company(b);
    nlohmann::ordered_json forms = nlohmann::ordered_json::array();
    int employee = 0;
    const btrp::W2RunHooks hooks;
    btrp::W2Run run(nullptr, hooks, [&](const btrp::W2Form& f) {
      nlohmann::ordered_json form{{"control_number", f.control_number}, {"subtotal", f.subtotal}};
      if (!f.subtotal) {
        form["employee_number"] = employee;
        form["name"] = shown_text(f.employee.name);
        form["ssn"] = shown_text(f.employee.ssn);
        form["street"] = shown_text(f.employee.street);
        form["address"] = shown_text(f.employee.address_line);
      }
      const btrp::W2Boxes& x = f.boxes;
      const auto c = [](double v) { return btrt::round_cents(v); };
      form["boxes"] = {{"box7_allocated_tips", c(x.allocated_tips)},
                       {"box8_advance_eic", c(x.advance_eic)},
                       {"box9_federal_tax", c(x.federal_tax)},
                       {"box10_wages", c(x.wages)},
                       {"box11_social_security_tax", c(x.ss_tax)},
                       {"box12_social_security_wages", c(x.ss_wages)},
                       {"box13_social_security_tips", c(x.ss_tips)},
                       {"box16_fringe_benefits", c(x.fringe)},
                       {"box17_401k", c(x.k401)},
                       {"box18_meals", c(x.meals)},
                       {"box18_employee_ui", c(x.employee_ui)},
                       {"box18_sdi", c(x.sdi)},
                       {"box24_state_tax", c(x.state_tax)},
                       {"box25_state_wages", c(x.wages)},
                       {"box27_local_tax", c(x.local_tax)},
                       {"box28_local_wages", c(x.local_wages)}};
      forms.push_back(form);
    });
    for (const btrp::W2Entry& e : company.entries) {
      employee = e.employee;
      run.add(e);
    }
    run.finish();
    const nlohmann::ordered_json doc{{"report", "w2"},
                                     {"company", shown_text(b.company_name)},
                                     {"federal_id", shown_text(b.federal_id)},
                                     {"state_account", shown_text(b.state_account)},
                                     {"forms", forms}};
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  }
  bt::test::TempDir dir;
};

// The forms made a batch at a time on helpers come out as one writer
// writes the run's forms: every byte, across the batches and their groups.
TEST_F(ManyFormsCompany, JsonIsTheRunsFormsInOrder) {
  const CliRun r = run_pay({"report", "w2", dir.path(), "--format", "json"});
  ASSERT_EQ(r.status, exit_ok) << r.err;
  const std::string want = expected();
  EXPECT_TRUE(r.out == want);  // not printed whole: 1.2 MB
  ASSERT_EQ(r.out.size(), want.size());
  const json forms = json::parse(r.out).at("forms");
  // 15 employees without a form; a subtotal after each 41 forms and one
  // for the last group.
  EXPECT_EQ(forms.size(), 1285u + 32u);
  EXPECT_TRUE(
      forms[2].at("name").get<std::string>().starts_with("Ren\xc3\xa9"
                                                         "e"))
      << forms[2];
}

// A read of the employee file that fails on a helper fails the report as
// one on this thread does: its message and status, no output file left, and
// on standard output only the forms before the failed batch, in order.
TEST_F(ManyFormsCompany, AFailedReadInABatch) {
  const CliRun good = run_pay({"report", "w2", dir.path(), "--format", "json"});
  ASSERT_EQ(good.status, exit_ok) << good.err;
  const std::string out_path = dir.file("w2.json");
  for (const bool to_file : {false, true}) {
    std::atomic<int> reads = 0;
    btrt::set_fault_hook([&reads](btrt::FileOp op, const std::string& path) {
      const bool employee_read = op == btrt::FileOp::read && path.ends_with("EMPLOYEE.DAT");
      return employee_read && ++reads == 2 ? EIO : 0;
    });
    std::vector<std::string> args{"report", "w2", dir.path(), "--format", "json"};
    if (to_file) args.insert(args.end(), {"--out", out_path});
    const CliRun r = run_pay(args);
    btrt::set_fault_hook({});
    EXPECT_EQ(r.status, exit_failed);
    EXPECT_NE(r.err.find("EMPLOYEE.DAT"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out_path));
    EXPECT_LT(r.out.size(), good.out.size());
    EXPECT_TRUE(good.out.starts_with(r.out));
  }
}

}  // namespace
}  // namespace bt::pay::test
