// The check run (F10 on the entry screen): the year-to-date pass, then for
// each paycheck of the payroll date its check or stub on the printer, the
// written mark and the check number, and at the end the last check number in
// the company record; the run is one unit with its journal (see
// shared/check_run_journal.h).
#pragma once

#include <string>

#include "btrt/ui.h"
#include "shared/program.h"

namespace bt::btck {

// The two print formats of the menu.
enum class PrintFormat { plain_paper = 7, check_form = 8 };

// The run's values, taken from the entry screen's text-table entries.
struct RunSettings {
  std::string payroll_date;
  std::string period_ending_date;
  bool assign_numbers = false;  // a Beginning Check Number was given
  float next_number = 0;
  bool print_numbers = true;
  bool ask_each = false;  // "I": a question per employee
};
RunSettings run_settings(const btrt::TextTable& t);

// Runs the checks of the settings' payroll date. alignment_printed: an
// alignment mark already holds the printer's first line (in the job the
// channel has open). Answers the one-line result for the menu ("" when the
// run said its own word, as "Invalid Date.").
std::string check_run(Context& ctx, PrintFormat format, const RunSettings& settings,
                      bool alignment_printed);

}  // namespace bt::btck
