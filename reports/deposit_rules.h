// Which taxes of the period totals run are due for deposit and by when, and
// the year's liabilities against the deposits by quarter. Figures only; the
// screens are in deposit_pages.cpp.
#pragma once

#include <array>
#include <string>

#include "reports/period_totals.h"

namespace bt::btrp {

// One line of the taxes to be deposited: its amount and what the rule says.
struct TaxToDeposit {
  bool shown = false;
  double amount = 0;
  std::string message;    // after the amount, on the same line
  std::string next_line;  // a second line of the message, or ""
  int next_line_col = 1;
};

struct TaxesToDeposit {
  std::string as_of;  // the latest check date through the payroll date
  TaxToDeposit federal, futa, state, local, ui, sdi;
};

// The due-date texts of the federal rule, for the month and day of the
// as-of date (exposed for their own tests).
std::string fifteenth_of_next_month(int month);  // "February 15th"
std::string eighth_monthly_period_text(int month, int day, std::string_view year);

TaxesToDeposit taxes_to_deposit(const PeriodFigures& f, const PeriodRates& rates);

// The FUTA liability of quarters 1-4 (entry 0 unused) and of the year.
std::array<double, 5> futa_liabilities(const PeriodFigures& f);

struct SummaryRow {
  std::string label;
  std::array<double, 4> quarters{};
  double total = 0;
};

// The twelve rows of the deposit summary, liabilities and deposits in pairs.
std::array<SummaryRow, 12> deposit_summary(const PeriodFigures& f);

// The employer's SDI through the payroll date that "Total SDI" weighs
// against the SDI deposits.
double employer_sdi_through(const PeriodFigures& f, const PeriodRates& rates);

}  // namespace bt::btrp
