// The check run. Payroll records are marked and numbered as their checks are
// written, after the journal that can undo them; the job's file finishes the
// run, and record 4 follows. A run stopped by Esc keeps (and prints) what it
// has done; a run cut short by an error is undone.
#include "checks/check_run.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>
#include <vector>

#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "checks/amount_words.h"
#include "checks/check_layout.h"
#include "checks/entry_screen.h"
#include "shared/check_run_journal.h"
#include "shared/company_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/period_pass.h"
#include "shared/report_channel.h"

namespace bt::btck {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

// The run's messages on the screen, one line after the other; the lines
// move up when the screen is full. A run of thousands of checks would spend
// most of its time drawing lines no one can read: the lines are kept (the
// last screenful of them) and drawn at most every present_interval, and
// whenever the run waits for a key (show()); the screen then looks as if
// each had been drawn and moved up in its turn.
class ScreenLog {
 public:
  explicit ScreenLog(btrt::Ui& ui) : ui_(ui) {}
  void line(std::string_view text = {}) {
    text = text.substr(0, std::min<std::size_t>(text.size(), btrt::screen_cols));
    if (kept_ == last_row) {
      first_ = (first_ + 1) % last_row;
      --kept_;
      ++dropped_;
    }
    lines_[(first_ + kept_) % last_row].assign(text);
    ++kept_;
    const auto now = Clock::now();
    if (now - last_present_ >= present_interval) show();
  }
  // Draws the lines not yet drawn and brings the terminal up to date.
  void show() {
    draw();
    ui_.term.present();
    last_present_ = Clock::now();
  }
  // Draws the lines not yet drawn.
  void draw() {
    const int n = static_cast<int>(kept_ + dropped_);
    if (n == 0) return;
    // Moves the lines drawn so far up by as many rows as the new lines
    // need below them, as one line at a time would have.
    const int up = std::max(0, row_ + n - 1 - last_row);
    scroll(std::min(up, last_row));
    for (std::size_t i = 0; i < kept_; ++i) {
      const int row = row_ + static_cast<int>(dropped_ + i) - up;
      if (row >= 1)
        btrt::text_at(ui_, lines_[(first_ + i) % last_row], row, 1, ui_.colours.report_colour);
    }
    row_ += n - up;
    first_ = kept_ = dropped_ = 0;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto present_interval = std::chrono::milliseconds(50);
  static constexpr int last_row = btrt::screen_rows - 1;
  void scroll(int rows) {
    if (rows <= 0) return;
    for (int r = 1; r + rows <= last_row; ++r)
      for (int c = 1; c <= btrt::screen_cols; ++c) {
        const btrt::Cell& below = ui_.term.at(r + rows, c);
        ui_.term.put(r, c, below.ch, below.attr);
      }
    for (int r = std::max(1, last_row - rows + 1); r <= last_row; ++r)
      for (int c = 1; c <= btrt::screen_cols; ++c) ui_.term.put(r, c, ' ', ui_.current_attr());
  }
  btrt::Ui& ui_;
  int row_ = 1;  // where the next line goes once the kept ones are drawn
  std::array<std::string, last_row> lines_;
  std::size_t first_ = 0, kept_ = 0;  // the lines not yet drawn, the last ones
  std::size_t dropped_ = 0;           // lines that moved off before they were drawn
  Clock::time_point last_present_{};
};

bool escape_typed(btrt::Ui& ui) {
  auto k = ui.term.poll_key();
  return k && *k == btrt::key::esc;
}

// A pay or deduction name that sorts before "A" (empty, or starting with a
// blank, a digit or a mark) prints as two blanks, and stays so in the block.
void blank_low_names(SharedBlock& b) {
  for (std::string* name :
       {&b.deduction_name1, &b.deduction_name2, &b.deduction_name3, &b.deduction_name4,
        &b.deduction_name5, &b.extra_pay_name2, &b.extra_pay_name1, &b.deduction_name6})
    if (*name < "A") *name = "  ";
}

// Where a job went, for the run's result line: the job file inside the
// company directory by its name there.
std::string place_of(const SharedBlock& b, const std::string& job) {
  if (job.empty()) {
    if (b.printer_device != "command") return "printed";
    const std::string& t = b.printer_target;
    return "sent to " + t.substr(0, t.find(btrt::command_word_separator));
  }
  const std::string dir = b.company_dir.empty() ? "" : b.company_dir + "/";
  return "printed to " + (!dir.empty() && job.starts_with(dir) ? job.substr(dir.size()) : job);
}

class Run {
 public:
  Run(Context& ctx, PrintFormat format, const RunSettings& s, bool alignment_printed)
      : b_(ctx.block),
        ui_(ctx.ui),
        channel_(report_channel_of(ctx)),
        format_(format),
        s_(s),
        alignment_printed_(alignment_printed),
        journal_path_(check_run_journal_path(ctx.block.payroll_file_name)) {}

  std::string go() {
    btrt::start_printing(ui_, 24, 1);
    employees_ = EmployeeFile::open(b_.employee_file_name);
    payroll_ = PayrollFile::open(b_.payroll_file_name);
    employee_count_ = employees_.count();
    old_last_ = b_.last_check_number;
    try {
      if (!year_to_date_pass()) {
        channel_.abandon();
        return {};
      }
      if (journal_.paychecks.empty()) {
        close_files();
        channel_.abandon();
        say("Invalid Date.");
        return {};
      }
      if (s_.assign_numbers && s_.next_number + static_cast<float>(journal_.paychecks.size()) - 1 >
                                   highest_check_number) {
        close_files();
        channel_.abandon();
        say("Check numbers from " + btrt::value_display_text(s_.next_number) + " for " +
            std::to_string(journal_.paychecks.size()) + " paychecks would pass " +
            btrt::value_display_text(highest_check_number) + ".");
        return {};
      }
      print_checks();
      return finish();
    } catch (...) {
      cut_short();
      throw;
    }
  }

 private:
  // A run's message in the alert colour at row 3, until a key.
  void say(const std::string& text) {
    btrt::text_at(ui_, text, 3, 1, ui_.colours.alert_colour);
    btrt::wait_key(ui_);
  }

  void close_files() {
    payroll_.close();
    employees_.close();
  }

  // Every employee's totals of the paychecks up to the payroll date, and
  // the paychecks of the date with their marks as they stand. False when
  // Esc stopped the pass.
  bool year_to_date_pass() {
    ytd_.assign(static_cast<std::size_t>(employee_count_ + 1), YearToDate{});
    marks_.reserve(mark_piece_records);
    journal_.payroll_date = s_.payroll_date;
    PassScope scope{Period::up_to(s_.payroll_date), employee_count_};
    scope.stop = [&] { return escape_typed(ui_); };
    return period_pass(payroll_, scope, [&](std::int64_t n, const PayrollRecord& p) {
      ytd_[static_cast<std::size_t>(p.get(P::employee_record_number))].add(p);
      if (p.view(P::check_date) == s_.payroll_date) {
        CheckRunJournal::Paycheck c;
        c.record = n;
        c.employee = p.get(P::employee_record_number);
        c.written = p.bytes[P::check_written.offset];
        std::copy_n(p.bytes.begin() + P::check_number.offset, 4, c.number.begin());
        journal_.paychecks.push_back(c);
      }
    });
  }

  // Before the first mark: the job's file is fixed and the journal is on
  // the disk.
  void begin_journal() {
    journal_.job = channel_.printer().hold_next_job();
    write_check_run_journal(journal_path_, journal_);
    journal_written_ = true;
  }

  void print_checks() {
    b_.key.clear();
    // The first line of the form is the alignment mark's, or an empty one.
    if (!alignment_printed_) channel_.line();
    ui_.cls();
    ScreenLog log(ui_);
    // However the pass ends, the screen shows every line of it.
    struct Drawn {
      ScreenLog& log;
      ~Drawn() {
        try {
          log.draw();
        } catch (...) {
        }
      }
    } drawn{log};
    float next = s_.next_number;
    std::size_t k = 0;
    const PassScope of_the_date{Period::on(s_.payroll_date), employee_count_};
    const bool all = period_pass(payroll_, of_the_date, [&](std::int64_t n, const PayrollRecord& stored) {
      // Only a paycheck the journal holds may be marked.
      while (k < journal_.paychecks.size() && journal_.paychecks[k].record < n) ++k;
      if (k == journal_.paychecks.size() || journal_.paychecks[k].record != n) return true;
      const int e = stored.get(P::employee_record_number);
      const EmployeeRecord& employee = employee_record(e);
      const std::string name = btrt::full_name(
          employee.get(E::first_name), employee.get(E::middle_initial), employee.get(E::last_name));
      b_.key = "Y";
      if (s_.ask_each) {
        log.line();
        log.line("Print check for " + name + "? (Y/N)");
        log.show();
        std::string answer;
        do {
          answer = btrt::upper_case(btrt::wait_key(ui_));
        } while (answer != "\x1b" && answer != "Y" && answer != "N");
        b_.key = answer;
        if (answer == "\x1b") return stopped();
        if (answer == "N") return true;
      }
      if (escape_typed(ui_)) return stopped();
      log.line(std::string("Writing ") +
               (format_ == PrintFormat::plain_paper ? "Pay Stub" : "Paycheck") + " for " + name);

      if (!journal_written_) begin_journal();
      PayrollRecord& p = mark(n, stored);
      p.set(P::check_written, "Y");
      const std::string amount_words = amount_in_words(check_amount(p));
      if (s_.assign_numbers)
        p.set(P::check_number, next);
      else
        next = p.get(P::check_number);

      blank_low_names(b_);
      CheckInput in{p,
                    employee,
                    name,
                    city_line(employee),
                    next,
                    s_.print_numbers,
                    amount_words,
                    s_.payroll_date,
                    s_.period_ending_date,
                    ytd_[static_cast<std::size_t>(e)]};
      form_.clear();
      const int lines = format_ == PrintFormat::plain_paper ? write_plain_paper_stub(in, b_, form_)
                                                            : write_check_form(in, b_, form_);
      channel_.form_starts(lines);  // one check to a sheet
      for (std::size_t at = 0; at < form_.size();) {
        const std::size_t end = form_.find('\n', at);
        channel_.line(std::string_view(form_).substr(at, end - at));
        at = end + 1;
      }
      count(next);
      b_.last_check_number = next;
      next = next + 1;
      return true;
    });
    (void)all;
    // What Esc stopped keeps the checks written so far.
    write_marks();
  }

  // The employee record e, read with its neighbours a piece at a time: the
  // paychecks of a date mostly come in the order of their employees.
  const EmployeeRecord& employee_record(int e) {
    const auto at = static_cast<std::int64_t>(e);
    if (employees_first_ == 0 || at < employees_first_ ||
        at >= employees_first_ + static_cast<std::int64_t>(employees_piece_.size())) {
      employees_piece_.clear();
      employees_first_ = at;
      employees_.scan(at, at + employee_piece_records - 1, [&](std::int64_t, const EmployeeRecord& r) {
        employees_piece_.push_back(r);
        return true;
      });
    }
    return employees_piece_[static_cast<std::size_t>(at - employees_first_)];
  }

  // Record n as the run marks it: the marks go to the disk together, one
  // write for each run of neighbouring records (write_marks()); the journal
  // already holds every one of them as it was.
  PayrollRecord& mark(std::int64_t n, const PayrollRecord& stored) {
    if (!marks_.empty() && (n != marks_first_ + static_cast<std::int64_t>(marks_.size()) ||
                            marks_.size() == mark_piece_records))
      write_marks();
    if (marks_.empty()) marks_first_ = n;
    marks_.push_back(stored);
    return marks_.back();
  }
  void write_marks() {
    if (marks_.empty()) return;
    payroll_.write_run(marks_first_, marks_);
    marks_.clear();
  }

  bool stopped() {
    stopped_ = true;
    return false;
  }

  void count(float number) {
    if (printed_ == 0)
      first_ = number;
    else if (number != last_ + 1)
      in_order_ = false;
    if (number <= 0)
      numbered_ = false;
    else
      unnumbered_ = false;
    last_ = number;
    ++printed_;
  }

  std::string finish() {
    write_marks();
    payroll_.sync();
    close_files();
    if (b_.last_check_number < 1) b_.last_check_number = 0;
    if (printed_ == 0) {
      // Nothing printed is no job; the number as it stood is written back.
      channel_.abandon();
      if (usable_last_check_number(b_.last_check_number))
        update_company_head(b_.company_file_name, [&](CompanyHead& h) {
          h.set(CompanyHead::last_check_number, b_.last_check_number);
        });
      return stopped_ ? "Stopped: no checks printed." : "No checks printed.";
    }
    journal_.printed = true;
    journal_.checks = printed_;
    journal_.first_number = first_;
    journal_.last_number = last_;
    journal_.last_check_number = b_.last_check_number;
    write_check_run_journal(journal_path_, journal_);
    // The job's file is the run's commit: from here on it is finished.
    channel_.close();
    committed_ = true;
    if (journal_.job.empty()) {
      CheckRunJournal sent = journal_;
      sent.sent = true;
      write_check_run_journal(journal_path_, sent);
      journal_.sent = true;
    }
    update_company_head(b_.company_file_name, [&](CompanyHead& h) {
      h.set(CompanyHead::last_check_number, b_.last_check_number);
    });
    btrt::remove_file(journal_path_);
    return result_line();
  }

  std::string result_line() const {
    const bool one = printed_ == 1;
    std::string line = std::to_string(printed_) + " " +
                       (format_ == PrintFormat::plain_paper ? (one ? "pay stub" : "pay stubs")
                                                            : (one ? "check" : "checks"));
    const std::string first = btrt::value_display_text(first_);
    const std::string last = btrt::value_display_text(last_);
    if (numbered_ && in_order_)
      line += ", " + (one ? first : first + "-" + last);
    else if (unnumbered_)
      line += ", not numbered";
    else
      line += ", numbers " + first + " to " + last;
    line += ", " + place_of(b_, journal_.job);
    if (stopped_) line += "; stopped by Esc";
    return line.substr(0, btrt::screen_cols);
  }

  // An error part-way: the job is dropped and the run undone, or finished
  // when its job was already out; what cannot be mended now is mended at
  // the next start.
  void cut_short() noexcept {
    channel_.abandon();
    channel_.printer().release_held_job();
    try {
      payroll_.sync();
    } catch (...) {
    }
    close_files();
    if (!journal_written_) {
      b_.last_check_number = old_last_;
      return;
    }
    // A printer without a job file took the job, but the journal could not
    // say so: once more, or the mend would undo checks that are printed.
    if (committed_ && journal_.job.empty() && !journal_.sent) {
      journal_.sent = true;
      try {
        write_check_run_journal(journal_path_, journal_);
      } catch (...) {
      }
    }
    try {
      Mended m = mend_check_run(b_.payroll_file_name, b_.company_file_name);
      if (m.kind == Mended::Kind::undone) b_.last_check_number = old_last_;
    } catch (...) {
      if (!committed_) b_.last_check_number = old_last_;
    }
  }

  SharedBlock& b_;
  btrt::Ui& ui_;
  ReportChannel& channel_;
  PrintFormat format_;
  const RunSettings& s_;
  bool alignment_printed_;
  std::string journal_path_;
  EmployeeFile employees_;
  PayrollFile payroll_;
  std::int64_t employee_count_ = 0;
  std::vector<YearToDate> ytd_;
  static constexpr std::int64_t employee_piece_records = 256;
  std::vector<EmployeeRecord> employees_piece_;
  std::int64_t employees_first_ = 0;
  static constexpr std::size_t mark_piece_records = 512;
  std::vector<PayrollRecord> marks_;
  std::string form_;  // the lines of one check
  std::int64_t marks_first_ = 0;
  CheckRunJournal journal_;
  bool journal_written_ = false;
  bool committed_ = false;  // the job is printed
  float old_last_ = 0;
  bool stopped_ = false;
  int printed_ = 0;
  float first_ = 0, last_ = 0;
  bool in_order_ = true, numbered_ = true, unnumbered_ = true;
};

}  // namespace

RunSettings run_settings(const btrt::TextTable& t) {
  RunSettings s;
  s.payroll_date = t[entry::payroll_date];
  s.period_ending_date = t[entry::period_ending_date];
  const std::string& number = t[entry::beginning_number];
  s.assign_numbers = !number.empty();
  s.next_number = static_cast<float>(btrt::text_value(number));
  s.print_numbers = t[entry::print_numbers] != "N";
  s.ask_each = t[entry::all_or_individual] == "I";
  return s;
}

std::string check_run(Context& ctx, PrintFormat format, const RunSettings& settings,
                      bool alignment_printed) {
  return Run(ctx, format, settings, alignment_printed).go();
}

}  // namespace bt::btck
