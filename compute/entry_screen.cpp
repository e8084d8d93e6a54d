// The entry screen: editing, compute, the record moves of field 1, the time
// calculator, the delete box and the dialogue when the screen is left.
#include "compute/entry_screen.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "compute/entry_layout.h"
#include "compute/message_box.h"
#include "compute/paycheck.h"
#include "compute/stub.h"
#include "compute/time_calculator.h"

namespace bt::btcp {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;
using K = FieldKind;
namespace key = btrt::key;
namespace fk = btrt::field_key;

constexpr float highest_check_number = 32099;

// Reasons for refused entries go on row 24 under the field, as the date's
// does, so the box's bottom edge is borrowed only while the field is edited.
constexpr int reason_row = 24;

class EntryScreen {
 public:
  EntryScreen(EntrySession& s, std::int64_t number, int mode, bool created)
      : s_(s), ui_(s.ctx.ui), b_(s.ctx.block), message_(s.ctx.ui, reason_row) {
    load(number, mode, created);
  }

  void run() {
    draw();
    int f = 1;
    std::string again;  // the text to edit again after a refused entry
    bool refused = false;
    for (;;) {
      const EntryField& field = entry_field(f);
      std::string text = refused ? again : field_text(r_, f);
      const int code =
          btrt::field_editor(ui_, text, field.row, field.col, field.width, btrt::field_mode::text);
      message_.restore();
      refused = false;
      if (code != key::esc && !store(f, text)) {
        refused = true;
        again = text;
        continue;
      }
      show_field(f);
      draw_summary(ui_, b_, with_summary(r_));

      switch (code) {
        case key::esc:
        case fk::f2:
          if (leave(code == fk::f2)) return;
          draw();
          break;
        case key::enter:
          if (field.kind == K::delete_box) {
            r_.mark_deleted(PayrollRecord::deleted_on_screen);
            write_durably();
            return;
          }
          if (computes_on_enter(f)) {
            compute();
            draw_values();
          } else {
            f = field_below(f, mode_);
          }
          break;
        case key::down:
          f = field_below(f, mode_);
          break;
        case key::up:
          f = field_above(f, mode_);
          break;
        case key::tab:
          f = field_right(f, mode_);
          break;
        case key::backtab:
          f = field_left(f, mode_);
          break;
        case key::pgup:
        case key::pgdn:
          if (f == 1 && move(code == key::pgup ? 1 : -1)) draw();
          break;
        case fk::f3:
          if (f == 1 || f == 2) {
            const float hours = time_calculator(ui_, b_.colours);
            r_.set(f == 1 ? P::regular_hours : P::overtime_hours, hours);
            s_.payroll.write(number_, r_);
            draw();
          }
          break;
        default:
          break;
      }
    }
  }

 private:
  // Makes record number the screen's paycheck, with its employee.
  void load(std::int64_t number, int mode, bool created) {
    number_ = number;
    r_ = s_.payroll.read(number);
    employee_ = r_.get(P::employee_record_number);
    e_ = s_.employees.read(employee_);
    name_ = e_.display_name();
    periods_ = employee_pay_periods(e_.get(E::pay_frequency), s_.start.company_pay_periods);
    b_.pay_periods = periods_;
    mode_ = mode;
    created_ = created;
    saved_ = mode == entry_mode::modify || !created;
    computed_ = false;
    // The new paycheck of Process Payroll sees the year as the pass found
    // it; a stored one sees it without itself.
    ytd_ = created && s_.mode != entry_mode::modify
               ? s_.ytd.of(employee_)
               : year_to_date_except(s_.payroll, employee_, b_.payroll_date, number);
  }

  void draw() {
    draw_entry_labels(ui_, b_, mode_, name_, periods_);
    draw_values();
  }

  void draw_values() {
    for (int f = 1; f <= field_count; ++f) show_field(f);
    draw_summary(ui_, b_, with_summary(r_));
  }

  void show_field(int f) {
    const EntryField& field = entry_field(f);
    btrt::text_at(ui_, field_text(r_, f), field.row, field.col, b_.colours.value_colour);
  }

  // Takes the typed text into the record; false when the field is to be
  // edited again (text is then what it shows).
  bool store(int f, std::string& text) {
    const EntryField& field = entry_field(f);
    const double value = btrt::text_value(text);
    switch (field.kind) {
      case K::number:
        r_.set(field.value, static_cast<float>(value));
        return true;
      case K::check_number:
        if (value < 0 || value > highest_check_number) {
          message_.show("Invalid Check Number (0 - 32099).", field.col, b_.colours.alert_colour);
          return false;
        }
        r_.set(field.value, static_cast<float>(value));
        return true;
      case K::weeks:
        r_.set(field.value, static_cast<float>(std::nearbyint(value)));  // halves to even
        return true;
      case K::date: {
        if (value == 0) return true;  // the date stays as it was
        const std::string date = btrt::normalise_date(btrt::trim_right(text));
        if (date.empty()) {
          message_.show("Invalid Date.", field.col, b_.colours.alert_colour);
          return false;
        }
        r_.set(P::check_date, date);
        return true;
      }
      case K::state: {
        const std::string code = btrt::state_code_check(btrt::trim_right(text));
        if (code == "ER") {
          message_.show("Invalid State Code.", field.col, b_.colours.alert_colour);
          return false;
        }
        r_.set(P::state_code, code);
        return true;
      }
      case K::delete_box:
        return true;
    }
    return true;
  }

  // A question over the screen as it stands now, not over an earlier box.
  int ask(const std::vector<std::string>& lines) {
    draw();
    return message_box(ui_, lines);
  }

  void write_durably() {
    s_.payroll.write(number_, r_);
    s_.payroll.sync();
  }

  // Enter in a pay field: the pay into the record, then the computation.
  void compute() {
    // The summed pay is on the disk before the taxes are computed.
    compute_entered_paycheck(
        r_, e_, b_, ytd_, mode_, periods_,
        [](const PayrollRecord& r, void* self) {
          auto* screen = static_cast<EntryScreen*>(self);
          screen->s_.payroll.write(screen->number_, r);
        },
        this);
    s_.payroll.write(number_, r_);
    computed_ = true;
  }

  // PgUp and PgDn in field 1: the next (step 1) or previous (step -1)
  // paycheck of an active employee, the deleted ones passed over. The one
  // left is written as it stands when it was changed, so nothing typed is
  // lost; from now on it is a stored paycheck like any other.
  bool move(int step) {
    const std::int64_t count = s_.payroll.count();
    for (std::int64_t n = number_ + step; n >= 1 && n <= count; n += step) {
      const PayrollRecord r = s_.payroll.read(n);
      const int e = r.get(P::employee_record_number);
      if (r.is_deleted() || e < 1 || e > s_.employee_count) continue;
      if (s_.employees.read(e).get(E::status) != "1") continue;
      if (!(s_.payroll.read(number_) == r_)) {
        r_ = with_summary(r_);
        write_durably();
      }
      if (created_ && s_.mode != entry_mode::modify) s_.ytd.set_mark(employee_);
      const int mode = s_.mode == entry_mode::modify                       ? entry_mode::modify
                       : s_.employees.read(e).get(E::pay_frequency) == 360 ? entry_mode::process_360
                                                                           : entry_mode::process;
      load(n, mode, false);
      return true;
    }
    return false;
  }

  // Esc or F2. Answers false when the user goes back to the screen.
  bool leave(bool save) {
    if (save) saved_ = true;
    PayrollRecord summary = with_summary(r_);
    const double hours = static_cast<double>(r_.get(P::regular_hours)) + r_.get(P::overtime_hours);
    if (hours > 0 && summary.get(P::gross_pay) / hours < b_.minimum_wage) {
      if (ask({"Compute gross pay divided by total hours",
               "is less than minimum wage.  Press <Esc>ape  ",
               "to exit or any other key to modify...."}) != key::esc)
        return false;
    }
    if (r_.get(P::advance_tips) > r_.get(P::tips)) {
      if (ask({"Advance tips exceed tips earned. ", "Press <Esc>ape to exit or any",
               "other key to modify tips...."}) != key::esc)
        return false;
    }
    r_ = summary;
    write_durably();
    if (!computed_) {
      if (ask({"Warning, you did not press <ENTER>", "in the compute box to compute taxes.  ",
               "Press <Esc>ape now to exit or any", "other key to compute taxes...."}) != key::esc)
        return false;
    }
    if (mode_ == entry_mode::modify) saved_ = true;
    while (!saved_) {
      const int k = ask({"Record has not been saved.  ", "Press <F2> now to save or",
                         "press <Esc>ape to exit...."});
      if (k == key::f2) {
        saved_ = true;
      } else if (k == key::esc) {
        const int sure =
            ask({"Are you sure you want to exit without", "saving this record?  <Esc>ape to exit  ",
                 "or press <F2> to save....  "});
        if (sure == key::esc) {
          r_.mark_deleted(PayrollRecord::deleted_on_screen);
          write_durably();
          return true;
        }
        if (sure == key::f2) saved_ = true;
      }
    }
    const int k =
        ask({"Press <F10> to print stub  ", "on plain paper or any", "other key to continue...."});
    if (k == key::f10) print_stub(s_.ctx, s_.payroll, number_, s_.employees);
    if (mode_ != entry_mode::modify) s_.ytd.set_mark(employee_);
    return true;
  }

  EntrySession& s_;
  btrt::Ui& ui_;
  SharedBlock& b_;
  RowMessage message_;
  std::int64_t number_ = 0;
  PayrollRecord r_;
  int employee_ = 0;
  EmployeeRecord e_;
  std::string name_;
  std::int16_t periods_ = 52;
  int mode_ = entry_mode::process;
  bool created_ = false;
  bool saved_ = false;
  bool computed_ = false;
  YearToDate ytd_;
};

}  // namespace

void run_entry_screen(EntrySession& s, std::int64_t number, int mode, bool created) {
  EntryScreen(s, number, mode, created).run();
}

}  // namespace bt::btcp
