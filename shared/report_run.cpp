// The report run: passes over a report's records, paging on the screen or the
// printer, and the restart on the printer from the key line.
#include "shared/report_run.h"

#include "btrt/keys.h"
#include "btrt/run_error.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/line_builder.h"

namespace bt {
namespace {

// Both the page breaks and the final key line ask this, so the same two answers mean a print
// request at either.
bool is_print_answer(std::string_view a) {
  return a == "1" || a == "(";
}

}  // namespace

namespace report_styles {

ReportStyle btrp(std::string_view key_line, std::string_view screen_id, bool break_only_above) {
  ReportStyle s;
  s.key_line = key_line;
  s.screen_id = screen_id;
  s.break_only_above = break_only_above;
  return s;
}

ReportStyle btsm(std::string_view screen_id) {
  ReportStyle s;
  s.terminated_text = terminated_texts::btsm;
  s.screen_id = screen_id;
  s.key_line_after_printout = KeyLineAfterPrintout::on_form_feeds;
  return s;
}

// With "(" not accepted, printer_answer() turns that answer into "1", so these printouts go out
// with form feeds.
ReportStyle btmg(std::string_view screen_id) {
  ReportStyle s;
  s.terminated_text = terminated_texts::btmg;
  s.screen_id = screen_id;
  s.screen_id_col = 69;
  s.printer_lines = 55;
  s.form_feed_line_end = false;
  s.blank_line_after_break = false;
  s.accepts_no_form_feeds = false;
  s.header_blank_before = 0;
  s.header_blank_after = 0;
  return s;
}

ReportStyle btqr(std::string_view screen_id) {
  ReportStyle s;
  s.screen_id = screen_id;
  s.header_blank_before = 4;
  s.company_col = 30;
  s.page_number = false;
  return s;
}

}  // namespace report_styles

ReportRun::ReportRun(Context& ctx, ReportStyle style)
    : ctx_(ctx), channel_(report_channel_of(ctx)), style_(std::move(style)) {}

ReportEnd ReportRun::run(Report& report, std::string_view destination) {
  const JobPart part{report, style_};
  return run(std::span<const JobPart>(&part, 1), destination);
}

ReportEnd ReportRun::run(std::span<const JobPart> parts, std::string_view destination) {
  if (parts.empty()) return {};
  // restart_from counts only when it names an earlier part: part 2 with restart_from 0 goes back
  // to part 0, while -1, 2 or 5 start part 2 itself again.
  const auto restart_point = [&](std::size_t i) {
    const int from = parts[i].restart_from;
    return from >= 0 && static_cast<std::size_t>(from) < i ? static_cast<std::size_t>(from) : i;
  };
  // Copies the part's style afresh, on a restart too, so a screen identifier changed by
  // set_screen_id() during a pass does not last into the next.
  const auto enter = [&](std::size_t i) {
    part_ = i;
    style_ = parts[i].style;
    report_ = &parts[i].report;
  };
  enter(0);
  last_key_.clear();
  std::string dest = destination.empty() ? std::string() : printer_answer(destination);
  try {
    for (;;) {
      begin_pass(dest);
      if (body() == Pass::restart) {
        dest = destination_;
        enter(restart_point(part_));
        continue;
      }
      // Noted now because channel_.close() below connects the channel to the screen, after which
      // printing() answers false.
      const bool printed = printing();
      const bool stopped = stop_flag_ == StopFlag::ended_by_user;
      const bool more = part_ + 1 < parts.size();
      finish();
      // The next part goes on in the same print job.
      if (printed && !stopped && more) {
        dest = destination_;
        enter(part_ + 1);
        continue;
      }
      if (printed) channel_.close();
      ReportEnd end;
      end.ended_by_user = stopped;
      end.printed = printed;
      end.pages = page_;
      end.key = last_key_;
      // A pass that got to its end on the screen asks whenever final_key_line is set. After Esc
      // the style must also have totals_after_stop and, on the screen, key_line_after_screen_stop;
      // after a printout key_line_after_printout() must agree too. With the default style Esc
      // therefore returns without asking.
      const bool ask = style_.final_key_line &&
                       (!stopped || (style_.totals_after_stop &&
                                     (printed || style_.key_line_after_screen_stop))) &&
                       (!printed || key_line_after_printout());
      if (!ask) {
        if (stopped || !more) return end;
        dest.clear();
        enter(part_ + 1);
        continue;
      }
      std::string answer = ask_key_line();
      ctx_.block.key = answer;
      end.key = last_key_ = answer;
      if (is_print_answer(answer)) {
        dest = printer_answer(answer);
        enter(restart_point(part_));
        continue;
      }
      // The back key at part 0 ends the run with went_back set; at a later part it shows the part
      // before on the screen from its first record.
      if (!style_.back_key.empty() && answer.size() == 1 &&
          style_.back_key.find(answer[0]) != std::string::npos) {
        if (part_ == 0) {
          end.went_back = true;
          return end;
        }
        dest.clear();
        enter(part_ - 1);
        continue;
      }
      if (stopped || answer == "\x1b" || !more) return end;
      dest.clear();
      enter(part_ + 1);
    }
  } catch (...) {
    // Nothing of a printout cut short by an error goes to the printer.
    channel_.abandon();
    throw;
  }
}

void ReportRun::begin_pass(std::string_view destination) {
  destination_ = destination;
  ctx_.block.key = destination_;
  page_ = 0;
  lines_ = 0;
  body_lines_ = 0;
  stop_flag_ = StopFlag::running;
  // The channel has to be connected before the steps below, which ask printing() and write the
  // first header.
  if (destination_.empty())
    btrt::output_preparation(ctx_.ui, destination_);
  else
    btrt::start_printing(ctx_.ui, 24, 1);
  report_->start();

  const int setting = ctx_.block.printer_width;
  // A style of width 132 prints 132 columns on setting 2 or 3, condensed on 3, and 80 columns on
  // setting 1.
  wide_ = printing() && style_.width > 80 && (setting == 2 || setting == 3) &&
          !(style_.narrow_on_no_form_feeds && destination_ == "(");
  condensed_ = wide_ && setting == 3;
  // The code goes out ahead of the page header so that the first heading is already condensed.
  if (condensed_) {
    channel_.code(ctx_.block.condensed_code);
    channel_.end_line();
  }
  channel_.set_width(wide_ ? style_.width : 80);
  if (!printing()) channel_.clear_screen();
  page_header();
}

ReportRun::Pass ReportRun::body() {
  for (;;) {
    if (escape_pressed()) stop_flag_ = StopFlag::ended_by_user;
    if (stop_flag_ == StopFlag::ended_by_user) return Pass::finished;
    // body_lines_ keeps counting through the pass while lines_ goes back to 0 at each page header,
    // so the comparison still sees the lines of a record that broke the page itself.
    const long before = body_lines_;
    bool more = report_->record(*this);
    // The report may have called stop() inside record(); the page then gets no footer and no key
    // line.
    if (stop_flag_ == StopFlag::ended_by_user) return Pass::finished;
    // Checked after the whole record, so a record is not split: with a limit of 17, a record of 4
    // lines begun at 15 leaves 19 on the page. If the last record fills the page, the totals come
    // under a new header.
    if (body_lines_ != before && page_full()) {
      report_->page_footer(*this);
      if (printing()) {
        new_page();
      } else {
        std::string answer = btrt::key_line(ctx_.ui, style_.key_line);
        ctx_.block.key = last_key_ = answer;
        if (answer == "\x1b") {
          stop_flag_ = StopFlag::ended_by_user;
          return Pass::finished;
        }
        if (is_print_answer(answer)) {
          // run() starts over from the first record of the restart point, and begin_pass() sets
          // the flag back to running.
          stop_flag_ = StopFlag::restart_on_printer;
          destination_ = printer_answer(answer);
          return Pass::restart;
        }
        new_page();
      }
    }
    if (!more) return Pass::finished;
  }
}

void ReportRun::finish() {
  const bool stopped = stop_flag_ == StopFlag::ended_by_user;
  if (stopped) {
    // The report may have left another colour set, so the terminated text sets the report colour
    // itself.
    channel_.colour(ctx_.block.colours.report_colour);
    channel_.line(style_.terminated_text);
  }
  if (!stopped || style_.totals_after_stop) report_->totals(*this);
  if (wide_) {
    if (condensed_ || style_.normal_code_on_wide_printer) {
      channel_.code(ctx_.block.normal_print_code);
      channel_.end_line();
    }
    // Back to 80 columns, so that what follows in the same job does not inherit the wide lines.
    channel_.set_width(80);
  }
  // On destination "1" a stopped report gets its form feed even when the style has final_form_feed
  // off.
  if (form_feeds() && (stopped || style_.final_form_feed))
    channel_.form_feed(style_.form_feed_line_end);
}

// Counts one line per call, even when the channel breaks a long text into several; text sent
// through write() is not counted.
void ReportRun::line(std::string_view text) {
  channel_.line(text);
  ++lines_;
  ++body_lines_;
}

// count is taken as given and must match the line ends in bytes, or the page breaks shift.
void ReportRun::put_lines(std::string& bytes, int count) {
  channel_.put_lines(bytes);
  lines_ += count;
  body_lines_ += count;
}

bool ReportRun::page_full() const {
  if (!style_.paged) return false;
  if (printing()) return lines_ >= style_.printer_lines;
  return style_.break_only_above ? lines_ > style_.screen_lines : lines_ >= style_.screen_lines;
}

void ReportRun::new_page() {
  if (printing()) {
    if (form_feeds()) channel_.form_feed(style_.form_feed_line_end);
    if (style_.blank_line_after_break) channel_.line();
  } else {
    channel_.clear_screen();
  }
  page_header();
}

void ReportRun::page_header() {
  ++page_;
  const auto& b = ctx_.block;
  if (printing()) {
    if (style_.printer_header) {
      for (int i = 0; i < style_.header_blank_before; ++i) channel_.line();
      // A company_col of 30 puts 29 spaces before the name. Centring uses 130 columns on any wide
      // report, also one of 132.
      if (style_.company_col > 0)
        channel_.line(std::string(static_cast<std::size_t>(style_.company_col - 1), ' ') +
                      b.company_name);
      else
        channel_.line(btrt::centre_text(b.company_name, wide_ ? 130 : 80));
      LineBuilder date;
      date.add("Report Date: ");
      date.add(style_.header_date == HeaderDate::long_date ? btrt::long_date_text(b.today_date)
                                                           : btrt::date_text(b.today_date));
      if (style_.page_number)
        date.at(wide_ ? style_.wide_page_col : style_.page_col, "Page " + btrt::number_text(page_));
      channel_.line(date.text());
      for (int i = 0; i < style_.header_blank_after; ++i) channel_.line();
    }
  } else if (!style_.screen_id.empty()) {
    btrt::text_at(ctx_.ui, style_.screen_id, 1, style_.screen_id_col, b.colours.text_colour);
  }
  channel_.colour(b.colours.report_colour);
  report_->header(*this);
  // Must follow header(), so that the title lines and column headings are among the rows held when
  // the window scrolls.
  if (!printing()) channel_.hold_rows_above();
  // Heading lines went through line() and were counted; the reset leaves the page limits to the
  // body lines alone.
  lines_ = 0;
}

std::string ReportRun::printer_answer(std::string_view answer) const {
  if (answer == "(" && style_.accepts_no_form_feeds) return "(";
  return "1";
}

std::string ReportRun::ask_key_line() {
  return btrt::key_line(ctx_.ui, style_.key_line, style_.back_key);
}

bool ReportRun::key_line_after_printout() const {
  switch (style_.key_line_after_printout) {
    case KeyLineAfterPrintout::never:
      return false;
    case KeyLineAfterPrintout::on_form_feeds:
      return destination_ == "1";
    case KeyLineAfterPrintout::always:
      return true;
  }
  return false;
}

bool ReportRun::escape_pressed() {
  // One key per record, as the classic keyboard poll read it; a key other
  // than Esc is dropped.
  auto k = ctx_.ui.term.poll_key();
  return k && *k == btrt::key::esc;
}

}  // namespace bt
