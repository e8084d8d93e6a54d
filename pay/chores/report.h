// pay report: a report of the programs without the screen. The report runs
// through the same report run as on the printer (destination "1"), with a
// printer device that writes the print job into the output as text or PDF;
// or it gives its figures by name as JSON. Every kind is one row of a table.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pay/chores/company_files.h"
#include "shared/period_pass.h"
#include "shared/program.h"

namespace bt::pay {

enum class ReportFormat { text, pdf, json };

struct ReportRequest {
  std::string kind;
  // As given on the command line; which of them a kind takes is its row's.
  std::string date;  // MM-DD-YYYY, or empty
  int month = 0;     // 1-12, or 0
  int quarter = 0;   // 1-4, or 0
  bool year = false;
  int employee = 0;     // an employee number, or 0
  int archive = 0;      // a year kept by pay new-year, or 0 for the files in use
  int mode = 0;         // the W-2 forms' output mode (1, 2, 3, 4 or 6), or 0
  std::string summary;  // which summary (pay, hours, ...), or empty
  std::string state;    // a state code, or empty
  std::string out;      // a file, or empty / "-" for standard output
  ReportFormat format = ReportFormat::text;
};

// The options besides --out and --format that a kind takes.
enum ReportOption : unsigned {
  option_date = 1,      // --date
  option_period = 2,    // --month, --quarter, --year
  option_employee = 4,  // --employee
  option_mode = 8,      // --mode
  option_quarter = 16,  // --quarter alone (a quarter's return)
  option_summary = 32,  // --kind (which summary)
  option_state = 64,    // --state
};

struct ReportKind {
  std::string_view name;
  std::string_view what;  // for the help text and messages: "the address list"
  unsigned options = 0;   // ReportOption bits
  // What --date means for the kind, for the help text.
  std::string_view date_meaning;
  // Runs the report on the printer of ctx (destination "1").
  void (*pages)(Context& ctx, const ReportRequest& request);
  // The report's figures by name (nullptr for a kind that has only their
  // text).
  nlohmann::ordered_json (*figures)(Context& ctx, const ReportRequest& request);
  // For a kind whose figures grow with the paychecks: the same figures as
  // their JSON text, handed to write a piece at a time, so that they are
  // never held whole (nullptr: the text of figures()).
  void (*figures_text)(Context& ctx, const ReportRequest& request,
                       const std::function<void(std::string_view)>& write) = nullptr;
};

// Every kind, in the order the help lists them.
const std::vector<ReportKind>& report_kinds();
const ReportKind* find_report_kind(std::string_view name);

// Throws ChoreRefused for an unknown kind, or an option the kind does not
// take; run_report checks the same first.
void check_report_request(const ReportRequest& request);

// Runs the report on the company and writes it to request.out (or to out).
// The output appears whole or not at all. The caller holds the company's
// lock. Throws ChoreRefused for an option the kind does not take,
// SettingsError and btrt::RunError as the other chores do.
void run_report(const CompanyFiles& files, const ReportRequest& request, std::ostream& out);

}  // namespace bt::pay
