// The W-3 transmittal: the year's totals of the W-2 forms it transmits,
// taken from the same per-employee totals as the forms, so its boxes are the
// sums of theirs; shown on the screen and printed on request.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reports/w2.h"
#include "shared/program.h"

namespace bt::btrp {

struct W3Totals {
  double advance_eic = 0;  // 8
  double federal_tax = 0;  // 9
  double wages = 0;        // 10: the pay components less the plans, plus fringe
  double fica = 0;         // 11
  double ss_wages = 0;     // 13
  double ss_tips = 0;      // 14

  // One employee's part: the year's sums and the social security wages
  // and tips of the W-2 (its boxes 12 and 13, under the base).
  void add(const EmployeeSums& s, const SocialSecurityPay& ss);
};

// Over the employees of the company's totals.
W3Totals w3_totals(const W2Company& company);

// The same from the block's company with no W-2 entries made: a pass that
// keeps only the sums the W-3 adds up, and the employee file's FICA
// exemptions. Nothing when stop (asked between pieces of the payroll file)
// ended the pass.
std::optional<W3Totals> company_w3_totals(const SharedBlock& b,
                                          const std::function<bool()>& stop = {});

// The form's lines; printed, it has the company name and the payroll date
// above it.
std::vector<std::string> w3_lines(const W3Totals& t, const SharedBlock& b, bool printed);

// Writes the form on the printer through the channel: its lines and, on
// paper with form feeds, a form feed.
void print_w3(ReportChannel& channel, const W3Totals& t, const SharedBlock& b,
              bool form_feed = true);

// The W-3 function from the tax reports menu; returns to that menu.
void run_w3(Context& ctx);

}  // namespace bt::btrp
