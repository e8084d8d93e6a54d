#include "shared/employee_totals.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// The pass adds up a paycheck's singles as two runs of the record, 32 from
// the regular hours to the weeks worked and 4 from the gross pay to the
// piece pay (those no sum shows as well), into one row of doubles per employee: a
// few wide loads and adds a paycheck instead of thirty separate ones. Each
// sum is still its paychecks' singles (NaN and infinity as 0) added in file
// order as doubles, as EmployeeSums::add adds them.
constexpr std::size_t first_run = PayrollRecord::regular_hours.offset;
constexpr std::size_t second_run = PayrollRecord::gross_pay.offset;

struct SumsRow {
  std::array<double, 32> first{};
  std::array<double, 4> second{};
  double net_pay = 0;
  double meals_furnished = 0;
  std::array<double, 4> futa_quarter_wages{};
  int paychecks = 0;

  static constexpr std::size_t in_first(SingleField f) { return (f.offset - first_run) / 4; }
  static constexpr std::size_t in_second(SingleField f) { return (f.offset - second_run) / 4; }
  double of(SingleField f) const {
    return f.offset >= second_run ? second[in_second(f)] : first[in_first(f)];
  }
};
static_assert(PayrollRecord::weeks_worked.offset == first_run + 31 * 4);
static_assert(PayrollRecord::piece_pay.offset == second_run + 3 * 4);

// Four singles at a time: the all-ones exponent of a NaN or infinity clears
// its lane to 0, then the four are widened to doubles and added.
using Singles4 = std::uint32_t __attribute__((vector_size(16)));
using Floats4 = float __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));

template <std::size_t N>
inline void add_run(const std::uint8_t* bytes, std::array<double, N>& sums) {
  static_assert(N % 4 == 0);
#pragma GCC unroll 8
  for (std::size_t i = 0; i < N; i += 4) {
    Singles4 x;
    std::memcpy(&x, bytes + 4 * i, sizeof x);
    if constexpr (std::endian::native == std::endian::big)
      for (int k = 0; k < 4; ++k) x[k] = __builtin_bswap32(x[k]);
    x &= std::bit_cast<Singles4>((x & 0x7f800000u) != 0x7f800000u);
    Doubles4 d;
    std::memcpy(&d, sums.data() + i, sizeof d);
    d += __builtin_convertvector(std::bit_cast<Floats4>(x), Doubles4);
    std::memcpy(sums.data() + i, &d, sizeof d);
  }
}

inline void add_single(const PayrollRecord& r, SingleField f, double& sum) {
  sum += static_cast<double>(tax::single(r, f));
}

inline void add_row(SumsRow& s, const PayrollRecord& r) {
  using P = PayrollRecord;
  if (const int q = tax::quarter_of_month(Period::month_of(r)); q > 0) {
    // As EmployeeSums::futa_payments() and add_futa_quarter() have it.
    const double before = s.of(P::gross_pay) + s.of(P::fringe_benefits) - s.of(P::cafeteria_plan);
    const double after = before + static_cast<double>(tax::single(r, P::gross_pay)) +
                         static_cast<double>(tax::single(r, P::fringe_benefits)) -
                         static_cast<double>(tax::single(r, P::cafeteria_plan));
    s.futa_quarter_wages[static_cast<std::size_t>(q - 1)] +=
        tax::wage_under_base(before, after, tax::futa_wage_base);
  }
  add_run(r.bytes.data() + first_run, s.first);
  add_run(r.bytes.data() + second_run, s.second);
  add_single(r, P::net_pay, s.net_pay);
  add_single(r, P::meals_furnished, s.meals_furnished);
  ++s.paychecks;
}

// What the FUTA return counts of an employee, in one cache line.
struct alignas(64) FutaRow {
  double gross_pay = 0, fringe_benefits = 0, cafeteria_plan = 0;
  std::array<double, 4> futa_quarter_wages{};
  int paychecks = 0;
};

inline void add_futa_row(FutaRow& s, const PayrollRecord& r) {
  using P = PayrollRecord;
  const double gross = static_cast<double>(tax::single(r, P::gross_pay));
  const double fringe = static_cast<double>(tax::single(r, P::fringe_benefits));
  const double cafeteria = static_cast<double>(tax::single(r, P::cafeteria_plan));
  if (const int q = tax::quarter_of_month(Period::month_of(r)); q > 0) {
    // As EmployeeSums::futa_payments() and add_futa_quarter() have it.
    const double before = s.gross_pay + s.fringe_benefits - s.cafeteria_plan;
    const double after = before + gross + fringe - cafeteria;
    s.futa_quarter_wages[static_cast<std::size_t>(q - 1)] +=
        tax::wage_under_base(before, after, tax::futa_wage_base);
  }
  s.gross_pay += gross;
  s.fringe_benefits += fringe;
  s.cafeteria_plan += cafeteria;
  ++s.paychecks;
}

EmployeeSums sums_of(const FutaRow& row) {
  EmployeeSums s;
  s.gross_pay = row.gross_pay;
  s.fringe_benefits = row.fringe_benefits;
  s.cafeteria_plan = row.cafeteria_plan;
  s.futa_quarter_wages = row.futa_quarter_wages;
  s.paychecks = row.paychecks;
  return s;
}

EmployeeSums sums_of(const SumsRow& row) {
  using P = PayrollRecord;
  EmployeeSums s;
  const auto v = [&row](SingleField f) { return row.of(f); };
  s.gross_pay = v(P::gross_pay);
  s.regular_pay = v(P::regular_pay);
  s.salary = v(P::salary);
  s.overtime_pay = v(P::overtime_pay);
  s.piece_pay = v(P::piece_pay);
  s.tips = v(P::tips);
  s.other_earnings1 = v(P::other_earnings1);
  s.other_earnings2 = v(P::other_earnings2);
  s.k401_plan = v(P::k401_plan);
  s.fringe_benefits = v(P::fringe_benefits);
  s.cafeteria_plan = v(P::cafeteria_plan);
  s.advance_eic = v(P::advance_eic);
  s.federal_tax = v(P::federal_tax);
  s.social_security_withheld = v(P::social_security_withheld);
  s.medicare_withheld = v(P::medicare_withheld);
  s.state_tax = v(P::state_tax);
  s.local_tax = v(P::local_tax);
  s.employee_sdi = v(P::employee_sdi);
  s.employee_ui = v(P::employee_ui);
  s.meals_furnished = row.meals_furnished;
  s.regular_hours = v(P::regular_hours);
  s.overtime_hours = v(P::overtime_hours);
  const SingleField deduction_fields[] = {P::deduction1, P::deduction2, P::deduction3,
                                          P::deduction4, P::deduction5, P::deduction6};
  for (std::size_t i = 0; i < 6; ++i) s.deductions[i] = v(deduction_fields[i]);
  s.advance_wages = v(P::advance_wages);
  s.advance_tips = v(P::advance_tips);
  s.non_taxable_pay = v(P::non_taxable_pay);
  s.net_pay = row.net_pay;
  s.paychecks = row.paychecks;
  s.futa_quarter_wages = row.futa_quarter_wages;
  return s;
}

}  // namespace

EmployeeTotals employee_totals(const std::string& payroll_path, std::int64_t employee_count,
                               const TotalsScope& scope) {
  EmployeeTotals t;
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(employee_count, 0));
  PassScope pass(scope.period, employee_count);
  pass.stop = scope.stop;
  const auto index = [](const PayrollRecord& r) {
    return static_cast<std::size_t>(r.get(PayrollRecord::employee_record_number) - 1);
  };
  t.employees.reserve(n);
  // Month values past 12 are no month of the year, whatever the period.
  if (scope.futa_only) {
    std::vector<FutaRow> rows(n);
    t.complete = period_pass(payroll_path, pass, [&](std::int64_t, const PayrollRecord& r) {
      if (Period::month_of(r) < 13) add_futa_row(rows[index(r)], r);
    });
    for (const FutaRow& row : rows) t.employees.push_back(sums_of(row));
    return t;
  }
  std::vector<SumsRow> rows(n);
  t.complete = period_pass(payroll_path, pass, [&](std::int64_t, const PayrollRecord& r) {
    if (Period::month_of(r) < 13) add_row(rows[index(r)], r);
  });
  for (const SumsRow& row : rows) t.employees.push_back(sums_of(row));
  return t;
}

}  // namespace bt
