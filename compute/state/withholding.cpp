// The withholding computation: the federal stage, then the state stage with
// the rule of the call's state code, which runs the local stage where a
// state has local taxes.
#include <array>
#include <cmath>

#include "compute/state/stages.h"

namespace bt::state {
namespace {

// A state code as its two-character field holds it.
struct Code {
  char first = ' ';
  char second = ' ';
  bool is(const char* c) const { return first == c[0] && second == c[1]; }
};

Code code_of(std::string_view text) {
  return {text.size() > 0 ? text[0] : ' ', text.size() > 1 ? text[1] : ' '};
}

// A one-character field: blank when empty.
char status_of(std::string_view text) {
  return text.empty() ? ' ' : text[0];
}

constexpr std::size_t city_width = 25;

bool letter(char c) {
  return c >= 'A' && c <= 'Z';
}
std::size_t slot(char a, char b) {
  return static_cast<std::size_t>((a - 'A') * 26 + (b - 'A'));
}

const StateRule* find_rule(Code code) {
  static const auto index = [] {
    std::array<const StateRule*, 26 * 26> a{};
    for (auto rules : {rules_a_m(), rules_n_z()})
      for (const StateRule& r : rules) a[slot(r.code[0], r.code[1])] = &r;
    return a;
  }();
  if (!letter(code.first) || !letter(code.second)) return nullptr;
  return index[slot(code.first, code.second)];
}

// Amounts come from stored singles, where a NaN or infinity counts as 0, and
// a tax too large for a single would be stored as an infinity: both are 0.
template <typename T>
T finite_or_zero(T v) {
  return std::isfinite(v) ? v : T{0};
}

}  // namespace

WithholdingResult compute_withholding(const WithholdingInput& in) {
  WithholdingResult r;
  r.date_text = in.date_text;
  r.state_code = in.state_code;
  r.state_allowances = in.state_allowances;

  if (in.info_only == 1) {
    if (const StateRule* rule = find_rule(code_of(in.state_code))) r.date_text = rule->date_text;
    return r;
  }

  const double wages = finite_or_zero(in.annual_wages);
  r.federal_tax = finite_or_zero(federal_stage(wages, in.pay_periods, in.federal_allowances,
                                               status_of(in.marital_status),
                                               finite_or_zero(in.additional_federal)));

  if (in.state_option == "5") r.state_code = in.residence_state;
  const Code code = code_of(r.state_code);
  const std::string_view city = std::string_view(in.city).substr(0, city_width);

  RuleCall c;
  c.W = wages;
  c.P = in.pay_periods;
  c.F = r.federal_tax;
  c.FA = static_cast<float>(in.pay_periods) * r.federal_tax;
  c.s = status_of(in.filing_status);
  c.n = in.state_allowances;
  c.a = in.federal_allowances;
  c.local_rate = finite_or_zero(in.local_rate);
  c.city = city;
  c.company_city = in.company_city;

  float tax = 0;
  // At 30 state allowances or more no state tax is withheld, except in the
  // three states whose rules take any number.
  const bool any_allowances = code.is("NC") || code.is("MD") || code.is("MS");
  if (any_allowances || c.n < allowance_limit) {
    if (const StateRule* rule = find_rule(code)) {
      r.date_text = rule->date_text;
      tax = rule->apply(c);
    }
  }
  r.state_tax = finite_or_zero(tax + finite_or_zero(in.additional_state));
  r.state_allowances = c.n;
  // The local amount shares its parameter with the county rate handed in;
  // where no local rule ran, no local tax was computed: 0, not the rate.
  r.local_tax = c.local_ran ? finite_or_zero(c.local_tax) : 0.0f;
  return r;
}

void withholding(double& annual_wages, float& federal_tax, float& state_tax,
                 float& additional_federal, float& additional_state, float& local,
                 std::string& date_text, std::string& state_code, std::string& residence_state,
                 std::string& city, std::string& marital_status, std::string& filing_status,
                 std::int16_t& federal_allowances, std::int16_t& state_allowances,
                 std::int16_t& info_only, std::int16_t pay_periods, std::string_view state_option,
                 std::string_view company_city) {
  WithholdingInput in;
  in.annual_wages = annual_wages;
  in.additional_federal = additional_federal;
  in.additional_state = additional_state;
  in.local_rate = local;
  in.date_text = date_text;
  in.state_code = state_code;
  in.residence_state = residence_state;
  in.city = city;
  in.marital_status = marital_status;
  in.filing_status = filing_status;
  in.federal_allowances = federal_allowances;
  in.state_allowances = state_allowances;
  in.info_only = info_only;
  in.pay_periods = pay_periods;
  in.state_option = state_option;
  in.company_city = company_city;
  WithholdingResult r = compute_withholding(in);
  date_text = std::move(r.date_text);
  if (info_only == 1) return;
  federal_tax = r.federal_tax;
  state_tax = r.state_tax;
  local = r.local_tax;
  state_code = std::move(r.state_code);
  state_allowances = r.state_allowances;
}

std::string state_tables_date(std::string_view state_code) {
  WithholdingInput in;
  in.state_code = state_code;
  in.info_only = 1;
  return compute_withholding(in).date_text;
}

}  // namespace bt::state
