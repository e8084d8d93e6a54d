// The form page grid, its shift and its three ways out.
#include "shared/form_page.h"

#include <algorithm>

#include "btrt/screen.h"
#include "btrt/util.h"

namespace bt {

FormPage::FormPage(int rows, int columns)
    : grid_(static_cast<std::size_t>(std::max(rows, 0)),
            std::string(static_cast<std::size_t>(std::max(columns, 1)), ' ')),
      columns_(std::max(columns, 1)) {}

FormPage& FormPage::text(int row, int col, std::string_view text) {
  if (row < 1 || row > rows() || col > columns_) return *this;
  if (col < 1) {
    // The part left of the edge is off the paper.
    const auto off = static_cast<std::size_t>(1 - col);
    if (off >= text.size()) return *this;
    text.remove_prefix(off);
    col = 1;
  }
  std::string& line = grid_[static_cast<std::size_t>(row - 1)];
  const auto at = static_cast<std::size_t>(col - 1);
  const std::size_t n = std::min(text.size(), line.size() - at);
  line.replace(at, n, text.substr(0, n));
  return *this;
}

FormPage& FormPage::number(int row, int col, const FormatPattern& pattern, double value) {
  return text(row, col, pattern(value));
}

FormPage& FormPage::place(const FormPage& form, int row) {
  for (int r = 1; r <= form.rows(); ++r) {
    const std::string& src = form.grid_[static_cast<std::size_t>(r - 1)];
    // Blanks of the placed form leave what is under them.
    for (std::size_t c = 0; c < src.size(); ++c)
      if (src[c] != ' ') text(row + r - 1, static_cast<int>(c) + 1, std::string_view(&src[c], 1));
  }
  return *this;
}

std::string FormPage::shifted_row(int row) const {
  const int source = row - offsets_.lines_down;
  if (source < 1 || source > rows()) return {};
  std::string line(static_cast<std::size_t>(std::max(offsets_.left_column - 1, 0)), ' ');
  line += grid_[static_cast<std::size_t>(source - 1)];
  if (static_cast<int>(line.size()) > columns_) line.resize(static_cast<std::size_t>(columns_));
  return btrt::trim_right(line);
}

std::vector<std::string> FormPage::lines(int first, int last) const {
  if (last <= 0) last = rows() + offsets_.lines_down;
  std::vector<std::string> out;
  for (int r = std::max(first, 1); r <= last; ++r) out.push_back(shifted_row(r));
  return out;
}

void FormPage::print(ReportChannel& channel, int first, int last) const {
  for (const std::string& l : lines(first, last)) channel.line(l);
}

namespace {

// Lines down to the last that holds anything, and the form feed right
// after that one: a line end before it on the last line of a full sheet
// would start a blank sheet first.
void print_then_form_feed(ReportChannel& channel, std::vector<std::string> lines,
                          bool form_feed_line_end) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    channel.write(lines[i]);
    if (i + 1 < lines.size()) channel.end_line();
  }
  channel.form_feed(form_feed_line_end);
}

}  // namespace

void FormPage::print_page(ReportChannel& channel, bool form_feed_line_end) const {
  print_then_form_feed(channel, lines(), form_feed_line_end);
}

void FormPage::show(btrt::Ui& ui, int top_row, int colour) const {
  const int screen_width = std::min(columns_, btrt::screen_cols);
  int row = top_row;
  for (const std::string& l : lines()) {
    if (row > 24) break;
    if (!l.empty())
      btrt::text_at(ui, l.substr(0, static_cast<std::size_t>(screen_width)), row, 1, colour);
    ++row;
  }
}

void FormSheets::add(const FormPage& form, int first, int last) {
  // Every line of the forms ends, as on the pre-printed sheets; their
  // layouts keep a sheet of forms shorter than the paper.
  form.print(channel_, first, last);
  if (++on_sheet_ == per_sheet_) {
    channel_.form_feed(line_end_);
    on_sheet_ = 0;
  }
}

void FormSheets::finish() {
  if (on_sheet_ > 0) channel_.form_feed(line_end_);
  on_sheet_ = 0;
}

}  // namespace bt
