// Payroll export. Amounts go out rounded to cents as every report shows
// them; hours, pieces, rates, weeks and check numbers as they are stored.
#include "pay/chores/payroll_export.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>

#include "btrt/file.h"
#include "btrt/in_order.h"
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
  std::size_t offset = 0;  // of the field in the record
  std::size_t width = 0;   // of a text field
};

// At most a cell's bytes: a single's fixed text runs to 39 digits, a sign,
// a point and the cents; a text of the PC set takes three bytes a character
// in UTF-8, an apostrophe and two quotes.
constexpr std::size_t longest_number = 64;

std::size_t longest_cell(const CellPlan& c) {
  return c.kind == CellPlan::Kind::text ? 3 * c.width + 3 : longest_number;
}

std::vector<CellPlan> plan_of(const std::vector<Column>& columns) {
  std::vector<CellPlan> plan;
  for (const auto& c : columns) {
    CellPlan p{CellPlan::Kind::text};
    if (std::holds_alternative<std::monostate>(c.field)) {
      p.kind = CellPlan::Kind::number;
    } else if (const auto* f = std::get_if<SingleField>(&c.field)) {
      p.kind = is_measure(c) ? CellPlan::Kind::measure : CellPlan::Kind::money;
      p.offset = f->offset;
    } else if (const auto* f = std::get_if<Int16Field>(&c.field)) {
      p.kind = CellPlan::Kind::whole;
      p.offset = f->offset;
    } else {
      const auto& t = std::get<TextField>(c.field);
      p.offset = t.offset;
      p.width = t.width;
    }
    plan.push_back(p);
  }
  return plan;
}

// The text of a single, remembered by its bits: a paycheck's amounts
// repeat from week to week, and the one cents rounding works from the
// decimal text of each value, the dearest step of the export. What a slot
// holds is what the formatting gave, so the bytes are the same either way;
// a text too long for a slot is formatted each time.
template <std::size_t (*format)(char*, char*, float)>
class SingleTexts {
 public:
  SingleTexts() {
    Slot zero;
    zero.size = static_cast<std::uint8_t>(format(zero.text, zero.text + sizeof zero.text, 0.0f));
    slots_.assign(std::size_t{1} << slot_bits, zero);
  }

  // Writes the text at out, which has room for longest_number bytes.
  char* append(char* out, float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    Slot& s = slots_[(bits * 2654435761u) >> (32 - slot_bits)];
    if (s.bits != bits) {
      char buf[longest_number];
      const std::size_t n = format(buf, buf + sizeof buf, v);
      if (n > sizeof s.text) {
        std::memcpy(out, buf, n);
        return out + n;
      }
      s.bits = bits;
      s.size = static_cast<std::uint8_t>(n);
      std::memcpy(s.text, buf, n);
    }
    // The whole slot in one copy: the bytes past the text are overwritten next.
    std::memcpy(out, s.text, sizeof s.text);
    return out + s.size;
  }

 private:
  static constexpr int slot_bits = 14;
  struct Slot {
    std::uint32_t bits = 0;
    std::uint8_t size = 0;
    char text[27] = {};
  };
  std::vector<Slot> slots_;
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

// A stored text as value_text and csv_field give it. A text of printable
// ASCII alone is its own UTF-8 and is written here; any other byte goes the
// long way.
char* append_text(char* out, const std::uint8_t* bytes, std::size_t width) {
  std::size_t n = width;
  while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == 0)) --n;
  if (n == 0) return out;
  bool plain = true, quotes = false;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t c = bytes[i];
    plain &= c >= 0x20 && c < 0x7F;
    quotes |= c == ',' || c == '"';
  }
  if (!plain) {
    const std::string cell =
        csv_field(value_text(Value{std::string(reinterpret_cast<const char*>(bytes), width)}));
    std::memcpy(out, cell.data(), cell.size());
    return out + cell.size();
  }
  const std::uint8_t f = bytes[0];
  const bool guard = f == '=' || f == '+' || f == '-' || f == '@' || f == '\'';
  quotes |= !guard && bytes[0] == ' ';
  if (quotes) *out++ = '"';
  if (guard) *out++ = '\'';
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] == '"') *out++ = '"';
    *out++ = static_cast<char>(bytes[i]);
  }
  if (quotes) *out++ = '"';
  return out;
}

char* append_whole(char* out, std::int64_t v) {
  return std::to_chars(out, out + longest_number, v).ptr;
}

float single_at(const P& r, std::size_t offset) {
  // NaN and infinity count as 0, as every program shows them.
  return r.get(SingleField{offset});
}

// A run of the payroll file's records on its way out: which records, then
// the lines of the paychecks among them that the period wants.
struct Batch {
  static constexpr std::int64_t records_at_most = 2048;
  std::int64_t first = 0, last = 0;  // record numbers
  std::vector<char> text;
  std::size_t used = 0;  // bytes of text
  std::int64_t rows = 0;
};

// Formats the lines of a batch, each cell straight into the text: the same
// bytes as exact_text, cents_text and value_text give, with no text of its
// own for each of the millions of cells. Numbers never need quotes. Each
// formatter reads its batches' records itself, through a file of its own.
class LineFormatter {
 public:
  LineFormatter(const std::vector<CellPlan>& plan, const std::string& payroll,
                const PassScope& scope)
      : plan_(plan),
        payroll_(btrt::File::open(payroll, btrt::File::Mode::read_only)),
        scope_(scope) {
    for (const auto& c : plan) longest_line_ += longest_cell(c) + 1;
  }

  void format(Batch& b) {
    b.used = 0;
    b.rows = 0;
    scope_.first_record = b.first;
    scope_.last_record = b.last;
    period_pass(payroll_, scope_, [&](std::int64_t n, const P& r) {
      // Room for the longest line and the whole-slot copy past its end.
      if (b.text.size() < b.used + longest_line_ + longest_number)
        b.text.resize(std::max(2 * b.text.size(), b.used + longest_line_ + longest_number));
      b.used = static_cast<std::size_t>(line(b.text.data() + b.used, n, r) - b.text.data());
      ++b.rows;
    });
  }

 private:
  char* line(char* o, std::int64_t number, const P& r) {
    for (const auto& c : plan_) {
      switch (c.kind) {
        case CellPlan::Kind::number:
          o = append_whole(o, number);
          break;
        case CellPlan::Kind::measure:
          o = measures_.append(o, single_at(r, c.offset));
          break;
        case CellPlan::Kind::money:
          o = money_.append(o, single_at(r, c.offset));
          break;
        case CellPlan::Kind::whole:
          o = append_whole(o, r.get(Int16Field{c.offset}));
          break;
        case CellPlan::Kind::text:
          o = append_text(o, r.bytes.data() + c.offset, c.width);
          break;
      }
      *o++ = ',';
    }
    o[-1] = '\n';
    return o;
  }

  const std::vector<CellPlan>& plan_;
  btrt::File payroll_;
  PassScope scope_;
  std::size_t longest_line_ = 1;
  SingleTexts<money_chars> money_;
  SingleTexts<measure_chars> measures_;
};

// A few helper threads read and format the batches, each a run of records
// of its own; this thread only writes them, in the order of the file, so
// that neither the reading nor the formatting of tens of millions of cells
// is added to the writing. Without helpers (one processor) this thread
// formats each batch itself. Answers how many lines it wrote.
std::int64_t export_lines(const std::vector<CellPlan>& plan, const std::string& payroll,
                          const PassScope& scope, std::int64_t count, OutputFile& out) {
  btrt::InOrder<Batch, LineFormatter> lines(
      3, [&] { return std::make_unique<LineFormatter>(plan, payroll, scope); },
      [](LineFormatter& f, Batch& b) { f.format(b); });
  std::int64_t rows = 0;
  auto write = [&](const Batch& b) {
    out.write(std::string_view(b.text.data(), b.used));
    rows += b.rows;
  };
  for (std::int64_t next = 1; next <= count;) {
    Batch& b = lines.to_fill(write);
    b.first = next;
    b.last = std::min(count, next + Batch::records_at_most - 1);
    next = b.last + 1;
    // Written only when the ring is full, one batch at a time, so that the
    // helpers always have the rest of the ring to work on meanwhile.
    lines.hand_on();
  }
  lines.take_all(write);
  return rows;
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
  // A payroll file that does not exist yet holds no paychecks.
  if (btrt::file_exists(files.payroll)) {
    const std::int64_t count = record_count(
        btrt::File::open(files.payroll, btrt::File::Mode::read_only).length(), P::size);
    const std::vector<CellPlan> plan = plan_of(columns);
    written = export_lines(plan, files.payroll, scope, count, out);
  }
  out.commit();
  return written;
}

}  // namespace bt::pay
