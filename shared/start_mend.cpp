/*
 * Mends a pay run and then, if asked, a check run, each in its own try block, so that a failure in
 * the first becomes a line of the answer and the second still gets its turn.
 */
#include "shared/start_mend.h"

#include <exception>

#include "shared/check_run_journal.h"
#include "shared/pay_run_journal.h"

namespace bt {

std::vector<std::string> mend_interrupted_runs(const std::string& payroll_file,
                                               const std::string& company_file, bool check_runs) {
  std::vector<std::string> lines;
  try {
    const PayRunMended m = mend_pay_run(payroll_file, company_file);
    // A run with nothing to mend adds no line.
    if (m.kind != PayRunMended::Kind::nothing) lines.push_back(m.line());
  } catch (const std::exception& e) {
    lines.push_back(std::string("A pay run cut short cannot be completed now: ") + e.what());
  }
  if (!check_runs) return lines;
  try {
    const Mended m = mend_check_run(payroll_file, company_file);
    if (m.kind != Mended::Kind::nothing) lines.push_back(m.line());
  } catch (const std::exception& e) {
    lines.push_back(std::string("A check run cut short cannot be mended now: ") + e.what());
  }
  return lines;
}

}  // namespace bt
