// pay calc: the paycheck calculator for scripts and for checking a figure.
// Reads one JSON object per line on its input and writes one JSON answer per
// line on its output.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace bt::pay {

struct CalcAnswer {
  std::string json;  // one line, without its line end
  bool ok = false;
};

// A longer input line is answered with an error, unread.
constexpr std::size_t longest_calc_line = 1 << 20;

// The answer to one input line; line_number names it in error messages.
CalcAnswer calc_line(std::string_view line, long line_number);

// Answers every line of in on out. Exit status: 0 when every line was
// answered, 1 when any line was refused.
int run_calc(std::istream& in, std::ostream& out);

// The subcommand as started from the command line (argv[1] is "calc").
int calc_main(int argc, char** argv);

}  // namespace bt::pay
