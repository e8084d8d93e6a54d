// The damaged companies: the demo company with a few paychecks, then spoiled
// one way each (short files, files with a partial record too many, random
// bytes, non-finite amounts, impossible dates, employee numbers and pay
// frequencies no program expects, an empty employee file). Built afresh in a
// temporary folder, so that no damaged file is ever kept in the repository.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "../test_util.h"
#include "pay/demo.h"
#include "shared/company_record.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"

namespace bt::test::damaged {

inline const char* const data_files[] = {"EMPLOYEE.DAT", "PAYROLL.DAT", "COMPANY.DAT",
                                         "DEPOSIT.DAT"};

struct Damage {
  const char* name;
  std::function<void(const std::string& dir)> spoil;
};

// Shown by the test runner in place of the function's bytes.
inline void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

inline std::string at(const std::string& dir, const char* file) {
  return dir + "/" + file;
}

inline void resize(const std::string& path, std::int64_t delta) {
  std::filesystem::resize_file(
      path, static_cast<std::uintmax_t>(
                static_cast<std::int64_t>(std::filesystem::file_size(path)) + delta));
}

// Changes every record of a file with change(record number, record).
template <typename R>
void each_record(const std::string& path, const std::function<void(std::int64_t, R&)>& change) {
  auto f = RecordFile<R>::open(path);
  for (std::int64_t n = 1; n <= f.count(); ++n) {
    R r = f.read(n);
    change(n, r);
    f.write(n, r);
  }
}

inline PayrollRecord paycheck(int employee, const char* date, const char* written) {
  using P = PayrollRecord;
  P p = P::blank();
  p.set(P::employee_record_number, static_cast<std::int16_t>(employee));
  p.set(P::check_date, date);
  p.set(P::check_written, written);
  p.set(P::social_security_number, "123-45-6789");
  p.set(P::regular_hours, 40.0f);
  p.set(P::regular_rate, 10.0f);
  p.set(P::regular_pay, 400.0f);
  p.set(P::gross_pay, 400.0f);
  p.set(P::federal_tax, 40.0f);
  p.set(P::social_security_withheld, 24.8f);
  p.set(P::medicare_withheld, 5.8f);
  p.set(P::total_taxes, 70.6f);
  p.set(P::net_pay, 329.4f);
  p.set(P::state_code, "NY");
  p.set(P::pay_periods, std::int16_t{52});
  return p;
}

// The demo company and two payroll runs: 01-08-1991 with its checks written,
// 01-15-1991 (the payroll date) waiting for them.
inline void write_base(const std::string& dir) {
  pay::write_demo_company(dir);
  auto employees = EmployeeFile::open(at(dir, "EMPLOYEE.DAT"));
  const std::int64_t staff = employees.count();
  auto payroll = PayrollFile::open(at(dir, "PAYROLL.DAT"));
  for (const char* date : {"01-08-1991", "01-15-1991"})
    for (std::int64_t e = 1; e <= staff; ++e)
      payroll.append(paycheck(static_cast<int>(e), date, date[4] == '8' ? "Y" : "N"));
}

inline std::vector<Damage> corpus() {
  using E = EmployeeRecord;
  using P = PayrollRecord;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  return {
      {"intact", [](const std::string&) {}},  // the scripts' own check: they run on good data
      {"truncated",
       [](const std::string& d) {
         for (const char* f : data_files) resize(at(d, f), -std::int64_t{7});
         resize(at(d, "COMPANY.DAT"), -300);  // record 4 cut in two
       }},
      {"partial_record_too_many",
       [](const std::string& d) {
         // Past the half record, so that the count rounds up to a record
         // that is not there.
         resize(at(d, "EMPLOYEE.DAT"), 200);
         resize(at(d, "PAYROLL.DAT"), 150);
         resize(at(d, "COMPANY.DAT"), 100);
         resize(at(d, "DEPOSIT.DAT"), 20);
       }},
      {"random_bytes",
       [](const std::string& d) {
         std::mt19937 rng(19910115);
         for (const char* f : data_files) {
           auto bytes = bytes_of(at(d, f));
           for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
           write_bytes(at(d, f), bytes);
         }
       }},
      {"nan_and_infinite_singles",
       [nan, inf](const std::string& d) {
         each_record<E>(at(d, "EMPLOYEE.DAT"), [&](std::int64_t n, E& r) {
           const float v = n % 3 == 0 ? nan : n % 3 == 1 ? inf : -inf;
           for (auto f : {E::regular_rate, E::annual_salary, E::piece_rate, E::additional_federal,
                          E::deduction1, E::k401_plan, E::local_tax_rate, E::cafeteria_plan})
             r.set(f, v);
         });
         each_record<P>(at(d, "PAYROLL.DAT"), [&](std::int64_t n, P& r) {
           const float v = n % 2 ? nan : -inf;
           for (auto f : {P::regular_hours, P::gross_pay, P::net_pay, P::federal_tax,
                          P::total_taxes, P::check_number, P::deduction1, P::weeks_worked})
             r.set(f, v);
         });
         each_record<DepositRecord>(at(d, "DEPOSIT.DAT"), [&](std::int64_t, DepositRecord& r) {
           r.set(DepositRecord::amount, nan);
         });
         update_company_head(at(d, "COMPANY.DAT"),
                             [&](CompanyHead& h) { h.set(CompanyHead::last_check_number, inf); });
       }},
      {"impossible_dates",
       [](const std::string& d) {
         each_record<P>(at(d, "PAYROLL.DAT"), [](std::int64_t n, P& r) {
           // "13-13-91" on records that are otherwise live paychecks.
           r.set(P::check_date, n % 2 ? "13-13-91" : "ab-cd-efgh");
         });
         each_record<E>(at(d, "EMPLOYEE.DAT"), [](std::int64_t, E& r) {
           for (auto f : {E::birth_date, E::hire_date, E::last_raise_date, E::termination_date})
             r.set(f, "ab-cd-");
         });
         update_company_head(at(d, "COMPANY.DAT"), [](CompanyHead& h) {
           h.set(CompanyHead::last_check_date, "13-13-91");
         });
       }},
      {"employee_numbers_out_of_range",
       [](const std::string& d) {
         const std::int16_t staff =
             static_cast<std::int16_t>(EmployeeFile::open(at(d, "EMPLOYEE.DAT")).count());
         const std::int16_t numbers[] = {0, -1, -32768, static_cast<std::int16_t>(staff + 1),
                                         32767};
         each_record<P>(at(d, "PAYROLL.DAT"), [&](std::int64_t n, P& r) {
           r.set(P::employee_record_number, numbers[n % 5]);
         });
         each_record<E>(at(d, "EMPLOYEE.DAT"),
                        [&](std::int64_t n, E& r) { r.set(E::employee_number, numbers[n % 5]); });
       }},
      {"pay_frequencies_outside_the_list",
       [](const std::string& d) {
         const std::int16_t frequencies[] = {0, -52, 3, 366, 32767, -32768};
         each_record<E>(at(d, "EMPLOYEE.DAT"),
                        [&](std::int64_t n, E& r) { r.set(E::pay_frequency, frequencies[n % 6]); });
         each_record<P>(at(d, "PAYROLL.DAT"),
                        [&](std::int64_t n, P& r) { r.set(P::pay_periods, frequencies[n % 6]); });
       }},
      {"zero_length_employee_file",
       [](const std::string& d) { std::filesystem::resize_file(at(d, "EMPLOYEE.DAT"), 0); }},
  };
}

}  // namespace bt::test::damaged
