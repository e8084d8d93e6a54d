// pay run: one paycheck for every active employee who has none for the
// payroll date yet, salaried employees from their salary, hourly and piece
// workers from an hours file, each computed exactly as the entry screen
// computes a new paycheck, and all of them written as one durable step.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pay/chores/columns.h"
#include "pay/chores/company_files.h"
#include "shared/employee_record.h"
#include "shared/shared_block.h"

namespace bt::pay {

struct PayRunRequest {
  std::string date;                  // MM-DD-YYYY
  std::optional<std::string> hours;  // the hours file's text, when one is given
  std::string hours_name;            // as messages name it
  bool dry_run = false;
};

struct PayRunPaycheck {
  int employee = 0;
  std::string name;
  std::int64_t record = 0;  // its record number in the payroll file
  float gross = 0, taxes = 0, net = 0;
};

struct PayRunLeftOut {
  int employee = 0;
  std::string name;
  std::string reason;
};

struct PayRunResult {
  std::string date;
  bool dry_run = false;
  std::vector<PayRunPaycheck> paychecks;
  std::vector<PayRunLeftOut> left_out;  // in employee order
  double gross = 0, taxes = 0, net = 0;
};

// The columns an hours file may have besides employee_number: the pay items
// of the entry screen, named as the payroll export names them.
const std::vector<Column>& hours_columns();

// A row of an hours file: its line and the pay items it gives.
struct HoursRow {
  std::size_t line = 0;
  std::vector<std::pair<SingleField, float>> items;
};

// The hours file's rows by employee record number, each employee's row
// checked against employees (the employee file's records). Throws
// ChoreRefused naming every problem by line and column (source names the
// file) when any value, column or row is wrong.
std::map<int, HoursRow> read_hours(std::string_view text, const std::string& source,
                                   const std::vector<EmployeeRecord>& employees);

// Reads the hours file, computes the paychecks and, unless a dry run, writes
// them with the last check date. block is the company's settings. Throws
// ChoreRefused for a bad hours file (every problem named by line and column)
// with nothing written.
PayRunResult run_pay_day(const CompanyFiles& files, SharedBlock block,
                         const PayRunRequest& request);

void print_pay_run(const PayRunResult& result, std::ostream& out);
nlohmann::ordered_json pay_run_json(const PayRunResult& result);

}  // namespace bt::pay
