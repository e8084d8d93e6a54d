// The report channel: the one output every report writes its lines to. It is
// connected either to the screen, where the lines go down a report window in
// the report colour, or to the printer, where they collect into a print job
// that is handed to the printer device when the job ends; a long job goes
// to the device in pieces as it is written, so that it is never held whole.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "btrt/printer.h"
#include "btrt/ui.h"

namespace bt {

struct Context;

class ReportChannel {
 public:
  // Installs itself as the Ui's output hook, so that output preparation,
  // start printing and a print answer at the key line connect it.
  ReportChannel(btrt::Ui& ui, btrt::Printer& printer);
  // An unfinished job is dropped (a destructor cannot report a failing
  // device); close() first to print it.
  ~ReportChannel();
  ReportChannel(const ReportChannel&) = delete;
  ReportChannel& operator=(const ReportChannel&) = delete;

  // To the screen; a print job in progress ends and goes to the printer.
  void to_screen();
  // To the printer; a new job starts unless one is in progress, so
  // connecting again never splits a printout.
  void to_printer();
  bool printing() const { return printing_; }

  // Ends the print job (the printer device gets it, and may throw its
  // RunError) and connects the channel to the screen.
  void close();
  // Drops an unfinished job without printing anything of it and connects
  // the channel to the screen (after a run-time error).
  void abandon() noexcept;

  // Characters per printed line (80, 130 or 132): a longer line goes on in
  // the next line, as on a printer. The screen is always 80 wide.
  void set_width(int columns);
  int width() const { return width_; }

  // Text without a line end, the line end, and both.
  void write(std::string_view text);
  void end_line();
  void line(std::string_view text = {}) {
    write(text);
    end_line();
  }
  // Lines made elsewhere with their line ends (and form feeds), each
  // already broken at width() as write() breaks it, added to the print job
  // as they are; a piece of a job's size or more goes to the device as it
  // is (which may take the bytes, leaving bytes holding others). Only on
  // the printer at the start of a line (column() == 0).
  void put_lines(std::string& bytes);
  // A line added to out as write() and end_line() add it to a job from the
  // start of a line at `width` columns: cut into lines of that width, with
  // its line end. For the lines made elsewhere for put_lines.
  static void append_line(std::string& out, std::string_view text, int width);
  int column() const { return column_; }
  // A form feed (character 12), with or without a line end after it. The
  // screen has no pages: there it is dropped.
  void form_feed(bool with_line_end);
  // One printer control character (the condensed or the normal print code),
  // sent alone; the screen shows nothing of it.
  void code(int character);
  // The next `lines` lines are one form (a check with its stub) that a
  // printer with pages keeps on one sheet; the bytes of the job stay as
  // they are.
  void form_starts(int lines, std::vector<btrt::FormBox> boxes = {});

  // Screen side: the colour of the text written from now on (a Colours
  // value, report_colour after every clear).
  void colour(int colour_value) { colour_ = colour_value; }
  // Clears the screen; lines start again at row 1.
  void clear_screen();
  // Rows above the current one stay when the window scrolls (the page's
  // heading).
  void hold_rows_above();
  int row() const { return row_; }
  static constexpr int last_row = 24;  // row 25 is the key line's

  // The job so far (empty on the screen); of a long job, the part not yet
  // handed to the device.
  const std::string& job() const { return job_; }
  // Bytes of a job collected before a piece of them goes to the device.
  static constexpr std::size_t job_piece = 128 * 1024;
  // The device the jobs go to.
  btrt::Printer& printer() { return printer_; }

 private:
  void put_screen(std::string_view text);
  void scroll();
  // A full piece goes to the device.
  void spill() {
    if (job_.size() >= job_piece) hand_piece();
  }
  void hand_piece();

  btrt::Ui& ui_;
  btrt::Printer& printer_;
  bool printing_ = false;
  std::string job_;
  std::vector<btrt::FormStart> forms_;       // of the job, not yet handed over
  std::unique_ptr<btrt::JobStream> stream_;  // once a piece went to the device
  std::size_t handed_ = 0;                   // bytes of the job it has
  int width_ = 80;
  int column_ = 0;  // characters on the current line
  int colour_;
  int row_ = 1;
  int scroll_top_ = 1;
};

// The context's report channel, the one way every report gets it; a context
// without one is a run-time error.
ReportChannel& report_channel_of(Context& ctx);

}  // namespace bt
