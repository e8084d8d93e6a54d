// One way to run a report: the report supplies its heading lines, its records
// one at a time and its totals; the run does the rest the same way for every
// report: destinations, the printed page header and the screen identifier,
// page breaks on paper and on the screen, the key line, the restart on the
// printer from the first record, Esc between records, the terminated text,
// and the printer codes of wide reports.
#pragma once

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

// How a program's reports page and end; the presets below are the
// programs' own, and a report changes what its text says it does otherwise.
struct ReportStyle {
  std::string key_line{key_lines::paged};
  std::string terminated_text{terminated_texts::btrp};
  std::string screen_id;  // shown at row 1 of every screen page
  int screen_id_col = 67;

  int screen_lines = 17;
  bool break_only_above = false;  // the screen page breaks when it holds more than screen_lines
  int printer_lines = 50;
  bool form_feed_line_end = true;      // false: the form feed goes alone
  bool blank_line_after_break = true;  // a blank line before the next printed header
  bool accepts_no_form_feeds = true;   // "(" taken; otherwise a print answer means "1"

  // The printed page header: blank lines, the company name (centred in the
  // report width, or from company_col), "Report Date: " with the date text
  // and "Page " at column 70 (120 on a wide report), blank lines. Off, the
  // report's header() writes all of it.
  bool printer_header = true;
  int header_blank_before = 1;
  int header_blank_after = 1;
  int company_col = 0;  // 0 = centred
  bool page_number = true;

  // Wider than 80 (130 or 132): printed at that width on a wide printer
  // (width setting 2) or in condensed print (setting 3, the condensed code
  // first and the normal code at the end).
  int width = 80;
  bool normal_code_on_wide_printer = false;  // the normal code also for setting 2

  bool totals_after_stop = false;        // terminated text, then the totals
  bool final_form_feed = true;           // destination "1" ends with a form feed
  bool final_key_line = true;            // shown once more at the end on the screen
  bool key_line_after_printout = false;  // ... and after a printout on "1"
};

namespace report_styles {
ReportStyle btrp(std::string_view key_line, std::string_view screen_id,
                 bool break_only_above = false);
ReportStyle btsm(std::string_view screen_id);
ReportStyle btmg(std::string_view screen_id);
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
  virtual void totals(ReportRun&) {}
};

struct ReportEnd {
  bool ended_by_user = false;
  bool printed = false;  // the last pass went to the printer
  int pages = 0;         // of the last pass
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

  // What the report writes with. Lines count as body lines on the page.
  void line(std::string_view text = {});
  void write(std::string_view text) { channel_.write(text); }
  void colour(int colour_value) { channel_.colour(colour_value); }
  // Breaks the page now (reports with pages of their own size).
  void new_page();
  // Ends the report as Esc does.
  void stop() { stop_flag_ = 2; }

  const std::string& destination() const { return destination_; }
  bool printing() const { return channel_.printing(); }
  bool form_feeds() const { return destination_ == "1"; }
  bool wide() const { return wide_; }
  int width() const { return wide_ ? style_.width : 80; }
  int page() const { return page_; }
  int lines() const { return lines_; }
  // 0 running, 1 restarting on the printer, 2 ended by the user.
  int stop_flag() const { return stop_flag_; }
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
  bool escape_pressed();

  Context& ctx_;
  ReportChannel& channel_;
  ReportStyle style_;
  Report* report_ = nullptr;
  std::string destination_;
  int page_ = 0;
  int lines_ = 0;
  long body_lines_ = 0;  // of the pass, to see whether a record wrote any
  int stop_flag_ = 0;
  bool wide_ = false;
  bool condensed_ = false;
};

}  // namespace bt
