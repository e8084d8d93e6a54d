// A report over a record file: every record visited once in order across
// the pieces the file is read in, only the selected ones listed, and a
// restart on the printer going over the same records from the first.
#include "shared/record_report.h"

#include <gtest/gtest.h>

#include <string>

#include "btrt/util.h"
#include "page_kit.h"
#include "shared/employee_record.h"

namespace bt {
namespace {

using E = EmployeeRecord;

// Lists the employees whose last name is not "skip", and counts them.
struct NameList : RecordReport<E> {
  NameList(EmployeeFile& file, std::size_t chunk) : RecordReport(file, chunk) {}
  bool selects(const E& r) const override {
    return btrt::trim_right(r.get(E::last_name)) != "skip";
  }
  void started() override {
    listed = 0;
    ++starts;
  }
  void lines(ReportRun& run, const E& r) override {
    ++listed;
    run.line(btrt::trim_right(r.get(E::last_name)));
  }
  void totals(ReportRun& run) override { run.line("Listed " + std::to_string(listed)); }
  int listed = 0;
  int starts = 0;
};

struct Company : test::ProgramHarness<> {
  explicit Company(int records, std::string_view keys = "") : ProgramHarness(keys) {
    block.company_name = "ACME";
    block.today_date = "01-15-1991";
    file = EmployeeFile::open(dir.file("EMPLOYEE.DAT"));
    for (int i = 1; i <= records; ++i) {
      E r = E::blank();
      r.set(E::last_name, i % 3 == 0 ? std::string("skip") : "N" + std::to_string(i));
      file.append(r);
    }
  }
  EmployeeFile file;
};

TEST(RecordReport, EveryRecordOnceInOrderWhateverThePieces) {
  for (std::size_t chunk : {1u, 2u, 3u, 7u, 10u, 512u}) {
    SCOPED_TRACE(chunk);
    Company c(10);
    NameList report(c.file, chunk);
    ReportStyle style;
    style.printer_header = false;
    ReportRun(c.ctx, style).run(report, "1");
    EXPECT_EQ(c.job(), "N1\nN2\nN4\nN5\nN7\nN8\nN10\nListed 7\n\f\n");
  }
}

TEST(RecordReport, AnEmptyFileListsNothing) {
  Company c(0);
  NameList report(c.file, 4);
  ReportStyle style;
  style.printer_header = false;
  ReportRun(c.ctx, style).run(report, "1");
  EXPECT_EQ(c.job(), "Listed 0\n\f\n");
}

TEST(RecordReport, ARestartOnThePrinterListsFromTheFirstRecordAgain) {
  // Three screen lines a page; F10 on the second page prints the whole file.
  Company c(30, "{Enter}{F10}");
  NameList report(c.file, 4);
  ReportStyle style;
  style.printer_header = false;
  style.screen_lines = 3;
  ReportRun(c.ctx, style).run(report);
  EXPECT_EQ(report.starts, 2);
  ASSERT_EQ(c.printer.jobs.size(), 1u);
  EXPECT_TRUE(c.job().starts_with("N1\nN2\nN4\n"));
  EXPECT_EQ(test::count_of(c.job(), "N"), 20u);
  EXPECT_NE(c.job().find("Listed 20\n"), std::string::npos);
}

}  // namespace
}  // namespace bt
