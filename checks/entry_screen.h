// The check run's entry screen (W.0.1): the run's dates, numbering and
// options, edited field by field, with the alignment test on the printer.
#pragma once

#include "shared/program.h"

namespace bt::btck {

// Where the six values live while the screen is edited, and after it.
namespace entry {
constexpr int payroll_date = 1;
constexpr int period_ending_date = 2;
constexpr int beginning_number = 3;
constexpr int print_numbers = 4;
constexpr int all_or_individual = 5;
constexpr int alignment_test = 6;
}  // namespace entry

enum class EntryEnd { escape, print };

// Shows the screen with its defaults and edits it until Esc or F10; the
// values are left in text-table entries 1 to 6. alignment_printed is set
// when an alignment mark went to the printer.
EntryEnd entry_screen(Context& ctx, bool& alignment_printed);

}  // namespace bt::btck
