// What one check writes to the printer: the plain-paper pay stub (33 lines)
// or the continuous check form with its stub (21 + 21 lines). Both share the
// earnings and deductions block of stub lines 5 to 19. Every line is given,
// empty or not: on continuous forms the line counts keep the next check in
// its place.
#pragma once

#include <string>
#include <vector>

#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/shared_block.h"

namespace bt::btck {

inline constexpr int plain_stub_lines = 33;
inline constexpr int check_part_lines = 21;
inline constexpr int check_stub_lines = 21;
inline constexpr int check_form_lines = check_part_lines + check_stub_lines;

// An employee's six year-to-date totals, kept in single precision.
struct YearToDate {
  float earnings = 0;
  float federal_tax = 0;
  float fica = 0;
  float state_tax = 0;
  float local_tax = 0;
  float sdi_ui = 0;

  // Adds one paycheck.
  void add(const PayrollRecord& p);
};

// Everything one check shows besides the shared block's names.
struct CheckInput {
  PayrollRecord payroll;
  EmployeeRecord employee;
  std::string full_name;
  std::string city_line;
  float check_number = 0;
  bool print_numbers = true;
  std::string amount_words;
  std::string payroll_date;        // MM-DD-YYYY
  std::string period_ending_date;  // MM-DD-YYYY, or empty
  YearToDate ytd;
};

// The amount a check pays: net pay plus non-taxable pay.
double check_amount(const PayrollRecord& p);
// "CITY, ST ZIP": the city without its trailing blanks, the state code and
// the ZIP code.
std::string city_line(const EmployeeRecord& e);

// The layouts. The pay and deduction names come from the block as the check
// run leaves them (two blanks for a name that sorts before "A").
// stub_body is stub lines 5 to 19, the block both layouts share.
std::vector<std::string> stub_body(const CheckInput& in, const SharedBlock& block);
std::vector<std::string> plain_paper_stub(const CheckInput& in, const SharedBlock& block);
std::vector<std::string> check_form(const CheckInput& in, const SharedBlock& block);

// The same lines added to the end of out, each ended by a line end, for a
// run that forms thousands of them; answer the number of lines.
int write_plain_paper_stub(const CheckInput& in, const SharedBlock& block, std::string& out);
int write_check_form(const CheckInput& in, const SharedBlock& block, std::string& out);

}  // namespace bt::btck
