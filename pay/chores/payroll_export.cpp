// Payroll export. Amounts go out rounded to cents as every report shows
// them; hours, pieces, rates, weeks and check numbers as they are stored.
#include "pay/chores/payroll_export.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "btrt/file.h"
#include "btrt/util.h"
#include "pay/chores/csv.h"
#include "shared/payroll_record.h"

namespace bt::pay {
namespace {

using P = PayrollRecord;

// The singles that are not money.
bool is_measure(const Column& c) {
  static const std::vector<std::string> names = {"regular_hours", "overtime_hours", "pieces",
                                                 "regular_rate",  "overtime_rate",  "piece_rate",
                                                 "weeks_worked",  "check_number"};
  return std::find(names.begin(), names.end(), c.name) != names.end();
}

// How each column's cell is written, decided once for the export rather
// than once a cell.
struct CellPlan {
  enum class Kind { number, measure, money, whole, text } kind;
  Field field;
};

std::vector<CellPlan> plan_of(const std::vector<Column>& columns) {
  std::vector<CellPlan> plan;
  for (const auto& c : columns) {
    CellPlan::Kind k = CellPlan::Kind::text;
    if (std::holds_alternative<std::monostate>(c.field))
      k = CellPlan::Kind::number;
    else if (std::holds_alternative<SingleField>(c.field))
      k = is_measure(c) ? CellPlan::Kind::measure : CellPlan::Kind::money;
    else if (std::holds_alternative<Int16Field>(c.field))
      k = CellPlan::Kind::whole;
    plan.push_back({k, c.field});
  }
  return plan;
}

// The text of a single, remembered by its bits: a paycheck's amounts
// repeat from week to week, and the one cents rounding works from the
// decimal text of each value, the dearest step of the export. What a slot
// holds is what the formatting gave, so the bytes are the same either way.
class SingleTexts {
 public:
  template <typename Format>
  void append(std::string& line, float v, Format&& format) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    Slot& s = slots_[(bits * 2654435761u) >> (32 - slot_bits)];
    if (!s.used || s.bits != bits) {
      char buf[sizeof s.text];
      const std::size_t n = format(buf, buf + sizeof buf, v);
      s.used = true;
      s.bits = bits;
      s.size = static_cast<std::uint8_t>(n);
      std::memcpy(s.text, buf, n);
    }
    line.append(s.text, s.size);
  }

 private:
  static constexpr int slot_bits = 12;
  struct Slot {
    std::uint32_t bits = 0;
    bool used = false;
    std::uint8_t size = 0;
    char text[58];
  };
  std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << slot_bits);
};

std::size_t money_chars(char* first, char* last, float v) {
  if (v == 0) {
    std::memcpy(first, "0.00", 4);
    return 4;
  }
  return static_cast<std::size_t>(
      std::to_chars(first, last, btrt::round_cents(v), std::chars_format::fixed, 2).ptr - first);
}

std::size_t measure_chars(char* first, char* last, float v) {
  return static_cast<std::size_t>(std::to_chars(first, last, v, std::chars_format::fixed).ptr -
                                  first);
}

template <typename... A>
void append_chars(std::string& line, A... a) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, a...);
  line.append(buf, res.ptr);
}

// The record's line, each cell formatted straight into it: the same text
// as exact_text, cents_text and value_text give, with no text of its own
// for each of the millions of cells. Numbers never need quotes.
void append_line(std::string& line, const std::vector<CellPlan>& plan, const P& r,
                 std::int64_t number, SingleTexts& money, SingleTexts& measures) {
  bool first = true;
  for (const auto& c : plan) {
    if (!first) line += ',';
    first = false;
    switch (c.kind) {
      case CellPlan::Kind::number:
        append_chars(line, number);
        break;
      case CellPlan::Kind::measure:
        // NaN and infinity count as 0, as every program shows them.
        measures.append(line, r.get(std::get<SingleField>(c.field)), measure_chars);
        break;
      case CellPlan::Kind::money:
        money.append(line, r.get(std::get<SingleField>(c.field)), money_chars);
        break;
      case CellPlan::Kind::whole:
        append_chars(line, static_cast<int>(r.get(std::get<Int16Field>(c.field))));
        break;
      case CellPlan::Kind::text:
        line += csv_field(value_text(field_value(r, c.field)));
        break;
    }
  }
  line += '\n';
}

}  // namespace

// Only exported: the checks are never asked.
const std::vector<Column>& payroll_columns() {
  static const std::vector<Column> columns = {
      Column{"record_number", std::monostate{}, text()},
      BT_COLUMN(P, employee_record_number, text()),
      BT_COLUMN(P, check_date, text()),
      BT_COLUMN(P, social_security_number, text()),
      BT_COLUMN(P, check_written, text()),
      BT_COLUMN(P, reserved_flag1, text()),
      BT_COLUMN(P, reserved_flag2, text()),
      BT_COLUMN(P, regular_hours, text()),
      BT_COLUMN(P, overtime_hours, text()),
      BT_COLUMN(P, pieces, text()),
      BT_COLUMN(P, regular_rate, text()),
      BT_COLUMN(P, overtime_rate, text()),
      BT_COLUMN(P, piece_rate, text()),
      BT_COLUMN(P, salary, text()),
      BT_COLUMN(P, tips, text()),
      BT_COLUMN(P, other_earnings1, text()),
      BT_COLUMN(P, other_earnings2, text()),
      BT_COLUMN(P, non_taxable_pay, text()),
      BT_COLUMN(P, medicare_withheld, text()),
      BT_COLUMN(P, tips_copy, text()),
      BT_COLUMN(P, federal_tax, text()),
      BT_COLUMN(P, state_tax, text()),
      BT_COLUMN(P, social_security_withheld, text()),
      BT_COLUMN(P, employee_sdi, text()),
      BT_COLUMN(P, local_tax, text()),
      BT_COLUMN(P, employee_ui, text()),
      BT_COLUMN(P, advance_eic, text()),
      BT_COLUMN(P, deduction1, text()),
      BT_COLUMN(P, deduction2, text()),
      BT_COLUMN(P, deduction3, text()),
      BT_COLUMN(P, deduction4, text()),
      BT_COLUMN(P, deduction5, text()),
      BT_COLUMN(P, deduction6, text()),
      BT_COLUMN(P, advance_wages, text()),
      BT_COLUMN(P, advance_tips, text()),
      BT_COLUMN(P, cafeteria_plan, text()),
      BT_COLUMN(P, k401_plan, text()),
      BT_COLUMN(P, fringe_benefits, text()),
      BT_COLUMN(P, weeks_worked, text()),
      BT_COLUMN(P, check_number, text()),
      BT_COLUMN(P, meals_furnished, text()),
      BT_COLUMN(P, state_code, text()),
      BT_COLUMN(P, gross_pay, text()),
      BT_COLUMN(P, regular_pay, text()),
      BT_COLUMN(P, overtime_pay, text()),
      BT_COLUMN(P, piece_pay, text()),
      BT_COLUMN(P, total_taxes, text()),
      BT_COLUMN(P, total_deductions, text()),
      BT_COLUMN(P, net_pay, text()),
      BT_COLUMN(P, pay_periods, text()),
      BT_COLUMN(P, reserved_text, text()),
  };
  return columns;
}

std::int64_t export_payroll(const CompanyFiles& files, const PayrollPeriod& period,
                            OutputFile& out) {
  const auto& columns = payroll_columns();
  std::vector<std::string> cells;
  for (const auto& c : columns) cells.push_back(c.name);
  out.write(csv_line(cells));

  PassScope scope{Period{period.kind, period.date, period.number}};
  scope.deleted = period.include_deleted;
  scope.no_employee = true;
  std::int64_t written = 0;
  const std::vector<CellPlan> plan = plan_of(columns);
  std::string line;
  SingleTexts money, measures;
  period_pass(files.payroll, scope, [&](std::int64_t n, const P& r) {
    line.clear();
    append_line(line, plan, r, n, money, measures);
    out.write(line);
    ++written;
  });
  out.commit();
  return written;
}

}  // namespace bt::pay
