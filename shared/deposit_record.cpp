// Reading loops over the tax deposit file.
#include "shared/deposit_record.h"

namespace bt {
namespace {

int digit(char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

template <typename F>
void each_deposit(const std::string& path, F&& f) {
  // The count is taken once, before the loop, and records are numbered from 1.
  DepositFile file = DepositFile::open(path);
  const std::int64_t n = file.count();
  for (std::int64_t i = 1; i <= n; ++i) f(file.read(i));
}

}  // namespace

// The result is 0 to 9, so it can index the eleven-slot kind tables without a range check.
int DepositRecord::kind() const { return digit(static_cast<char>(bytes[kind_digit.offset])); }
int DepositRecord::quarter() const { return digit(static_cast<char>(bytes[quarter_digit.offset])); }

DepositTables read_deposit_tables(const std::string& path) {
  DepositTables t;
  each_deposit(path, [&](const DepositRecord& r) {
    double a = r.get(DepositRecord::amount);
    int k = r.kind();
    int q = r.quarter();
    t.kind_totals[k] += a;
    // A quarter digit of 5 or more would index past the five-slot row. A kind 2 deposit of 100
    // marked 7 therefore adds 100 to kind_totals[2] and nothing here.
    if (q >= 1 && q <= 4) t.by_quarter[k][q] += a;
  });
  return t;
}

FutaDeposits read_futa_deposits(const std::string& path) {
  FutaDeposits d;
  each_deposit(path, [&](const DepositRecord& r) {
    if (r.kind() == deposit_kind::futa) d.futa += r.get(DepositRecord::amount);
    if (r.kind() == deposit_kind::ui) d.state_contributions += r.get(DepositRecord::amount);
  });
  return d;
}

std::array<double, deposit_kinds> read_quarter_deposits(const std::string& path, int quarter) {
  std::array<double, deposit_kinds> t{};
  each_deposit(path, [&](const DepositRecord& r) {
    // Asked for quarter 0, this collects the deposits whose quarter digit is blank or no digit.
    if (r.quarter() == quarter) t[r.kind()] += r.get(DepositRecord::amount);
  });
  return t;
}

}  // namespace bt
