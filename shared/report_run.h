// One way to run a report: the report supplies its heading lines, its records
// one at a time and its totals; the run does the rest the same way for every
// report: destinations, the printed page header and the screen identifier,
// page breaks on paper and on the screen, the key line, the restart on the
// printer from the first record, Esc between records, the terminated text,
// and the printer codes of wide reports.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shared/program.h"
#include "shared/report_channel.h"

namespace bt {

// Key lines of the paged screen reports, shown on row 25.
namespace key_lines {
// BTQR, BTSM and BTMG.
inline constexpr std::string_view paged =
    " <F10> Print Report           <ENTER> for Next Page           <Esc>ape to Menu ";
// BTRP's four.
inline constexpr std::string_view next_page =
    " <F10> Print Report           <ENTER> for Next Page                   <Esc>ape ";
inline constexpr std::string_view to_continue =
    " <F10> Print Report             <ENTER> to Continue                    <Esc>ape ";
inline constexpr std::string_view print_only =
    " <F10> Print Report                                                   <Esc>ape ";
inline constexpr std::string_view enter_only =
    " <ENTER> to Continue                                                  <Esc>ape ";
}  // namespace key_lines

// The line written when the user ends a report.
namespace terminated_texts {
inline constexpr std::string_view btrp = "Report terminated by user.";
inline constexpr std::string_view btsm = "Report terminated by user ";
inline constexpr std::string_view btmg = "Report terminated by user....";
}  // namespace terminated_texts

// After a printout, whether the key line comes once more.
enum class KeyLineAfterPrintout {
  never,
  on_form_feeds,  // after a printout on "1"
  always,         // after one on "1" or "("
};

// What follows "Report Date: " in the printed header.
enum class HeaderDate { date_text, long_date };

// How a program's reports page and end; the presets below are the
// programs' own, and a report changes what its text says it does otherwise.
struct ReportStyle {
  std::string key_line{key_lines::paged};
  std::string terminated_text{terminated_texts::btrp};
  std::string screen_id;  // shown at row 1 of every screen page
  int screen_id_col = 67;
  // Letters that the key lines also take, each handed back as the final
  // key ("P": back one screen; see ReportEnd::went_back).
  std::string back_key;

  // Off: one fixed page on the screen and on paper, broken nowhere by a
  // line count (the period totals and the deposit screens).
  bool paged = true;
  int screen_lines = 17;
  bool break_only_above = false;  // the screen page breaks when it holds more than screen_lines
  int printer_lines = 50;
  bool form_feed_line_end = true;      // false: the form feed goes alone
  bool blank_line_after_break = true;  // a blank line before the next printed header
  bool accepts_no_form_feeds = true;   // "(" taken; otherwise a print answer means "1"

  // The printed page header: blank lines, the company name (centred in the
  // report width, or from company_col), "Report Date: " with the date and
  // "Page " at page_col (wide_page_col on a wide report), blank lines. Off,
  // the report's header() writes all of it.
  bool printer_header = true;
  int header_blank_before = 1;
  int header_blank_after = 1;
  int company_col = 0;  // 0 = centred
  HeaderDate header_date = HeaderDate::date_text;
  bool page_number = true;
  int page_col = 70;
  int wide_page_col = 120;

  // Wider than 80 (130 or 132): printed at that width on a wide printer
  // (width setting 2) or in condensed print (setting 3, the condensed code
  // first and the normal code at the end).
  int width = 80;
  bool normal_code_on_wide_printer = false;  // the normal code also for setting 2
  bool narrow_on_no_form_feeds = false;      // on "(" printed 80 wide all the same

  bool totals_after_stop = false;  // terminated text, then the totals
  // With totals_after_stop: the key line once more after Esc on the screen
  // (off: Esc on the screen goes straight back).
  bool key_line_after_screen_stop = true;
  bool final_form_feed = true;  // destination "1" ends with a form feed
  bool final_key_line = true;   // shown once more at the end on the screen
  KeyLineAfterPrintout key_line_after_printout = KeyLineAfterPrintout::never;
};

namespace report_styles {
ReportStyle btrp(std::string_view key_line, std::string_view screen_id,
                 bool break_only_above = false);
ReportStyle btsm(std::string_view screen_id);
ReportStyle btmg(std::string_view screen_id);
// The quarterly returns' pages: four blank lines, the company name at
// column 30, the report date and no page number.
ReportStyle btqr(std::string_view screen_id);
}  // namespace report_styles

class ReportRun;

class Report {
 public:
  virtual ~Report() = default;
  // Back to the first record with the totals cleared (every start and
  // restart of the run).
  virtual void start() {}
  // The report's own title lines and column headings, after the run's
  // header, on every page.
  virtual void header(ReportRun&) {}
  // Writes the next record's lines (none when the record is not listed) and
  // answers true; answers false, writing nothing, when no record is left.
  virtual bool record(ReportRun& run) = 0;
  // Before every page break, on paper (before the form feed) and on the
  // screen (before the key line): page totals.
  virtual void page_footer(ReportRun&) {}
  virtual void totals(ReportRun&) {}
};

// One report of a job of several in a row: its style, and where a print
// request during it starts the printout (this part, or an earlier one).
struct JobPart {
  Report& report;
  ReportStyle style;
  int restart_from = -1;  // index of the part; -1 = this one
};

// The stop flag of a run.
enum class StopFlag { running, restart_on_printer, ended_by_user };

struct ReportEnd {
  bool ended_by_user = false;
  bool printed = false;  // the last pass went to the printer
  int pages = 0;         // of the last pass
  // The answer at the last key line of the run ("" when none was shown): what the
  // caller goes on with (the 940's schedule, BTQR's hand-over on Esc).
  std::string key;
  // The back key at the first part's key line: the caller shows its
  // screen before this report again.
  bool went_back = false;
};

class ReportRun {
 public:
  // The context must carry the report channel.
  ReportRun(Context& ctx, ReportStyle style);

  // Runs the report from its first record: on the screen when destination
  // is empty, on the printer for "1" (form feeds) or "(" (none) as the
  // printed-only reports do. The print job ends with the run; a run-time
  // error drops the unfinished job and goes on.
  ReportEnd run(Report& report, std::string_view destination = "");

  // Runs the parts one after the other, each with its own style. On the
  // printer they make one print job. On the screen each part's last key
  // line leads on: Enter to the next part, the back key to the part before,
  // Esc out, and a print request to the printer from the part's restart
  // point to the end of the job.
  ReportEnd run(std::span<const JobPart> parts, std::string_view destination = "");

  // What the report writes with. Lines count as body lines on the page.
  void line(std::string_view text = {});
  // `count` lines made elsewhere, with their line ends (see
  // ReportChannel::put_lines), written at once.
  void put_lines(std::string& bytes, int count);
  void write(std::string_view text) { channel_.write(text); }
  void colour(int colour_value) { channel_.colour(colour_value); }
  // Breaks the page now (reports with pages of their own size).
  void new_page();
  // Ends the report as Esc does.
  void stop() { stop_flag_ = StopFlag::ended_by_user; }
  // The screen identifier from the next screen page on.
  void set_screen_id(std::string id) { style_.screen_id = std::move(id); }

  const std::string& destination() const { return destination_; }
  bool printing() const { return channel_.printing(); }
  bool form_feeds() const { return destination_ == "1"; }
  bool wide() const { return wide_; }
  int width() const { return wide_ ? style_.width : 80; }
  int page() const { return page_; }
  int lines() const { return lines_; }
  StopFlag stop_flag() const { return stop_flag_; }
  // The part of a job being run (0 for a single report).
  std::size_t part() const { return part_; }
  const ReportStyle& style() const { return style_; }
  ReportChannel& channel() { return channel_; }
  Context& context() { return ctx_; }

 private:
  enum class Pass { finished, restart };
  void begin_pass(std::string_view destination);
  Pass body();
  void finish();
  bool page_full() const;
  void page_header();
  std::string printer_answer(std::string_view answer) const;
  std::string ask_key_line();
  bool key_line_after_printout() const;
  bool escape_pressed();

  Context& ctx_;
  ReportChannel& channel_;
  ReportStyle style_;
  Report* report_ = nullptr;
  std::size_t part_ = 0;
  std::string destination_;
  std::string last_key_;  // the last key line's answer in this run
  int page_ = 0;
  int lines_ = 0;
  long body_lines_ = 0;  // of the pass, to see whether a record wrote any
  StopFlag stop_flag_ = StopFlag::running;
  bool wide_ = false;
  bool condensed_ = false;
};

}  // namespace bt
