// What every program and chore does first once it holds the company: the
// runs an earlier start left unfinished are mended before any file is read,
// so that no report sees a part of a pay run or the marks of an undone
// check run.
#pragma once

#include <string>
#include <vector>

namespace bt {

// Completes an interrupted pay run and, when check_runs, mends an
// interrupted check run (BTCK and pay check mend their own, to say what they
// did there). Call it only holding the company's lock. Answers a line for
// each run mended or left because it could not be; never throws.
std::vector<std::string> mend_interrupted_runs(const std::string& payroll_file,
                                               const std::string& company_file, bool check_runs);

}  // namespace bt
