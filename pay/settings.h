// The company settings: company.toml in the company directory, read into a
// fresh shared block. Every mistake in the file is refused with its line and
// setting, so that a typo never passes silently into a payroll.
#pragma once

#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>

#include "shared/shared_block.h"

namespace bt::pay {

constexpr const char* settings_file_name = "company.toml";

// The message names the file, the line (where there is one) and the setting:
// "/co/company.toml line 7: setting rates.ss_wage_base: expected a number".
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads <company_dir>/company.toml. The block comes back with start token 11,
// the version text, the absolute company directory, today's date (the
// settings' fixed day, or the clock's local date) and the last check number
// of company setup record 4. Throws SettingsError.
SharedBlock load_settings(
    const std::string& company_dir,
    const std::function<std::time_t()>& now = [] { return std::time(nullptr); });

// Printer command words are kept in printer_target joined by this character,
// so that no shell ever reads them.
constexpr char command_separator = '\x1f';

}  // namespace bt::pay
