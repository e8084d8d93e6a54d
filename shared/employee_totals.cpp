#include "shared/employee_totals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "btrt/file.h"
#include "shared/part_rows.h"
#include "shared/tax_figures.h"

namespace bt {

inline void EmployeeSums::add_futa_quarter(const PayrollRecord& r) {
  using P = PayrollRecord;
  const auto v = [&r](SingleField f) { return static_cast<double>(r.get(f)); };
  if (const int q = tax::quarter_of_month(Period::month_of(r)); q > 0) {
    const double before = futa_payments();
    const double after = before + v(P::gross_pay) + v(P::fringe_benefits) - v(P::cafeteria_plan);
    futa_quarter_wages[static_cast<std::size_t>(q - 1)] +=
        tax::wage_under_base(before, after, tax::futa_wage_base);
  }
}

void EmployeeSums::add_futa(const PayrollRecord& r) {
  using P = PayrollRecord;
  add_futa_quarter(r);
  gross_pay += r.get(P::gross_pay);
  fringe_benefits += r.get(P::fringe_benefits);
  cafeteria_plan += r.get(P::cafeteria_plan);
  ++paychecks;
}

void EmployeeSums::add(const PayrollRecord& r) {
  using P = PayrollRecord;
  const auto v = [&r](SingleField f) { return static_cast<double>(r.get(f)); };
  add_futa_quarter(r);
  gross_pay += v(P::gross_pay);
  regular_pay += v(P::regular_pay);
  salary += v(P::salary);
  overtime_pay += v(P::overtime_pay);
  piece_pay += v(P::piece_pay);
  tips += v(P::tips);
  other_earnings1 += v(P::other_earnings1);
  other_earnings2 += v(P::other_earnings2);
  k401_plan += v(P::k401_plan);
  fringe_benefits += v(P::fringe_benefits);
  cafeteria_plan += v(P::cafeteria_plan);
  advance_eic += v(P::advance_eic);
  federal_tax += v(P::federal_tax);
  social_security_withheld += v(P::social_security_withheld);
  medicare_withheld += v(P::medicare_withheld);
  state_tax += v(P::state_tax);
  local_tax += v(P::local_tax);
  employee_sdi += v(P::employee_sdi);
  employee_ui += v(P::employee_ui);
  meals_furnished += v(P::meals_furnished);
  regular_hours += v(P::regular_hours);
  overtime_hours += v(P::overtime_hours);
  const SingleField deduction_fields[] = {P::deduction1, P::deduction2, P::deduction3,
                                          P::deduction4, P::deduction5, P::deduction6};
  for (std::size_t i = 0; i < 6; ++i) deductions[i] += v(deduction_fields[i]);
  advance_wages += v(P::advance_wages);
  advance_tips += v(P::advance_tips);
  non_taxable_pay += v(P::non_taxable_pay);
  net_pay += v(P::net_pay);
  ++paychecks;
}

EmployeeSums& EmployeeSums::operator+=(const EmployeeSums& o) {
  gross_pay += o.gross_pay;
  regular_pay += o.regular_pay;
  salary += o.salary;
  overtime_pay += o.overtime_pay;
  piece_pay += o.piece_pay;
  tips += o.tips;
  other_earnings1 += o.other_earnings1;
  other_earnings2 += o.other_earnings2;
  k401_plan += o.k401_plan;
  fringe_benefits += o.fringe_benefits;
  cafeteria_plan += o.cafeteria_plan;
  advance_eic += o.advance_eic;
  federal_tax += o.federal_tax;
  social_security_withheld += o.social_security_withheld;
  medicare_withheld += o.medicare_withheld;
  state_tax += o.state_tax;
  local_tax += o.local_tax;
  employee_sdi += o.employee_sdi;
  employee_ui += o.employee_ui;
  meals_furnished += o.meals_furnished;
  paychecks += o.paychecks;
  regular_hours += o.regular_hours;
  overtime_hours += o.overtime_hours;
  for (std::size_t k = 0; k < 6; ++k) deductions[k] += o.deductions[k];
  for (std::size_t q = 0; q < 4; ++q) futa_quarter_wages[q] += o.futa_quarter_wages[q];
  advance_wages += o.advance_wages;
  advance_tips += o.advance_tips;
  non_taxable_pay += o.non_taxable_pay;
  net_pay += o.net_pay;
  return *this;
}

SocialSecurityPay cap_at_base(double wages, double tips, double base) {
  if (wages > base) return {base, 0};
  if (wages + tips > base) return {wages, std::max(0.0, base - wages)};
  return {wages, tips};
}

SocialSecurityPay social_security_pay(const EmployeeSums& s, bool fica_exempt, double base) {
  if (fica_exempt) return {};
  return cap_at_base(s.ss_wages(), s.tips, base);
}

namespace {

using P = PayrollRecord;

// The sum a single of the record adds to; nullptr for a single no sum
// shows (the rates, the pieces, the copy of the tips, the weeks worked).
[[gnu::always_inline]] constexpr double* sum_of(EmployeeSums& s, std::size_t offset) {
  switch (offset) {
    case P::regular_hours.offset:
      return &s.regular_hours;
    case P::overtime_hours.offset:
      return &s.overtime_hours;
    case P::salary.offset:
      return &s.salary;
    case P::tips.offset:
      return &s.tips;
    case P::other_earnings1.offset:
      return &s.other_earnings1;
    case P::other_earnings2.offset:
      return &s.other_earnings2;
    case P::non_taxable_pay.offset:
      return &s.non_taxable_pay;
    case P::medicare_withheld.offset:
      return &s.medicare_withheld;
    case P::federal_tax.offset:
      return &s.federal_tax;
    case P::state_tax.offset:
      return &s.state_tax;
    case P::social_security_withheld.offset:
      return &s.social_security_withheld;
    case P::employee_sdi.offset:
      return &s.employee_sdi;
    case P::local_tax.offset:
      return &s.local_tax;
    case P::employee_ui.offset:
      return &s.employee_ui;
    case P::advance_eic.offset:
      return &s.advance_eic;
    case P::deduction1.offset:
      return &s.deductions[0];
    case P::deduction2.offset:
      return &s.deductions[1];
    case P::deduction3.offset:
      return &s.deductions[2];
    case P::deduction4.offset:
      return &s.deductions[3];
    case P::deduction5.offset:
      return &s.deductions[4];
    case P::deduction6.offset:
      return &s.deductions[5];
    case P::advance_wages.offset:
      return &s.advance_wages;
    case P::advance_tips.offset:
      return &s.advance_tips;
    case P::cafeteria_plan.offset:
      return &s.cafeteria_plan;
    case P::k401_plan.offset:
      return &s.k401_plan;
    case P::fringe_benefits.offset:
      return &s.fringe_benefits;
    case P::meals_furnished.offset:
      return &s.meals_furnished;
    case P::gross_pay.offset:
      return &s.gross_pay;
    case P::regular_pay.offset:
      return &s.regular_pay;
    case P::overtime_pay.offset:
      return &s.overtime_pay;
    case P::piece_pay.offset:
      return &s.piece_pay;
    case P::net_pay.offset:
      return &s.net_pay;
    default:
      return nullptr;
  }
}

// A row of kept sums: runs of four singles side by side in the record
// (added four at a time; a run may carry a single no sum shows), then
// singles one by one, then the four quarters' FUTA wages, then the count of
// paychecks, all doubles.
struct Shape {
  std::array<std::uint8_t, 9> quads{};
  std::size_t quad_count = 0;
  std::array<std::uint8_t, 8> singles{};
  std::size_t single_count = 0;
  bool futa = false;
  bool count = false;

  constexpr std::size_t singles_at() const { return 4 * quad_count; }
  constexpr std::size_t futa_at() const { return singles_at() + single_count; }
  constexpr std::size_t count_at() const { return futa_at() + (futa ? 4 : 0); }
  constexpr std::size_t width() const { return count_at() + (count ? 1 : 0); }
  // The slot of a record's single; width() when the row has none.
  constexpr std::size_t slot_of(SingleField f) const {
    for (std::size_t q = 0; q < quad_count; ++q)
      if (f.offset >= quads[q] && f.offset < quads[q] + 16u && (f.offset - quads[q]) % 4 == 0)
        return 4 * q + (f.offset - quads[q]) / 4;
    for (std::size_t i = 0; i < single_count; ++i)
      if (f.offset == singles[i]) return singles_at() + i;
    return width();
  }
};

constexpr std::uint8_t at(SingleField f) {
  return static_cast<std::uint8_t>(f.offset);
}

// Every sum: the record from the regular hours to the weeks worked as eight
// runs, the gross pay to the piece pay as one.
constexpr Shape all_shape{{26, 42, 58, 74, 90, 106, 122, 138, at(P::gross_pay)},
                          9,
                          {at(P::meals_furnished), at(P::net_pay)},
                          2,
                          true,
                          true};
constexpr Shape futa_shape{
    {}, 0, {at(P::gross_pay), at(P::fringe_benefits), at(P::cafeteria_plan)}, 3, true, true};
constexpr Shape forms_shape{{at(P::salary), at(P::gross_pay), at(P::medicare_withheld),
                             at(P::social_security_withheld), at(P::cafeteria_plan)},
                            5,
                            {at(P::advance_eic), at(P::meals_furnished)},
                            2};
constexpr Shape transmittal_shape{{at(P::salary), at(P::gross_pay), at(P::cafeteria_plan)},
                                  3,
                                  {at(P::advance_eic), at(P::federal_tax),
                                   at(P::social_security_withheld), at(P::medicare_withheld)},
                                  4};
constexpr Shape pay_shape{{at(P::salary), at(P::gross_pay)}, 2};
constexpr Shape hours_shape{{}, 0, {at(P::regular_hours), at(P::overtime_hours)}, 2};
constexpr Shape deductions_shape{{at(P::deduction1), at(P::deduction5)}, 2};
constexpr Shape taxes_shape{
    {},
    0,
    {at(P::federal_tax), at(P::social_security_withheld), at(P::medicare_withheld),
     at(P::state_tax), at(P::local_tax), at(P::employee_sdi), at(P::employee_ui)},
    7};
constexpr Shape other_shape{
    {at(P::advance_wages)},
    1,
    {at(P::fringe_benefits), at(P::meals_furnished), at(P::net_pay), at(P::non_taxable_pay)},
    4};

static_assert(all_shape.width() == 43);
static_assert(forms_shape.slot_of(P::federal_tax) < forms_shape.width());
static_assert(forms_shape.slot_of(P::employee_ui) < forms_shape.width());
static_assert(forms_shape.slot_of(P::other_earnings2) < forms_shape.width());
static_assert(transmittal_shape.width() == 16);
static_assert(pay_shape.slot_of(P::piece_pay) < pay_shape.width());
static_assert(deductions_shape.slot_of(P::advance_tips) < deductions_shape.width());
static_assert(other_shape.slot_of(P::k401_plan) < other_shape.width());

// Four singles at a time: the all-ones exponent of a NaN or infinity clears
// its lane to 0, then the four are widened to doubles and added. Each sum
// is still its paychecks' singles (NaN and infinity as 0) added in file
// order as doubles, as EmployeeSums::add adds them.
using Singles4 = std::uint32_t __attribute__((vector_size(16)));
using Floats4 = float __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));

// seen, when given, notes what is added (see SumsExactness).
inline void add_four(const std::uint8_t* bytes, double* sums, SumsExactness* seen) {
  Singles4 x;
  std::memcpy(&x, bytes, sizeof x);
  if constexpr (std::endian::native == std::endian::big)
    for (int k = 0; k < 4; ++k) x[k] = __builtin_bswap32(x[k]);
  x &= std::bit_cast<Singles4>((x & 0x7f800000u) != 0x7f800000u);
  if (seen) seen->note(x);
  Doubles4 d;
  std::memcpy(&d, sums, sizeof d);
  d += __builtin_convertvector(std::bit_cast<Floats4>(x), Doubles4);
  std::memcpy(sums, &d, sizeof d);
}

inline double single_of(const PayrollRecord& r, std::size_t offset) {
  return static_cast<double>(tax::single(r, SingleField{offset}));
}

// The FUTA shape's row from a paycheck's gross pay, fringe benefits and
// cafeteria plan (as tax::single() reads them), as add_row adds them.
inline void add_futa_row(double* row, int month, const float (&singles)[3]) {
  constexpr const Shape& S = futa_shape;
  static_assert(S.slot_of(P::gross_pay) == 0 && S.slot_of(P::fringe_benefits) == 1 &&
                S.slot_of(P::cafeteria_plan) == 2 && S.quad_count == 0 && S.count);
  const double g = singles[0], f = singles[1], c = singles[2];
  if (const int q = tax::quarter_of_month(month); q > 0) {
    const double before = row[0] + row[1] - row[2];
    const double after = before + g + f - c;
    row[S.futa_at() + static_cast<std::size_t>(q - 1)] +=
        tax::wage_under_base(before, after, tax::futa_wage_base);
  }
  row[0] += g;
  row[1] += f;
  row[2] += c;
  row[S.count_at()] += 1;
}

template <const Shape& S>
inline void add_row(double* row, const PayrollRecord& r, int month, SumsExactness* seen = nullptr) {
  if constexpr (&S == &futa_shape) {
    if (!seen) {
      add_futa_row(row, month,
                   {tax::single(r, P::gross_pay), tax::single(r, P::fringe_benefits),
                    tax::single(r, P::cafeteria_plan)});
      return;
    }
  }
  if constexpr (S.futa) {
    if (const int q = tax::quarter_of_month(month); q > 0) {
      // As EmployeeSums::futa_payments() and add_futa_quarter() have it.
      constexpr std::size_t gross = S.slot_of(P::gross_pay), fringe = S.slot_of(P::fringe_benefits),
                            cafeteria = S.slot_of(P::cafeteria_plan);
      static_assert(gross < S.width() && fringe < S.width() && cafeteria < S.width());
      const double before = row[gross] + row[fringe] - row[cafeteria];
      const double after = before + single_of(r, P::gross_pay.offset) +
                           single_of(r, P::fringe_benefits.offset) -
                           single_of(r, P::cafeteria_plan.offset);
      row[S.futa_at() + static_cast<std::size_t>(q - 1)] +=
          tax::wage_under_base(before, after, tax::futa_wage_base);
    }
  }
#pragma GCC unroll 9
  for (std::size_t q = 0; q < S.quad_count; ++q)
    add_four(r.bytes.data() + S.quads[q], row + 4 * q, seen);
#pragma GCC unroll 8
  for (std::size_t i = 0; i < S.single_count; ++i) {
    const float v = tax::single(r, SingleField{S.singles[i]});
    if (seen) seen->note(v);
    row[S.singles_at() + i] += static_cast<double>(v);
  }
  if constexpr (S.count) row[S.count_at()] += 1;
}

template <const Shape& S>
EmployeeSums sums_of(const double* row) {
  // Unrolled, each slot's sum is known when this is compiled.
  EmployeeSums s;
#pragma GCC unroll 9
  for (std::size_t q = 0; q < S.quad_count; ++q)
#pragma GCC unroll 4
    for (std::size_t k = 0; k < 4; ++k)
      if (double* sum = sum_of(s, S.quads[q] + 4 * k)) *sum = row[4 * q + k];
#pragma GCC unroll 8
  for (std::size_t i = 0; i < S.single_count; ++i)
    if (double* sum = sum_of(s, S.singles[i])) *sum = row[S.singles_at() + i];
  if constexpr (S.futa)
    for (std::size_t q = 0; q < 4; ++q) s.futa_quarter_wages[q] = row[S.futa_at() + q];
  if constexpr (S.count) s.paychecks = static_cast<int>(row[S.count_at()]);
  return s;
}

}  // namespace

struct EmployeeTotals::Layout {
  std::size_t width;
  EmployeeSums (*sums)(const double* row);
};

namespace {

template <const Shape& S>
constexpr EmployeeTotals::Layout layout_of{S.width(), sums_of<S>};

// PayrollRecord::month() with its stored "MM-" form read here, in the
// loop, rather than in a call a paycheck.
inline int month_in_place(const PayrollRecord& r) {
  const std::uint8_t* d = r.bytes.data() + P::check_date.offset;
  const unsigned tens = d[0] - unsigned{'0'}, ones = d[1] - unsigned{'0'};
  if (tens < 10 && ones < 10 && d[2] == '-') [[likely]]
    return static_cast<int>(tens * 10 + ones);
  return r.month();
}

template <const Shape& S>
bool pass(const std::string& payroll_path, const PassScope& scope, double* rows) {
  if constexpr (&S == &futa_shape) {
    // Each paycheck's FUTA wages depend on its employee's payments before
    // it, so the rows are added in file order here; what each paycheck adds
    // is read from it ahead of the adding.
    if (!btrt::file_exists(payroll_path)) return true;
    struct Paycheck {
      std::uint32_t row = 0;
      int month = 13;
      float singles[3] = {};
    };
    btrt::File payroll = btrt::File::open(payroll_path, btrt::File::Mode::read_only);
    return period_pass_prepared<Paycheck>(
        payroll, scope,
        [](const PayrollRecord& r, Paycheck& p) {
          p.month = month_in_place(r);
          p.row = static_cast<std::uint32_t>(r.get(PayrollRecord::employee_record_number) - 1) *
                  static_cast<std::uint32_t>(S.width());
          p.singles[0] = tax::single(r, P::gross_pay);
          p.singles[1] = tax::single(r, P::fringe_benefits);
          p.singles[2] = tax::single(r, P::cafeteria_plan);
        },
        [rows](std::int64_t, const PayrollRecord&, const Paycheck& p) {
          if (p.month < 13) add_futa_row(rows + p.row, p.month, p.singles);
        });
  }
  // Month values past 12 are no month of the year, whatever the period.
  return period_pass(payroll_path, scope, [rows](std::int64_t, const PayrollRecord& r) {
    const int month = month_in_place(r);
    if (month >= 13) return;
    const auto e = static_cast<std::size_t>(r.get(PayrollRecord::employee_record_number) - 1);
    add_row<S>(rows + e * S.width(), r, month);
  });
}

// The same pass cut into runs side by side (see period_pass_in_parts): run 0
// adds into rows, each other run into rows of its own, added to rows at the
// end. Answers false when the sums could not be told to be those of one
// pass (see SumsExactness), with rows as they were.
template <const Shape& S>
bool pass_in_parts(btrt::File& payroll, const PassScope& scope, std::size_t parts, double* rows,
                   std::size_t employees, bool& complete) {
  static_assert(!S.futa, "the FUTA wages of a paycheck depend on the paychecks before it");
  const std::size_t n = employees * S.width();
  PartRows<double> runs(parts, n, rows);
  complete = period_pass_in_parts(
      payroll, scope, parts, [&runs](std::size_t k, std::int64_t, const PayrollRecord& r) {
        const int month = month_in_place(r);
        if (month >= 13) return;
        const auto e = static_cast<std::size_t>(r.get(PayrollRecord::employee_record_number) - 1);
        add_row<S>(runs.rows(k) + e * S.width(), r, month, &runs[k].seen);
      });
  double largest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    runs.add_others(i, rows[i], [](double& into, double run) { into += run; });
    largest = std::max(largest, std::fabs(rows[i]));
  }
  if (runs.seen().exact(largest)) return true;
  std::fill(rows, rows + n, 0.0);
  return false;
}

}  // namespace

namespace {

// f.template operator()<shape>() with the shape of the kept sums.
template <typename F>
auto with_shape(SumsKept sums, F&& f) {
  switch (sums) {
    case SumsKept::futa:
      return f.template operator()<futa_shape>();
    case SumsKept::forms:
      return f.template operator()<forms_shape>();
    case SumsKept::transmittal:
      return f.template operator()<transmittal_shape>();
    case SumsKept::pay:
      return f.template operator()<pay_shape>();
    case SumsKept::hours:
      return f.template operator()<hours_shape>();
    case SumsKept::deductions:
      return f.template operator()<deductions_shape>();
    case SumsKept::taxes:
      return f.template operator()<taxes_shape>();
    case SumsKept::other:
      return f.template operator()<other_shape>();
    case SumsKept::all:
      break;
  }
  return f.template operator()<all_shape>();
}

}  // namespace

std::size_t employee_totals_row_bytes(SumsKept sums) {
  return with_shape(sums, []<const Shape & S>() { return S.width() * sizeof(double); });
}

EmployeeSums EmployeeTotals::of(std::int64_t employee) const {
  if (employee < 1 || employee > count_)
    throw std::out_of_range("no employee " + std::to_string(employee) + " in the totals");
  return layout_->sums(rows_.data() + static_cast<std::size_t>(employee - 1) * layout_->width);
}

EmployeeTotals employee_totals(const std::string& payroll_path, std::int64_t employee_count,
                               const TotalsScope& scope) {
  EmployeeTotals t;
  t.count_ = std::max<std::int64_t>(employee_count, 0);
  PassScope pass_scope(scope.period, employee_count);
  pass_scope.stop = scope.stop;
  with_shape(scope.sums, [&]<const Shape & S>() {
    t.layout_ = &layout_of<S>;
    t.rows_.assign(static_cast<std::size_t>(t.count_) * S.width(), 0.0);
    if constexpr (!S.futa) {
      // A large file in runs side by side, when their sums are one pass's.
      if (btrt::file_exists(payroll_path)) {
        btrt::File f = btrt::File::open(payroll_path, btrt::File::Mode::read_only);
        const std::size_t parts = pass_parts(record_count(f.length(), PayrollRecord::size));
        // A pass stopped on the way (Esc) is not made again: its totals are
        // partial either way, and marked so.
        if (parts > 1 && (pass_in_parts<S>(f, pass_scope, parts, t.rows_.data(),
                                           static_cast<std::size_t>(t.count_), t.complete) ||
                          !t.complete))
          return;
      }
    }
    t.complete = pass<S>(payroll_path, pass_scope, t.rows_.data());
  });
  return t;
}

}  // namespace bt
