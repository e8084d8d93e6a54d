// The work record of a company of many employees, its pages and figures
// made a batch of employees at a time on helper threads: the text, PDF and
// JSON are those of one thread, and a read that fails part way fails the
// report as it does on one thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <string>

#include "btrt/file.h"
#include "btrt/run_error.h"
#include "chores_test_util.h"
#include "page_kit.h"
#include "pay/chores/company_files.h"
#include "pay/chores/report.h"
#include "pay/chores/sample_company.h"
#include "pay/settings.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "summary/work_record.h"
#include "summary/work_record_page.h"

namespace bt::pay::test {
namespace {

using P = PayrollRecord;
using json = nlohmann::json;

// 150 employees of 40 weekly paychecks (four quarters, three pages each),
// a few of them inactive or with a name the JSON escapes, deleted
// paychecks among the others and one paycheck too large for its field.
class WorkRecordCompany : public ::testing::Test {
 protected:
  static constexpr int employees = 150;
  void SetUp() override {
    write_sample_company(h.dir.path(), employees, 40);
    const CompanyFiles files = company_files(h.dir.path());
    auto staff = EmployeeFile::open(files.employee, btrt::File::Mode::read_write);
    for (const int n : {1, 64, 65, 149}) {
      EmployeeRecord e = staff.read(n);
      e.set(EmployeeRecord::status, "0");
      staff.write(n, e);
    }
    EmployeeRecord e = staff.read(70);
    e.set(EmployeeRecord::first_name, "Ren\x82 \"Q\"");
    staff.write(70, e);
    staff.close();
    auto payroll = PayrollFile::open(files.payroll, btrt::File::Mode::read_write);
    for (std::int64_t n = 5; n <= payroll.count(); n += 37) {
      P p = payroll.read(n);
      p.mark_deleted(P::deleted_from_menu);
      payroll.write(n, p);
    }
    // A paycheck too large for its field: the pattern sets its line, wider
    // than the page, and the channel breaks it.
    P big = payroll.read(12);
    big.set(P::gross_pay, 5e7f);
    payroll.write(12, big);
    payroll.close();
    h.block = load_settings(files.dir);
    h.block.employee_file_name = files.employee;
    h.block.payroll_file_name = files.payroll;
  }

  // The job of the pages of every employee, batch employees at a time (0:
  // a line at a time on this thread), memory paychecks kept in memory.
  std::string pages(std::size_t batch, std::size_t memory) {
    h.printer.jobs.clear();
    btsm::WorkRecordPass pass(h.block, 0, memory);
    btsm::print_work_records(h.ctx, pass, {}, batch);
    return h.printer.jobs.empty() ? std::string() : h.job();
  }

  bt::test::ProgramHarness<> h;
};

TEST_F(WorkRecordCompany, PagesAndFiguresAreThoseOfOneThread) {
  const std::string alone = pages(0, btsm::WorkRecordPass::default_memory_paychecks);
  ASSERT_EQ(bt::test::count_of(alone, "Payroll Detail by Employee"), 3u * (employees - 4));
  ASSERT_GT(bt::test::count_of(alone, "4th Q"), 100u);
  ASSERT_NE(alone.find("%50000000.00"), std::string::npos);
  // Batches of every size, with the paychecks in memory or on the
  // temporary file.
  for (std::size_t memory : {btsm::WorkRecordPass::default_memory_paychecks, std::size_t{200}})
    for (std::size_t batch : {1, 7, 64}) EXPECT_TRUE(pages(batch, memory) == alone) << batch;

  const CliRun text = run_pay({"report", "work-record", h.dir.path()});
  ASSERT_EQ(text.status, exit_ok) << text.err;
  EXPECT_TRUE(text.out == alone);
  const CliRun pdf = run_pay({"report", "work-record", h.dir.path(), "--format", "pdf"});
  ASSERT_EQ(pdf.status, exit_ok) << pdf.err;
  EXPECT_TRUE(pdf.out ==
              bt::test::on_one_processor([&] {
                return run_pay({"report", "work-record", h.dir.path(), "--format", "pdf"});
              }).out);

  // The JSON is that of the figures made whole from the pass read one
  // employee after the other.
  ReportRequest request;
  request.kind = "work-record";
  const std::string whole = find_report_kind("work-record")
                                ->figures(h.ctx, request)
                                .dump(2, ' ', false, json::error_handler_t::replace) +
                            "\n";
  const CliRun figures = run_pay({"report", "work-record", h.dir.path(), "--format", "json"});
  ASSERT_EQ(figures.status, exit_ok) << figures.err;
  EXPECT_TRUE(figures.out == whole);
  EXPECT_EQ(json::parse(figures.out).at("employees").size(), employees - 4u);
}

// A read of the temporary file that fails part way ends the pages with
// the error one thread meets, and nothing is printed.
TEST_F(WorkRecordCompany, AFailedReadPartWayIsTheErrorOfOneThread) {
  const auto failed = [this](std::size_t batch) {
    btsm::WorkRecordPass pass(h.block, 0, 200);
    std::atomic<int> reads = 0;
    btrt::set_fault_hook([&reads](btrt::FileOp op, const std::string& path) {
      return op == btrt::FileOp::read && path.find(".work-") != std::string::npos && ++reads == 40
                 ? EIO
                 : 0;
    });
    h.printer.jobs.clear();
    std::string what;
    try {
      btsm::print_work_records(h.ctx, pass, {}, batch);
      ADD_FAILURE() << "no error " << batch;
    } catch (const btrt::RunError& e) {
      what = std::to_string(e.number()) + " " + e.what();
    }
    btrt::set_fault_hook({});
    EXPECT_GE(reads, 40);
    EXPECT_TRUE(h.printer.jobs.empty()) << batch;
    return what;
  };
  const std::string alone = failed(0);
  EXPECT_NE(alone.find(".work-"), std::string::npos) << alone;
  for (std::size_t batch : {1, 64}) EXPECT_EQ(failed(batch), alone);
}

}  // namespace
}  // namespace bt::pay::test
