// The personnel lists end to end on the virtual terminal with a printer that
// keeps its jobs: whole printed lists against their expected pages, screen
// and printer paging, the restart on the printer, Esc, the selection rules,
// the highlight colours and the menu around them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "btrt/printer.h"
#include "btrt/screen.h"
#include "management/btmg.h"
#include "management/personnel_lists.h"
#include "page_kit.h"
#include "screen_test_util.h"
#include "shared/employee_record.h"
#include "shared/report_channel.h"
#include "test_util.h"

namespace bt::btmg {
namespace {

using E = EmployeeRecord;
using btrt::test::line;

// Every field defaults to empty, so a test names only the ones it needs with designated
// initializers, in the order declared here. A field left out reaches the record as empty text, the
// case of an employee without that date or telephone.
struct Person {
  std::string last{};
  std::string first{};
  std::string initial{};
  std::string street{};
  std::string city{};
  std::string state{};
  std::string zip{};
  std::string phone{};
  std::string emergency{};
  std::string birth{};
  std::string hire{};
  std::string raise{};
  std::string termination{};
  std::string reason{};
  std::string education{};
  std::string spouse{};
};

// Starts from a blank record and sets each field from its text, so the record numbers in the file
// follow only from the order in which callers append the results.
E record_of(const Person& p) {
  E r = E::blank();
  r.set(E::last_name, p.last);
  r.set(E::first_name, p.first);
  r.set(E::middle_initial, p.initial);
  r.set(E::street_address, p.street);
  r.set(E::city, p.city);
  r.set(E::state_code, p.state);
  r.set(E::zip_code, p.zip);
  r.set(E::telephone, p.phone);
  r.set(E::emergency_telephone, p.emergency);
  r.set(E::birth_date, p.birth);
  r.set(E::hire_date, p.hire);
  r.set(E::last_raise_date, p.raise);
  r.set(E::termination_date, p.termination);
  r.set(E::termination_reason, p.reason);
  r.set(E::education_level, p.education);
  r.set(E::spouse_name, p.spouse);
  return r;
}

// One of each case the lists tell apart, on 01-15-1991.
const std::vector<Person> staff = {
    {.last = "Public",
     .first = "John",
     .initial = "Q",
     .street = "1400 North Lakeshore Avenue",
     .city = "Springfield Heights",
     .state = "IL",
     .zip = "62701-1234",
     .phone = "217-555-0101",
     .emergency = "217-555-0199",
     .birth = "520117",
     .hire = "810116",
     .raise = "900116",
     .education = "4",
     .spouse = "Mary"},
    {.last = "", .first = "Ghost", .street = "Nowhere", .birth = "520117", .education = "3"},
    {.last = "Young",
     .first = "Ann",
     .street = "12 Elm St",
     .city = "Dayton",
     .state = "OH",
     .zip = "45402",
     .phone = "513-555-0142",
     .birth = "760301",
     .hire = "900601",
     .education = "0"},
    {.last = "Former",
     .first = "Fred",
     .initial = "T",
     .street = "9 Oak Road",
     .city = "Akron",
     .state = "OH",
     .zip = "44308",
     .birth = "480322",
     .hire = "780612",
     .raise = "890601",
     .termination = "901130",
     .reason = "4",
     .education = "2",
     .spouse = "Fran"},
    {.last = "Elder",
     .first = "Edna",
     .initial = "M",
     .street = "77 Pine Way",
     .city = "Mesa",
     .state = "AZ",
     .zip = "85201",
     .phone = "602-555-0177",
     .emergency = "602-555-0178",
     .birth = "250301",
     .hire = "610116",
     .raise = "900301",
     .education = "8"},
    {.last = "Undated", .first = "Uma", .city = "Reno", .state = "NV", .education = "7"},
    {.last = "Vanderbilt-Montgomery",
     .first = "Alexandria",
     .initial = "K",
     .street = "5 Bay View Terrace",
     .city = "Newport",
     .state = "RI",
     .zip = "02840",
     .phone = "401-555-0150",
     .emergency = "401-555-0151",
     .birth = "950101",
     .hire = "910115",
     .raise = "900715",
     .education = "6",
     .spouse = "Maximilian Georg"},
    {.last = "Quit",
     .first = "Quinn",
     .birth = "700505",
     .termination = "910110",
     .reason = "9 ",
     .education = "1"},
};

// Sets up the shared block and writes one record per person in the order given, before any list
// runs. The keys are the script the terminal plays back.
struct Harness : test::ProgramHarness<> {
  explicit Harness(const std::vector<Person>& people, std::string_view keys = "")
      : ProgramHarness(keys) {
    block.start_token = token_menu_system;
    block.company_name = "Brisk Demo Manufacturing Co.";
    // The fixed today that the notes and the expected pages depend on; another date would change
    // which employees are highlighted.
    block.today_date = "01-15-1991";
    block.employee_file_name = dir.file("EMPLOYEE.DAT");
    // Three different values, so that the highlight test can tell an ordinary line (7 on 1) from a
    // bright one (14 on 1).
    block.colours.report_colour = 7;
    block.colours.bright_colour = 14;
    block.colours.screen_background = 1;
    EmployeeFile f = EmployeeFile::open(block.employee_file_name);
    for (const auto& p : people) f.append(record_of(p));
  }
};

// n employees named "Employee 01" ... with nothing else but a birth date.
std::vector<Person> numbered(int n) {
  // The number is padded to two digits, so "Employee 01" is never a prefix of another name and
  // each name is 11 characters long. The birth date makes everyone 30 years and 7 months old,
  // which gives no birthday note.
  std::vector<Person> people;
  for (int i = 1; i <= n; ++i)
    people.push_back(
        {.last = (i < 10 ? "0" : "") + std::to_string(i), .first = "Employee", .birth = "600601"});
  return people;
}

void expect_page(const std::string& got, const std::string& name) {
  test::expect_page(got, "btmg", name);
}

using test::count_of;

// The second member is the base name of the list's expected page and also labels failures. The
// numeric value of the first appears in the heading as the screen number, as in "Screen H.2.0" for
// the birthday list.
const std::vector<std::pair<PersonnelList, const char*>> all_lists = {
    {PersonnelList::address, "address"},     {PersonnelList::birthday, "birthday"},
    {PersonnelList::education, "education"}, {PersonnelList::former_employees, "former"},
    {PersonnelList::hire_date, "hire_date"}, {PersonnelList::raise, "raise"},
    {PersonnelList::telephone, "telephone"}};

TEST(BtmgLists, EachListPrintsItsPage) {
  // On the screen to its end; F10 at the last key line prints it whole.
  for (auto [list, name] : all_lists) {
    SCOPED_TRACE(name);
    Harness h(staff, "{F10}");
    run_personnel_list(h.ctx, list);
    // The current employees of staff, and likewise the former ones, fit on one screen page, so F10
    // answers the only wait for a key.
    ASSERT_EQ(h.term.seen.size(), 1u);
    // The screen number fills the last 12 of the 80 columns: 68 + 12 = 80.
    EXPECT_EQ(line(h.term.seen[0], 1).substr(68), "Screen H." + std::to_string(int(list)) + ".0");
    ASSERT_EQ(h.printer.jobs.size(), 1u);
    expect_page(h.job(), std::string(name) + ".txt");
  }
}

TEST(BtmgLists, EachListPrintsOnDestination1WithoutAKey) {
  // As a caller without a screen runs them: the same pages, no key read.
  for (auto [list, name] : all_lists) {
    SCOPED_TRACE(name);
    Harness h(staff);
    // Destination "1" goes straight to the printer. The harness has no keys scripted, and no
    // recorded screen below means that none was asked for.
    const ReportEnd end = run_personnel_list(h.ctx, list, "1");
    EXPECT_TRUE(h.term.seen.empty());
    EXPECT_TRUE(end.printed);
    EXPECT_FALSE(end.ended_by_user);
    ASSERT_EQ(h.printer.jobs.size(), 1u);
    // Compared with the same files as the F10 route, so both ways of printing must give identical
    // text.
    EXPECT_EQ(h.job(), test::expected_page("btmg", std::string(name) + ".txt"));
  }
}

TEST(BtmgLists, FormerEmployeesOnlyInTheirOwnListAndEmptyRecordsNowhere) {
  for (auto [list, name] : all_lists) {
    SCOPED_TRACE(name);
    Harness h(staff, "{F10}");
    run_personnel_list(h.ctx, list);
    const std::string& job = h.job();
    // A termination date is what separates the two groups: Former and Quit have one, Public has
    // none. Each name must be found exactly once in its own lists, so a duplicate fails as well as
    // an omission.
    const bool former = list == PersonnelList::former_employees;
    EXPECT_EQ(count_of(job, "Fred T. Former"), former ? 1u : 0u);
    EXPECT_EQ(count_of(job, "Quinn Quit"), former ? 1u : 0u);
    EXPECT_EQ(count_of(job, "John Q. Public"), former ? 0u : 1u);
    // This record has a first name, a street and a birth date but no last name, and that alone
    // must keep it out.
    EXPECT_EQ(count_of(job, "Ghost"), 0u);
  }
}

TEST(BtmgLists, EducationCodesOutsideTheTableGiveABlankText) {
  Harness h(staff, "{F10}");
  run_personnel_list(h.ctx, PersonnelList::education);
  // The name column is 25 wide (9 + 16 for Ann Young, 13 + 12 for Edna M. Elder). Six spaces and
  // the line end after it show that no education text was printed.
  const std::string blank = std::string(5, ' ') + " \n";
  EXPECT_NE(h.job().find("Ann Young" + std::string(16, ' ') + blank), std::string::npos);  // "0"
  EXPECT_NE(h.job().find("Edna M. Elder" + std::string(12, ' ') + blank),
            std::string::npos);  // "8"
}

TEST(BtmgLists, TheScreenPageHolds17LinesThenTheKeyLine) {
  // 20 employees make pages of 17 and 3, so the run waits for a key twice: once between the pages
  // and once at the end.
  Harness h(numbered(20), "{Enter}{Enter}");
  run_personnel_list(h.ctx, PersonnelList::birthday);
  ASSERT_EQ(h.term.seen.size(), 2u);
  expect_page(h.term.seen[0], "birthday_screen.txt");
  // The second page: the heading again and the last three employees.
  const std::string& second = h.term.seen[1];
  EXPECT_EQ(line(second, 1), line(h.term.seen[0], 1));
  // The list's first employee stands in row 6, so 18, 19 and 20 take rows 6 to 8 and row 9 must be
  // empty.
  EXPECT_EQ(line(second, 6).substr(0, 11), "Employee 18");
  EXPECT_EQ(line(second, 8).substr(0, 11), "Employee 20");
  EXPECT_EQ(line(second, 9), "");
  EXPECT_TRUE(h.printer.jobs.empty());
}

TEST(BtmgLists, PrintedPagesBreakAfter55LinesWithAFormFeedAlone) {
  Harness h(numbered(60), "{F10}");
  run_personnel_list(h.ctx, PersonnelList::birthday);
  const std::string& job = h.job();
  // The form feed is directly followed by the heading of page 2, so a blank line or any other text
  // between them would make the search fail.
  const std::string header2 = "\f" + std::string(26, ' ') + "Brisk Demo Manufacturing Co.\n" +
                              "Report Date: 01/15/1991" + std::string(46, ' ') + "Page  2\n" +
                              std::string(31, ' ') + "Birthday Report\n";
  const auto at = job.find(header2);
  ASSERT_NE(at, std::string::npos);
  // The 55th line just before the form feed, the 56th after the heading.
  EXPECT_EQ(job.substr(job.rfind('\n', at - 2) + 1, 11), "Employee 55");
  EXPECT_LT(at, job.find("Employee 56"));
  // 60 employees make pages of 55 and 5, so there is one break and one closing form feed.
  EXPECT_EQ(count_of(job, "\f"), 2u);  // the break and the end
  EXPECT_EQ(job.back(), '\f');
  EXPECT_EQ(count_of(job, "Page  1\n"), 1u);
  EXPECT_EQ(count_of(job, "Page  3"), 0u);
}

TEST(BtmgLists, F10OnTheSecondScreenPagePrintsFromTheFirstEmployeeWithPage1) {
  // Enter moves on to employees 18 to 34 and F10 is pressed there. The job must still equal the
  // one started from the first page, so both the file position and the page number have to start
  // over.
  Harness later(numbered(60), "{Enter}{F10}");
  run_personnel_list(later.ctx, PersonnelList::raise);
  EXPECT_EQ(line(later.term.seen[1], 6).substr(0, 11), "Employee 18");
  Harness first(numbered(60), "{F10}");
  run_personnel_list(first.ctx, PersonnelList::raise);
  ASSERT_EQ(later.printer.jobs.size(), 1u);
  EXPECT_EQ(later.job(), first.job());
  EXPECT_NE(later.job().find("Page  1\n" + std::string(33, ' ') + "Raise Report\n"),
            std::string::npos);
  // The rule is 79 dashes and a line end, 80 characters, so the first employee must begin right
  // after it with nothing carried over from the screen pages.
  EXPECT_EQ(later.job().find("Employee 01"), later.job().find(std::string(79, '-') + "\n") + 80);
  // F10 leaves the printer's destination in the shared block, the same "1" that a caller can pass
  // directly.
  EXPECT_EQ(later.block.key, "1");
}

TEST(BtmgLists, EscStopsTheList) {
  {
    // At the key line: the birthday list's three points, on the screen.
    Harness h(numbered(20), "{Esc}");
    run_personnel_list(h.ctx, PersonnelList::birthday);
    EXPECT_EQ(h.term.seen.size(), 1u);
    EXPECT_EQ(line(h.shown(), 23), "Report terminated by user...");
    EXPECT_TRUE(h.printer.jobs.empty());
  }
  {
    // While it prints: the text of the other lists, then the form feed alone.
    Harness h(numbered(20), "{F10}{poll}{Esc}");
    run_personnel_list(h.ctx, PersonnelList::address);
    ASSERT_EQ(h.printer.jobs.size(), 1u);
    // The message comes directly after the heading's rule, so Esc must take effect before the
    // first employee is printed. This text ends in four points, the birthday list's in three.
    EXPECT_TRUE(h.job().ends_with(std::string(72, '-') + "\nReport terminated by user....\n\f"));
    // A key line after the stop would have found no key left to read.
    EXPECT_TRUE(h.term.script_done());
  }
}

TEST(BtmgLists, HighlightedLinesInTheBrightColour) {
  struct Case {
    PersonnelList list;
    // The first employee is in row 6 of the birthday and raise lists but in row 5 of the hire date
    // and address lists, so the same person has different rows. Young, for example, is in birthday
    // row 7 and hire date row 6.
    int row;  // on the screen
    int fg;
  };
  const int bright = 14, report = 7, background = 1;
  // Rows of staff: Public, Young, Elder, Undated, Vanderbilt-Montgomery.
  for (auto c : std::vector<Case>{{PersonnelList::birthday, 6, bright},
                                  {PersonnelList::birthday, 7, bright},
                                  {PersonnelList::birthday, 8, bright},
                                  {PersonnelList::birthday, 9, report},
                                  {PersonnelList::hire_date, 5, bright},
                                  {PersonnelList::hire_date, 6, report},
                                  {PersonnelList::hire_date, 7, bright},
                                  {PersonnelList::raise, 6, bright},
                                  {PersonnelList::raise, 9, report},
                                  {PersonnelList::address, 5, report}}) {
    SCOPED_TRACE(std::to_string(int(c.list)) + " row " + std::to_string(c.row));
    Harness h(staff, "{Enter}");
    run_personnel_list(h.ctx, c.list);
    // Read after the run has returned, so the list's page must still be on the terminal. The first
    // column stands for the whole line.
    const auto attr = h.term.at(c.row, 1).attr;
    EXPECT_EQ(btrt::attr_fg(attr), c.fg);
    EXPECT_EQ(btrt::attr_bg(attr), background);
  }
}

// A terminal that lets a test act when the program waits for its n-th key.
struct HookedTerminal : btrt::test::RecordingTerminal {
  // Gets the number of screens recorded before this wait, so it is 0 at the first key and 1 at the
  // second.
  std::function<void(std::size_t)> at_wait;
  int read_key() override {
    // The check is needed because calling an empty std::function throws; without a hook the
    // terminal acts like its base.
    if (at_wait) at_wait(seen.size());
    return RecordingTerminal::read_key();
  }
};

TEST(BtmgMenu, ListsFromTheMenuRecountTheFileEachTime) {
  // Built without the local Harness, which has the plain terminal, so the block fields are filled
  // in here.
  test::ProgramHarness<HookedTerminal> h;
  auto& block = h.block;
  auto& term = h.term;
  auto& ctx = h.ctx;
  block.start_token = token_menu_system;
  block.today_date = "01-15-1991";
  block.employee_file_name = h.dir.file("EMPLOYEE.DAT");
  EmployeeFile::open(block.employee_file_name).append(record_of(staff[0]));
  // Birthday list by its letter, then the telephone list by the bar; an
  // employee is added while the first list is shown.
  term.type("B{Enter}");
  // Six steps lead from the first item, the address list, to the seventh, the telephone list. They
  // count on the bar being back at the top after the birthday list.
  for (int i = 0; i < 6; ++i) term.type("{Down}");
  // The script has 11 keys in all: screen 0 is the menu, 1 the birthday list, 2 to 8 the menu
  // while the bar moves, 9 the telephone list and 10 the menu that Esc leaves.
  term.type("{Enter}{Enter}{Esc}");
  term.at_wait = [&](std::size_t n) {
    // At 1 the birthday list is already drawn and waits for its Enter. The test for exactly 1
    // keeps the record from being added again at later keys.
    if (n == 1) EmployeeFile::open(block.employee_file_name).append(record_of(staff[2]));
  };
  EXPECT_EQ(run(ctx), Outcome::hand_over("BTRP"));
  const auto& seen = term.seen;
  ASSERT_GE(seen.size(), 11u);
  EXPECT_EQ(line(seen[1], 1).substr(68), "Screen H.2.0");
  EXPECT_EQ(line(seen[1], 6).substr(0, 14), "John Q. Public");
  // The employee added during this wait must not show up in the page already drawn; row 7 of the
  // telephone list below shows that the next list does find her.
  EXPECT_EQ(line(seen[1], 7), "");
  // Back on the menu with the bar on its first item.
  EXPECT_NE(seen[2].find("<<< Management Reports >>>"), std::string::npos);
  EXPECT_EQ(line(seen[9], 1).substr(68), "Screen H.7.0");
  EXPECT_EQ(line(seen[9], 7).substr(0, 9), "Ann Young");
  EXPECT_NE(seen[10].find("<<< Management Reports >>>"), std::string::npos);
}

TEST(BtmgMenu, AMissingEmployeeFileGoesToTheErrorScreen) {
  // The plain harness writes no employee file, which is the point here. The three keys pick the
  // address list, leave the error screen and leave the menu, one recorded screen each.
  test::ProgramHarness<> h("A{Enter}{Esc}");
  h.block.start_token = token_menu_system;
  h.block.employee_file_name = h.dir.file("NONE.DAT");
  // The error must not change how the program ends: Esc on the menu hands over just as after a
  // successful list.
  EXPECT_EQ(run(h.ctx), Outcome::hand_over("BTRP"));
  ASSERT_EQ(h.term.seen.size(), 3u);
  EXPECT_NE(h.term.seen[1].find("Error # 53."), std::string::npos);
  EXPECT_NE(h.term.seen[2].find("<<< Management Reports >>>"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(h.block.employee_file_name));  // nothing created
}

}  // namespace
}  // namespace bt::btmg
