// The command line of `pay`: the main menu when no command is given, and the
// commands that set up a company and move its data in and out.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace bt::pay {

// Exit statuses of every command.
constexpr int exit_ok = 0;
constexpr int exit_failed = 1;  // refused input, findings, a file that could not be written
constexpr int exit_usage = 2;   // a wrong command line or settings that cannot be read
constexpr int exit_company_in_use = 3;

// Starts the main menu on the company directory given with --company (none:
// $BRISKTALLY_COMPANY, else the current directory); answers the exit status.
using RunMenu = std::function<int(const std::optional<std::string>& company)>;

// Parses argv and runs what it asks for; messages go to out and err.
int run_command_line(int argc, const char* const* argv, const RunMenu& run_menu, std::ostream& out,
                     std::ostream& err);

}  // namespace bt::pay
