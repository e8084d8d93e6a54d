// The report channel's two sides: the scrolling report window on the screen
// and the print job that collects the printer's bytes.
#include "shared/report_channel.h"

#include <algorithm>
#include <utility>

#include "btrt/run_error.h"
#include "shared/program.h"

namespace bt {

ReportChannel& report_channel_of(Context& ctx) {
  if (!ctx.report_channel)
    throw btrt::RunError(btrt::err::bad_file_number, "report channel: not set up");
  return *ctx.report_channel;
}

ReportChannel::ReportChannel(btrt::Ui& ui, btrt::Printer& printer)
    : ui_(ui), printer_(printer), colour_(ui.colours.report_colour) {
  ui_.output.to_screen = [this] { to_screen(); };
  ui_.output.to_printer = [this] { to_printer(); };
  printer_.set_wait(btrt::print_wait_notice(ui_));
}

ReportChannel::~ReportChannel() {
  ui_.output = {};
  printer_.set_wait({});
}

void ReportChannel::to_screen() {
  if (stream_) hand_piece();
  std::unique_ptr<btrt::JobStream> stream = std::exchange(stream_, {});
  std::string job = std::exchange(job_, {});
  std::vector<btrt::FormStart> forms = std::exchange(forms_, {});
  bool had_job = std::exchange(printing_, false);
  handed_ = 0;
  width_ = 80;
  column_ = 0;
  row_ = 1;
  scroll_top_ = 1;
  colour_ = ui_.colours.report_colour;
  if (stream) {
    stream->finish();
    return;
  }
  // Nothing sent is nothing to print.
  if (had_job && !job.empty()) printer_.print_forms(job, forms);
}

void ReportChannel::to_printer() {
  if (printing_) return;
  printing_ = true;
  job_.clear();
  forms_.clear();
  stream_.reset();
  handed_ = 0;
  width_ = 80;
  column_ = 0;
}

void ReportChannel::hand_piece() {
  // The device is asked for a job only once there is a piece for it, so a
  // short job still goes to it whole, and a name held for the job before
  // (see Printer::hold_next_job) is the one it is written under.
  if (!stream_) {
    job_.reserve(job_piece + btrt::screen_cols + 2);
    stream_ = printer_.start_job();
  }
  for (const auto& f : forms_) stream_->form(f);
  forms_.clear();
  if (!job_.empty()) stream_->write(job_);
  handed_ += job_.size();
  job_.clear();
}

void ReportChannel::close() {
  to_screen();
}

void ReportChannel::abandon() noexcept {
  job_.clear();
  forms_.clear();
  stream_.reset();
  handed_ = 0;
  printing_ = false;
  width_ = 80;
  column_ = 0;
  row_ = 1;
  scroll_top_ = 1;
  colour_ = ui_.colours.report_colour;
}

void ReportChannel::set_width(int columns) {
  width_ = columns > 0 ? columns : 80;
}

void ReportChannel::write(std::string_view text) {
  const int limit = printing_ ? width_ : btrt::screen_cols;
  while (!text.empty()) {
    if (column_ >= limit) end_line();
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(limit - column_));
    if (printing_)
      job_.append(text.substr(0, n));
    else
      put_screen(text.substr(0, n));
    column_ += static_cast<int>(n);
    text.remove_prefix(n);
  }
  if (printing_) spill();
}

void ReportChannel::end_line() {
  if (printing_) {
    job_ += '\n';
    spill();
  } else {
    ++row_;
  }
  column_ = 0;
}

void ReportChannel::put_lines(std::string& bytes) {
  if (!printing_ || column_ != 0)
    throw btrt::RunError(btrt::err::bad_file_number, "report channel: lines out of place");
  // Lines shorter than a piece join the job as written lines do, so that
  // a job made of many short ones still goes to the device a whole piece
  // at a time.
  if (bytes.size() < job_piece) {
    job_.append(bytes);
    spill();
    return;
  }
  // What the job holds goes first, then the piece itself.
  hand_piece();
  handed_ += bytes.size();
  stream_->write_taking(bytes);
}

void ReportChannel::append_line(std::string& out, std::string_view text, int width) {
  const auto limit = static_cast<std::size_t>(width > 0 ? width : 80);
  for (std::size_t at = 0; at < text.size(); at += limit) {
    if (at > 0) out += '\n';
    out.append(text.substr(at, limit));
  }
  out += '\n';
}

void ReportChannel::form_feed(bool with_line_end) {
  if (!printing_) return;
  job_ += '\f';
  if (with_line_end) job_ += '\n';
  column_ = 0;
}

void ReportChannel::code(int character) {
  if (printing_) job_ += static_cast<char>(static_cast<unsigned char>(character));
}

void ReportChannel::form_starts(int lines, std::vector<btrt::FormBox> boxes) {
  if (printing_) forms_.push_back({handed_ + job_.size(), lines, std::move(boxes)});
}

void ReportChannel::clear_screen() {
  ui_.cls();
  row_ = 1;
  column_ = 0;
  scroll_top_ = 1;
  colour_ = ui_.colours.report_colour;
}

void ReportChannel::hold_rows_above() {
  int first_free = column_ > 0 ? row_ + 1 : row_;
  scroll_top_ = std::min(first_free, last_row);
}

void ReportChannel::put_screen(std::string_view text) {
  // The window moves up only when a line is really written below it.
  if (row_ > last_row) {
    scroll();
    row_ = last_row;
  }
  ui_.term.write(row_, column_ + 1, text, ui_.attr(colour_));
}

void ReportChannel::scroll() {
  const int top = std::min(scroll_top_, last_row);
  for (int r = top; r < last_row; ++r)
    for (int c = 1; c <= btrt::screen_cols; ++c) {
      const btrt::Cell& below = ui_.term.at(r + 1, c);
      ui_.term.put(r, c, below.ch, below.attr);
    }
  const auto blank = btrt::make_attr(ui_.colours.screen_foreground, ui_.colours.screen_background);
  for (int c = 1; c <= btrt::screen_cols; ++c) ui_.term.put(last_row, c, ' ', blank);
}

}  // namespace bt
