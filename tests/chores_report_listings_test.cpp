// pay report detail, employees and register: the text is what BTRP prints
// on destination "1", the JSON names every paycheck and the totals.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "btrt/printer.h"
#include "chores_test_util.h"
#include "demo_pay_days.h"
#include "pay/chores/report.h"
#include "reports/check_register.h"
#include "reports/employee_list.h"
#include "reports/period_detail_page.h"
#include "summary/summary_page.h"
#include "summary/work_record_page.h"

namespace bt::pay::test {
namespace {

using nlohmann::json;

class ListingReportTest : public ChoresTest {
 protected:
  void SetUp() override {
    bt::test::write_demo_pay_days(dir);
    files = company_files(dir);
  }
};

TEST_F(ListingReportTest, TextIsWhatBtrpPrints) {
  struct Case {
    const char* kind;
    void (*run)(Context&);
    const char* keys;
  };
  const Case cases[] = {{"detail", btrp::pay_period_detail, "{Enter}{F10}"},
                        {"employees", btrp::list_employees_by_pay_period, "{Enter}{F10}{Esc}"},
                        {"register", btrp::check_register, "{Enter}{F10}"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    bt::test::DemoPayDays h(c.keys);
    c.run(h.ctx);
    ASSERT_EQ(h.printer.jobs.size(), 1u);
    const CliRun r = run_pay({"report", c.kind, dir, "--date", "01-15-1991"});
    ASSERT_EQ(r.status, exit_ok) << r.err;
    EXPECT_EQ(r.out, h.job());
  }
}

TEST_F(ListingReportTest, JsonNamesThePaychecksAndTheTotals) {
  const CliRun r = run_pay({"report", "register", dir, "--date", "01-15-1991", "--format", "json"});
  ASSERT_EQ(r.status, exit_ok) << r.err;
  const json j = json::parse(r.out);
  ASSERT_EQ(j.at("paychecks").size(), 10u);
  EXPECT_EQ(j.at("paychecks")[0].at("name"), "Thomas J. Caruso");
  EXPECT_EQ(j.at("paychecks")[0].at("net_pay_with_reimbursement"), 375.23);
  EXPECT_EQ(j.at("totals").at("net_pay_with_reimbursement"), 3743.97);
  EXPECT_EQ(j.at("totals").at("gross_pay"), 5513.19);

  const CliRun bad = run_pay({"report", "detail", dir, "--date", "02-30-1991"});
  EXPECT_NE(bad.status, exit_ok);
  EXPECT_TRUE(bad.out.empty());
}

TEST_F(ListingReportTest, SummaryAndWorkRecordAreWhatBtsmPrints) {
  {
    bt::test::DemoPayDays h("");
    btsm::show_summary(
        h.ctx,
        btsm::compute_summary(h.block, btsm::SummaryKind::tax, btsm::SummaryPeriod::quarter(1)),
        "1", false);
    const CliRun r = run_pay({"report", "summary", dir, "--kind", "tax", "--quarter", "1"});
    ASSERT_EQ(r.status, exit_ok) << r.err;
    EXPECT_EQ(r.out, h.job());
  }
  {
    bt::test::DemoPayDays h("");
    btsm::WorkRecordPass records(h.block, 3);
    btsm::print_work_records(h.ctx, records);
    const CliRun r = run_pay({"report", "work-record", dir, "--employee", "3"});
    ASSERT_EQ(r.status, exit_ok) << r.err;
    EXPECT_EQ(r.out, h.job());
  }
  const CliRun j = run_pay({"report", "summary", dir, "--kind", "pay", "--format", "json"});
  ASSERT_EQ(j.status, exit_ok) << j.err;
  const json figures = json::parse(j.out);
  EXPECT_EQ(figures.at("totals").at("total"), 10624.96);
  EXPECT_EQ(figures.at("employees").size(), 10u);

  const CliRun w = run_pay({"report", "work-record", dir, "--format", "json"});
  ASSERT_EQ(w.status, exit_ok) << w.err;
  const json work = json::parse(w.out);
  ASSERT_EQ(work.at("employees").size(), 10u);
  EXPECT_EQ(work.at("employees")[0].at("quarter_subtotals")[0].at("quarter"), "1st Q");
  // The work record's figures go out one employee at a time: the text is
  // that of the figures whole, with every employee, one, or none.
  for (const char* employee : {"", "3", "999"}) {
    bt::test::DemoPayDays h("");
    ReportRequest request;
    request.kind = "work-record";
    request.employee = std::atoi(employee);
    const std::string whole = find_report_kind("work-record")
                                  ->figures(h.ctx, request)
                                  .dump(2, ' ', false, json::error_handler_t::replace) +
                              "\n";
    std::vector<std::string> args{"report", "work-record", dir, "--format", "json"};
    if (*employee) args.insert(args.end(), {"--employee", employee});
    const CliRun r = run_pay(args);
    ASSERT_EQ(r.status, exit_ok) << r.err;
    EXPECT_EQ(r.out, whole) << employee;
  }

  // A summary needs its kind; other reports take none.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"report", "summary", dir},
        std::vector<std::string>{"report", "register", dir, "--kind", "pay"},
        std::vector<std::string>{"report", "summary", dir, "--kind", "wages"}}) {
    const CliRun bad = run_pay(args);
    EXPECT_NE(bad.status, exit_ok) << args[1];
    EXPECT_TRUE(bad.out.empty());
  }
}

// A printout of many megabytes goes out as it is printed: to a file
// through its temporary, to standard output through a temporary file of
// the report's own, the same bytes as BTSM prints either way; a disk too
// full for that temporary file, or a read of it that fails, ends the
// report with nothing written.
TEST_F(ListingReportTest, ALongPrintoutGoesOutAsItIsPrinted) {
  {
    auto payroll = PayrollFile::open(files.payroll);
    PayrollRecord r = payroll.read(1);
    for (int n = 0; n < 40000; ++n) {
      r.set(PayrollRecord::employee_record_number, static_cast<std::int16_t>(1 + n % 3));
      r.set(PayrollRecord::gross_pay, static_cast<float>(n % 977));
      payroll.append(r);
    }
  }
  std::string printed;
  btrt::PdfCodes codes;
  {
    bt::test::DemoPayDays h("");
    h.block.payroll_file_name = files.payroll;
    btsm::WorkRecordPass records(h.block, 0);
    btsm::print_work_records(h.ctx, records);
    printed = h.job();
    codes = {h.block.condensed_code, h.block.normal_print_code};
  }
  ASSERT_GT(printed.size(), std::size_t{5} << 20);  // past what pay report keeps in memory
  const CliRun out = run_pay({"report", "work-record", dir});
  ASSERT_EQ(out.status, exit_ok) << out.err;
  EXPECT_TRUE(out.out == printed);
  const std::string file = dir + "/work.txt";
  const CliRun to_file = run_pay({"report", "work-record", dir, "--out", file});
  ASSERT_EQ(to_file.status, exit_ok) << to_file.err;
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == printed);
  // As a PDF too: laid out from its spool files, the pages of the whole job.
  const CliRun pdf = run_pay({"report", "work-record", dir, "--format", "pdf"});
  ASSERT_EQ(pdf.status, exit_ok) << pdf.err;
  const auto whole = btrt::render_pdf(printed, codes, {});
  EXPECT_TRUE(pdf.out == std::string(whole.begin(), whole.end()));

  btrt::set_fault_hook([](btrt::FileOp op, const std::string& path) {
    return op == btrt::FileOp::write && path.find("pay-report-") != std::string::npos ? ENOSPC : 0;
  });
  const CliRun full = run_pay({"report", "work-record", dir});
  btrt::set_fault_hook({});
  EXPECT_NE(full.status, exit_ok);
  EXPECT_TRUE(full.out.empty());
  // Reading the temporary files back fails: the error of the first piece.
  btrt::set_fault_hook([](btrt::FileOp op, const std::string& path) {
    return op == btrt::FileOp::read && path.find("pay-report-") != std::string::npos ? EIO : 0;
  });
  const CliRun unread = run_pay({"report", "work-record", dir});
  btrt::set_fault_hook({});
  EXPECT_NE(unread.status, exit_ok);
  EXPECT_TRUE(unread.out.empty());
  EXPECT_NE(unread.err.find("pay-report-"), std::string::npos) << unread.err;
  EXPECT_EQ(unread.err.find("-2.tmp"), std::string::npos) << unread.err;
  for (const auto& f : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(f.path().filename().string().find("pay-report-"), std::string::npos) << f.path();
}

// The wide layouts in condensed print through the PDF device: pdftotext
// reads the 132 and 130 columns back as the text printout has them.
TEST_F(ListingReportTest, WideLayoutsReadBackFromThePdf) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  {
    std::ifstream in(dir + "/company.toml");
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(dir + "/company.toml")
        << std::regex_replace(text.str(), std::regex("\nwidth = 1"), "\nwidth = 3");
  }
  const std::vector<std::vector<std::string>> runs = {
      {"report", "detail", dir, "--date", "01-15-1991"},
      {"report", "summary", dir, "--kind", "consolidated"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[1]);
    const CliRun text = run_pay(args);
    ASSERT_EQ(text.status, exit_ok) << text.err;
    const std::string pdf = tmp.file(args[1] + ".pdf");
    auto with_pdf = args;
    with_pdf.insert(with_pdf.end(), {"--format", "pdf", "--out", pdf});
    ASSERT_EQ(run_pay(with_pdf).status, exit_ok);
    std::string read;
    if (FILE* p = ::popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) read.append(buf, n);
      ::pclose(p);
    }
    // Every wide line of the text printout is one line of the PDF's text,
    // not wrapped or cut (pdftotext lays the blanks between words out anew).
    const auto words = [](const std::string& t) {
      return std::regex_replace(t, std::regex(" +"), " ");
    };
    read = words(read);
    std::istringstream lines(text.out);
    int wide = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.size() < 120 || line.find_first_not_of(' ') > 0) continue;
      ++wide;
      const std::string want = words(line.substr(0, line.find_last_not_of(' ') + 1));
      EXPECT_NE(read.find(want), std::string::npos) << line;
    }
    EXPECT_GT(wide, 10);
  }
}

}  // namespace
}  // namespace bt::pay::test
