// The check run's entry screen (W.0.1): the run's dates, numbering and
// options, edited field by field, with the alignment test on the printer.
#pragma once

#include <string>
#include <string_view>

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

// Shows the screen with its defaults and edits it until Esc (from any
// field) or F10; the values are left in text-table entries 1 to 6.
// alignment_printed is set when an alignment mark went into the print job,
// which stays open for the run. damaged: why the last check number cannot
// give the default Beginning Check Number ("" when it can); the field then
// starts empty and F10 wants a number in it.
EntryEnd entry_screen(Context& ctx, bool& alignment_printed, const std::string& damaged = {});

// Why a Beginning Check Number is refused: "" for an empty field (keep the
// stored numbers) or a whole number from 1 to 99999.
std::string refused_beginning_number(std::string_view text);

}  // namespace bt::btck
