// The employer's tax figures of one paycheck, computed here once for every
// report and form that shows them: the period totals, the deposit rules and
// summary, and the quarterly and annual federal forms. Pure functions of the
// record and the rates; no file, no screen.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "shared/payroll_record.h"

namespace bt::tax {

// A single of a record as get() reads it (a NaN or infinite value is 0),
// in one load: the passes over a whole payroll file read dozens a record.
inline float single(const PayrollRecord& r, SingleField f) {
  if constexpr (std::endian::native == std::endian::little) {
    float v;
    std::memcpy(&v, r.bytes.data() + f.offset, sizeof v);
    return std::isfinite(v) ? v : 0.0f;
  } else {
    return r.get(f);
  }
}

// Check dates compared as the text they are ("MM-DD-YYYY"), without a
// call for so short a text.
inline int compare_dates(const std::uint8_t* a, const std::uint8_t* b) {
  for (int i = 0; i < 10; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// The FUTA rate and wage base of the year.
inline constexpr double futa_rate = 0.008;
inline constexpr double futa_wage_base = 7000;

// Gross pay less the cafeteria plan plus fringe benefits.
inline double fica_taxable_pay(const PayrollRecord& r) {
  return static_cast<double>(single(r, PayrollRecord::gross_pay)) -
         static_cast<double>(single(r, PayrollRecord::cafeteria_plan)) +
         static_cast<double>(single(r, PayrollRecord::fringe_benefits));
}

// The part of the wages from a total of `before` up to a total of `after`
// that lies under `base`: nothing once `before` is past the base, all of it
// while `after` is not, else the amount less what passes the base.
// (Inline: the year's totals ask it of every paycheck.)
inline double wage_under_base(double before, double after, double base) {
  if (before > base) return 0;
  if (after <= base) return after - before;
  return base - before;
}

// A paycheck's wages subject to social security and to Medicare.
struct FicaWages {
  double social_security = 0;
  double medicare = 0;
  bool operator==(const FicaWages&) const = default;
};

// The split of a paycheck of FICA-taxable pay `pay` for an employee paid
// `before` on the paychecks before it in the year: the part of the pay under
// each base, never below 0. Summed over an employee's paychecks in order,
// each figure adds up to no more than its base.
// (Inline: the passes split every paycheck.)
inline FicaWages fica_split(double before, double pay, double ss_base, double hi_base,
                            bool fica_exempt = false) {
  if (fica_exempt) return {};
  const double after = before + pay;
  return {std::max(0.0, wage_under_base(before, after, ss_base)),
          std::max(0.0, wage_under_base(before, after, hi_base))};
}

// An employee's standing in the quarter of a quarterly return, for the
// split of its paychecks (taken in file order) into taxable social security
// wages, taxable tips and taxable Medicare wages.
struct QuarterFica {
  double before = 0;         // wages and tips of the earlier quarters
  double quarter_wages = 0;  // the whole quarter's wages (FICA-taxable pay less tips)
  double quarter_tips = 0;
  // Of the quarter's paychecks already split: their wages and tips, and what
  // of them was taxed under the social security base (as wages or tips) and
  // as tips.
  double paid = 0;
  double ss_used = 0;
  double tips_used = 0;
};

struct QuarterFicaWages {
  double social_security = 0;  // wages taxed under the social security base
  double tips = 0;             // tips taxed under it
  double medicare = 0;
  bool operator==(const QuarterFicaWages&) const = default;
};

// Splits the next paycheck of the quarter (wages and tips as the return
// counts them) and adds it to st. The quarter's wages go under the social
// security base before its tips, except once the wages alone pass the base
// or the Medicare base is passed, when what is left under the base is taxed
// as wages. Each paycheck is measured against the pay before it, so over the
// quarters an employee's taxable social security wages and tips add up to
// min(base, pay) and the Medicare wages to min(Medicare base, pay).
// (Inline: the quarterly return calls it for every paycheck of the quarter.)
inline QuarterFicaWages quarter_fica_split(QuarterFica& st, double wages, double tips,
                                           double ss_base, double hi_base) {
  const double pay = wages + tips;
  const double prior = st.before + st.paid;  // everything paid before this paycheck
  st.paid += pay;
  QuarterFicaWages w;
  w.medicare = std::max(0.0, wage_under_base(prior, prior + pay, hi_base));
  // What is left under the social security base after the quarter's
  // earlier paychecks, as they were taxed.
  const double room = ss_base - st.before - st.ss_used;
  const auto fill = [&] { return std::clamp(room, 0.0, std::max(pay, 0.0)); };
  if (st.before > hi_base) {
    w.medicare = 0;
  } else if (prior + pay > hi_base) {
    w.social_security = fill();
  } else if (st.before > ss_base) {
  } else if (st.before + st.quarter_wages + st.quarter_tips <= ss_base) {
    w.social_security = wages;
    w.tips = tips;
  } else if (st.before + st.quarter_wages > ss_base) {
    w.social_security = fill();
  } else {
    // The quarter's wages all fit; its tips take what they leave, less
    // what the earlier paychecks' tips already took.
    w.social_security = wages;
    w.tips =
        std::clamp(ss_base - st.before - st.quarter_wages - st.tips_used, 0.0, std::max(tips, 0.0));
  }
  w.social_security = std::max(0.0, w.social_security);
  st.ss_used += w.social_security + w.tips;
  st.tips_used += w.tips;
  return w;
}

// A rate as the decimal it stands for: the single a record or setting holds
// (0.0145 stored as 0.014499999582...) read back as its shortest decimal
// text, so that a large total times the rate rounds as the decimal does.
double decimal_rate(float rate);

// The rates the employer's share is figured with (fractions, as 0.062).
struct EmployerRates {
  double social_security = 0;
  double medicare = 0;
};

// The library's rounding of an amount near a half cent (or a single, or a
// large one), which reads the amount as the decimal text it prints as;
// each result is kept by the amount's bits, since the same amounts come
// back paycheck after paycheck.
double round_cents_by_text(double amount);

// The library's rounding to cents (half a cent away from zero, the amount
// read as the decimal it prints as), quick for the many amounts that are
// nowhere near a half cent: far from one every reading of the amount rounds
// the same way. An amount that is a single is read from its own text, so it
// goes the library's way.
inline double round_cents(double amount) {
  const double units = amount * 100;
  if (std::fabs(units) < 1e9 && static_cast<double>(static_cast<float>(amount)) != amount) {
    // The floor by a whole number, which the plainest processors do in two
    // instructions where std::floor takes a dozen.
    double down = static_cast<double>(static_cast<std::int64_t>(units));
    if (down > units) down -= 1;
    const double frac = units - down;
    if (std::fabs(frac - 0.5) > 0.01) {
      const double whole = frac > 0.5 ? down + 1 : down;
      return whole == 0 ? 0 : whole / 100;
    }
  }
  return round_cents_by_text(amount);
}

// The paycheck's federal tax liability, rounded to cents: income tax,
// social security and Medicare withheld, the employer's share of both, less
// the advance earned income credit paid with the check.
// The same of the four singles as single() reads them, for a pass that has
// read them already.
inline double federal_liability(double federal_tax, double social_security_withheld,
                                double medicare_withheld, double advance_eic, const FicaWages& w,
                                const EmployerRates& rates) {
  const double withheld = federal_tax + social_security_withheld + medicare_withheld;
  return round_cents(withheld + rates.social_security * w.social_security +
                     rates.medicare * w.medicare - advance_eic);
}
inline double federal_liability(const PayrollRecord& r, const FicaWages& w,
                                const EmployerRates& rates) {
  return federal_liability(
      single(r, PayrollRecord::federal_tax), single(r, PayrollRecord::social_security_withheld),
      single(r, PayrollRecord::medicare_withheld), single(r, PayrollRecord::advance_eic), w, rates);
}

// Quarter 1-4 of a month 1-12; 0 for any other month.
inline int quarter_of_month(int month) {
  return month >= 1 && month <= 12 ? (month - 1) / 3 + 1 : 0;
}
// Of a paycheck, by the month of its check date.
inline int quarter_of(const PayrollRecord& r) {
  return quarter_of_month(r.month());
}

// The eighth-monthly period of a day of the month: 1 for days 1-3, 2 for
// 4-7, 3 for 8-11, 4 for 12-15, 5 for 16-19, 6 for 20-22, 7 for 23-25, 8 for
// 26-31; 0 for any other day.
int eighth_monthly_period(int day);
// The last day of that period as the deposit rule names it: 3, 7, 11, 15,
// 19, 22, 25, and for the eighth period the day itself; 0 for an invalid day.
int eighth_monthly_period_end(int day);

// Month and day of a "MM-DD-YYYY" date, by the numeric value of their
// digits; 0 when they are not digits.
int month_of_date(std::string_view date);
int day_of_date(std::string_view date);

}  // namespace bt::tax
