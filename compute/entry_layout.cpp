// The entry screen's layout and movement rules.
#include "compute/entry_layout.h"

#include <cstdlib>
#include <string>

#include "btrt/screen.h"
#include "btrt/util.h"
#include "compute/paycheck.h"
#include "shared/format_pattern.h"

namespace bt::btcp {
namespace {

using P = PayrollRecord;
using K = FieldKind;

// Numbers the entry screen's fields 1 to 36 down three columns and derives both movement and
// drawing from that numbering. The table gives each field its place, kind and record value; the
// movement functions walk or search a column through stops_at, which decides by entry mode what
// may be landed on. Drawing is split: the labels clear the screen first, so field values and
// summary have to be drawn after them. Nothing here changes the record or keeps state between
// calls.
constexpr int left_column_last = 16;
constexpr int middle_column_last = 26;

// Expects f from 1 to 36; whatever lies above 26 counts as the right column.
int column_of(int f) {
  return f <= left_column_last ? 0 : f <= middle_column_last ? 1 : 2;
}
int first_of(int column) {
  return column == 0 ? 1 : column == 1 ? 17 : 27;
}
// These bounds repeat the column limits above and the order of entry_fields, so a field added or
// moved means changing them together, along with the numbers in stops_at.
int last_of(int column) {
  return column == 0 ? 16 : column == 1 ? 26 : 36;
}

// The stopping field of column nearest to row; the upper one of two as near.
int nearest_in(int column, int row, int mode) {
  // 0 can stand for "none found" because field numbers start at 1; field_right and field_left then
  // stay where they are.
  int best = 0;
  for (int f = first_of(column); f <= last_of(column); ++f) {
    if (!stops_at(f, mode)) continue;
    // The strict comparison keeps the earlier, upper field on a tie: from Salary (row 8) in modify
    // mode, field 19 on row 7 and field 20 on row 9 are both one row away, and 19 wins.
    if (best == 0 || std::abs(entry_field(f).row - row) < std::abs(entry_field(best).row - row))
      best = f;
  }
  return best;
}

std::string right_aligned(const std::string& text, int width) {
  // Text too long loses its end, not its start. Returning here also keeps the unsigned subtraction
  // below from wrapping around.
  if (static_cast<int>(text.size()) >= width)
    return text.substr(0, static_cast<std::size_t>(width));
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// A user-named caption with its colon, right-aligned to end at column end.
void caption_ending_at(btrt::Ui& ui, const std::string& name, int row, int end, int colour) {
  std::string text = name.substr(0, static_cast<std::size_t>(btrt::trimmed_length(name))) + ":";
  // An overlong caption is cut at its front, so the colon survives and the text starts no further
  // left than column 1.
  if (static_cast<int>(text.size()) > end)
    text = text.substr(text.size() - static_cast<std::size_t>(end));
  // With end 18, "Bonus:" has 6 characters and starts at column 13, filling 13 to 18.
  btrt::text_at(ui, text, row, end - static_cast<int>(text.size()) + 1, colour);
}

const FormatPattern summary_pattern("######.##");

}  // namespace

// Position in the table is the field number less one, and rows must increase within a column
// because up and down step by number. Entries with an empty value have no number to show, so
// field_text handles their kinds separately.
const std::array<EntryField, field_count> entry_fields{{
    {5, 20, 9, K::number, P::regular_hours},
    {6, 20, 9, K::number, P::overtime_hours},
    {7, 20, 9, K::number, P::pieces},
    {8, 20, 9, K::number, P::salary},
    {9, 20, 9, K::number, P::other_earnings1},
    {10, 20, 9, K::number, P::other_earnings2},
    {11, 20, 9, K::number, P::tips},
    {12, 20, 9, K::number, P::non_taxable_pay},
    {13, 20, 9, K::number, P::fringe_benefits},
    {14, 20, 9, K::number, P::meals_furnished},
    {16, 20, 9, K::number, P::cafeteria_plan},
    {17, 20, 9, K::number, P::k401_plan},
    {20, 20, 5, K::check_number, P::check_number},
    {21, 20, 10, K::date, {}},
    {22, 20, 5, K::weeks, P::weeks_worked},
    {23, 20, 2, K::state, {}},
    {5, 38, 9, K::number, P::regular_rate},
    {6, 38, 9, K::number, P::overtime_rate},
    {7, 38, 9, K::number, P::piece_rate},
    {9, 45, 9, K::number, P::federal_tax},
    {10, 45, 9, K::number, P::social_security_withheld},
    {11, 45, 9, K::number, P::medicare_withheld},
    {12, 45, 9, K::number, P::state_tax},
    {13, 45, 9, K::number, P::local_tax},
    {14, 45, 9, K::number, P::employee_sdi},
    {15, 45, 9, K::number, P::employee_ui},
    {5, 70, 9, K::number, P::deduction1},
    {6, 70, 9, K::number, P::deduction2},
    {7, 70, 9, K::number, P::deduction3},
    {8, 70, 9, K::number, P::deduction4},
    {9, 70, 9, K::number, P::deduction5},
    {10, 70, 9, K::number, P::deduction6},
    {13, 70, 9, K::number, P::advance_wages},
    {14, 70, 9, K::number, P::advance_tips},
    {15, 70, 9, K::number, P::advance_eic},
    {23, 77, 1, K::delete_box, {}},
}};

bool stops_at(int f, int mode) {
  if (f < 1 || f > field_count) return false;
  // Just the process mode skips fields; process_360 and modify stop at all 36.
  if (mode != entry_mode::process) return true;
  // A new paycheck took these from the employee record.
  return !((f >= 11 && f <= 12) || (f >= 14 && f <= 19) || (f >= 27 && f <= 30) || f == 35);
}

// Searches below f, then wraps to the column's top. In process mode field 13 leads to 1, as 14 to
// 16 are skipped; f itself comes back when the column has no other stop.
int field_below(int f, int mode) {
  const int c = column_of(f);
  for (int g = f + 1; g <= last_of(c); ++g)
    if (stops_at(g, mode)) return g;
  for (int g = first_of(c); g < f; ++g)
    if (stops_at(g, mode)) return g;
  return f;
}

// Mirror of field_below: in process mode field 20 wraps to 26, because the rates above it are
// skipped.
int field_above(int f, int mode) {
  const int c = column_of(f);
  for (int g = f - 1; g >= first_of(c); --g)
    if (stops_at(g, mode)) return g;
  for (int g = last_of(c); g > f; --g)
    if (stops_at(g, mode)) return g;
  return f;
}

// The column wraps from right to left. From the delete box (row 23) in process mode this gives
// field 13 on row 20, the lowest stop on the left.
int field_right(int f, int mode) {
  const int g = nearest_in((column_of(f) + 1) % 3, entry_field(f).row, mode);
  return g ? g : f;
}

// Adding 2 modulo 3 steps one column back without going negative.
int field_left(int f, int mode) {
  const int g = nearest_in((column_of(f) + 2) % 3, entry_field(f).row, mode);
  return g ? g : f;
}

// Padding to the full width lets a shorter value overwrite the longer one drawn before it.
std::string field_text(const PayrollRecord& r, int f) {
  const EntryField& e = entry_field(f);
  switch (e.kind) {
    case K::date:
      return right_aligned(btrt::trim_right(r.get(P::check_date)), e.width);
    case K::state:
      return right_aligned(btrt::trim_right(r.get(P::state_code)), e.width);
    case K::delete_box:
      return " ";
    default:
      return right_aligned(btrt::value_display_text(r.get(e.value)), e.width);
  }
}

void draw_entry_labels(btrt::Ui& ui, const SharedBlock& b, int mode, const std::string& name,
                       std::int16_t periods) {
  const auto& c = b.colours;
  const int t = c.text_colour;
  auto at = [&](std::string_view text, int row, int col) { btrt::text_at(ui, text, row, col, t); };
  ui.cls();
  at("<<< Enter Payroll >>>", 1, 30);
  at(mode == entry_mode::process ? "Screen C.1.2" : "Screen C.2.2", 1, 68);
  at("Employee: " + name, 3, 1);
  at(btrt::date_text(b.payroll_date), 3, 40);
  at(btrt::pay_frequency_text(periods), 3, 67);
  btrt::box(ui, c.box_colour, 1, t, 4, 1, 24, 80);

  // The rates sit in a corner of their own, closed by a bar and a line.
  const std::string bar(1, static_cast<char>(179));
  at("  Regular Hours:             Rate:           ", 5, 1);
  at(" Overtime Hours:             Rate:           ", 6, 1);
  at("         Pieces:             Rate:           ", 7, 1);
  for (int row = 5; row <= 7; ++row) at(bar, row, 47);
  at("         Salary:", 8, 1);
  // Seventeen characters from column 30 put the corner at column 47, under the bar and just past
  // the rate fields, which end at 46.
  at(std::string(17, static_cast<char>(196)) + static_cast<char>(217), 8, 30);
  caption_ending_at(ui, b.extra_pay_name1, 9, 18, t);
  caption_ending_at(ui, b.extra_pay_name2, 10, 18, t);
  at("           Tips:", 11, 1);
  at("    Non-taxable:", 12, 1);
  at("Fringe Benefits:", 13, 1);
  at("Meals Furnished:", 14, 1);
  at(" Cafeteria Plan:", 16, 1);
  at("    401(K) Plan:", 17, 1);
  at("   Check Number:", 20, 1);
  at("           Date:", 21, 1);
  at("   Weeks Worked:", 22, 1);
  at("          State:", 23, 1);

  at(" Federal Tax:", 9, 31);
  at("        FICA:", 10, 31);
  at("  Hosp. Ins.:", 11, 31);
  at("   State Tax:", 12, 31);
  at("   Local Tax:", 13, 31);
  at("Employee SDI:", 14, 31);
  at(" Employee UI:", 15, 31);

  const std::array<const std::string*, 6> deductions{&b.deduction_name1, &b.deduction_name2,
                                                     &b.deduction_name3, &b.deduction_name4,
                                                     &b.deduction_name5, &b.deduction_name6};
  // Rows 5 to 10 match fields 27 to 32, so the names must stay in deduction order.
  for (int k = 0; k < 6; ++k)
    caption_ending_at(ui, *deductions[static_cast<std::size_t>(k)], 5 + k, 68, t);
  const std::string rule(3, static_cast<char>(196));
  at(rule + " Advanced " + rule, 12, 63);
  at("Wages:", 13, 63);
  at(" Tips:", 14, 63);
  at("  EIC:", 15, 63);

  const std::string double_rule(19, static_cast<char>(205));
  // The frame is 49 characters wide, columns 31 to 79, just inside the box's right edge.
  at(std::string(1, static_cast<char>(213)) + double_rule + static_cast<char>(181) + "Summary" +
         static_cast<char>(198) + double_rule + static_cast<char>(184),
     17, 31);
  at("  Reg. Wages:", 18, 31);
  at("   OT. Wages:", 19, 31);
  at("  Piece Rate:", 20, 31);
  at("   Gross Pay:", 22, 31);
  at("     Net Pay:", 23, 31);
  at("Total -", 18, 58);
  at("      Taxes:", 19, 58);
  at(" Deductions:", 20, 58);
  at("<ENTER> to Delete ->", 23, 56);

  const std::string arrow(1, static_cast<char>(24));
  at(arrow + " Press <ENTER> to Compute " + arrow, 18, 2);
  // Redraws the word within the line above; column 11 depends on that line's exact wording and
  // start.
  btrt::text_at(ui, "ENTER", 18, 11, c.highlight_colour);

  btrt::key_help_line(
      ui, " Move:<Up><Dn><Tab> Edit:<Lt><Rt><Home><End><Ins><Del>    <F2>Save    <Esc>ape ");
}

// Expects a record whose totals are already worked out.
void draw_summary(btrt::Ui& ui, const SharedBlock& b, const PayrollRecord& r) {
  const int v = b.colours.value_colour;
  auto show = [&](double amount, int row, int col) {
    btrt::text_at(ui, summary_pattern(amount), row, col, v);
  };
  const double non_taxable = r.get(P::non_taxable_pay);
  show(r.get(P::regular_pay), 18, 45);
  show(r.get(P::overtime_pay), 19, 45);
  show(r.get(P::piece_pay), 20, 45);
  // Non-taxable pay is added for display only: gross 500 with 40 non-taxable shows 540.
  show(r.get(P::gross_pay) + non_taxable, 22, 45);
  show(r.get(P::net_pay) + non_taxable, 23, 45);
  show(r.get(P::total_taxes), 19, 70);
  show(r.get(P::total_deductions), 20, 70);
}

}  // namespace bt::btcp
