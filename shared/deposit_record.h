// The tax deposit file: one 32-byte record per deposit, with its amount, kind
// digit and quarter digit; the other bytes belong to the deposit-entry program.
#pragma once

#include <array>
#include <string>

#include "shared/record.h"
#include "shared/record_file.h"

namespace bt {

struct DepositRecord : RecordBytes<32> {
  static constexpr SingleField amount{15};
  static constexpr TextField kind_digit{19, 1};
  static constexpr TextField quarter_digit{22, 1};

  static DepositRecord blank() { return DepositRecord{}; }
  // Numeric value of the one-character texts: a blank or any non-digit is 0.
  int kind() const;
  int quarter() const;
};

using DepositFile = RecordFile<DepositRecord>;

// Deposit kinds.
namespace deposit_kind {
constexpr int federal = 1, futa = 2, state = 3, state_b = 4, local = 5, local_b = 6, sdi = 7,
              ui = 8, ett = 9;
}

constexpr int deposit_kinds = 11;  // kinds 0 to 10

struct DepositTables {
  std::array<double, deposit_kinds> kind_totals{};
  // [kind][quarter]; quarter 0 collects nothing.
  std::array<std::array<double, 5>, deposit_kinds> by_quarter{};
};

// Every deposit into the kind totals, and into its quarter when 1 to 4. A
// missing file is created empty and gives zeros everywhere.
DepositTables read_deposit_tables(const std::string& path);

// The two figures of the annual FUTA return: kind 2 and kind 8 amounts.
struct FutaDeposits {
  double futa = 0;
  double state_contributions = 0;
};
FutaDeposits read_futa_deposits(const std::string& path);

// Per kind, the deposits whose quarter digit equals quarter.
std::array<double, deposit_kinds> read_quarter_deposits(const std::string& path, int quarter);

}  // namespace bt
