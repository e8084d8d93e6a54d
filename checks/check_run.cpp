// The check run. Payroll records are marked and numbered as their checks are
// written; everything reaches the disk and the printer before the menu comes
// back, and a run stopped by Esc keeps what it has done.
#include "checks/check_run.h"

#include <string_view>
#include <vector>

#include "btrt/keys.h"
#include "btrt/run_error.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "checks/amount_words.h"
#include "checks/check_layout.h"
#include "checks/entry_screen.h"
#include "shared/company_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/report_channel.h"

namespace bt::btck {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

// The run's messages on the screen, one line after the other; the lines
// move up when the screen is full.
class ScreenLog {
 public:
  explicit ScreenLog(btrt::Ui& ui) : ui_(ui) {}
  void line(std::string_view text = {}) {
    if (row_ > last_row) {
      scroll();
      row_ = last_row;
    }
    btrt::text_at(ui_, text.substr(0, btrt::screen_cols), row_, 1, ui_.colours.report_colour);
    ++row_;
    ui_.term.present();
  }

 private:
  static constexpr int last_row = btrt::screen_rows - 1;
  void scroll() {
    for (int r = 1; r < last_row; ++r)
      for (int c = 1; c <= btrt::screen_cols; ++c) {
        const btrt::Cell& below = ui_.term.at(r + 1, c);
        ui_.term.put(r, c, below.ch, below.attr);
      }
    for (int c = 1; c <= btrt::screen_cols; ++c) ui_.term.put(last_row, c, ' ', ui_.current_attr());
  }
  btrt::Ui& ui_;
  int row_ = 1;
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

ReportChannel& channel_of(Context& ctx) {
  if (!ctx.report_channel)
    throw btrt::RunError(btrt::err::bad_file_number, "report channel: not set up");
  return *ctx.report_channel;
}

class Run {
 public:
  Run(Context& ctx, PrintFormat format, const RunSettings& s, bool alignment_printed)
      : b_(ctx.block),
        ui_(ctx.ui),
        channel_(channel_of(ctx)),
        format_(format),
        s_(s),
        alignment_printed_(alignment_printed) {}

  void go() {
    btrt::start_printing(ui_, 24, 1);
    employees_ = EmployeeFile::open(b_.employee_file_name);
    payroll_ = PayrollFile::open(b_.payroll_file_name);
    employee_count_ = employees_.count();
    record_count_ = payroll_.count();
    try {
      if (!year_to_date_pass()) {
        channel_.close();
        return;
      }
      const bool found = print_checks();
      finish(found);
    } catch (...) {
      // What was marked is kept and what was written is printed, as far as
      // the files and the printer still let us.
      try {
        payroll_.sync();
      } catch (...) {
      }
      try {
        channel_.close();
      } catch (...) {
        channel_.abandon();
      }
      throw;
    }
  }

 private:
  bool of_an_employee(const PayrollRecord& p) const {
    const int e = p.get(P::employee_record_number);
    return e >= 1 && e <= employee_count_;
  }

  // Every employee's totals of the paychecks up to the payroll date. False
  // when Esc stopped the pass.
  bool year_to_date_pass() {
    ytd_.assign(static_cast<std::size_t>(employee_count_ + 1), YearToDate{});
    return payroll_.scan(1, record_count_, [&](std::int64_t, const PayrollRecord& p) {
      if (p.view(P::check_date) <= s_.payroll_date && !p.is_deleted() && of_an_employee(p))
        ytd_[static_cast<std::size_t>(p.get(P::employee_record_number))].add(p);
      return !escape_typed(ui_);
    });
  }

  // Answers whether a paycheck of the date was met.
  bool print_checks() {
    b_.key.clear();
    // The first line of the form is the alignment mark's, or an empty one.
    if (!alignment_printed_) channel_.line();
    ui_.cls();
    ScreenLog log(ui_);
    bool found = false;
    float next = s_.next_number;
    payroll_.scan(1, record_count_, [&](std::int64_t n, const PayrollRecord& stored) {
      if (stored.view(P::check_date) != s_.payroll_date || !of_an_employee(stored)) return true;
      PayrollRecord p = stored;
      found = true;
      const int e = p.get(P::employee_record_number);
      const EmployeeRecord employee = employees_.read(e);
      const std::string name = btrt::full_name(
          employee.get(E::first_name), employee.get(E::middle_initial), employee.get(E::last_name));
      b_.key = "Y";
      if (s_.ask_each) {
        log.line();
        log.line("Print check for " + name + "? (Y/N)");
        std::string answer;
        do {
          answer = btrt::upper_case(btrt::wait_key(ui_));
        } while (answer != "\x1b" && answer != "Y" && answer != "N");
        b_.key = answer;
        if (answer == "\x1b") return false;
        if (answer == "N") return true;
      }
      if (escape_typed(ui_)) return false;
      log.line(std::string("Writing ") +
               (format_ == PrintFormat::plain_paper ? "Pay Stub" : "Paycheck") + " for " + name);

      p.set(P::check_written, "Y");
      const std::string amount_words = amount_in_words(check_amount(p));
      if (s_.assign_numbers)
        p.set(P::check_number, next);
      else
        next = p.get(P::check_number);
      payroll_.write(n, p);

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
      const auto lines =
          format_ == PrintFormat::plain_paper ? plain_paper_stub(in, b_) : check_form(in, b_);
      channel_.form_starts(static_cast<int>(lines.size()));  // one check to a sheet
      for (const auto& line : lines) channel_.line(line);
      b_.last_check_number = next;
      next = next + 1;
      return true;
    });
    return found;
  }

  void finish(bool found) {
    payroll_.sync();
    payroll_.close();
    employees_.close();
    if (!found) {
      channel_.close();
      btrt::text_at(ui_, "Invalid Date.", 3, 1, ui_.colours.alert_colour);
      btrt::wait_key(ui_);
      return;
    }
    if (b_.last_check_number < 1) b_.last_check_number = 0;
    update_company_head(b_.company_file_name, [&](CompanyHead& h) {
      h.set(CompanyHead::last_check_number, b_.last_check_number);
    });
    channel_.close();
  }

  SharedBlock& b_;
  btrt::Ui& ui_;
  ReportChannel& channel_;
  PrintFormat format_;
  const RunSettings& s_;
  bool alignment_printed_;
  EmployeeFile employees_;
  PayrollFile payroll_;
  std::int64_t employee_count_ = 0;
  std::int64_t record_count_ = 0;
  std::vector<YearToDate> ytd_;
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

void check_run(Context& ctx, PrintFormat format, const RunSettings& settings,
               bool alignment_printed) {
  Run(ctx, format, settings, alignment_printed).go();
}

}  // namespace bt::btck
