// The compute program in-process for tests: a company in a temporary
// folder (employee, payroll and company files), a scripted keyboard that
// keeps every screen it was read from, a printer that keeps its jobs, and
// the expected pages under tests/btcp.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "btrt/file.h"
#include "btrt/printer.h"
#include "btrt/virtual_terminal.h"
#include "compute/btcp.h"
#include "page_kit.h"
#include "screen_test_util.h"
#include "shared/company_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/report_channel.h"
#include "test_util.h"

namespace bt::btcp::test {

using P = PayrollRecord;
using E = EmployeeRecord;

// Keeps the screen at every key wait, and how many flushes of the payroll
// file had been made by then.
struct WatchingTerminal : btrt::VirtualTerminal {
  std::vector<std::string> seen;
  std::vector<int> syncs_seen;
  const int* syncs = nullptr;
  int read_key() override {
    seen.push_back(snapshot());
    syncs_seen.push_back(syncs ? *syncs : 0);
    return VirtualTerminal::read_key();
  }
  // The last screen that showed text, or "" when none did.
  std::string last_with(std::string_view text) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->find(text) != std::string::npos) return *it;
    return "";
  }
  int syncs_at(std::string_view text) const {
    for (std::size_t i = 0; i < seen.size(); ++i)
      if (seen[i].find(text) != std::string::npos) return syncs_seen[i];
    return -1;
  }
};

inline EmployeeRecord employee(const char* first, const char* initial, const char* last, float rate,
                               std::int16_t frequency = 52) {
  EmployeeRecord e = EmployeeRecord::blank();
  e.set(E::first_name, first);
  e.set(E::middle_initial, initial);
  e.set(E::last_name, last);
  e.set(E::social_security_number, "123-45-6789");
  e.set(E::city, "Dallas");
  e.set(E::state_code, "TX");
  e.set(E::regular_rate, rate);
  e.set(E::pay_frequency, frequency);
  e.set(E::status, "1");
  e.set(E::fica_exemption, "0");
  e.set(E::unemployment_code, "0");
  e.set(E::federal_allowances, std::int16_t{1});
  e.set(E::federal_marital_status, "S");
  e.set(E::advance_eic, "0");
  return e;
}

struct Company : bt::test::ProgramHarness<WatchingTerminal> {
  Company() {
    b.start_token = token_menu_system;
    b.version = "4.00j";
    b.today_date = "01-15-1991";
    b.payroll_date = "01-08-1991";
    b.company_name = "Brisk Tool & Die";
    b.company_state = "TX";
    b.pay_periods = 52;
    b.employee_file_name = dir.file("EMPLOYEE.DAT");
    b.payroll_file_name = dir.file("PAYROLL.DAT");
    b.company_file_name = dir.file("COMPANY.DAT");
    b.deposit_file_name = dir.file("DEPOSIT.DAT");
    b.deduction_name1 = "Union Dues";
    b.deduction_name2 = "Insurance";
    b.deduction_name3 = "Loan";
    b.deduction_name4 = "Savings";
    b.deduction_name5 = "Uniforms";
    b.deduction_name6 = "";
    b.extra_pay_name1 = "Bonus";
    b.extra_pay_name2 = "Commission";
  }

  void employees(const std::vector<EmployeeRecord>& list) {
    EmployeeFile f = EmployeeFile::open(b.employee_file_name);
    for (std::size_t i = 0; i < list.size(); ++i)
      f.write(static_cast<std::int64_t>(i) + 1, list[i]);
  }
  void payroll(const std::vector<PayrollRecord>& list) {
    PayrollFile f = PayrollFile::open(b.payroll_file_name);
    for (std::size_t i = 0; i < list.size(); ++i)
      f.write(static_cast<std::int64_t>(i) + 1, list[i]);
  }
  std::vector<PayrollRecord> paychecks() {
    std::vector<PayrollRecord> out;
    if (!btrt::file_exists(b.payroll_file_name)) return out;
    PayrollFile f = PayrollFile::open(b.payroll_file_name, btrt::File::Mode::read_only);
    for (std::int64_t n = 1; n <= f.count(); ++n) out.push_back(f.read(n));
    return out;
  }

  // Runs BTCP on the keys; the script should end by leaving the menu.
  Outcome run(std::string_view keys) {
    term.type(keys);
    term.syncs = &syncs;
    btrt::set_fault_hook([this](btrt::FileOp op, const std::string& path) {
      if (op == btrt::FileOp::sync && path == b.payroll_file_name) ++syncs;
      return fault ? fault(op, path) : 0;
    });
    struct Unhook {
      ~Unhook() { btrt::set_fault_hook({}); }
    } unhook;  // also when the script runs out
    Context ctx{b, ui, dir.path()};
    ctx.report_channel = &channel;
    return btcp::run(ctx);
  }

  SharedBlock& b = block;
  int syncs = 0;
  // Fails file operations of the run: the errno to fail one with, or 0.
  std::function<int(btrt::FileOp, const std::string&)> fault;
};

// An expected page of tests/btcp (see page_kit.h for the update mode).
inline void expect_page(const std::string& actual, const std::string& name) {
  bt::test::expect_page(actual, "btcp", name);
}

}  // namespace bt::btcp::test
