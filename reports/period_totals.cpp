/*
 * Works out the figures of one payroll date: the date's own sums, the sums up to it, the quarters
 * and the money they call for. The employees' tax flags are read first, then the payroll file is
 * passed once; each paycheck is prepared from itself alone and then added in file order, since the
 * pay added before it decides how much falls under the wage bases. Closing the builder turns the
 * pay kept per employee into taxable wages and merges the deposits. It adds onto sums already
 * there, so it may be done only once, after the last paycheck.
 */
#include "reports/period_totals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "btrt/file.h"
#include "btrt/util.h"
#include "shared/employee_record.h"
#include "shared/period_pass.h"
#include "shared/tax_figures.h"

namespace bt::btrp {

PeriodRates PeriodRates::of(const SharedBlock& b) {
  PeriodRates r;
  r.ss_wage_base = b.ss_wage_base;
  r.hi_wage_base = b.hi_wage_base;
  // As the decimals they stand for, as the 941 figures its liabilities.
  r.ss_employer_rate = tax::decimal_rate(b.ss_employer_rate);
  r.hi_employer_rate = tax::decimal_rate(b.hi_employer_rate);
  r.ui_rate = b.ui_rate;
  r.ui_wage_base = b.ui_wage_base;
  // A percentage of wages, divided by 100 where it is used, unless sdi_per_hour is set: then it is
  // an amount that multiplies hours as it stands.
  r.sdi_employer_rate = b.sdi_employer_rate;
  r.sdi_employer_wage_base = b.sdi_employer_wage_base;
  // Picks the SDI method for finish() and deposit_requirements(); trailing blanks in the state do
  // not matter.
  r.sdi_per_hour = btrt::trim_right(b.company_state) == "WA";
  return r;
}

// The advances are part of this sum; deposit_requirements() takes them off again.
double PeriodAmounts::total_deductions() const {
  double sum = 0;
  for (double d : deductions) sum += d;
  return sum + k401_plan + cafeteria_plan + advance_wages;
}

// Makes two integers of the ten date characters that compare as the characters do from left to
// right. On a little-endian machine the first character would load as the least significant byte,
// so the bytes are swapped. Ten bytes must be readable at d.
PeriodTotalsBuilder::DateKey PeriodTotalsBuilder::DateKey::of(const std::uint8_t* d) {
  DateKey k;
  std::memcpy(&k.high, d, 8);
  std::memcpy(&k.low, d + 8, 2);
  if constexpr (std::endian::native == std::endian::little) {
    k.high = __builtin_bswap64(k.high);
    k.low = __builtin_bswap16(k.low);
  }
  return k;
}

PeriodTotalsBuilder::PeriodTotalsBuilder(std::string date, std::vector<EmployeeTaxFlags> employees,
                                         const PeriodRates& rates)
    : rates_(rates), employees_(std::move(employees)) {
  // The lower of the two bases, so one comparison in add_prepared() covers both: 60,000 and
  // 100,000 give 60,000. With a NaN base the limit is minus infinity, which no finite pay is
  // under, so the split is figured in full for each paycheck that is not exempt.
  under_bases_ = std::isnan(rates_.ss_wage_base) || std::isnan(rates_.hi_wage_base)
                     ? -std::numeric_limits<double>::infinity()
                     : std::min(rates_.ss_wage_base, rates_.hi_wage_base);
  // Entry 0 takes the paychecks that name no known employee, so it must exist even for an empty
  // list.
  if (employees_.empty()) employees_.emplace_back();
  f_.date = std::move(date);
  // The date as the records hold it: ten characters, blank-padded.
  std::string padded = f_.date;
  // Also cuts a longer date to ten characters, as DateKey::of() reads exactly that many.
  padded.resize(10, ' ');
  date_key_ = DateKey::of(reinterpret_cast<const std::uint8_t*>(padded.data()));
  running_.assign(employees_.size(), {});
  for (std::size_t e = 1; e < employees_.size(); ++e) {
    running_[e].fica_exempt = employees_[e].fica_exempt;
    running_[e].ui_and_sdi = employees_[e].ui_and_sdi();
  }
  // Paychecks of no employee are measured as not exempt but by entry 0's
  // unemployment code, as any other employee's.
  running_[0].ui_and_sdi = employees_[0].ui_and_sdi();
  // The preparer keeps a pointer into employees_, so that vector must not be reallocated after
  // this.
  preparer_ = {rates_.ss_employer_rate, rates_.hi_employer_rate, employees_.data(),
               employees_.size()};
}

// Employee numbers index the list directly. With three employees the list has four entries: 3
// gives 3, while 4, 0 and -1 give 0.
std::size_t PeriodTotalsBuilder::entry_of(int employee) const {
  return employee >= 1 && static_cast<std::size_t>(employee) < employees_.size()
             ? static_cast<std::size_t>(employee)
             : 0;
}

namespace {

using Bits4 = std::uint32_t __attribute__((vector_size(16)));
using Floats4 = float __attribute__((vector_size(16)));

// The four singles from offset on, each as tax::single() reads it: the
// all-ones exponent of a NaN or infinity clears its lane to 0.
Floats4 four_singles(const PayrollRecord& r, std::size_t offset) {
  Bits4 x;
  // Copied because the offset in the record need not be aligned; 16 bytes from offset on must lie
  // within the record.
  std::memcpy(&x, r.bytes.data() + offset, sizeof x);
  if constexpr (std::endian::native == std::endian::big)
    for (int k = 0; k < 4; ++k) x[k] = __builtin_bswap32(x[k]);
  // The comparison makes a lane all ones where the number is finite and zero where it is not, so
  // the AND keeps or clears it without a branch. For 0x7fc00000, a NaN, the exponent bits are
  // 0x7f800000 and the lane becomes 0. One bad amount thus cannot spoil a whole sum.
  x &= std::bit_cast<Bits4>((x & 0x7f800000u) != 0x7f800000u);
  return std::bit_cast<Floats4>(x);
}

using P = PayrollRecord;
// The lanes are used by number further down: here 0 is Medicare, 1 the tips copy, 2 federal tax
// and 3 state tax. If a field moved, the sums would silently take another amount, so the build
// stops instead.
static_assert(P::tips_copy.offset == P::medicare_withheld.offset + 4 &&
              P::federal_tax.offset == P::medicare_withheld.offset + 8 &&
              P::state_tax.offset == P::medicare_withheld.offset + 12);
// Lanes 0 to 3: social security, employee SDI, local tax, employee UI.
static_assert(P::employee_sdi.offset == P::social_security_withheld.offset + 4 &&
              P::local_tax.offset == P::social_security_withheld.offset + 8 &&
              P::employee_ui.offset == P::social_security_withheld.offset + 12);
// Lanes 0 to 2: regular hours, overtime hours, pieces. The fourth lane is whatever follows in the
// record and is never read out.
static_assert(P::overtime_hours.offset == P::regular_hours.offset + 4 &&
              P::pieces.offset == P::regular_hours.offset + 8);

}  // namespace

// Sets what holds for all paychecks in a row with the same date: whether it is past the wanted
// date, whether it is that date, and its quarter.
void PeriodTotalsBuilder::start_date_run(const PayrollRecord& r) {
  const std::uint8_t* date = r.bytes.data() + P::check_date.offset;
  // The raw bytes serve only to test for equality with the next paycheck's date, so they need no
  // swapping.
  std::memcpy(&run_head_, date, sizeof run_head_);
  std::memcpy(&run_tail_, date + 8, sizeof run_tail_);
  run_started_ = true;
  const DateKey key = DateKey::of(date);
  run_after_ = key > date_key_;
  run_is_date_ = key == date_key_;
  run_quarter_ = static_cast<std::size_t>(tax::quarter_of(r));
  if (run_after_) return;
  // as_of_ becomes the latest date present that is not past the wanted one. Once the wanted date
  // itself is found nothing later can qualify, and the comparing ends. It stays empty when there
  // is no such paycheck.
  if (!as_of_is_date_ && (as_of_.empty() || key > as_of_key_)) {
    as_of_.assign(date, date + 10);
    as_of_key_ = key;
    as_of_is_date_ = run_is_date_;
  }
}

// Uses only the record, the rates and the employee flags and changes nothing in the builder, so
// paychecks may be prepared ahead of the adding.
void PeriodTotalsBuilder::Preparer::operator()(const PayrollRecord& r, Prepared& p) const {
  const int employee = r.get(P::employee_record_number);
  // The same rule as entry_of().
  p.entry = employee >= 1 && static_cast<std::size_t>(employee) < entries
                ? static_cast<std::uint32_t>(employee)
                : 0;
  p.pay = tax::fica_taxable_pay(r);
  const std::uint8_t* date = r.bytes.data() + P::check_date.offset;
  std::memcpy(&p.date_head, date, sizeof p.date_head);
  std::memcpy(&p.date_tail, date + 8, sizeof p.date_tail);
  p.low = four_singles(r, P::medicare_withheld.offset);
  p.high = four_singles(r, P::social_security_withheld.offset);
  p.hours = four_singles(r, P::regular_hours.offset);
  p.gross = tax::single(r, P::gross_pay);
  // Entry 0 (no employee) is never exempt.
  const bool exempt = p.entry != 0 && employees[p.entry].fica_exempt;
  const double taxed = exempt ? 0.0 : std::max(0.0, p.pay);
  // The same taxed pay stands for both the social security and the Medicare wages, which holds
  // only while the employee is under both bases. add_prepared() tests that and figures the
  // liability anew otherwise.
  p.liability_under_bases = tax::federal_liability(
      static_cast<double>(p.low[2]), static_cast<double>(p.high[0]), static_cast<double>(p.low[0]),
      static_cast<double>(tax::single(r, P::advance_eic)), {taxed, taxed},
      {ss_employer_rate, hi_employer_rate});
}

void PeriodTotalsBuilder::add(const PayrollRecord& r) {
  add_paycheck(r);
}

// Both steps at once, for a paycheck that was not prepared ahead.
void PeriodTotalsBuilder::add_paycheck(const PayrollRecord& r) {
  Prepared p;
  prepare(r, p);
  add_prepared(r, p);
}

// Must be called in file order: paid_before is the employee's pay from the paychecks added so far.
void PeriodTotalsBuilder::add_prepared(const PayrollRecord& r, const Prepared& pre) {
  auto v = [&r](SingleField field) { return static_cast<double>(tax::single(r, field)); };
  Running& run = running_[pre.entry];

  const double pay = pre.pay;
  const double before = run.paid_before;
  // Done before the date test, so a paycheck dated after the wanted date counts here although it
  // enters no total.
  run.paid_before += pay;
  // The paychecks of a date lie together: its tests are made once a run.
  if (!run_started_ || pre.date_head != run_head_ || pre.date_tail != run_tail_) [[unlikely]]
    start_date_run(r);
  if (run_after_) return;

  const Lanes low = __builtin_convertvector(pre.low, Lanes);
  const Lanes high = __builtin_convertvector(pre.high, Lanes);
  const Lanes hours4 = __builtin_convertvector(pre.hours, Lanes);
  // The split of the pay under the wage bases is the whole pay while the
  // employee stays under both with it (the sum taking the pay exactly), or
  // nothing for an exempt employee: so prepare() figured the liability.
  // Otherwise it is figured here from the pay before this paycheck.
  double liability = pre.liability_under_bases;
  // With 59,000 paid before and 2,000 now, 61,000 is over a base of 60,000 and the split is
  // figured. The last test fails when adding the pay was rounded; a NaN fails the tests too, and
  // both lead to the full figuring.
  if (!run.fica_exempt && !(before <= under_bases_ && run.paid_before <= under_bases_ &&
                            run.paid_before - before == pay)) [[unlikely]] {
    const tax::FicaWages w =
        tax::fica_split(before, pay, rates_.ss_wage_base, rates_.hi_wage_base, false);
    liability = tax::federal_liability(low[2], high[0], low[0], v(P::advance_eic), w,
                                       {rates_.ss_employer_rate, rates_.hi_employer_rate});
  }
  ThroughAmounts& t = f_.through;
  const double state = low[3], sdi = high[1], local = high[2];
  const double hours = hours4[0], overtime = hours4[1];
  t.federal_liability += liability;
  // The lanes are summed whole and only finish() hands them out to their named amounts.
  through_low_ += low;
  through_high_ += high;
  through_hours_ += hours4;
  if (run.ui_and_sdi) t.ui_gross += static_cast<double>(pre.gross);

  const std::size_t q = run_quarter_;
  QuarterAmounts& qa = f_.quarters;
  qa.federal[q] += liability;
  quarter_low_[q] += low;
  quarter_high_[q] += high;
  qa.hours[q] += hours + overtime;
  // Kept per employee, since the unemployment bases apply to each employee and can only be
  // measured once all the pay is known.
  run.quarter_pay[q] += pay;

  // From here on only paychecks of the wanted date itself count.
  if (!run_is_date_) return;
  PeriodAmounts& p = f_.period;
  ++p.paychecks;
  p.salary_wages += v(P::salary) + v(P::regular_pay);
  p.overtime_wages += v(P::overtime_pay);
  p.piece_wages += v(P::piece_pay);
  p.regular_hours += hours;
  p.overtime_hours += overtime;
  p.tips += v(P::tips);
  p.earnings1 += v(P::other_earnings1);
  p.earnings2 += v(P::other_earnings2);
  p.total_pay += v(P::gross_pay);
  p.fringe += v(P::fringe_benefits);
  p.eic += v(P::advance_eic);
  p.federal_tax += v(P::federal_tax);
  p.fica += v(P::social_security_withheld) + v(P::medicare_withheld);
  p.state_tax += state;
  p.local_tax += local;
  p.sdi += sdi;
  p.employee_ui += v(P::employee_ui);
  // The total stored in the record, not a sum of the taxes above.
  p.taxes_withheld += v(P::total_taxes);
  p.federal_liability += liability;
  const SingleField deductions[] = {P::deduction1, P::deduction2, P::deduction3,
                                    P::deduction4, P::deduction5, P::deduction6};
  for (std::size_t i = 0; i < 6; ++i) p.deductions[i] += v(deductions[i]);
  // Holds the advances of tips as well as of wages.
  p.advance_wages += v(P::advance_wages) + v(P::advance_tips);
  p.cafeteria_plan += v(P::cafeteria_plan);
  p.k401_plan += v(P::k401_plan);
  p.non_taxable += v(P::non_taxable_pay);
  p.net_pay += v(P::net_pay);
  // finish() takes this off the employee's whole pay to get the pay before the date.
  run.period_pay += pay;
}

PeriodFigures PeriodTotalsBuilder::finish(const DepositTables& deposits) {
  using tax::wage_under_base;
  f_.through.as_of.assign(as_of_.begin(), as_of_.end());
  PeriodAmounts& p = f_.period;
  QuarterAmounts& qa = f_.quarters;
  ThroughAmounts& t = f_.through;
  t.state_tax = through_low_[3];
  t.employee_sdi = through_high_[1];
  t.local_tax = through_high_[2];
  t.regular_hours = through_hours_[0];
  t.overtime_hours = through_hours_[1];
  t.pieces = through_hours_[2];
  // Plain assignment, so it must come before the loop over the employees, which adds the
  // employer's UI and SDI to these withheld amounts.
  for (std::size_t q = 0; q < qa.state.size(); ++q) {
    qa.state[q] = quarter_low_[q][3];
    qa.sdi[q] = quarter_high_[q][1];
    qa.local[q] = quarter_high_[q][2];
    qa.ui[q] = quarter_high_[q][3];
  }
  const double ui_rate = rates_.ui_rate / 100;
  const double sdi_rate = rates_.sdi_employer_rate / 100;
  // Employees whose paychecks carry no employee number (entry 0) have no
  // bases to be measured against.
  for (std::size_t e = 1; e < employees_.size(); ++e) {
    const EmployeeTaxFlags& flags = employees_[e];
    const Running& run = running_[e];
    std::array<double, 5> cum{};
    // cum[q] is the pay up to the end of quarter q, and cum[0] is 0. With 3,000 and then 5,000
    // paid, cum runs 3,000, 8,000; under a base of 7,000 the quarters have 3,000 and 4,000
    // taxable, and later ones nothing.
    for (std::size_t q = 1; q <= 4; ++q) cum[q] = cum[q - 1] + run.quarter_pay[q];
    const double through = cum[4];
    // No pay dated after the wanted date is in the quarters, so what remains is the pay before
    // that date.
    const double prior = through - run.period_pay;
    if (flags.ui_and_sdi()) {
      p.ui_taxable += wage_under_base(prior, through, rates_.ui_wage_base);
      p.sdi_taxable += wage_under_base(prior, through, rates_.sdi_employer_wage_base);
      f_.through.sdi_taxable += wage_under_base(0, through, rates_.sdi_employer_wage_base);
      for (std::size_t q = 1; q <= 4; ++q) {
        // Rounded per employee and quarter, so the sum can differ by cents from the rate applied
        // to the total wages.
        qa.ui[q] +=
            tax::round_cents(wage_under_base(cum[q - 1], cum[q], rates_.ui_wage_base) * ui_rate);
        // A state with SDI per hour is figured after this loop from the quarter's hours of all
        // employees.
        if (!rates_.sdi_per_hour)
          qa.sdi[q] += tax::round_cents(
              wage_under_base(cum[q - 1], cum[q], rates_.sdi_employer_wage_base) * sdi_rate);
      }
    }
    // FUTA goes by a flag of its own, apart from the one for state unemployment and SDI.
    if (flags.futa()) {
      p.futa_taxable += wage_under_base(prior, through, tax::futa_wage_base);
      for (std::size_t q = 1; q <= 4; ++q)
        qa.futa_wages[q] += wage_under_base(cum[q - 1], cum[q], tax::futa_wage_base);
    }
  }
  // In Washington the employer's SDI is an amount per hour worked.
  if (rates_.sdi_per_hour)
    for (std::size_t q = 1; q <= 4; ++q)
      qa.sdi[q] += tax::round_cents(qa.hours[q] * rates_.sdi_employer_rate);
  f_.deposits = merged_deposit_tables(deposits);
  return f_;
}

// Works on a copy, so the caller's tables stay as they were. The second state and local kinds keep
// their own amounts after being added to the first, so adding up all kinds afterwards would count
// them twice.
DepositTables merged_deposit_tables(DepositTables t) {
  using namespace deposit_kind;
  auto merge = [&t](int into, int from) {
    t.kind_totals[into] += t.kind_totals[from];
    for (std::size_t q = 1; q <= 4; ++q) t.by_quarter[into][q] += t.by_quarter[from][q];
  };
  merge(state, state_b);
  merge(local, local_b);
  return t;
}

// The result is indexed by employee number, with entry 0 for no employee. Each record scanned must
// add one entry, as leaving one out would shift all employees after it. Without an employee file
// only entry 0 is returned.
std::vector<EmployeeTaxFlags> read_employee_flags(const std::string& employee_path) {
  std::vector<EmployeeTaxFlags> flags(1);
  if (!btrt::file_exists(employee_path)) return flags;
  auto file = EmployeeFile::open(employee_path, btrt::File::Mode::read_only);
  const std::int64_t n = file.count();
  flags.reserve(static_cast<std::size_t>(n) + 1);
  file.scan(1, n, [&](std::int64_t, const EmployeeRecord& r) {
    EmployeeTaxFlags f;
    f.fica_exempt = r.view(EmployeeRecord::fica_exemption) == "1";
    f.unemployment_code = static_cast<char>(r.bytes[EmployeeRecord::unemployment_code.offset]);
    flags.push_back(f);
    return true;
  });
  return flags;
}

// Answers nothing when stop ended the pass, so partial sums are never handed out. Without a
// payroll file the paycheck sums stay zero, but the deposits are still read.
std::optional<PeriodFigures> compute_period_figures(
    const SharedBlock& b, const std::string& date, const std::function<bool()>& stop,
    const std::function<void()>& on_paycheck_of_date) {
  std::vector<EmployeeTaxFlags> flags = read_employee_flags(b.employee_file_name);
  // Taken before flags is moved into the builder; entry 0 is not an employee.
  const auto employees = static_cast<std::int64_t>(flags.size()) - 1;
  PeriodTotalsBuilder builder(date, std::move(flags), PeriodRates::of(b));
  PassScope scope(Period::up_to(date), employees);
  // Paychecks with an unknown employee number are wanted too; they are summed under entry 0.
  scope.no_employee = true;
  scope.stop = stop;
  bool told = false;
  // What each paycheck needs of itself alone is made ahead of the adding,
  // which goes in file order here.
  using Prepared = PeriodTotalsBuilder::Prepared;
  if (btrt::file_exists(b.payroll_file_name)) {
    btrt::File payroll = btrt::File::open(b.payroll_file_name, btrt::File::Mode::read_only);
    const bool whole = period_pass_prepared<Prepared>(
        payroll, scope, [&builder](const PayrollRecord& r, Prepared& p) { builder.prepare(r, p); },
        [&](std::int64_t, const PayrollRecord& r, const Prepared& p) {
          builder.add_prepared(r, p);
          // The caller is told once, at the first paycheck of the date, while the pass is still
          // running.
          if (!told && builder.period().paychecks > 0) {
            told = true;
            if (on_paycheck_of_date) on_paycheck_of_date();
          }
        });
    if (!whole) return std::nullopt;
  }
  return builder.finish(read_deposit_tables(b.deposit_file_name));
}

DepositRequirements deposit_requirements(const PeriodFigures& f, const PeriodRates& rates) {
  const PeriodAmounts& p = f.period;
  DepositRequirements d;
  d.net_taxable_pay = p.net_pay;
  d.non_taxable = p.non_taxable;
  d.federal_liability = p.federal_liability;
  d.state_tax = p.state_tax;
  d.local_tax = p.local_tax;
  // By the hour, 80 hours at 0.05 make 4.00; by wages, 1,000 taxable at 0.5 percent makes 5.00.
  d.employer_sdi =
      rates.sdi_per_hour
          ? tax::round_cents((p.regular_hours + p.overtime_hours) * rates.sdi_employer_rate)
          : tax::round_cents(p.sdi_taxable * rates.sdi_employer_rate / 100);
  d.employee_sdi = p.sdi;
  // A period that paid out (almost) nothing owes no unemployment taxes on it.
  if (p.net_pay >= 1.00) {
    // Rounded once on the date's total, unlike the quarters in finish(), which round per employee.
    d.employer_ui = tax::round_cents(p.ui_taxable * rates.ui_rate / 100);
    d.futa = tax::round_cents(p.futa_taxable * tax::futa_rate);
  }
  d.employee_ui = p.employee_ui;
  // With 150 of other deductions and 30 of advances, total_deductions() is 180 and 150 is kept
  // here.
  d.deductions = p.total_deductions() - p.advance_wages;
  return d;
}

// The pay itself, the amounts withheld from it and the employer's own taxes together.
double DepositRequirements::required() const {
  return net_taxable_pay + non_taxable + federal_liability + state_tax + local_tax + employer_sdi +
         employee_sdi + employer_ui + employee_ui + futa + deductions;
}

}  // namespace bt::btrp
