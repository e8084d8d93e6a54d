// pay report: the personnel lists as BTMG prints them on destination "1",
// as text and as PDF, their figures as JSON, and every refusal leaving no
// output behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "btrt/printer.h"
#include "btrt/virtual_terminal.h"
#include "chores_test_util.h"
#include "management/btmg.h"
#include "pay/settings.h"
#include "shared/company_lock.h"
#include "shared/report_channel.h"

namespace bt::pay::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Kind {
  const char* name;
  const char* menu_key;  // the hot letter on BTMG's menu
};
const Kind personnel_kinds[] = {{"address", "A"},          {"birthday", "B"},  {"education", "E"},
                                {"former-employees", "F"}, {"hire-date", "H"}, {"raise", "R"},
                                {"telephone", "T"}};

bool have_pdftotext() {
  return std::system("command -v pdftotext >/dev/null 2>&1") == 0;
}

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

class ReportTest : public ChoresTest {
 protected:
  void SetUp() override { make_demo(); }

  // What BTMG prints when the list is picked on its menu and F10 is pressed
  // at the list's last key line: the print job of destination "1".
  std::string printed_by_btmg(const std::string& menu_key) {
    SharedBlock block = load_settings(dir);
    block.employee_file_name = files.employee;
    btrt::VirtualTerminal term(menu_key + "{F10}{Esc}");
    btrt::Ui ui(term, block.colours);
    btrt::MemoryPrinter printer;
    ReportChannel channel(ui, printer);
    Context ctx{block, ui, ""};
    ctx.report_channel = &channel;
    EXPECT_EQ(btmg::run(ctx), Outcome::hand_over("BTRP"));
    EXPECT_TRUE(term.script_done());
    if (printer.jobs.size() != 1) {
      ADD_FAILURE() << printer.jobs.size() << " print jobs";
      return "";
    }
    return printer.jobs[0];
  }

  json figures(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.begin() + 2, dir);
    args.insert(args.end(), {"--format", "json"});
    CliRun r = run_pay(args);
    EXPECT_EQ(r.status, exit_ok) << r.err;
    return json::parse(r.out);
  }
};

TEST_F(ReportTest, EachListIsThePrintoutOfBtmgAsTextAndAsPdf) {
  const bool pdf = have_pdftotext();
  for (const Kind& k : personnel_kinds) {
    SCOPED_TRACE(k.name);
    const std::string printed = printed_by_btmg(k.menu_key);
    ASSERT_FALSE(printed.empty());

    const std::string txt = tmp.file(std::string(k.name) + ".txt");
    CliRun r = run_pay({"report", k.name, dir, "--out", txt});
    ASSERT_EQ(r.status, exit_ok) << r.err;
    EXPECT_EQ(read_text(txt), printed);
    // Without --out the pages go to standard output.
    EXPECT_EQ(run_pay({"report", k.name, dir}).out, printed);

    if (!pdf) continue;
    const std::string out_pdf = tmp.file(std::string(k.name) + ".pdf");
    r = run_pay({"report", k.name, dir, "--out", out_pdf, "--format", "pdf"});
    ASSERT_EQ(r.status, exit_ok) << r.err;
    EXPECT_TRUE(read_text(out_pdf).starts_with("%PDF-"));
    const std::string device_pdf = tmp.file(std::string(k.name) + "-device.pdf");
    const auto bytes = btrt::render_pdf(printed, {15, 18});
    bt::test::write_bytes(device_pdf, bytes);
    EXPECT_EQ(pdf_text(out_pdf), pdf_text(device_pdf));
    EXPECT_NE(pdf_text(out_pdf).find("Brisk Demo Manufacturing Co."), std::string::npos);
  }
  if (!pdf) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: PDFs not compared";
}

TEST_F(ReportTest, JsonGivesTheEmployeesOfTheList) {
  const json address = figures({"address"});
  EXPECT_EQ(address.at("report"), "address");
  EXPECT_EQ(address.at("date"), "01-15-1991");
  const json& people = address.at("employees");
  // The demo's twelve employees less the one who left.
  ASSERT_EQ(people.size(), 11u);
  EXPECT_EQ(people[0], json::parse(R"({"employee_number": 1, "name": "Thomas J. Caruso",
      "street_address": "412 West 46th Street", "city": "NEW YORK", "state_code": "NY",
      "zip_code": "10036"})"));
  // Every one of them is on the printed list, and no one else.
  const std::string printed = printed_by_btmg("A");
  for (const auto& p : people)
    EXPECT_NE(printed.find(p.at("name").get<std::string>().substr(0, 21)), std::string::npos) << p;

  const json former = figures({"former-employees"}).at("employees");
  ASSERT_EQ(former.size(), 1u);
  EXPECT_EQ(former[0].at("termination_date"), "901130");
  EXPECT_EQ(former[0].at("reason_text"), "Resigned - new position");
  for (const auto& p : people) EXPECT_NE(p.at("employee_number"), former[0].at("employee_number"));

  // The dated lists give what they work out, as of today or of --date.
  const json today = figures({"birthday"}).at("employees").at(1);
  EXPECT_EQ(today.at("name"), "Maria L. Delgado");
  EXPECT_EQ(today.at("birth_date"), "670204");
  EXPECT_EQ((std::vector<int>{today.at("years"), today.at("months"), today.at("days")}),
            (std::vector<int>{23, 11, 11}));
  EXPECT_EQ(today.at("note"), "Birthday within 30 days");
  EXPECT_EQ(today.at("highlighted"), true);
  const json march = figures({"birthday", "--date", "03-01-1991"});
  EXPECT_EQ(march.at("date"), "03-01-1991");
  const json later = march.at("employees").at(1);
  EXPECT_EQ((std::vector<int>{later.at("years"), later.at("months"), later.at("days")}),
            (std::vector<int>{24, 0, 25}));
  EXPECT_EQ(later.at("highlighted"), false);
  EXPECT_NE(run_pay({"report", "birthday", dir, "--date", "3/1/91"}).out.find("03/01/1991"),
            std::string::npos);
}

// An output that is a device or a named pipe is written as it is: a
// temporary renamed over it would put a plain file in its place (as root,
// --out /dev/null would replace the machine's /dev/null).
TEST_F(ReportTest, AnOutputThatIsAPipeStaysAPipe) {
  const std::string fifo = tmp.file("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Both ends held here, so the report's open does not wait for a reader.
  const int keep = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(keep, 0);
  ::fcntl(keep, F_SETPIPE_SZ, 1 << 20);
  const CliRun to_stdout = run_pay({"report", "address", dir});
  ASSERT_EQ(to_stdout.status, exit_ok) << to_stdout.err;
  ASSERT_LT(to_stdout.out.size(), std::size_t{60000});  // fits the pipe's buffer
  const CliRun to_fifo = run_pay({"report", "address", dir, "--out", fifo});
  EXPECT_EQ(to_fifo.status, exit_ok) << to_fifo.err;
  std::string read(to_stdout.out.size() + 1, '\0');
  const ssize_t n = ::read(keep, read.data(), read.size());
  ::close(keep);
  read.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_TRUE(read == to_stdout.out) << read.size() << " bytes";
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_FALSE(fs::exists(fifo + ".tmp"));
}

TEST_F(ReportTest, RefusalsSayWhyAndWriteNothing) {
  const std::string out = tmp.file("a.txt");
  struct Case {
    std::vector<std::string> args;  // after "report"
    int status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"adress", dir}, exit_usage, "there is no report \"adress\"; the reports are address,"},
      {{"address", dir, "--frmat", "pdf"}, exit_usage, "--frmat"},
      {{"address", dir, "--format", "doc"}, exit_usage, "doc"},
      {{"address", dir, "--employee", "3"}, exit_usage, "the address list takes no --employee"},
      {{"telephone", dir, "--quarter", "2"}, exit_usage, "the telephone list takes no --quarter"},
      {{"birthday", dir, "--date", "13-45-1991"}, exit_usage, "expected a date MM-DD-YYYY"},
      {{"birthday", dir, "--date", "01-15-1991", "--year"}, exit_usage, "excludes"},
      {{"address"}, exit_usage, "DIR"},
      {{"address", tmp.file("nowhere")}, exit_usage, "company.toml"},
      {{"address", dir, "--out", tmp.file("no/such/dir/a.txt")}, exit_failed, "no/such/dir"},
      {{"address", dir, "--out", dir + "/EMPLOYEE.DAT"},
       exit_failed,
       "is a file of the company itself"},
  };
  const auto employees = bt::test::bytes_of(files.employee);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (std::find(args.begin(), args.end(), "--out") == args.end())
      args.insert(args.end(), {"--out", out});
    CliRun r = run_pay(args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_FALSE(fs::exists(out)) << c.args[0];
  }
  EXPECT_EQ(bt::test::bytes_of(files.employee), employees);
  EXPECT_FALSE(fs::exists(tmp.file("no")));

  // While the package runs on the company, an earlier output stays as it was.
  write_text(out, "an earlier list\n");
  {
    CompanyLock held = CompanyLock::take(files.dir);
    CliRun r = run_pay({"report", "address", dir, "--out", out});
    EXPECT_EQ(r.status, exit_company_in_use);
    EXPECT_NE(r.err.find("is in use"), std::string::npos) << r.err;
  }
  EXPECT_EQ(read_text(out), "an earlier list\n");
  EXPECT_FALSE(fs::exists(out + ".tmp"));
  EXPECT_EQ(run_pay({"report", "address", dir, "--out", out}).status, exit_ok);
  EXPECT_NE(read_text(out), "an earlier list\n");
}

}  // namespace
}  // namespace bt::pay::test
