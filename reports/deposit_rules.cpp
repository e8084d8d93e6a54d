/*
 * Turns the year's liabilities and deposits into what is still owed on each tax, with the wording
 * of its due date, and into rows of liabilities against deposits by quarter. taxes_to_deposit()
 * sets each balance against its limits and gets the federal date texts from the helpers before it,
 * while deposit_summary() mainly rearranges amounts. Both take the FUTA liability from
 * futa_liabilities(), so the two screens agree on it. Quarter arrays hold the quarters in entries
 * 1 to 4, and nothing is kept between calls.
 */
#include "reports/deposit_rules.h"

#include "btrt/util.h"
#include "shared/tax_figures.h"

namespace bt::btrp {
namespace {

// Keeps the last two digits, so 7 gives "07". A negative n would not give digits, which is why
// callers clamp with std::max.
std::string two_digits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// The long form of a date up to its comma ("February 15").
std::string month_and_day(const std::string& date) {
  // The year is cut off with the comma, so it never reaches the message.
  std::string text = btrt::long_date_text(date);
  const auto comma = text.find(',');
  return comma == std::string::npos ? text : text.substr(0, comma);
}

constexpr const char* not_due = "  - A deposit is not due at this time";
constexpr const char* check_frequency = "  - check for frequency of deposits";

}  // namespace

// Month 4 makes "05-15-1991" and so "May 15th"; month 12 wraps to January, and month 0 gives
// January too.
std::string fifteenth_of_next_month(int month) {
  // December's deposit is due in January of the next year.
  const std::string date =
      month + 1 >= 13 ? std::string("01-15-1991") : two_digits(std::max(month + 1, 1)) + "-15-1991";
  return month_and_day(date) + "th";
}

std::string eighth_monthly_period_text(int month, int day, std::string_view year) {
  const int end = tax::eighth_monthly_period_end(day);
  const std::string mm = month >= 1 && month <= 12 ? two_digits(month) : "01";
  const std::string yyyy = year.size() == 4 && btrt::valid_date("01-01-" + std::string(year))
                               ? std::string(year)
                               : "1991";
  // An end of 0 falls back on the day itself, kept from going below 0 for two_digits().
  return month_and_day(mm + "-" + two_digits(end ? end : std::max(day, 0)) + "-" + yyyy);
}

std::array<double, 5> futa_liabilities(const PeriodFigures& f) {
  std::array<double, 5> l{};
  for (std::size_t q = 1; q <= 4; ++q) {
    // Each quarter is rounded before it is added, so the year in entry 0 is the sum of the
    // quarters as shown: 10.004 twice counts as 20.00, not 20.01.
    l[q] = btrt::round_cents(f.quarters.futa_wages[q] * tax::futa_rate);
    l[0] += l[q];
  }
  return l;
}

double employer_sdi_through(const PeriodFigures& f, const PeriodRates& rates) {
  // Here the rate is money per hour worked; below it is a percent of taxable pay, hence the
  // division by 100: 10,000.00 at 0.5 gives 50.00.
  if (rates.sdi_per_hour)
    return btrt::round_cents((f.through.regular_hours + f.through.overtime_hours) *
                             rates.sdi_employer_rate);
  return btrt::round_cents(f.through.sdi_taxable * rates.sdi_employer_rate / 100);
}

TaxesToDeposit taxes_to_deposit(const PeriodFigures& f, const PeriodRates& rates) {
  using namespace deposit_kind;
  const auto& deposits = f.deposits.kind_totals;
  TaxesToDeposit t;
  t.as_of = f.through.as_of;
  const int month = tax::month_of_date(t.as_of);
  const int day = tax::day_of_date(t.as_of);

  TaxToDeposit& fed = t.federal;
  fed.shown = true;
  fed.amount = btrt::round_cents(f.through.federal_liability - deposits[federal]);
  // The limits are tested on the rounded balance: 499.99 is not due, 500.00 through 3000.00 goes
  // to the fifteenth of next month, and 3000.01 to the three banking days. Deposits above the
  // liability make the balance negative, which also reads as not due.
  if (fed.amount < 500) {
    fed.message = not_due;
  } else if (fed.amount <= 3000) {
    fed.message = "  - A deposit is due by " + fifteenth_of_next_month(month);
    fed.next_line = "  Check this report next pay period for possible earlier deposits";
  } else {
    fed.message = "  - Your deposit must be made within";
    fed.next_line =
        "three banking days after " +
        eighth_monthly_period_text(
            month, day,
            t.as_of.size() >= 10 ? std::string_view(t.as_of).substr(6, 4) : std::string_view());
    fed.next_line_col = 39;
  }

  TaxToDeposit& futa_line = t.futa;
  futa_line.shown = true;
  futa_line.amount = btrt::round_cents(futa_liabilities(f)[0] - deposits[futa]);
  // Below 100.00 the month does not matter. From there on, March gives April, April gives July and
  // September gives October; months 10 to 12 get the Form 940 text.
  if (futa_line.amount < 100)
    futa_line.message = not_due;
  else if (month >= 1 && month <= 9)
    futa_line.message =
        std::string("  - to be deposited by the end of ") + (month <= 3   ? "April"
                                                             : month <= 6 ? "July"
                                                                          : "October");
  else
    futa_line.message = "  Make your FUTA payment with Form 940";

  t.state.amount = btrt::round_cents(f.through.state_tax - deposits[state]);
  // The state line needs an open balance, but the local and UI lines follow the liability, so they
  // still appear at 0.00 once it is fully deposited.
  t.state.shown = t.state.amount > 0;
  t.local.amount = btrt::round_cents(f.through.local_tax - deposits[local]);
  t.local.shown = f.through.local_tax >= 0.01;
  // The UI liability through the date, as the summary shows it: employer UI
  // within the wage base and employee UI withheld.
  double ui = 0;
  for (std::size_t q = 1; q <= 4; ++q) ui += f.quarters.ui[q];
  // The local ui hides the deposit kind of the same name, so the index has to be qualified.
  t.ui.amount = btrt::round_cents(ui - deposits[deposit_kind::ui]);
  t.ui.shown = ui >= 0.01;
  t.sdi.amount =
      btrt::round_cents(employer_sdi_through(f, rates) - deposits[sdi] + f.through.employee_sdi);
  t.sdi.shown = f.through.employee_sdi >= 0.01;
  for (TaxToDeposit* line : {&t.state, &t.local, &t.ui, &t.sdi}) line->message = check_frequency;
  return t;
}

std::array<SummaryRow, 12> deposit_summary(const PeriodFigures& f) {
  using namespace deposit_kind;
  const DepositTables& d = f.deposits;
  const std::array<double, 5> futa_l = futa_liabilities(f);
  // Moves quarters 1 to 4 into places 0 to 3 and leaves entry 0 out; the total is passed in
  // because its source differs from tax to tax.
  auto liability = [](const char* label, const std::array<double, 5>& by_quarter, double total) {
    SummaryRow row{label, {by_quarter[1], by_quarter[2], by_quarter[3], by_quarter[4]}, total};
    return row;
  };
  auto sum_of_four = [](const std::array<double, 5>& by_quarter) {
    return by_quarter[1] + by_quarter[2] + by_quarter[3] + by_quarter[4];
  };
  auto deposit = [&d](const char* label, int kind) {
    const auto& q = d.by_quarter[static_cast<std::size_t>(kind)];
    return SummaryRow{
        label, {q[1], q[2], q[3], q[4]}, d.kind_totals[static_cast<std::size_t>(kind)]};
  };
  const QuarterAmounts& q = f.quarters;
  return {
      liability("Fed. Tax Liability", q.federal, f.through.federal_liability),
      deposit(" ''   '' Deposits", federal),
      liability("FUTA Liability", futa_l, futa_l[0]),
      deposit(" ''  Deposits", futa),
      liability("State Tax Liability", q.state, f.through.state_tax),
      deposit(" ''   ''  Deposits", state),
      liability("Local Tax Liability", q.local, f.through.local_tax),
      deposit("Local Tax Deposits", local),
      liability("SDI Tax Liability", q.sdi, sum_of_four(q.sdi)),
      deposit("SDI Deposits", sdi),
      liability("UI Tax Liability", q.ui, sum_of_four(q.ui)),
      deposit("UI Deposits", ui),
  };
}

}  // namespace bt::btrp
