// The Form 941 figures: the first pass gathers each employee's pay before
// and in the quarter, the second splits each of the quarter's paychecks
// against the wage bases and records its liability in its eighth-monthly
// period; the return lines follow from the totals.
#include "quarterly/form941.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "btrt/file.h"
#include "btrt/util.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/part_rows.h"
#include "shared/period_pass.h"

namespace bt::btqr {
namespace {

using P = PayrollRecord;

double field(const P& r, SingleField f) {
  return static_cast<double>(r.get(f));
}

// The return's FICA wages of a paycheck: its FICA-taxable pay less tips,
// which are counted apart.
double fica_wages(const P& r) {
  return tax::fica_taxable_pay(r) - field(r, P::tips);
}

// The quarter of a paycheck by its check date's month, read without making
// a text of the date.
int quarter_of(const P& r) {
  return tax::quarter_of_month(Period::month_of(r));
}

// The day of a check date: after the month's dash, for the one-digit
// month form too.
int day_of(std::string_view date) {
  if (date.size() > 2 && date[1] == '-') return tax::day_of_date(" " + std::string(date));
  return tax::day_of_date(date);
}

}  // namespace

std::string_view quarter_name(int quarter) {
  static constexpr std::string_view names[] = {"1st", "2nd", "3rd", "4th"};
  return quarter >= 1 && quarter <= 4 ? names[quarter - 1] : std::string_view{};
}

int default_quarter(std::string_view today_date) {
  const int q = tax::quarter_of_month(tax::month_of_date(today_date));
  return q == 0 ? 1 : q;
}

std::string_view period_name(int period) {
  static constexpr std::string_view names[] = {"1st/3rd  ", "4th/7th  ", "8th/11th ", "12th/15th",
                                               "16th/19th", "20th/22nd", "23rd/25nd", "26th/Last"};
  return period >= 1 && period <= 8 ? names[period - 1] : std::string_view{};
}

Form941Rates rates_of(const SharedBlock& b) {
  Form941Rates r;
  r.ss_employee = tax::decimal_rate(b.ss_employee_rate);
  r.ss_employer = tax::decimal_rate(b.ss_employer_rate);
  r.hi_employee = tax::decimal_rate(b.hi_employee_rate);
  r.hi_employer = tax::decimal_rate(b.hi_employer_rate);
  r.ss_base = b.ss_wage_base;
  r.hi_base = b.hi_wage_base;
  return r;
}

Form941Passes::Form941Passes(int quarter, std::vector<bool> exempt, const Form941Rates& rates)
    : quarter_(quarter), exempt_(std::move(exempt)), standing_(exempt_.size()) {
  f_.quarter = quarter;
  f_.rates = rates;
}

int Form941Passes::employee_of(const P& r) const {
  const int e = r.get(P::employee_record_number);
  return e >= 1 && e <= employees() ? e : 0;
}

void Form941Passes::first_pass(const P& r, std::int64_t n) {
  const int q = quarter_of(r);
  const int e = employee_of(r);
  if (q == 0 || q > quarter_ || e == 0) return;
  if (q == quarter_) {
    if (first_ == 0) first_ = n;
    last_ = n;
  }
  if (exempt_[e - 1]) return;
  auto& st = standing_[e - 1];
  const double w = fica_wages(r), t = field(r, P::tips);
  if (q == quarter_) {
    st.quarter_wages += w;
    st.quarter_tips += t;
  } else {
    st.before += w + t;
  }
}

bool Form941Passes::first_pass_over(btrt::File& payroll, const PassScope& scope) {
  const std::size_t parts = pass_parts(record_count(payroll.length(), P::size));
  if (parts > 1) {
    bool exact = false;
    if (!first_pass_in_parts(payroll, scope, parts, exact)) return false;
    if (exact) return true;
  }
  return period_pass(payroll, scope, [this](std::int64_t n, const P& r) { first_pass(r, n); });
}

bool Form941Passes::first_pass_in_parts(btrt::File& payroll, const PassScope& scope,
                                        std::size_t parts, bool& exact) {
  // Run 0 adds into the standing rows, each other run into rows of its own,
  // added to them at the end.
  PartRows<tax::QuarterFica> runs(parts, standing_.size(), standing_.data());
  const std::size_t employees = standing_.size();
  const bool complete =
      period_pass_in_parts(payroll, scope, parts, [&](std::size_t k, std::int64_t n, const P& r) {
        const int q = quarter_of(r);
        const int e = employee_of(r);
        if (q == 0 || q > quarter_ || e == 0) return;
        auto& run = runs[k];
        if (q == quarter_) run.mark(n);
        if (exempt_[static_cast<std::size_t>(e - 1)]) return;
        auto& st = runs.rows(k)[e - 1];
        const double w = fica_wages(r), t = field(r, P::tips);
        for (SingleField f : {P::gross_pay, P::cafeteria_plan, P::fringe_benefits, P::tips})
          run.seen.note(r.get(f));
        if (q == quarter_) {
          run.seen.note_sign(w);
          st.quarter_wages += w;
          st.quarter_tips += t;
        } else {
          run.seen.note_sign(w + t);
          st.before += w + t;
        }
      });
  if (!complete) return false;
  double largest = 0;
  for (std::size_t i = 0; i < employees; ++i) {
    auto& st = standing_[i];
    runs.add_others(i, st, [](tax::QuarterFica& into, const tax::QuarterFica& run) {
      into.before += run.before;
      into.quarter_wages += run.quarter_wages;
      into.quarter_tips += run.quarter_tips;
    });
    largest = std::max(
        {largest, std::fabs(st.before), std::fabs(st.quarter_wages), std::fabs(st.quarter_tips)});
  }
  exact = runs.seen().exact(largest);
  if (!exact) {
    std::fill(standing_.begin(), standing_.end(), tax::QuarterFica{});
    return true;
  }
  runs.join_marks(first_, last_);
  return true;
}

std::optional<Form941Check> Form941Passes::second_pass(const P& r) {
  Form941Check c;
  if (!take(r, c)) return std::nullopt;
  return c;
}

bool Form941Passes::take(const P& r, Form941Check& c) {
  const int e = employee_of(r);
  if (quarter_of(r) != quarter_ || e == 0) return false;
  c = Form941Check{};
  c.employee = e;
  const bool exempt = exempt_[e - 1];
  // The liability is owed on the part of the paycheck's pay under each base
  // when it is paid, as the deposit rules count it; lines 6 and 7a divide
  // the quarter's total between wages and tips by the return's own rule.
  tax::FicaWages owed;
  if (!exempt) {
    auto& st = standing_[e - 1];
    const double w = fica_wages(r), t = field(r, P::tips);
    owed = tax::fica_split(st.before + st.paid, w + t, f_.rates.ss_base, f_.rates.hi_base);
    c.taxable = tax::quarter_fica_split(st, w, t, f_.rates.ss_base, f_.rates.hi_base);
  }

  // The month within the quarter by the same reading of the date as its
  // quarter, so that a paycheck of the quarter ("4-12-1991" too) is on the
  // return and in its liability record.
  // The paychecks of a date lie together: its month and period are read
  // once a run of them.
  const std::uint8_t* date = r.bytes.data() + P::check_date.offset;
  std::uint64_t head;
  std::uint16_t tail;
  std::memcpy(&head, date, sizeof head);
  std::memcpy(&tail, date + 8, sizeof tail);
  if (!run_.started || head != run_.head || tail != run_.tail) [[unlikely]] {
    run_.head = head;
    run_.tail = tail;
    run_.started = true;
    run_.month = Period::month_of(r) - 3 * (quarter_ - 1);
    run_.period = tax::eighth_monthly_period(day_of(r.view(P::check_date)));
  }
  c.month = run_.month;
  c.period = run_.period;

  c.liability = tax::federal_liability(r, owed, {f_.rates.ss_employer, f_.rates.hi_employer});
  const auto m = static_cast<std::size_t>(c.month - 1);
  if (c.period > 0) f_.liability[m][static_cast<std::size_t>(c.period - 1)] += c.liability;
  f_.month_federal[m] += c.liability;
  f_.month_state[m] += field(r, P::state_tax);
  f_.month_local[m] += field(r, P::local_tax);

  f_.wages += field(r, P::gross_pay) - field(r, P::tips);
  f_.tips += field(r, P::tips);
  f_.line3 += field(r, P::federal_tax);
  f_.line15 += field(r, P::advance_eic);
  f_.fica_withheld += field(r, P::social_security_withheld) + field(r, P::medicare_withheld);
  f_.k401_plan += field(r, P::k401_plan);
  f_.cafeteria_plan += field(r, P::cafeteria_plan);
  f_.fringe_benefits += field(r, P::fringe_benefits);
  if (!exempt) {
    f_.medicare_wages += c.taxable.medicare;
    f_.ss_wages += c.taxable.social_security;
    f_.ss_tips = std::max(0.0, f_.ss_tips + c.taxable.tips);
  }
  return true;
}

Form941 Form941Passes::finish(double federal_deposits) const {
  Form941 f = f_;
  const double t16 = f.month_federal[0] + f.month_federal[1] + f.month_federal[2];
  f.state_tax = f.month_state[0] + f.month_state[1] + f.month_state[2];
  f.local_tax = f.month_local[0] + f.month_local[1] + f.month_local[2];
  f.ss_wages = btrt::round_cents(std::max(0.0, f.ss_wages));
  f.ss_tips = std::max(0.0, f.ss_tips);
  const auto& r = f.rates;
  f.line2 = f.wages + f.tips + f.fringe_benefits - f.cafeteria_plan - f.k401_plan;
  f.line6 = btrt::round_cents(f.ss_wages * (r.ss_employee + r.ss_employer));
  f.line7a = btrt::round_cents(f.ss_tips * (r.ss_employee + r.ss_employer));
  f.line7b = btrt::round_cents(f.medicare_wages * (r.hi_employee + r.hi_employer));
  f.line8 = f.line6 + f.line7a + f.line7b;
  f.line9 = t16 - f.line6 - f.line7a - f.line7b - f.line3 + f.line15;
  f.line10 = f.line8 + f.line9;
  f.line14 = t16 + f.line15;
  f.line16 = t16;
  f.line17 = federal_deposits;
  f.line18 = f.line16 - f.line17;
  f.line19 = 0;
  if (f.line18 < 0) {
    f.line18 = 0;
    f.line19 = f.line17 - f.line16;
  }
  return f;
}

Form941Files files_of(const SharedBlock& b) {
  return {b.employee_file_name, b.payroll_file_name, b.deposit_file_name};
}

std::optional<Form941> compute_form941(const Form941Files& files, int quarter,
                                       const Form941Rates& rates,
                                       const std::function<bool()>& stop) {
  std::vector<bool> exempt;
  if (btrt::file_exists(files.employee)) {
    auto f = EmployeeFile::open(files.employee, btrt::File::Mode::read_only);
    const std::int64_t n = f.count();
    exempt.reserve(static_cast<std::size_t>(n));
    f.scan(1, n, [&](std::int64_t, const EmployeeRecord& e) {
      exempt.push_back(e.view(EmployeeRecord::fica_exemption) == "1");
      return true;
    });
  }
  Form941Passes passes(quarter, std::move(exempt), rates);
  const double deposits = read_quarter_deposits(files.deposit, quarter)[deposit_kind::federal];

  if (!btrt::file_exists(files.payroll)) return passes.finish(deposits);
  btrt::File payroll = btrt::File::open(files.payroll, btrt::File::Mode::read_only);
  PassScope first(Period::year(), passes.employees());
  first.stop = stop;
  if (!passes.first_pass_over(payroll, first)) return std::nullopt;
  PassScope second(Period::quarter_of_year(quarter), passes.employees());
  second.stop = stop;
  second.first_record = passes.first_of_quarter();
  second.last_record = passes.last_of_quarter();
  if (second.last_record == 0) return passes.finish(deposits);
  if (!period_pass(
          payroll, second,
          [&passes, c = Form941Check{}](std::int64_t, const P& r) mutable { passes.take(r, c); }))
    return std::nullopt;
  return passes.finish(deposits);
}

}  // namespace bt::btqr
