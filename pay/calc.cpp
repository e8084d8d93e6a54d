// pay calc: JSON lines in, one JSON answer per line out. Each input object
// names its "kind"; a line that cannot be answered gets {"error": "..."} and
// the next line is read all the same.
#include "pay/calc.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <streambuf>

#include "compute/paycheck.h"
#include "compute/state/withholding.h"

namespace bt::pay {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Reads the fields of one input object and keeps the first problem found;
// a field that is missing or wrong reads as zero or empty.
class Fields {
 public:
  explicit Fields(const json& object) : object_(object) {}

  double number(const char* name) {
    const json* v = find(name);
    if (!v) return 0;
    if (v->is_number()) return v->get<double>();
    refuse(name, "must be a number");
    return 0;
  }
  float single(const char* name) {
    double d = number(name);
    if (std::fabs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
    refuse(name, "is out of range");
    return 0;
  }
  // A 16-bit whole number; 52.0 counts as 52.
  std::int16_t integer(const char* name, bool true_false_too = false) {
    const json* v = find(name);
    if (!v) return 0;
    if (true_false_too && v->is_boolean()) return v->get<bool>() ? 1 : 0;
    const double d = v->is_number() ? v->get<double>() : 0.5;
    if (d == std::floor(d) && d >= -32768 && d <= 32767) return static_cast<std::int16_t>(d);
    refuse(name, "must be a whole number from -32768 to 32767");
    return 0;
  }
  // A text of at most width characters (any length for width 0).
  std::string text(const char* name, std::size_t width = 0) {
    const json* v = find(name);
    if (!v) return {};
    if (!v->is_string()) {
      refuse(name, "must be a text");
      return {};
    }
    std::string s = v->get<std::string>();
    if (width && s.size() > width) {
      refuse(name, "is longer than " + std::to_string(width) +
                       (width == 1 ? " character" : " characters"));
      return {};
    }
    return s;
  }

  void refuse(const char* name, const std::string& what) {
    if (problem_.empty()) problem_ = std::string("field \"") + name + "\" " + what;
  }
  const std::string& problem() const { return problem_; }
  const json& object() const { return object_; }

 private:
  const json* find(const char* name) {
    auto it = object_.find(name);
    if (it == object_.end()) {
      refuse(name, "is missing");
      return nullptr;
    }
    return &*it;
  }

  const json& object_;
  std::string problem_;
};

// A single as the shortest decimal that reads back as the same single, so
// that 59.240383f is written 59.240383 and not with a double's digits.
double as_written(float v) {
  if (v == 0) return 0;  // no "-0.0"
  char buf[32];
  char* end = std::to_chars(buf, buf + sizeof buf - 1, v).ptr;
  *end = '\0';
  return std::strtod(buf, nullptr);
}

std::string dump(const ordered_json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The withholding computation of one paycheck.
std::optional<ordered_json> withholding(Fields& f) {
  state::WithholdingInput in;
  in.annual_wages = f.number("annual_wages");
  in.pay_periods = f.integer("pay_periods");
  in.state_option = f.text("state_option");
  in.company_city = f.text("company_city");
  in.additional_federal = f.single("additional_federal");
  in.additional_state = f.single("additional_state");
  in.local_rate = f.single("local_rate");
  in.state_code = f.text("state_code", 2);
  in.residence_state = f.text("residence_state", 2);
  in.city = f.text("city", 25);
  in.marital_status = f.text("marital_status", 1);
  in.filing_status = f.text("filing_status", 1);
  in.federal_allowances = f.integer("federal_allowances");
  in.state_allowances = f.integer("state_allowances");
  in.info_only = f.integer("info_only", true);
  // Every tax is divided by it.
  if (in.pay_periods < 1) f.refuse("pay_periods", "must be at least 1");
  if (!f.problem().empty()) return std::nullopt;

  const state::WithholdingResult r = state::compute_withholding(in);
  return ordered_json{{"federal_tax", as_written(r.federal_tax)},
                      {"state_tax", as_written(r.state_tax)},
                      {"local_tax", as_written(r.local_tax)},
                      {"date_text", r.date_text},
                      {"state_allowances", r.state_allowances}};
}

// One object of a paycheck line ("shared_block", "employee_record", ...):
// a field left out takes its default, and a name that is no field of the
// object is refused, so that a misspelt field cannot pass unnoticed.
class Section {
 public:
  Section(Fields& f, const char* name) : f_(f), name_(name) {
    auto it = f.object().find(name);
    if (it == f.object().end()) return;
    if (it->is_object())
      object_ = &*it;
    else
      f_.refuse(name, "must be an object");
  }

  float single(const char* field, float otherwise = 0) {
    const json* v = find(field);
    if (!v) return otherwise;
    const double d = v->is_number() ? v->get<double>() : 0;
    if (!v->is_number())
      refuse(field, "must be a number");
    else if (std::fabs(d) > std::numeric_limits<float>::max())
      refuse(field, "is out of range");
    else
      return static_cast<float>(d);
    return 0;
  }
  double number(const char* field, double otherwise = 0) {
    const json* v = find(field);
    if (!v) return otherwise;
    if (v->is_number()) return v->get<double>();
    refuse(field, "must be a number");
    return 0;
  }
  std::int16_t integer(const char* field, std::int16_t otherwise = 0) {
    const json* v = find(field);
    if (!v) return otherwise;
    const double d = v->is_number() ? v->get<double>() : 0.5;
    if (d == std::floor(d) && d >= -32768 && d <= 32767) return static_cast<std::int16_t>(d);
    refuse(field, "must be a whole number from -32768 to 32767");
    return 0;
  }
  std::string text(const char* field, std::size_t width = 0) {
    const json* v = find(field);
    if (!v) return {};
    if (!v->is_string()) {
      refuse(field, "must be a text");
      return {};
    }
    std::string s = v->get<std::string>();
    if (width && s.size() > width) {
      refuse(field, "is longer than " + std::to_string(width) +
                        (width == 1 ? " character" : " characters"));
      return {};
    }
    return s;
  }
  // After the last read: refuses the first name that was never asked for.
  void refuse_unknown() {
    if (!object_) return;
    for (auto it = object_->begin(); it != object_->end(); ++it)
      if (!known_.count(it.key())) {
        f_.refuse((name_ + "." + it.key()).c_str(), "is not a field of " + name_);
        return;
      }
  }
  void refuse(const char* field, const std::string& what) {
    f_.refuse((name_ + "." + field).c_str(), what);
  }

 private:
  const json* find(const char* field) {
    known_.insert(field);
    if (!object_) return nullptr;
    auto it = object_->find(field);
    return it == object_->end() ? nullptr : &*it;
  }

  Fields& f_;
  std::string name_;
  const json* object_ = nullptr;
  std::set<std::string> known_;
};

// The payroll record's fields as the answer lists them, in record order;
// the entered ones are what the entry screen holds when Enter computes, and
// what a line gives.
struct PayrollField {
  const char* name;
  SingleField single;
  bool entered = false;
  bool is_state_code = false;  // the one text among them
};
constexpr PayrollField payroll_fields[] = {
    {"regular_hours", PayrollRecord::regular_hours, true},
    {"overtime_hours", PayrollRecord::overtime_hours, true},
    {"pieces", PayrollRecord::pieces, true},
    {"regular_rate", PayrollRecord::regular_rate, true},
    {"overtime_rate", PayrollRecord::overtime_rate, true},
    {"piece_rate", PayrollRecord::piece_rate, true},
    {"salary", PayrollRecord::salary, true},
    {"tips", PayrollRecord::tips, true},
    {"other_earnings_1", PayrollRecord::other_earnings1, true},
    {"other_earnings_2", PayrollRecord::other_earnings2, true},
    {"non_taxable_pay", PayrollRecord::non_taxable_pay, true},
    {"medicare_withheld", PayrollRecord::medicare_withheld},
    {"tips_copy", PayrollRecord::tips_copy},
    {"federal_income_tax_withheld", PayrollRecord::federal_tax},
    {"state_income_tax_withheld", PayrollRecord::state_tax},
    {"social_security_withheld", PayrollRecord::social_security_withheld},
    {"employee_sdi", PayrollRecord::employee_sdi},
    {"local_income_tax_withheld", PayrollRecord::local_tax},
    {"employee_unemployment_insurance", PayrollRecord::employee_ui},
    {"advance_earned_income_credit", PayrollRecord::advance_eic},
    {"deduction_1", PayrollRecord::deduction1},
    {"deduction_2", PayrollRecord::deduction2},
    {"deduction_3", PayrollRecord::deduction3},
    {"deduction_4", PayrollRecord::deduction4},
    {"deduction_5", PayrollRecord::deduction5, true},
    {"deduction_6", PayrollRecord::deduction6, true},
    {"advance_wages_paid", PayrollRecord::advance_wages, true},
    {"advance_tips_paid", PayrollRecord::advance_tips, true},
    {"cafeteria_plan", PayrollRecord::cafeteria_plan, true},
    {"401k_plan", PayrollRecord::k401_plan, true},
    {"fringe_benefits", PayrollRecord::fringe_benefits, true},
    {"weeks_worked", PayrollRecord::weeks_worked},
    {"meals_furnished", PayrollRecord::meals_furnished, true},
    {"state_code", {}, true, true},
    {"gross_pay", PayrollRecord::gross_pay},
    {"regular_pay", PayrollRecord::regular_pay},
    {"overtime_pay", PayrollRecord::overtime_pay},
    {"piece_pay", PayrollRecord::piece_pay},
    {"total_taxes", PayrollRecord::total_taxes},
    {"total_deductions", PayrollRecord::total_deductions},
    {"net_pay", PayrollRecord::net_pay},
};

// One paycheck as Enter in the compute box computes it: gross pay from the
// pay items, then the tax computation with the year-to-date limits.
std::optional<ordered_json> paycheck(Fields& f) {
  using P = PayrollRecord;
  using E = EmployeeRecord;
  const std::int16_t mode = f.integer("entry_mode");
  if (f.problem().empty() && (mode < 1 || mode > 3)) f.refuse("entry_mode", "must be 1, 2 or 3");

  SharedBlock b;
  Section sb(f, "shared_block");
  b.pay_periods = sb.integer("pay_periods", 52);
  if (b.pay_periods < 1) sb.refuse("pay_periods", "must be at least 1");
  b.ss_employee_rate = sb.single("ss_employee_rate", b.ss_employee_rate);
  b.hi_employee_rate = sb.single("hi_employee_rate", b.hi_employee_rate);
  b.ss_wage_base = sb.single("ss_wage_base", b.ss_wage_base);
  b.hi_wage_base = sb.number("hi_wage_base", b.hi_wage_base);
  b.sdi_employee_rate = sb.single("sdi_employee_rate");
  b.sdi_wage_base = sb.single("sdi_wage_base");
  b.state_rate2 = sb.single("state_rate2");
  b.ui_employee_wage_base = sb.single("ui_employee_wage_base");
  b.company_state = sb.text("company_state", 2);
  b.company_city = sb.text("company_city");
  b.state_option = sb.text("state_option");
  b.k401_option = sb.text("k401_option");
  b.negative_net_option = sb.text("negative_net_option");
  b.rounding_option = sb.text("rounding_option");
  b.deduction_type1 = sb.text("deduction_type1");
  b.deduction_type2 = sb.text("deduction_type2");
  b.deduction_type3 = sb.text("deduction_type3");
  b.deduction_type4 = sb.text("deduction_type4");
  sb.refuse_unknown();

  EmployeeRecord e = EmployeeRecord::blank();
  Section er(f, "employee_record");
  e.set(E::city, er.text("city", 25));
  e.set(E::state_code, er.text("state_code", 2));
  e.set(E::additional_federal, er.single("additional_federal_withholding"));
  e.set(E::additional_state, er.single("additional_state_withholding"));
  e.set(E::deduction1, er.single("deduction_1"));
  e.set(E::deduction2, er.single("deduction_2"));
  e.set(E::deduction3, er.single("deduction_3"));
  e.set(E::deduction4, er.single("deduction_4"));
  e.set(E::k401_plan, er.single("401k_plan"));
  e.set(E::local_tax_rate, er.single("local_tax_rate"));
  e.set(E::fica_exemption, er.text("fica_exemption", 1));
  e.set(E::unemployment_code, er.text("unemployment_code", 1));
  e.set(E::federal_allowances, er.integer("federal_withholding_allowances"));
  e.set(E::state_allowances, er.integer("state_withholding_allowances"));
  e.set(E::advance_eic, er.text("advance_eic", 1));
  e.set(E::federal_marital_status, er.text("federal_marital_status", 1));
  e.set(E::state_filing_status, er.text("state_filing_status", 1));
  er.refuse_unknown();

  PayrollRecord r = PayrollRecord::blank();
  Section pr(f, "payroll_record");
  for (const PayrollField& p : payroll_fields) {
    if (!p.entered) continue;
    if (p.is_state_code)
      r.set(P::state_code, pr.text(p.name, 2));
    else
      r.set(p.single, pr.single(p.name));
  }
  r.set(P::pay_periods, b.pay_periods);
  pr.refuse_unknown();

  btcp::YearToDate ytd;
  Section yd(f, "year_to_date");
  ytd.fica_wages = yd.number("fica_wages");
  ytd.gross = yd.number("gross_pay");
  ytd.cafeteria = yd.single("cafeteria_plan");
  ytd.fica_withheld = yd.single("fica_withheld");
  yd.refuse_unknown();
  if (!f.problem().empty()) return std::nullopt;

  btcp::compute_gross(r);
  btcp::compute_paycheck(r, e, b, ytd, mode, b.pay_periods);
  ordered_json answer;
  for (const PayrollField& p : payroll_fields) {
    if (p.is_state_code)
      answer[p.name] = r.get(P::state_code);
    else
      answer[p.name] = as_written(r.get(p.single));
  }
  answer["pay_periods_per_year"] = r.get(P::pay_periods);
  return answer;
}

struct Kind {
  const char* name;
  std::optional<ordered_json> (*answer)(Fields&);
};
constexpr Kind kinds[] = {{"withholding", withholding}, {"paycheck", paycheck}};

std::string known_kinds() {
  std::string s;
  for (const Kind& k : kinds) s += (s.empty() ? "\"" : ", \"") + std::string(k.name) + "\"";
  return s;
}

// A piece of the input as a message quotes it: long ones cut short, so that
// an answer never repeats a whole line.
std::string shortened(std::string text) {
  constexpr std::size_t longest = 60;
  if (text.size() > longest) text = text.substr(0, longest - 3) + "...";
  return text;
}

CalcAnswer refusal(long line_number, const std::string& message) {
  return CalcAnswer{
      dump(ordered_json{{"error", "line " + std::to_string(line_number) + ": " + message}}), false};
}

}  // namespace

CalcAnswer calc_line(std::string_view line, long line_number) {
  auto refused = [&](const std::string& message) { return refusal(line_number, message); };
  if (line.find_first_not_of(" \t\r") == std::string_view::npos)
    return refused("empty line; expected a JSON object");

  json object;
  try {
    object = json::parse(line);
  } catch (const json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 5: ..."
    std::string what = e.what();
    if (auto at = what.find("column "); at != std::string::npos) what = what.substr(at);
    // "...; last read: '<the token>'" can be as long as the line.
    if (auto at = what.find("; last read: '"); at != std::string::npos && what.back() == '\'') {
      const std::size_t from = at + 14;
      what = what.substr(0, from) + shortened(what.substr(from, what.size() - from - 1)) + "'";
    }
    return refused("not valid JSON: " + what);
  } catch (const json::out_of_range&) {
    // The parser's only range error: a number past the largest double.
    return refused("a number is out of range (beyond 1.8e308)");
  } catch (const std::exception& e) {
    return refused(std::string("cannot be read: ") + e.what());
  }
  if (!object.is_object()) return refused("expected a JSON object");

  auto kind = object.find("kind");
  if (kind == object.end()) return refused("field \"kind\" is missing");
  if (!kind->is_string()) return refused("field \"kind\" must be a text");
  for (const Kind& k : kinds) {
    if (*kind != k.name) continue;
    // Whatever a computation throws, the line still gets its answer and
    // the lines after it are read.
    try {
      Fields fields(object);
      std::optional<ordered_json> answer = k.answer(fields);
      if (!answer) return refused(fields.problem());
      return {dump(*answer), true};
    } catch (const std::exception& e) {
      return refused(std::string("cannot be answered: ") + e.what());
    }
  }
  return refused("unknown kind \"" + shortened(kind->get<std::string>()) +
                 "\"; known kinds: " + known_kinds());
}

namespace {

enum class LineRead { line, too_long, end };

// The next line of in without its line end. A line longer than the limit is
// read to its end but not kept, so that no input can take all the memory.
LineRead read_line(std::streambuf& in, std::string& line) {
  line.clear();
  bool any = false, too_long = false;
  for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
    any = true;
    if (c == '\n') return too_long ? LineRead::too_long : LineRead::line;
    if (too_long) continue;
    if (line.size() >= longest_calc_line) {
      too_long = true;
      line.clear();
      line.shrink_to_fit();
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  if (!any) return LineRead::end;
  return too_long ? LineRead::too_long : LineRead::line;
}

}  // namespace

int run_calc(std::istream& in, std::ostream& out) {
  bool all_ok = true;
  long number = 0;
  std::string line;
  std::streambuf* buffer = in.rdbuf();
  for (LineRead got; buffer && (got = read_line(*buffer, line)) != LineRead::end;) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++number;
    CalcAnswer a = got == LineRead::too_long
                       ? refusal(number, "longer than " + std::to_string(longest_calc_line) +
                                             " bytes; the line was not read")
                       : calc_line(line, number);
    all_ok = all_ok && a.ok;
    out << a.json << '\n';
    // A script that writes a line and waits for its answer gets it at once;
    // a file read in one go is answered in large writes.
    if (buffer->in_avail() <= 0) out.flush();
  }
  out.flush();
  return all_ok ? 0 : 1;
}

int calc_main(int argc, char** argv) {
  if (argc > 2) {
    const std::string arg = argv[2];
    const bool help = arg == "--help" || arg == "-h";
    (help ? std::cout : std::cerr)
        << "Usage: pay calc < LINES\n"
           "\n"
           "Reads one JSON object per line and writes one JSON answer per line:\n"
           "the withholding of a paycheck for {\"kind\": \"withholding\", ...}, a whole\n"
           "paycheck computed for {\"kind\": \"paycheck\", ...}.\n"
           "A line that cannot be answered gets {\"error\": \"...\"}; the exit\n"
           "status is 1 when any line was refused. The fields are listed in the\n"
           "manual under \"Paycheck calculator (pay calc)\".\n";
    return help ? 0 : 2;
  }
  std::ios::sync_with_stdio(false);
  return run_calc(std::cin, std::cout);
}

}  // namespace bt::pay
