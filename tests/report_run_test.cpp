// The report channel and the report run on the virtual terminal with a
// printer that keeps its jobs: paging on the screen and on paper, the key
// line, the restart on the printer, termination, wide-report codes, and what
// happens to a printout when something fails.
#include "shared/report_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "btrt/printer.h"
#include "btrt/run_error.h"
#include "btrt/screen.h"
#include "page_kit.h"
#include "screen_test_util.h"
#include "shared/report_channel.h"
#include "test_util.h"

namespace bt {
namespace {

using btrt::test::line;

// Runs small made-up reports against a queue of scripted keys and compares the screens and print
// jobs that result. A report supplies its heading, records, totals and page footer when ReportRun
// asks for them; the run decides on page breaks, key lines and restarts, and ReportChannel carries
// the lines to the screen window or into a print job. The string given to Harness is the key
// queue, term.seen holds the screen at each key line, and h.job() is the finished printout. A job
// reaches the printer as a whole when the channel leaves it, not line by line.
struct Harness : test::ProgramHarness<> {
  explicit Harness(std::string_view keys = "") : ProgramHarness(keys) {
    block.company_name = "ACME TOOL & DIE";
    block.today_date = "01-15-1991";
  }
};

// Records 1..count, one line each, with a running total; a hook may act at a
// given record (a key typed while the report works, a failure).
struct Numbers : Report {
  explicit Numbers(int count) : count(count) {}
  // The run calls this again when a report on the screen is sent to the printer, so the position
  // and the total must be cleared, or the printout would go on from the page on show. starts is
  // kept so that tests can count the calls.
  void start() override {
    next = 0;
    total = 0;
    ++starts;
  }
  void header(ReportRun& run) override {
    run.line("Number List");
    run.line("-----------");
  }
  // One call writes one record; false means that there was none left and nothing was written. The
  // hook runs before the total and the line, so an exception thrown there leaves that record out,
  // while a key typed there is met after its line.
  bool record(ReportRun& run) override {
    if (next == count) return false;
    ++next;
    if (at_record) at_record(next);
    total += next;
    run.line("Record " + std::to_string(next));
    return true;
  }
  void totals(ReportRun& run) override { run.line("Total " + std::to_string(total)); }

  int count;
  int next = 0;
  long total = 0;
  int starts = 0;
  std::function<void(int)> at_record;
};

using test::count_of;

// Centred on 80 columns: the name has 15 characters, and (80 - 15) / 2 gives 32 blanks. The 57
// blanks of the 130-column header below follow the same rule.
const std::string company_line = std::string(32, ' ') + "ACME TOOL & DIE";
std::string date_line(int page) {
  // The dashes of today_date come out as slashes. The 23 characters of the date part and 46 blanks
  // put the word Page at column 70.
  return "Report Date: 01/15/1991" + std::string(46, ' ') + "Page  " + std::to_string(page);
}

// ---- the channel

TEST(ReportChannel, TheScreenWindowScrollsBelowTheHeldHeading) {
  Harness h;
  h.channel.clear_screen();
  h.channel.line("Heading");
  h.channel.line("-------");
  h.channel.hold_rows_above();
  // The held heading leaves rows 3 to 24 for the body, 22 rows. Of 30 lines the last 22 stay, so
  // row 3 shows body 9, and row 25 is outside the window.
  for (int i = 1; i <= 30; ++i) h.channel.line("body " + std::to_string(i));
  std::string s = h.term.snapshot();
  EXPECT_EQ(line(s, 1), "Heading");
  EXPECT_EQ(line(s, 2), "-------");
  EXPECT_EQ(line(s, 3), "body 9");
  EXPECT_EQ(line(s, 24), "body 30");
  EXPECT_EQ(line(s, 25), "");
  EXPECT_EQ(btrt::attr_fg(h.term.at(24, 1).attr), h.block.colours.report_colour);
  EXPECT_TRUE(h.printer.jobs.empty());
}

TEST(ReportChannel, OneJobFromConnectingToThePrinterToTheEndOfTheJob) {
  Harness h;
  h.channel.to_printer();
  h.channel.line("one");
  h.channel.form_feed(true);
  h.channel.to_printer();  // connecting again (start printing after a key line) keeps the job
  h.channel.write("two");
  h.channel.form_feed(false);
  EXPECT_TRUE(h.printer.jobs.empty());
  h.channel.to_screen();
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  // form_feed(true) adds a line end after the form feed and form_feed(false) does not; write adds
  // none either, so the last form feed follows "two" directly.
  EXPECT_EQ(h.job(), "one\n\f\ntwo\f");
  // Nothing sent is nothing printed; an abandoned job is never printed.
  h.channel.to_printer();
  h.channel.close();
  h.channel.to_printer();
  h.channel.line("half a report");
  // abandon throws the collected text away, so the close after it has nothing to send and the
  // count of jobs stays at 1.
  h.channel.abandon();
  h.channel.close();
  EXPECT_EQ(h.printer.jobs.size(), 1u);
  EXPECT_FALSE(h.channel.printing());
}

TEST(ReportChannel, PrintedLinesLongerThanTheWidthGoOnInTheNextLine) {
  Harness h;
  h.channel.to_printer();
  h.channel.line(std::string(80, 'a'));
  // The 80 characters before this filled their line exactly and bring no empty line; these 85
  // break into 80 and 5. The wider setting then lets 132 characters stand on one line in the same
  // job.
  h.channel.line(std::string(85, 'b'));
  h.channel.set_width(132);
  h.channel.line(std::string(132, 'c'));
  h.channel.close();
  EXPECT_EQ(h.job(), std::string(80, 'a') + "\n" + std::string(80, 'b') + "\nbbbbb\n" +
                         std::string(132, 'c') + "\n");
}

TEST(ReportChannel, OutputPreparationAndTheKeyLineConnectIt) {
  Harness h("{F10}");
  btrt::output_preparation(h.ui, "1");
  EXPECT_TRUE(h.channel.printing());
  h.channel.line("x");
  // An empty choice goes back to the screen, which ends the job holding x. F10 at the key line
  // then connects the printer again and comes back as 1, the same value that starts a report on
  // the printer.
  btrt::output_preparation(h.ui, "");
  EXPECT_FALSE(h.channel.printing());
  EXPECT_EQ(h.printer.jobs.size(), 1u);
  EXPECT_EQ(btrt::key_line(h.ui, key_lines::paged), "1");
  EXPECT_TRUE(h.channel.printing());
}

// ---- the run

TEST(ReportRun, NoBodyLinesStillWritesHeaderAndTotals) {
  {
    Harness h("{Enter}");
    Numbers report(0);
    ReportRun run(h.ctx, report_styles::btsm("Screen Y.1.1"));
    ReportEnd end = run.run(report);
    ASSERT_EQ(h.term.seen.size(), 1u);  // the key line once, at the end
    const std::string& s = h.term.seen[0];
    // The identifier shares row 1 with the heading: 11 characters and 55 blanks place it at offset
    // 66, where later tests cut the row.
    EXPECT_EQ(line(s, 1), "Number List" + std::string(55, ' ') + "Screen Y.1.1");
    EXPECT_EQ(line(s, 3), "Total 0");
    EXPECT_EQ(line(s, 25), std::string(key_lines::paged).substr(0, 78));
    EXPECT_FALSE(end.ended_by_user);
    EXPECT_EQ(end.pages, 1);
    EXPECT_TRUE(h.printer.jobs.empty());
  }
  {
    Harness h;
    Numbers report(0);
    ReportRun run(h.ctx, report_styles::btrp(key_lines::next_page, "Screen P.4.1"));
    run.run(report, "1");
    ASSERT_EQ(h.printer.jobs.size(), 1u);
    EXPECT_EQ(h.job(), "\n" + company_line + "\n" + date_line(1) +
                           "\n\nNumber List\n-----------\nTotal 0\n\f\n");
    EXPECT_EQ(h.term.keys_read(), 0);
  }
}

TEST(ReportRun, TheScreenPageBreaksAfter17LinesOrWhenItHoldsMore) {
  struct Case {
    bool only_above;
    int records;
    std::size_t key_lines;
    const char* last_on_first_page;
  };
  for (auto c : std::vector<Case>{{false, 17, 2, "Record 17"},
                                  {true, 17, 1, "Total 153"},
                                  {true, 18, 2, "Record 18"},
                                  {false, 16, 1, "Total 136"}}) {
    SCOPED_TRACE(std::to_string(c.records) + (c.only_above ? " more than 17" : " 17"));
    Harness h("{Enter}{Enter}");
    Numbers report(c.records);
    ReportRun run(h.ctx, report_styles::btrp(key_lines::next_page, "Screen P.4.1", c.only_above));
    run.run(report);
    ASSERT_EQ(h.term.seen.size(), c.key_lines);
    const std::string& first = h.term.seen[0];
    // Two heading rows and the records, plus the totals row when the report ends on this page.
    int last_row = 2 + c.records + (c.key_lines == 1 ? 1 : 0);
    EXPECT_EQ(line(first, last_row), c.last_on_first_page);
    EXPECT_EQ(line(first, last_row + 1), "");
    EXPECT_EQ(line(first, 25), std::string(key_lines::next_page).substr(0, 78));
    if (c.key_lines == 2) {
      // The next page: the heading again, then the totals.
      EXPECT_EQ(line(h.term.seen[1], 1), "Number List" + std::string(55, ' ') + "Screen P.4.1");
      EXPECT_EQ(line(h.term.seen[1], 3).substr(0, 5), "Total");
    }
  }
}

TEST(ReportRun, F10OnTheThirdScreenPagePrintsFromTheFirstRecord) {
  // Two Enters lead to the third page, F10 prints from there, and the last Enter answers the key
  // line after the printout.
  Harness h("{Enter}{Enter}{F10}{Enter}");
  Numbers report(60);
  ReportRun run(h.ctx, report_styles::btsm("Screen Y.1.1"));
  ReportEnd end = run.run(report, "");
  // The third page was showing records 35 to 51 when F10 came.
  EXPECT_EQ(line(h.term.seen[2], 19), "Record 51");
  EXPECT_TRUE(end.printed);
  // 60 lines at 50 to a printed page make 2; the three screen pages shown before the restart are
  // not counted in.
  EXPECT_EQ(end.pages, 2);
  // The second start clears the 1326 summed up over the 51 records already shown. Without it the
  // printed total would be 3156 and not 1830.
  EXPECT_EQ(report.starts, 2);
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  const std::string& job = h.job();
  EXPECT_EQ(job.find("Record 1\n"), job.find("-----------\n") + 12);  // first record first
  EXPECT_EQ(count_of(job, "Record "), 60u);
  EXPECT_NE(job.find(date_line(1)), std::string::npos);
  EXPECT_NE(job.find(date_line(2)), std::string::npos);
  EXPECT_EQ(job.find(date_line(3)), std::string::npos);
  EXPECT_NE(job.find("Total 1830\n"), std::string::npos);  // totals cleared before the restart
  EXPECT_EQ(h.block.key, "\r");  // BTSM's key line after a printout on "1"
  // The printout is the one a report started on the printer gives.
  Harness direct("{Enter}");
  Numbers again(60);
  ReportRun(direct.ctx, report_styles::btsm("Screen Y.1.1")).run(again, "1");
  EXPECT_EQ(job, direct.job());
}

TEST(ReportRun, PrinterPagesBreakAfter50Or55Lines) {
  {
    Harness h;
    Numbers report(60);
    ReportRun(h.ctx, report_styles::btrp(key_lines::next_page, "")).run(report, "1");
    // The 50 are body lines; the company header and the two heading lines come on top of them.
    EXPECT_NE(h.job().find("Record 50\n\f\n\n\n" + company_line + "\n" + date_line(2) +
                           "\n\nNumber List\n-----------\nRecord 51\n"),
              std::string::npos);
    EXPECT_TRUE(h.job().ends_with("Total 1830\n\f\n"));
  }
  {
    // The management lists: no blank lines around the header and the form
    // feed without a line end.
    Harness h;
    Numbers report(60);
    ReportRun(h.ctx, report_styles::btmg("Screen H.1.0")).run(report, "1");
    EXPECT_EQ(h.job().substr(0, company_line.size() + 1), company_line + "\n");
    EXPECT_NE(h.job().find("Record 55\n\f" + company_line + "\n" + date_line(2) +
                           "\nNumber List\n-----------\nRecord 56\n"),
              std::string::npos);
    EXPECT_TRUE(h.job().ends_with("Total 1830\n\f"));
  }
}

TEST(ReportRun, F9PrintsWithoutFormFeedsWhereTheProgramAcceptsIt) {
  {
    Harness h("{Enter}{F9}");
    Numbers report(60);
    ReportRun(h.ctx, report_styles::btrp(key_lines::next_page, "Screen P.4.3")).run(report);
    ASSERT_EQ(h.printer.jobs.size(), 1u);
    EXPECT_EQ(h.job().find('\f'), std::string::npos);
    // The break still falls after 50 lines and the header is repeated; the form feed and the line
    // end after it are what F9 leaves out.
    EXPECT_NE(h.job().find("Record 50\n\n\n" + company_line + "\n" + date_line(2)),
              std::string::npos);
    EXPECT_EQ(h.block.key, "(");
  }
  {
    Harness h("{F9}");
    Numbers report(20);
    ReportRun(h.ctx, report_styles::btmg("Screen H.1.0")).run(report);
    ASSERT_EQ(h.printer.jobs.size(), 1u);
    EXPECT_EQ(h.block.key, "1");  // the management lists know only "1"
    EXPECT_EQ(h.job().back(), '\f');
  }
}

TEST(ReportRun, WideReportsSendTheCondensedCodeFirstAndTheNormalCodeAtTheEnd) {
  struct Case {
    std::int16_t setting;
    std::string start;
    std::string end;
    bool wide;
  };
  const std::string centred130 = std::string(57, ' ') + "ACME TOOL & DIE";
  const std::string date130 = "Report Date: 01/15/1991" + std::string(96, ' ') + "Page  1";
  // Setting 3 prints wide with both codes, 2 prints wide without them, and 1 falls back to 80
  // columns and their centring. The first code brings a line end of its own, so with setting 3 the
  // header stands one line lower.
  for (const auto& c : std::vector<Case>{
           {3, "\x0f\n\n" + centred130 + "\n" + date130 + "\n", "Total 3\n\x12\n\f\n", true},
           {2, "\n" + centred130 + "\n" + date130 + "\n", "Total 3\n\f\n", true},
           {1, "\n" + company_line + "\n" + date_line(1) + "\n", "Total 3\n\f\n", false}}) {
    SCOPED_TRACE("printer width setting " + std::to_string(c.setting));
    Harness h;
    h.block.printer_width = c.setting;
    ReportStyle style = report_styles::btsm("Screen Y.6.1");
    style.width = 130;
    // No key is queued, so the key line that this style shows after a printout has to be off.
    style.final_key_line = false;
    Numbers report(2);
    bool seen_wide = false;
    // The width is checked while a record is being written, because it is back at 80 once the run
    // returns.
    report.at_record = [&](int) { seen_wide = h.channel.width() == (c.wide ? 130 : 80); };
    ReportRun(h.ctx, style).run(report, "1");
    const std::string& job = h.job();
    EXPECT_EQ(job.substr(0, c.start.size()), c.start);
    EXPECT_EQ(job.substr(job.size() - c.end.size()), c.end);
    EXPECT_TRUE(seen_wide);
    EXPECT_EQ(h.channel.width(), 80);
  }
}

TEST(ReportRun, EscBetweenRecordsEndsWithTheProgramsTerminatedText) {
  struct Case {
    ReportStyle style;
    std::string ending;
  };
  for (const auto& c : std::vector<Case>{
           {report_styles::btrp(key_lines::next_page, ""),
            "Record 4\nReport terminated by user.\n\f\n"},
           {report_styles::btsm(""), "Record 4\nReport terminated by user \n\f\n"},
           {report_styles::btmg(""), "Record 4\nReport terminated by user....\n\f"}}) {
    SCOPED_TRACE(c.style.terminated_text);
    Harness h;
    Numbers report(10);
    report.at_record = [&](int n) {
      // The key arrives while record 4 is being made. The run acts on it between records, so that
      // line is still written, then the terminated text in place of the total.
      if (n == 4) h.term.type("{poll}{Esc}");
    };
    ReportEnd end = ReportRun(h.ctx, c.style).run(report, "1");
    EXPECT_TRUE(end.ended_by_user);
    ASSERT_EQ(h.printer.jobs.size(), 1u);
    EXPECT_EQ(h.job().substr(h.job().size() - c.ending.size()), c.ending);
    EXPECT_EQ(h.job().find("Total"), std::string::npos);
  }
}

TEST(ReportRun, EscAtTheKeyLineEndsTheReportOnTheScreen) {
  Harness h("{Esc}");
  Numbers report(30);
  ReportEnd end = ReportRun(h.ctx, report_styles::btmg("Screen H.1.0")).run(report);
  EXPECT_TRUE(end.ended_by_user);
  EXPECT_EQ(h.term.seen.size(), 1u);
  // The first page took 17 records, and Esc ends the run before it asks for another.
  EXPECT_EQ(report.next, 17);
  EXPECT_NE(h.term.snapshot().find("Report terminated by user...."), std::string::npos);
  EXPECT_TRUE(h.printer.jobs.empty());
}

TEST(ReportRun, TheKeyLineAtTheEndPrintsTheWholeReportAgain) {
  Harness h("{F10}");
  Numbers report(5);
  ReportEnd end = ReportRun(h.ctx, report_styles::btrp(key_lines::next_page, "")).run(report);
  EXPECT_TRUE(end.printed);
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  EXPECT_EQ(count_of(h.job(), "Record "), 5u);
  EXPECT_EQ(h.term.seen.size(), 1u);  // no key line after a BTRP printout
}

// A fixed screen: lines "<name> 1" .. "<name> n" in one page.
struct Screen : Report {
  Screen(std::string name, int lines) : name(std::move(name)), count(lines) {}
  void start() override { ++starts; }
  bool record(ReportRun& run) override {
    // All lines go out in the one call that also returns false, so the run must keep what was
    // written along with that answer.
    for (int i = 1; i <= count; ++i) run.line(name + " " + std::to_string(i));
    return false;
  }
  std::string name;
  int count;
  int starts = 0;
};

ReportStyle fixed_screen(std::string_view id) {
  ReportStyle s = report_styles::btrp(key_lines::to_continue, id);
  // Without paging, the 22 rows used below stay on one screen, where a paged report would break
  // after 17.
  s.paged = false;
  s.printer_header = false;
  s.back_key = "P";
  return s;
}

TEST(ReportRun, AFixedScreenIsOnePageOnTheScreenAndOnPaper) {
  Harness h("{Enter}");
  Screen screen("row", 22);
  ReportEnd end = ReportRun(h.ctx, fixed_screen("Screen P.2.1")).run(screen);
  ASSERT_EQ(h.term.seen.size(), 1u);  // no break after 17 lines
  EXPECT_EQ(line(h.term.seen[0], 22), "row 22");
  EXPECT_EQ(end.key, "\r");
  Harness p;
  ReportRun(p.ctx, fixed_screen("")).run(screen, "1");
  EXPECT_EQ(count_of(p.job(), "\f"), 1u);
  EXPECT_TRUE(p.job().ends_with("row 22\n\f\n"));
}

TEST(ReportRun, AJobOfTwoReportsLeadsOnAndPrintsFromEachPartsRestartPoint) {
  struct Case {
    const char* keys;
    int restart_from;  // of the second part
    std::string job;   // "" when nothing printed
    std::string key;   // handed back
    bool went_back;
  };
  const std::string both = "A 1\nA 2\n\f\nB 1\n\f\n";
  // A print request restarts the job at a part and goes on through those after it, so F10 on A
  // prints both. On B, -1 restarts at B itself and 0 at the first part, which gives B alone or A
  // and B.
  for (const auto& c : std::vector<Case>{
           {"{Enter}{Enter}", -1, "", "\r", false},          // both shown, then out
           {"{F10}", -1, both, "1", false},                  // the first part's print: both
           {"{Enter}{F10}", -1, "B 1\n\f\n", "1", false},    // the second's: itself only
           {"{Enter}{F10}", 0, both, "1", false},            // ... or from the first
           {"{Enter}p{Enter}{Esc}", -1, "", "\x1b", false},  // back one screen, then Esc
           {"P", -1, "", "P", true},                         // back from the first: the caller's
           {"{Esc}", -1, "", "\x1b", false}}) {              // Esc on the first part ends all
    SCOPED_TRACE(c.keys);
    Harness h(c.keys);
    Screen a("A", 2), b("B", 1);
    ReportStyle second = fixed_screen("Screen F.5.2");
    const std::vector<JobPart> parts{{a, fixed_screen("Screen F.5.1")},
                                     {b, second, c.restart_from}};
    ReportEnd end = ReportRun(h.ctx, fixed_screen("")).run(parts);
    EXPECT_EQ(end.key, c.key);
    // On B the back key, in either case, shows A again within the run. Before A there is no part,
    // so P ends the run there and went_back leaves the step back to the caller.
    EXPECT_EQ(end.went_back, c.went_back);
    EXPECT_EQ(h.block.key, c.key);
    if (c.job.empty()) {
      EXPECT_TRUE(h.printer.jobs.empty());
    } else {
      ASSERT_EQ(h.printer.jobs.size(), 1u);  // one job for both parts
      EXPECT_EQ(h.job(), c.job);
    }
    // Each part shows its own screen identifier.
    EXPECT_EQ(line(h.term.seen[0], 1).substr(66), "Screen F.5.1");
    if (std::string_view(c.keys).starts_with("{Enter}")) {
      EXPECT_EQ(line(h.term.seen[1], 1).substr(66), "Screen F.5.2");
    }
  }
}

TEST(ReportRun, AJobStartedOnThePrinterPrintsEveryPartInOneJob) {
  Harness h;
  Screen a("A", 1), b("B", 1);
  const std::vector<JobPart> parts{{a, report_styles::btqr("Screen F.5.1")},
                                   {b, fixed_screen("Screen F.5.2")}};
  // The run's own style is empty; the layout comes from the parts. A gets the blank lines and
  // company header of btqr, B prints no header, and each closes with a form feed inside the single
  // job.
  ReportEnd end = ReportRun(h.ctx, {}).run(parts, "1");
  EXPECT_TRUE(end.printed);
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  EXPECT_EQ(h.job(), "\n\n\n\n" + std::string(29, ' ') + "ACME TOOL & DIE\n" +
                         "Report Date: 01/15/1991\n\nA 1\n\f\nB 1\n\f\n");
  EXPECT_EQ(h.term.keys_read(), 0);
}

TEST(ReportRun, TheKeyLineAfterAPrintoutWhereTheStyleAsksForIt) {
  struct Case {
    KeyLineAfterPrintout after;
    const char* destination;
    bool shown;
  };
  // Destination 1 prints with form feeds and ( without, so on_form_feeds asks for a key after the
  // first and not after the second.
  for (auto c : std::vector<Case>{{KeyLineAfterPrintout::never, "1", false},
                                  {KeyLineAfterPrintout::on_form_feeds, "1", true},
                                  {KeyLineAfterPrintout::on_form_feeds, "(", false},
                                  {KeyLineAfterPrintout::always, "(", true},
                                  {KeyLineAfterPrintout::always, "1", true}}) {
    SCOPED_TRACE(std::to_string(int(c.after)) + c.destination);
    Harness h("{Enter}");
    ReportStyle style = report_styles::btrp(key_lines::next_page, "");
    style.key_line_after_printout = c.after;
    Numbers report(3);
    ReportEnd end = ReportRun(h.ctx, style).run(report, c.destination);
    EXPECT_EQ(h.term.keys_read(), c.shown ? 1 : 0);
    EXPECT_EQ(end.key, c.shown ? "\r" : "");  // no key line: no key
  }
}

// Numbers with a total of each page, written before the page breaks.
struct PagedNumbers : Numbers {
  using Numbers::Numbers;
  bool record(ReportRun& run) override {
    const long before = total;
    const bool more = Numbers::record(run);
    // What the record added is read off the change in total, so the counting stays in Numbers; at
    // the end total does not change and this adds 0.
    page_total += total - before;
    return more;
  }
  void page_footer(ReportRun& run) override {
    if (run.printing()) run.line("Page total " + std::to_string(page_total));
    // The reset stands outside the test for printing, so the sum starts afresh at a screen break
    // too, where no line is written.
    page_total = 0;
  }
  long page_total = 0;
};

TEST(ReportRun, ThePageFooterComesBeforeEveryBreak) {
  Harness h;
  ReportStyle style = report_styles::btrp(key_lines::next_page, "");
  style.printer_header = false;
  style.printer_lines = 3;
  PagedNumbers report(7);
  ReportRun(h.ctx, style).run(report, "1");
  // 1 + 2 + 3 gives 6 and 4 + 5 + 6 gives 15. The footer goes with a break, so the last page
  // closes with the report's total of 28 and no page total. The footer line follows the three
  // counted lines without causing another break.
  EXPECT_EQ(h.job(),
            "Number List\n-----------\nRecord 1\nRecord 2\nRecord 3\nPage total 6\n\f\n\n"
            "Number List\n-----------\nRecord 4\nRecord 5\nRecord 6\nPage total 15\n\f\n\n"
            "Number List\n-----------\nRecord 7\nTotal 28\n\f\n");
  // On the screen the hook runs too; this report writes nothing there.
  Harness s("{Enter}{Enter}");
  PagedNumbers shown(20);
  ReportRun(s.ctx, report_styles::btrp(key_lines::next_page, "")).run(shown);
  EXPECT_EQ(line(s.term.seen[0], 20), "");
  EXPECT_EQ(shown.page_total, 3 * 18 + 3);  // records 18 to 20 since the break
}

TEST(ReportRun, HeaderVariants) {
  struct Case {
    const char* what;
    std::function<void(ReportStyle&)> change;
    std::int16_t printer_width;
    std::string date_line;
  };
  for (const auto& c : std::vector<Case>{
           {"long date", [](ReportStyle& s) { s.header_date = HeaderDate::long_date; }, 1,
            "Report Date: January 15, 1991" + std::string(40, ' ') + "Page  1"},
           {"page at 118 on a wide report",
            [](ReportStyle& s) {
              s.width = 132;
              s.wide_page_col = 118;
            },
            2, "Report Date: 01/15/1991" + std::string(94, ' ') + "Page  1"},
           {"no page number", [](ReportStyle& s) { s.page_number = false; }, 1,
            "Report Date: 01/15/1991"}}) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.block.printer_width = c.printer_width;
    ReportStyle style = report_styles::btrp(key_lines::next_page, "");
    c.change(style);
    Numbers report(1);
    ReportRun(h.ctx, style).run(report, "1");
    EXPECT_EQ(line(h.job(), 3), c.date_line);
  }
}

TEST(ReportRun, AWideReportPrintsNarrowOnNoFormFeedsWhereItsStyleSaysSo) {
  for (bool narrow : {false, true}) {
    SCOPED_TRACE(narrow);
    Harness h("{F9}");
    h.block.printer_width = 3;
    ReportStyle style = report_styles::btrp(key_lines::next_page, "");
    style.width = 132;
    style.narrow_on_no_form_feeds = narrow;
    Numbers report(1);
    int width = 0;
    // The hook runs for the screen first and again for the printout, so the variable is left with
    // the printed width.
    report.at_record = [&](int) { width = h.channel.width(); };
    ReportRun(h.ctx, style).run(report);
    EXPECT_EQ(width, narrow ? 80 : 132);
    EXPECT_EQ(h.job().front() == '\x0f', !narrow);  // the condensed code only when wide
  }
}

TEST(ReportRun, AReportMayChangeItsScreenIdentifierForTheNextPage) {
  Harness h("{Enter}{Enter}");
  Numbers report(20);
  ReportRun run(h.ctx, report_styles::btsm("Screen F.5.1"));
  report.at_record = [&](int n) {
    // The heading of page 1 is already out by record 10, so the new identifier first shows on page
    // 2, after the break at record 17.
    if (n == 10) run.set_screen_id("Screen F.5.2");
  };
  run.run(report);
  EXPECT_EQ(line(h.term.seen[0], 1).substr(66), "Screen F.5.1");
  EXPECT_EQ(line(h.term.seen[1], 1).substr(66), "Screen F.5.2");
}

TEST(ReportRun, AFailureDropsTheUnfinishedPrintout) {
  {
    Harness h;
    Numbers report(30);
    report.at_record = [](int n) {
      // Eleven record lines have gone to the channel when this is thrown. The run has to drop
      // them, or leaving the printer would print part of a report.
      if (n == 12) throw btrt::RunError(btrt::err::input_past_end, "payroll file");
    };
    EXPECT_THROW(ReportRun(h.ctx, report_styles::btrp(key_lines::next_page, "")).run(report, "1"),
                 btrt::RunError);
    EXPECT_TRUE(h.printer.jobs.empty());
    EXPECT_FALSE(h.channel.printing());
  }
  {
    // The device itself fails when the job ends: its number reaches the
    // program, and the channel is back on the screen for the next report.
    struct Jammed : btrt::Printer {
      void print(std::string_view) override {
        throw btrt::RunError(btrt::err::device_fault, "printer command lp: exit status 1");
      }
    } jammed;
    Harness h;
    ReportChannel channel(h.ui, jammed);
    // The run reaches its channel through the context, so this puts the failing printer in place
    // of the one that keeps its jobs.
    h.ctx.report_channel = &channel;
    Numbers report(3);
    try {
      ReportRun(h.ctx, report_styles::btrp(key_lines::next_page, "")).run(report, "1");
      // Without this line a run that swallowed the printer's error would pass, since the check of
      // the number is in the catch block.
      ADD_FAILURE() << "no error";
    } catch (const btrt::RunError& e) {
      EXPECT_EQ(e.number(), btrt::err::device_fault);
    }
    EXPECT_FALSE(channel.printing());
  }
}

}  // namespace
}  // namespace bt
