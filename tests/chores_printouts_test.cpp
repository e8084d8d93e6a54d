// The long printouts of pay report whose lines are made on helper threads a
// batch at a time: the pay period detail and the W-2 forms of a company of
// more paychecks and employees than a batch are the printouts written a
// line at a time, and those of one processor; a read that fails part way
// is the error of one processor, with nothing written.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "btrt/file.h"
#include "chores_test_util.h"
#include "page_kit.h"
#include "pay/chores/company_files.h"
#include "pay/chores/sample_company.h"
#include "pay/settings.h"
#include "reports/period_detail_page.h"
#include "reports/w2.h"
#include "reports/w2_form.h"

namespace bt {
namespace {

using pay::test::CliRun;
using pay::test::run_pay;

constexpr const char* first_date = "01-04-1991";

// A generated company and the harness that prints its reports a line at a
// time.
struct PrintoutCompany {
  PrintoutCompany(int employees, int paychecks) {
    pay::write_sample_company(h.dir.path(), employees, paychecks);
    files = pay::company_files(h.dir.path());
    h.block = pay::load_settings(files.dir);
    h.block.employee_file_name = files.employee;
    h.block.payroll_file_name = files.payroll;
    h.block.deposit_file_name = files.deposit;
  }

  CliRun run(std::vector<std::string> args) const {
    args.insert(args.begin() + 2, h.dir.path());
    return run_pay(args);
  }

  // Both runs: on every processor and on one.
  void expect_as_one_processor(const std::vector<std::string>& args) const {
    const CliRun spread = run(args);
    ASSERT_EQ(spread.status, pay::exit_ok) << spread.err;
    const CliRun alone = test::on_one_processor([&] { return run(args); });
    ASSERT_EQ(alone.status, pay::exit_ok) << alone.err;
    EXPECT_TRUE(spread.out == alone.out);
  }

  // The report fails when the second read of the payroll file does, with
  // the error of one processor, and writes nothing.
  void expect_failed_read_as_one_processor(const std::vector<std::string>& args) const {
    const std::string out = h.dir.file("out.txt");
    std::vector<std::string> to_file = args;
    to_file.insert(to_file.end(), {"--out", out});
    for (const auto& a : {args, to_file}) {
      const auto failed = [&] {
        int reads = 0;
        const CliRun r = test::with_read_failing(
            files.payroll, 2, [&] { return run(a); }, &reads);
        EXPECT_GE(reads, 2);
        return r;
      };
      const CliRun spread = failed();
      const CliRun alone = test::on_one_processor(failed);
      EXPECT_NE(spread.status, pay::exit_ok);
      EXPECT_EQ(spread.status, alone.status);
      EXPECT_EQ(spread.err, alone.err);
      EXPECT_NE(spread.err.find("PAYROLL"), std::string::npos) << spread.err;
      EXPECT_TRUE(spread.out.empty());
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  }

  mutable test::ProgramHarness<> h{""};
  pay::CompanyFiles files;
};

// The detail of a date with paychecks of more than two batches, 13 lines
// each or three on a wide printer, in batches of every size.
TEST(PrintoutsOnHelpers, DetailIsTheDetailWrittenALineAtATime) {
  const int employees = 2 * static_cast<int>(btrp::detail_paychecks_a_batch) + 77;
  PrintoutCompany c(employees, 3);
  const auto job = [&c](std::size_t batch) {
    c.h.printer.jobs.clear();
    btrp::DateListing l(c.h.block, first_date);
    btrp::show_period_detail(c.h.ctx, l, "1", batch);
    return c.h.printer.jobs.empty() ? std::string() : c.h.job();
  };
  const int narrow = c.h.block.printer_width;
  for (int width : {narrow, 2}) {
    SCOPED_TRACE(width);
    c.h.block.printer_width = width;
    const std::string alone = job(0);
    ASSERT_GT(test::count_of(alone, "Payroll Detail by Pay Period"), 10u);
    ASSERT_EQ(test::count_of(alone, "Pat Sample"), static_cast<std::size_t>(employees));
    for (std::size_t batch : {1, 7, 256}) EXPECT_TRUE(job(batch) == alone) << batch;
  }
  c.h.block.printer_width = narrow;
  const CliRun text = c.run({"report", "detail", "--date", first_date});
  ASSERT_EQ(text.status, pay::exit_ok) << text.err;
  EXPECT_TRUE(text.out == job(0));
  for (const std::vector<std::string>& format :
       std::vector<std::vector<std::string>>{{}, {"--format", "pdf"}}) {
    std::vector<std::string> args = {"report", "detail", "--date", first_date};
    args.insert(args.end(), format.begin(), format.end());
    c.expect_as_one_processor(args);
  }
}

// The forms of more employees than two batches on every paper, with the
// subtotal forms among them, and one employee's form.
TEST(PrintoutsOnHelpers, W2FormsAreTheFormsWrittenALineAtATime) {
  PrintoutCompany c(2 * 512 + 100, 2);
  const auto job = [&c](btrp::W2Mode mode) {
    c.h.printer.jobs.clear();
    c.h.channel.to_printer();
    btrp::W2Writer writer(c.h.channel, c.h.block, mode, 1, 4);
    const btrp::W2RunHooks hooks;
    btrp::W2Run run(&writer, hooks);
    btrp::each_w2_entry(c.h.block, {}, [&run](btrp::W2Entry& e) { run.add(std::move(e)); });
    run.finish();
    c.h.channel.close();
    return c.h.job();
  };
  for (int mode : {1, 2, 3, 4, 6}) {
    SCOPED_TRACE(mode);
    const std::string alone = job(static_cast<btrp::W2Mode>(mode));
    ASSERT_GT(test::count_of(alone, "Subtotal"), 20u);
    const CliRun text = c.run({"report", "w2", "--mode", std::to_string(mode)});
    ASSERT_EQ(text.status, pay::exit_ok) << text.err;
    EXPECT_TRUE(text.out == alone);
  }
  const CliRun one = c.run({"report", "w2", "--employee", "600"});
  ASSERT_EQ(one.status, pay::exit_ok) << one.err;
  EXPECT_EQ(test::count_of(one.out, "Pat Sample"), 1u);
  EXPECT_NE(one.out.find("900-00-0600"), std::string::npos);
  c.expect_as_one_processor({"report", "w2"});
  c.expect_as_one_processor({"report", "w2", "--format", "pdf"});
}

TEST(PrintoutsOnHelpers, AFailedReadPartWayIsTheErrorOfOneProcessor) {
  PrintoutCompany c(2 * 512 + 100, 3);
  c.expect_failed_read_as_one_processor({"report", "detail", "--date", first_date});
  c.expect_failed_read_as_one_processor({"report", "w2"});
}

}  // namespace
}  // namespace bt
