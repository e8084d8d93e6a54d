// Helpers of the fault tests: a counter of file operations that fails the
// n-th one (once, or every one from then on) with a chosen errno, snapshots
// of a company directory, the check that every file after a failed run is,
// record by record, in a state a clean run leaves on the disk, a virtual
// terminal that answers the error screen with Esc and notes its number, and
// a small company that the programs run on in-process.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "btcp_test_util.h"
#include "btrt/file.h"
#include "btrt/keys.h"
#include "btrt/printer.h"
#include "btrt/virtual_terminal.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/program.h"
#include "shared/report_channel.h"
#include "test_util.h"

namespace bt::test {

using P = PayrollRecord;
using E = EmployeeRecord;

inline const char* op_name(btrt::FileOp op) {
  switch (op) {
    case btrt::FileOp::open:
      return "open";
    case btrt::FileOp::read:
      return "read";
    case btrt::FileOp::write:
      return "write";
    case btrt::FileOp::length:
      return "length";
    case btrt::FileOp::sync:
      return "sync";
    case btrt::FileOp::rename:
      return "rename";
    case btrt::FileOp::remove:
      return "remove";
  }
  return "?";
}

// Counts every operation of the file layer; fails operation fail_at (from 1)
// with os_error, and with from_then_on every later one too. 0 fails none.
struct FaultCounter {
  int fail_at = 0;
  int os_error = 0;
  bool from_then_on = false;
  // Called before each operation is counted (a clean run's snapshots).
  std::function<void(btrt::FileOp, const std::string&)> before;

  int count = 0;
  int failed = 0;
  btrt::FileOp first_op = btrt::FileOp::open;
  std::string first_path;

  int operator()(btrt::FileOp op, const std::string& path) {
    if (before) before(op, path);
    ++count;
    if (fail_at < 1 || count < fail_at || (count > fail_at && !from_then_on)) return 0;
    if (failed++ == 0) {
      first_op = op;
      first_path = path;
    }
    return os_error;
  }
  std::string what() const {
    return std::string("operation ") + std::to_string(fail_at) + " (" + op_name(first_op) + " " +
           first_path + ")";
  }
};

// Puts a counter behind the file layer's hook for as long as it lives.
class FaultHookGuard {
 public:
  explicit FaultHookGuard(FaultCounter& counter) {
    btrt::set_fault_hook(
        [&counter](btrt::FileOp op, const std::string& path) { return counter(op, path); });
  }
  ~FaultHookGuard() { btrt::set_fault_hook({}); }
  FaultHookGuard(const FaultHookGuard&) = delete;
  FaultHookGuard& operator=(const FaultHookGuard&) = delete;
};

using Bytes = std::vector<std::uint8_t>;
// Every regular file under a directory, by its path relative to it.
using DirState = std::map<std::string, Bytes>;

inline DirState snapshot(const std::string& dir) {
  DirState s;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file(ec))
      s[std::filesystem::relative(it->path(), dir).string()] = bytes_of(it->path().string());
  }
  return s;
}

// The record lengths of the data files; any other file must be whole as in
// one of the states.
using RecordSizes = std::map<std::string, std::size_t>;

// What is wrong with got against the states a clean run passed through
// ("" when nothing): a data file must be a whole number of records, each of
// them as it stood in one of the states (or beyond the end of some state,
// when that record is new); any other file must equal that file of one state
// or be missing as in one. No file may be a left-over temporary.
inline std::string state_fault(const std::vector<DirState>& states, const DirState& got,
                               const RecordSizes& sizes) {
  std::vector<std::string> names;
  for (const auto& s : states)
    for (const auto& [name, _] : s) names.push_back(name);
  for (const auto& [name, _] : got) names.push_back(name);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());

  std::string faults;
  for (const std::string& name : names) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 && got.count(name)) {
      faults += name + ": a temporary file was left\n";
      continue;
    }
    auto it = got.find(name);
    const auto size = sizes.find(name);
    if (it == got.end() || size == sizes.end()) {
      bool seen = false;
      for (const auto& s : states) {
        auto f = s.find(name);
        if (it == got.end() ? f == s.end() : (f != s.end() && f->second == it->second)) seen = true;
      }
      if (!seen) faults += name + (it == got.end() ? ": missing\n" : ": bytes of no clean state\n");
      continue;
    }
    const Bytes& bytes = it->second;
    const std::size_t rec = size->second;
    if (bytes.size() % rec != 0) {
      faults += name + ": length " + std::to_string(bytes.size()) + " is not whole records\n";
      continue;
    }
    for (std::size_t r = 0; r * rec < bytes.size(); ++r) {
      bool seen = false;
      for (const auto& s : states) {
        auto f = s.find(name);
        if (f == s.end() || f->second.size() < (r + 1) * rec) continue;
        if (std::equal(bytes.begin() + r * rec, bytes.begin() + (r + 1) * rec,
                       f->second.begin() + r * rec))
          seen = true;
      }
      if (!seen) faults += name + ": record " + std::to_string(r + 1) + " is in no clean state\n";
    }
  }
  return faults;
}

inline std::string copy_of(const std::string& from, const TempDir& into) {
  std::filesystem::copy(
      from, into.path(),
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  return into.path();
}

// A scripted terminal that ends the program at its error screen: it notes
// the number shown and answers Esc.
struct FaultTerminal : btrt::VirtualTerminal {
  std::vector<int> errors_shown;
  int read_key() override {
    const std::string s = snapshot();
    const std::string mark = "Error #";
    if (auto at = s.find(mark);
        at != std::string::npos && s.find("Refer to the manual under Error Codes.") != npos) {
      errors_shown.push_back(std::atoi(s.c_str() + at + mark.size()));
      return btrt::key::esc;
    }
    return VirtualTerminal::read_key();
  }
  static constexpr auto npos = std::string::npos;
};

// The error number each errno of the tests must show.
struct InjectedError {
  int os_error;
  const char* name;
  int number;
};

// What one run showed.
struct Ran {
  std::optional<Outcome> outcome;  // none when the key script ran out
  std::vector<int> errors;         // numbers of the error screens shown
  int status = -1;                 // a chore's exit status
  std::string message;             // and its error output
};

// 15 January 1991, 09:30 local time: the print jobs' names stay the same.
inline std::time_t job_time() {
  std::tm tm{};
  tm.tm_year = 91;
  tm.tm_mday = 15;
  tm.tm_hour = 9;
  tm.tm_min = 30;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// One program in-process on the company of dir: a terminal that leaves at
// the error screen, and the text file printer into dir/print.
struct Program {
  explicit Program(const std::string& dir)
      : dir(dir), printer(btrt::make_printer("file", dir + "/print", job_time, {})) {
    b.start_token = token_menu_system;
    b.version = "4.00j";
    b.today_date = "01-15-1991";
    b.payroll_date = "01-15-1991";
    b.company_name = "Brisk Tool & Die";
    b.company_state = "TX";
    b.pay_periods = 52;
    b.last_check_number = 1000;
    b.employee_file_name = dir + "/EMPLOYEE.DAT";
    b.payroll_file_name = dir + "/PAYROLL.DAT";
    b.company_file_name = dir + "/COMPANY.DAT";
    b.deposit_file_name = dir + "/DEPOSIT.DAT";
    b.deduction_name1 = "Union Dues";
    b.deduction_name2 = "Insurance";
    b.extra_pay_name1 = "Bonus";
    b.extra_pay_name2 = "Commission";
  }
  Ran run(Outcome (*program)(Context&), std::string_view keys) {
    term.type(keys);
    Context ctx{b, ui, dir};
    ctx.report_channel = &channel;
    Ran r;
    try {
      r.outcome = program(ctx);
    } catch (const btrt::ScriptExhausted&) {
    }
    r.errors = term.errors_shown;
    return r;
  }

  std::string dir;
  SharedBlock b;
  FaultTerminal term;
  btrt::Ui ui{term, b.colours};
  std::unique_ptr<btrt::Printer> printer;
  ReportChannel channel{ui, *printer};
};

inline PayrollRecord paycheck(int employee, const char* date, float gross, float net) {
  PayrollRecord p = PayrollRecord::blank();
  p.set(P::employee_record_number, static_cast<std::int16_t>(employee));
  p.set(P::check_date, date);
  p.set(P::check_written, "N");
  p.set(P::gross_pay, gross);
  p.set(P::regular_pay, gross);
  p.set(P::federal_tax, 10.0f);
  p.set(P::net_pay, net);
  return p;
}

// Three employees; paychecks of 01-15-1991 for each of them (records 2, 3
// and 5) among an earlier and a later one, then `earlier` more of 01-01-1991;
// the company setup fixture; an empty print folder.
inline void make_company(const std::string& dir, int earlier = 0) {
  std::filesystem::copy_file(fixture("company.dat"), dir + "/COMPANY.DAT");
  std::filesystem::create_directory(dir + "/print");
  auto employees = EmployeeFile::open(dir + "/EMPLOYEE.DAT");
  employees.append(btcp::test::employee("Ann", "B", "Abbott", 9.5f));
  employees.append(btcp::test::employee("Bob", "", "Baker", 11.0f));
  employees.append(btcp::test::employee("Carl", "", "Zimmer", 12.25f));
  auto payroll = PayrollFile::open(dir + "/PAYROLL.DAT");
  for (const PayrollRecord& p :
       {paycheck(1, "01-08-1991", 400.00f, 300.00f), paycheck(1, "01-15-1991", 415.63f, 320.11f),
        paycheck(2, "01-15-1991", 500.00f, 410.50f), paycheck(2, "01-22-1991", 600.00f, 500.00f),
        paycheck(3, "01-15-1991", 612.25f, 480.00f)})
    payroll.append(p);
  for (int k = 0; k < earlier; ++k) payroll.append(paycheck(3, "01-01-1991", 100.0f, 80.0f));
}

}  // namespace bt::test
