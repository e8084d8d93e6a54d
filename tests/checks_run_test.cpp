// BTCK end to end in-process: menu, entry screen and run with a scripted
// keyboard; what comes out is the print jobs, the payroll and company file
// bytes and the screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "btrt/file.h"
#include "btrt/printer.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "btrt/virtual_terminal.h"
#include "checks/btck.h"
#include "page_kit.h"
#include "pay/chores/check.h"
#include "screen_test_util.h"
#include "shared/company_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/report_channel.h"
#include "test_util.h"

namespace bt::btck {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

// Keeps, at every key wait, the screen and how much had reached the disk
// and the printer by then.
struct WatchingTerminal : btrt::VirtualTerminal {
  struct Seen {
    std::string screen;
    std::vector<std::string> rows;  // raw, so that columns count one cell each
    int cursor_row;
    std::uint8_t cursor_attr;
    std::size_t syncs;
    std::size_t jobs;
  };
  std::vector<Seen> seen;
  const std::vector<std::string>* synced = nullptr;
  const btrt::MemoryPrinter* printer = nullptr;
  int read_key() override {
    std::vector<std::string> rows;
    for (int r = 1; r <= btrt::screen_rows; ++r) rows.push_back(row_text(r));
    seen.push_back({snapshot(), rows, cursor_row(), at(cursor_row(), cursor_col()).attr,
                    synced ? synced->size() : 0, printer ? printer->jobs.size() : 0});
    return VirtualTerminal::read_key();
  }
};

EmployeeRecord employee(const char* first, const char* initial, const char* last, const char* ssn) {
  EmployeeRecord e = EmployeeRecord::blank();
  e.set(E::first_name, first);
  e.set(E::middle_initial, initial);
  e.set(E::last_name, last);
  e.set(E::social_security_number, ssn);
  e.set(E::street_address, "12 Main Street");
  e.set(E::city, "Brooklyn");
  e.set(E::state_code, "NY");
  e.set(E::zip_code, "11201");
  return e;
}

PayrollRecord paycheck(int employee, const char* date, float gross, float net, float number = 0) {
  PayrollRecord p = PayrollRecord::blank();
  p.set(P::employee_record_number, static_cast<std::int16_t>(employee));
  p.set(P::check_date, date);
  p.set(P::check_written, "N");
  p.set(P::gross_pay, gross);
  p.set(P::regular_pay, gross);
  p.set(P::federal_tax, 10.0f);
  p.set(P::net_pay, net);
  p.set(P::check_number, number);
  return p;
}

// Records of 01-15-1991 for employees 1, 2 and 3 (records 2, 4 and 7);
// around them an earlier and a later paycheck, a deleted record and two
// records of no employee on the same date.
struct Harness : test::ProgramHarness<WatchingTerminal> {
  Harness() {
    block.start_token = token_menu_system;
    block.version = "4.00j";
    block.payroll_date = "01-15-1991";
    block.last_check_number = 1000;
    block.company_name = "Brisk Demo Manufacturing Co.";
    block.deduction_name1 = "Health Ins";
    block.deduction_name2 = "Union Dues";
    block.deduction_name3 = "Loan";
    block.deduction_name4 = "Savings";
    block.deduction_name5 = "";
    block.deduction_name6 = "1st Lien";
    block.extra_pay_name1 = "Bonus";
    block.extra_pay_name2 = "Commission";
    block.employee_file_name = dir.file("EMPLOYEE.DAT");
    block.payroll_file_name = dir.file("PAYROLL.DAT");
    block.company_file_name = test::copy_fixture(dir, "company.dat");

    auto employees = EmployeeFile::open(block.employee_file_name);
    employees.append(employee("Ann", "B", "Abbott", "123-45-6789"));
    employees.append(employee("Bob", "", "Baker", "222-33-4444"));
    employees.append(employee("Carl", "", "Zimmer", "987-65-4321"));

    PayrollRecord deleted = paycheck(1, "01-15-1991", 50, 40);
    deleted.mark_deleted(P::deleted_from_menu);
    for (const PayrollRecord& p :
         {paycheck(1, "01-08-1991", 400.00f, 300.00f, 990),
          paycheck(1, "01-15-1991", 415.63f, 320.11f, 501), deleted,
          paycheck(2, "01-15-1991", 500.00f, 410.50f, 502), paycheck(0, "01-15-1991", 70, 60),
          paycheck(9, "01-15-1991", 80, 70), paycheck(3, "01-15-1991", 612.25f, 480.00f, 0),
          paycheck(2, "01-22-1991", 600.00f, 500.00f)})
      payroll_records.push_back(p);
    write_payroll();
    term.printer = &printer;
  }

  void write_payroll() {
    auto f = PayrollFile::open(block.payroll_file_name);
    for (std::size_t i = 0; i < payroll_records.size(); ++i)
      f.write(static_cast<std::int64_t>(i + 1), payroll_records[i]);
  }

  Outcome run(std::string_view keys) {
    term.type(keys);
    return btck::run(ctx);
  }

  PayrollRecord record(int n) { return PayrollFile::open(block.payroll_file_name).read(n); }
  float company_last_number() {
    return read_company_head(block.company_file_name).get(CompanyHead::last_check_number);
  }
  std::vector<std::string> job_lines(std::size_t job = 0) const {
    std::vector<std::string> lines;
    const std::string& j = printer.jobs.at(job);
    std::size_t at = 0;
    while (at < j.size()) {
      std::size_t end = j.find('\n', at);
      lines.push_back(j.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  std::string last_screen() const { return term.seen.back().screen; }

  std::vector<PayrollRecord> payroll_records;
};

constexpr int dated[] = {2, 4, 7};
constexpr int others[] = {1, 3, 5, 6, 8};

TEST(CheckRun, AssignsNumbersFromTheBeginningNumberAndKeepsTheLast) {
  Harness h;
  const auto company_before = test::bytes_of(h.block.company_file_name);
  // Beginning Check Number typed over the default.
  EXPECT_EQ(h.run("8{Down}{Down}1001{F10}{Esc}"), Outcome::hand_over("PAY"));
  float n = 1001;
  for (int r : dated) {
    EXPECT_EQ(h.record(r).get(P::check_written), "Y") << r;
    EXPECT_EQ(h.record(r).get(P::check_number), n++) << r;
  }
  for (int r : others) EXPECT_EQ(h.record(r).bytes, h.payroll_records[r - 1].bytes) << r;
  EXPECT_EQ(h.block.last_check_number, 1003);
  EXPECT_EQ(h.company_last_number(), 1003);
  // Only the last check number's four bytes of record 4 changed.
  auto company_after = test::bytes_of(h.block.company_file_name);
  for (std::size_t i = 3 * 165 + 5; i < 3 * 165 + 9; ++i) company_after[i] = company_before[i];
  EXPECT_EQ(company_after, company_before);
  EXPECT_EQ(btrt::test::line(h.last_screen(), 16).substr(24), "Last check number:  1003");

  // One job: the empty first line, then three 42-line check forms.
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  const auto lines = h.job_lines();
  ASSERT_EQ(lines.size(), 1u + 3 * 42);
  EXPECT_EQ(lines[0], "");
  // Each check form is marked, so that a printer with pages keeps it on one sheet.
  std::vector<std::pair<long, int>> forms;  // first line, lines
  for (const auto& f : h.printer.forms.at(0))
    forms.push_back(
        {std::count(h.printer.jobs[0].begin(), h.printer.jobs[0].begin() + f.at, '\n'), f.lines});
  EXPECT_EQ(forms, (std::vector<std::pair<long, int>>{{1, 42}, {43, 42}, {85, 42}}));
  EXPECT_EQ(lines[1 + 4], std::string(71, ' ') + " 1001");
  EXPECT_EQ(lines[1 + 42 + 4], std::string(71, ' ') + " 1002");
  EXPECT_EQ(lines[1 + 84 + 4], std::string(71, ' ') + " 1003");
  EXPECT_EQ(lines[1 + 7], "     THREE HUNDRED TWENTY DOLLARS AND 11 CENTS");
  EXPECT_EQ(lines[1 + 11], "         Ann B. Abbott");
  EXPECT_EQ(lines[1 + 42 + 11], "         Bob Baker");
  // Year to date: the earlier paycheck and this one; not the later one.
  EXPECT_EQ(lines[1 + 21 + 18].substr(18, 11), "     815.63");
  EXPECT_EQ(lines[1 + 42 + 21 + 18].substr(18, 11), "     500.00");
  // Names that sort before "A" print, and stay, as two blanks.
  EXPECT_EQ(h.block.deduction_name5, "  ");
  EXPECT_EQ(h.block.deduction_name6, "  ");
  EXPECT_EQ(h.block.deduction_name4, "Savings");
}

TEST(CheckRun, ThePlainPaperStubsAndTheScreenLog) {
  Harness h;
  h.run("7{F10}{Esc}");
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  const auto lines = h.job_lines();
  ASSERT_EQ(lines.size(), 1u + 3 * 33);
  EXPECT_EQ(lines[1 + 3], "Check Number:  1001");  // the default: last number + 1
  EXPECT_EQ(lines[1 + 33 + 2].substr(34, 9), "Bob Baker");
  EXPECT_EQ(h.block.last_check_number, 1003);
}

TEST(CheckRun, AnEmptyBeginningNumberKeepsEachStoredNumber) {
  Harness h;
  h.run("8{Down}{Down} {F10}{Esc}");
  EXPECT_EQ(h.record(2).get(P::check_number), 501);
  EXPECT_EQ(h.record(4).get(P::check_number), 502);
  EXPECT_EQ(h.record(7).get(P::check_number), 0);
  for (int r : dated) EXPECT_EQ(h.record(r).get(P::check_written), "Y");
  // The last check printed had no number yet.
  EXPECT_EQ(h.block.last_check_number, 0);
  EXPECT_EQ(h.company_last_number(), 0);
  const auto lines = h.job_lines();
  EXPECT_EQ(lines[1 + 4], std::string(71, ' ') + " 501");
  EXPECT_EQ(lines[1 + 84 + 4], "");
}

TEST(CheckRun, PrintCheckNumbersNStillNumbersTheRecords) {
  Harness h;
  // A lower-case answer counts as its capital.
  h.run("8{Down}{Down}{Down}n{F10}{Esc}");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(h.record(dated[k]).get(P::check_number), 1001 + k);
  const auto lines = h.job_lines();
  ASSERT_EQ(lines.size(), 1u + 3 * 42);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(lines[1 + 42 * k + 4], "") << k;
  EXPECT_EQ(h.company_last_number(), 1003);
}

TEST(CheckRun, IndividualModeAnsweredNForEveryone) {
  Harness h;
  h.block.last_check_number = 1234;
  // Keys other than Y, N and Esc are waited through.
  h.run("8{Down}{Down}{Down}{Down}I{F10}nXN{Enter}N{Esc}");
  for (int r : dated) EXPECT_EQ(h.record(r).bytes, h.payroll_records[r - 1].bytes) << r;
  // Nothing printed is no print job, and the menu says so.
  EXPECT_TRUE(h.printer.jobs.empty());
  EXPECT_EQ(btrt::test::line(h.last_screen(), 24), std::string(31, ' ') + "No checks printed.");
  // The record was rewritten with the number as it stood.
  EXPECT_EQ(h.company_last_number(), 1234);
  const std::string& asked = h.term.seen[h.term.seen.size() - 2].screen;
  EXPECT_EQ(btrt::test::line(asked, 2), "Print check for Ann B. Abbott? (Y/N)");
  EXPECT_EQ(btrt::test::line(asked, 6), "Print check for Carl Zimmer? (Y/N)");
}

TEST(CheckRun, EscAtAQuestionKeepsTheChecksAlreadyWritten) {
  Harness h;
  h.run("7{Down}{Down}{Down}{Down}I{F10}YY{Esc}{Esc}");
  EXPECT_EQ(h.record(2).get(P::check_number), 1001);
  EXPECT_EQ(h.record(4).get(P::check_number), 1002);
  EXPECT_EQ(h.record(7).bytes, h.payroll_records[6].bytes);
  EXPECT_EQ(h.company_last_number(), 1002);
  EXPECT_EQ(h.job_lines().size(), 1u + 2 * 33);
  const std::string& log = h.term.seen[h.term.seen.size() - 2].screen;
  EXPECT_EQ(btrt::test::line(log, 3), "Writing Pay Stub for Ann B. Abbott");
  EXPECT_EQ(btrt::test::line(log, 6), "Writing Pay Stub for Bob Baker");
  EXPECT_EQ(btrt::test::line(log, 8), "Print check for Carl Zimmer? (Y/N)");
}

// More lines than the screen holds: at each question the screen shows the
// last lines of the log, moved up one at a time as they were written.
TEST(CheckRun, TheLogMovesUpWhenTheScreenIsFull) {
  Harness h;
  {
    auto employees = EmployeeFile::open(h.block.employee_file_name);
    for (int e = 4; e <= 14; ++e) {
      const std::string first = "Emp" + std::to_string(e);
      employees.append(employee(first.c_str(), "", "Smith", "111-22-3333"));
      h.payroll_records.push_back(paycheck(e, "01-15-1991", 100.0f + e, 80.0f));
    }
  }
  h.write_payroll();
  // Employee 9's paycheck among the first ones is now one of an employee.
  std::vector<std::string> names;
  for (const auto& p : h.payroll_records) {
    const int e = p.get(P::employee_record_number);
    if (p.view(P::check_date) != "01-15-1991" || p.month() == 13 || e < 1) continue;
    const char* first[] = {"Ann B. Abbott", "Bob Baker", "Carl Zimmer"};
    names.push_back(e <= 3 ? first[e - 1] : "Emp" + std::to_string(e) + " Smith");
  }
  ASSERT_EQ(names.size(), 15u);
  std::string keys = "7{Down}{Down}{Down}{Down}I{F10}";
  for (std::size_t i = 0; i < names.size(); ++i) keys += "Y";
  h.run(keys + "{Esc}{Esc}");
  ASSERT_EQ(h.job_lines().size(), 1u + names.size() * 33);

  std::vector<std::string> log;
  std::size_t questions = 0;
  for (const auto& seen : h.term.seen) {
    if (seen.screen.find("? (Y/N)") == std::string::npos) continue;
    if (questions > 0) log.push_back("Writing Pay Stub for " + names[questions - 1]);
    log.push_back("");
    log.push_back("Print check for " + names[questions] + "? (Y/N)");
    ++questions;
    const std::size_t first = log.size() > 24 ? log.size() - 24 : 0;
    for (std::size_t i = first; i < log.size(); ++i)
      EXPECT_EQ(btrt::test::line(seen.screen, static_cast<int>(i - first + 1)), log[i])
          << "question " << questions << ", row " << i - first + 1;
  }
  EXPECT_EQ(questions, names.size());
}

TEST(CheckRun, ADateWithoutPaychecksIsAnInvalidDate) {
  Harness h;
  const auto payroll_before = test::bytes_of(h.block.payroll_file_name);
  const auto company_before = test::bytes_of(h.block.company_file_name);
  h.run("8020191{F10}{Enter}{Esc}");
  const auto& at_message = h.term.seen[h.term.seen.size() - 2];
  EXPECT_EQ(btrt::test::line(at_message.screen, 3), "Invalid Date.");
  EXPECT_EQ(test::bytes_of(h.block.payroll_file_name), payroll_before);
  EXPECT_EQ(test::bytes_of(h.block.company_file_name), company_before);
  EXPECT_EQ(h.block.last_check_number, 1000);
  EXPECT_TRUE(h.printer.jobs.empty());
}

TEST(CheckRun, EscDuringTheYearToDatePassChangesNothingAndTheNextRunIsFresh) {
  Harness h;
  const auto payroll_before = test::bytes_of(h.block.payroll_file_name);
  EXPECT_THROW(h.run("8{F10}{poll}{Esc}"), btrt::ScriptExhausted);  // back on the menu
  EXPECT_NE(h.last_screen().find("Write Checks / Check Stubs Menu"), std::string::npos);
  EXPECT_EQ(test::bytes_of(h.block.payroll_file_name), payroll_before);
  EXPECT_TRUE(h.printer.jobs.empty());
  // The next F10: totals counted once, not on top of the stopped pass.
  Harness again;
  again.run("8{F10}{poll}{Esc}8{F10}{Esc}");
  ASSERT_EQ(again.printer.jobs.size(), 1u);
  EXPECT_EQ(again.job_lines()[1 + 21 + 18].substr(18, 11), "     815.63");
}

TEST(CheckRun, AnAnswerOutsideYNRestoresTheField) {
  Harness h;
  // Q is dropped and the same field is edited again: the N that follows
  // lands in Print Check Numbers, not in the next field.
  h.run("8{Down}{Down}{Down}Q{Enter}N{F10}{Esc}");
  const auto& after_q = h.term.seen[6];
  EXPECT_EQ(after_q.cursor_row, 12);
  const auto& c = h.block.colours;
  EXPECT_EQ(after_q.cursor_attr, btrt::make_attr(c.screen_background, c.screen_foreground));
  EXPECT_EQ(after_q.rows[11].substr(54, 1), "Y");
  const auto lines = h.job_lines();
  EXPECT_EQ(lines[1 + 4], "");  // numbers not printed
}

TEST(CheckRun, TheAlignmentTestPrintsAnXAndHoldsTheFieldUntilN) {
  Harness h;
  // Up from the first field goes to Alignment Test; Esc at the box prints
  // nothing; then a test with a key, then N and F10.
  h.run("8{Up}Y{Enter}{Esc}{Enter} N{F10}{Esc}");
  // One job: the mark holds the form's first line, the checks follow.
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  const auto lines = h.job_lines();
  ASSERT_EQ(lines.size(), 1 + 3u * 42);
  EXPECT_EQ(lines[0], "X");
  EXPECT_EQ(lines[1 + 4], std::string(71, ' ') + " 1001");
  // The box's message after the test, with the field edited again.
  bool printed_shown = false;
  for (const auto& s : h.term.seen)
    if (btrt::test::line(s.screen, 19).find("Alignment test printed") != std::string::npos &&
        s.cursor_row == 16)
      printed_shown = true;
  EXPECT_TRUE(printed_shown);
}

TEST(CheckRun, EntryScreenLayoutAndDefaults) {
  Harness h;
  h.block.colours.alt_colours = 1;
  h.run("8{Down}{Down}77{Enter}{Esc}{Esc}");
  const auto& s = h.term.seen[1];
  const auto& c = h.block.colours;
  EXPECT_EQ(s.cursor_row, 7);
  EXPECT_EQ(s.cursor_attr, btrt::make_attr(c.bright_colour, c.alt_input_background));
  // A field's value is shown again right-aligned once it is left.
  EXPECT_EQ(h.term.seen[6].rows[9].substr(54, 5), "   77");
  EXPECT_EQ(h.term.seen[6].cursor_row, 12);
  EXPECT_EQ(s.rows[6].substr(40, 24), "Payroll Date: 01-15-1991");
  EXPECT_EQ(s.rows[7].substr(34, 30), "Period Ending Date: 01-15-1991");
  EXPECT_EQ(s.rows[9].substr(30, 28), "Beginning Check Number: 1001");
  EXPECT_EQ(s.rows[11].substr(27, 28), "Print Check Numbers (Y/N): Y");
  EXPECT_EQ(s.rows[13].substr(16, 39), "Print All or Individual checks (A/I): A");
  EXPECT_EQ(s.rows[15].substr(32, 23), "Alignment Test (Y/N): N");
  EXPECT_EQ(s.rows[18].substr(17, 46), "Align print head just below the preforation on");
  EXPECT_NE(btrt::test::line(s.screen, 1).find("Screen W.0.1"), std::string::npos);
  EXPECT_EQ(btrt::test::line(s.screen, 25),
            " Cursor: <Up><Dn><Home><End>             <F10> to print               <Esc>ape");
  // Esc on the entry screen: no file touched, nothing printed.
  EXPECT_TRUE(h.printer.jobs.empty());
}

TEST(CheckRun, EverythingReachesTheDiskAndThePrinterBeforeTheMenu) {
  Harness h;
  std::vector<std::string> synced;
  btrt::set_fault_hook([&](btrt::FileOp op, const std::string& path) {
    if (op == btrt::FileOp::sync) synced.push_back(path);
    return 0;
  });
  h.term.synced = &synced;
  h.run("8{F10}{Esc}");
  btrt::set_fault_hook(nullptr);
  const auto& at_menu = h.term.seen.back();
  EXPECT_EQ(at_menu.jobs, 1u);
  ASSERT_GE(at_menu.syncs, 2u);
  auto has = [&](const std::string& path) {
    return std::count(synced.begin(), synced.begin() + static_cast<long>(at_menu.syncs), path) > 0;
  };
  EXPECT_TRUE(has(h.block.payroll_file_name));
  EXPECT_TRUE(has(h.block.company_file_name));
}

TEST(CheckRun, EscLeavesTheEntryScreenFromTheAlignmentFieldAtY) {
  // Esc at the box, then Esc in the field still holding Y; a test printed,
  // then Esc; n typed, then Esc. Each leaves the screen, and the last Esc
  // the menu; a mark without a run prints nothing.
  for (const char* keys : {"8{Up}Y{Enter}{Esc}{Esc}{Esc}", "8{Up}Y{Enter}{Enter}{Esc}{Esc}",
                           "8{Up}Y{Enter}{Esc}n{Esc}{Esc}"}) {
    Harness h;
    EXPECT_EQ(h.run(keys), Outcome::hand_over("PAY")) << keys;
    EXPECT_TRUE(h.printer.jobs.empty()) << keys;
    for (int r : dated) EXPECT_EQ(h.record(r).bytes, h.payroll_records[r - 1].bytes) << keys;
  }
}

TEST(CheckRun, EscAtTheAlignmentBoxBringsTheScreenBoxBack) {
  Harness h;
  h.run("8{Up}Y{Enter}{Esc}{Esc}{Esc}");
  // Back in the field after Esc at the box (the sixth key wait), rows 18
  // to 22 are as the screen first showed them.
  const auto& back = h.term.seen[5];
  EXPECT_EQ(back.cursor_row, 16);
  for (int r = 17; r <= 21; ++r) EXPECT_EQ(back.rows[r], h.term.seen[1].rows[r]) << r + 1;
}

// The file printer into the company's print folder, as the programs have it.
struct FileHarness : Harness {
  explicit FileHarness(const char* device = "file") : device(device) {
    block.company_dir = dir.path();
    block.printer_device = device;
    block.printer_target = dir.file("print");
    std::filesystem::create_directory(block.printer_target);
  }
  Outcome run(std::string_view keys) {
    term.type(keys);
    Context ctx{block, ui, dir.path()};
    ctx.report_channel = &file_channel;
    return btck::run(ctx);
  }
  std::vector<std::string> print_folder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(block.printer_target))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string device;
  std::unique_ptr<btrt::Printer> file_printer =
      btrt::make_printer(device, dir.file("print"), [] { return std::time_t{664000000}; }, {});
  ReportChannel file_channel{ui, *file_printer};
};

TEST(CheckRun, TheMenuSaysWhatTheRunPrintedAndWhere) {
  const std::string job = btrt::job_file_name(664000000, 1, "txt");
  struct Case {
    const char* keys;
    const char* line;  // row 24, centred
  };
  const Case cases[] = {
      {"8{F10}{Esc}", "3 checks, 1001-1003, printed to print/"},
      {"7{Down}{Down}77{F10}{Esc}", "3 pay stubs, 77-79, printed to print/"},
      // Each check keeps its stored number: 501, 502 and none.
      {"8{Down}{Down} {F10}{Esc}", "3 checks, numbers 501 to 0, printed to print/"},
      {"8{Down}{Down}{Down}{Down}I{F10}YNN{Esc}", "1 check, 1001, printed to print/"},
      {"7{Down}{Down}{Down}{Down}I{F10}NYN{Esc}", "1 pay stub, 1001, printed to print/"},
  };
  for (const Case& c : cases) {
    FileHarness h;
    h.run(c.keys);
    const std::string want = std::string(c.line) + (std::string(c.line).ends_with("/") ? job : "");
    EXPECT_EQ(btrt::test::line(h.last_screen(), 24), btrt::centre_text(want, 80)) << c.keys;
    EXPECT_EQ(h.print_folder(), std::vector<std::string>{job}) << c.keys;
  }
  // Esc at a question after one check: what was printed, and that it stopped.
  FileHarness h;
  h.run("8{Down}{Down}{Down}{Down}I{F10}Y{Esc}{Esc}");
  EXPECT_EQ(btrt::test::line(h.last_screen(), 24),
            btrt::centre_text("1 check, 1001, printed to print/" + job + "; stopped by Esc", 80));
}

TEST(CheckRun, ThePdfDeviceFinishesTheRunUnderTheNameTheMenuGives) {
  FileHarness h("pdf");
  h.run("8{F10}{Esc}");
  const std::string job = btrt::job_file_name(664000000, 1, "pdf");
  EXPECT_EQ(btrt::test::line(h.last_screen(), 24),
            btrt::centre_text("3 checks, 1001-1003, printed to print/" + job, 80));
  ASSERT_EQ(h.print_folder(), std::vector<std::string>{job});
  EXPECT_EQ(test::bytes_of(h.block.printer_target + "/" + job).at(0), '%');
}

TEST(CheckRun, ARunThatPrintsNothingLeavesNoJobFile) {
  for (const char* keys : {"8020191{F10}{Enter}{Esc}", "8{Down}{Down}{Down}{Down}I{F10}NNN{Esc}",
                           "8{Up}Y{Enter}{Enter}N{Down}020191{F10}{Enter}{Esc}"}) {
    FileHarness h;
    h.run(keys);
    EXPECT_TRUE(h.print_folder().empty()) << keys;
  }
}

TEST(CheckRun, ABeginningCheckNumberOutsideTheFieldIsRefusedWithItsReason) {
  const std::string reason =
      "Check number: a whole number from 1 to 99999, or empty to keep stored numbers.";
  for (const char* typed : {"abc", "-5", "1.5", "0", "12x"}) {
    Harness h;
    h.run(std::string("8{Down}{Down}") + typed + "{Enter}{Esc}{Esc}");
    // At the key wait after Enter: still in the field, the value as typed.
    const auto& s = h.term.seen[4 + std::strlen(typed)];
    EXPECT_EQ(s.cursor_row, 10) << typed;
    EXPECT_EQ(s.rows[9].substr(54, std::strlen(typed)), typed);
    EXPECT_EQ(s.rows[23].substr(0, reason.size()), reason) << typed;
    EXPECT_TRUE(h.printer.jobs.empty()) << typed;
  }
  // After 99999 the default does not fit the field: F10 is refused, not
  // cut to 10000; a number typed over it runs.
  Harness h;
  h.block.last_check_number = 99999;
  h.run("8{F10}123{F10}{Esc}");
  const auto& refused = h.term.seen[2];
  EXPECT_EQ(refused.cursor_row, 10);
  EXPECT_EQ(refused.rows[9].substr(54, 6), "100000");
  EXPECT_EQ(refused.rows[23].substr(0, reason.size()), reason);
  EXPECT_EQ(h.record(7).get(P::check_number), 125);
  EXPECT_EQ(h.company_last_number(), 125);
}

TEST(CheckRun, NumbersThatWouldPass99999AreRefused) {
  Harness h;
  const auto payroll_before = test::bytes_of(h.block.payroll_file_name);
  h.run("8{Down}{Down}99998{F10}{Enter}{Esc}");
  EXPECT_EQ(btrt::test::line(h.term.seen[h.term.seen.size() - 2].screen, 3),
            "Check numbers from 99998 for 3 paychecks would pass 99999.");
  EXPECT_EQ(test::bytes_of(h.block.payroll_file_name), payroll_before);
  EXPECT_TRUE(h.printer.jobs.empty());
}

TEST(CheckRun, ADamagedLastCheckNumberIsNeverUsed) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float stored;
    float in_block;  // as the main menu reads it (a NaN or negative as 0)
    const char* shown;
  };
  const Case cases[] = {{16777216.0f, 16777216.0f, "16777216"},
                        {3e38f, 3e38f, "3e+38"},
                        {nan, 0, "not a number"},
                        {-1, 0, "-1"},
                        {1.5f, 1.5f, "1.5"}};
  for (const Case& c : cases) {
    Harness h;
    update_company_head(h.block.company_file_name, [&](CompanyHead& head) {
      head.set(CompanyHead::last_check_number, c.stored);
    });
    h.block.last_check_number = c.in_block;
    // pay check names it.
    test::write_bytes(h.dir.file("DEPOSIT.DAT"), {});
    const pay::CompanyFiles files{h.dir.path(), h.block.employee_file_name,
                                  h.block.payroll_file_name, h.block.company_file_name,
                                  h.dir.file("DEPOSIT.DAT")};
    const auto kind = static_cast<std::size_t>(pay::Finding::bad_check_number);
    auto report = pay::check_company(files);
    ASSERT_EQ(report.listed[kind].size(), 1u) << c.shown;
    EXPECT_NE(report.listed[kind][0].find("record 4: last check number"), std::string::npos);
    EXPECT_NE(report.listed[kind][0].find(" is not a whole number from 0 to 99999"),
              std::string::npos)
        << report.listed[kind][0];
    // F10 with the field empty is refused; a number typed runs from it.
    h.run("8{F10}2001{F10}{Esc}");
    const std::string why = std::string("Last check number ") + c.shown +
                            " is damaged: type the beginning check number.";
    const auto& opened = h.term.seen[1];
    EXPECT_EQ(opened.rows[9].substr(54, 5), "     ") << c.shown;
    EXPECT_EQ(opened.rows[23].substr(0, why.size()), why);
    EXPECT_EQ(h.term.seen[2].cursor_row, 10) << c.shown;
    EXPECT_EQ(h.term.seen[2].rows[23].substr(0, why.size()), why);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(h.record(dated[k]).get(P::check_number), 2001 + k);
    EXPECT_EQ(h.company_last_number(), 2003) << c.shown;
    EXPECT_TRUE(pay::check_company(files).listed[kind].empty()) << c.shown;
  }
}

TEST(CheckRun, AShortCompanyFileStaysWholeRecords) {
  for (std::size_t length : {std::size_t{0}, std::size_t{100}}) {
    Harness h;
    test::write_bytes(h.block.company_file_name, std::vector<std::uint8_t>(length, ' '));
    h.run("8{F10}{Esc}");
    EXPECT_EQ(test::bytes_of(h.block.company_file_name).size(), 4 * 165u) << length;
    EXPECT_EQ(h.company_last_number(), 1003) << length;
    test::write_bytes(h.dir.file("DEPOSIT.DAT"), {});
    const auto report =
        pay::check_company({h.dir.path(), h.block.employee_file_name, h.block.payroll_file_name,
                            h.block.company_file_name, h.dir.file("DEPOSIT.DAT")});
    EXPECT_EQ(report.counts[static_cast<std::size_t>(pay::Finding::partial_record)], 0) << length;
    EXPECT_EQ(report.counts[static_cast<std::size_t>(pay::Finding::bad_check_number)], 0);
  }
}

}  // namespace
}  // namespace bt::btck
