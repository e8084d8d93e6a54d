// Module STATE: the withholding computation of one paycheck (federal income
// tax, the state rules, the New York City, Yonkers and Indiana county taxes)
// and the table store with its bracket evaluator. Depends on nothing but the
// standard library, so it can be tested and measured on its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bt::state {

// ---- Table store and bracket evaluator -------------------------------------

constexpr int first_table_line = 61;
constexpr int last_table_line = 121;
// The last pair of every table starts at this bound.
constexpr float sentinel_bound = 9999999.0f;

// One table as loaded for evaluation: bounds B(0..20) and rates R(0..20).
// B(0) = R(0) = 0; B(1), R(1) ... B(20), R(20) are the 40 numbers read from
// the line on, running on into the following lines when it ends early.
struct BracketTable {
  std::array<float, 21> bound{};
  std::array<float, 21> rate{};
};

// The text of a table line (61 to 121) as the store holds it; empty for any
// other number.
std::string_view table_text(int line);
// A table line as loaded. The store is parsed once, on first use; a line
// number outside 61 to 121 gives an all-zero table.
const BracketTable& table_line(int line);

// Annual tax of an annual amount w by a loaded table. Below 0 the tax is 0.
// An amount at or above the sentinel bound is taxed at the rate of the last
// bracket below it, which runs on without end.
float evaluate(const BracketTable& table, double w);
inline float evaluate(int line, double w) {
  return evaluate(table_line(line), w);
}

// ---- The withholding computation -------------------------------------------

constexpr float allowance_value = 2150.0f;  // federal, per allowance per year
constexpr int allowance_limit = 30;         // more federal allowances: no table tax

// The call's parameters, in their order, and the three values it takes from
// the shared block. Texts are read as the fixed-width fields they come from:
// cut to their width, blank-padded when shorter.
struct WithholdingInput {
  double annual_wages = 0;              // 1  W = pay periods x taxable pay
  float additional_federal = 0;         // 4  per period
  float additional_state = 0;           // 5  per period
  float local_rate = 0;                 // 6  in: Indiana county rate (percent) or 0
  std::string date_text;                // 7  in: kept when the code has no rule
  std::string state_code;               // 8  text(2)
  std::string residence_state;          // 9  text(2)
  std::string city;                     // 10 text(25)
  std::string marital_status;           // 11 text(1): "M" married table
  std::string filing_status;            // 12 text(1): s
  std::int16_t federal_allowances = 0;  // 13 a
  std::int16_t state_allowances = 0;    // 14 n
  std::int16_t info_only = 0;           // 15 1 = only look up the date text

  // From the shared block.
  std::int16_t pay_periods = 52;  // P, at least 1
  std::string state_option;       // "5" = the residence state is the call's state
  std::string company_city;       // for the nonresident earnings tax
};

struct WithholdingResult {
  float federal_tax = 0;              // 2  per period, with the additional withholding
  float state_tax = 0;                // 3  per period, with the additional withholding
  float local_tax = 0;                // 6  out: per period; 0 where no local rule ran
  std::string date_text;              // 7  the date of the state rule used
  std::string state_code;             // 8  the code the state stage used
  std::int16_t state_allowances = 0;  // 14 after the Mississippi limit of 23
};

// In info-only mode nothing is computed: the taxes are 0 and only the date
// text of the state code's rule is looked up.
WithholdingResult compute_withholding(const WithholdingInput& in);

// The same computation in the call's own form: the fifteen parameters by
// reference, in their order, then the shared-block values. Outputs are
// written back where the call writes them; in info-only mode only date_text
// changes.
void withholding(double& annual_wages, float& federal_tax, float& state_tax,
                 float& additional_federal, float& additional_state, float& local,
                 std::string& date_text, std::string& state_code, std::string& residence_state,
                 std::string& city, std::string& marital_status, std::string& filing_status,
                 std::int16_t& federal_allowances, std::int16_t& state_allowances,
                 std::int16_t& info_only, std::int16_t pay_periods, std::string_view state_option,
                 std::string_view company_city);

// Date text of the state rule for a code ("1/91"), empty for a code without
// a rule: what the compute menu shows.
std::string state_tables_date(std::string_view state_code);

// City code for the local taxes: "NY" for New York City (a city text that
// starts with NEW YORK, BROOKLYN, QUEENS, BRONX or STATEN ISLAND), "Y" for
// YONKERS, else empty. Upper case only.
std::string_view city_code(std::string_view city);

}  // namespace bt::state
