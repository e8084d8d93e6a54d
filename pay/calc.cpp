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

struct Kind {
  const char* name;
  std::optional<ordered_json> (*answer)(Fields&);
};
constexpr Kind kinds[] = {{"withholding", withholding}};

std::string known_kinds() {
  std::string s;
  for (const Kind& k : kinds) s += (s.empty() ? "\"" : ", \"") + std::string(k.name) + "\"";
  return s;
}

}  // namespace

CalcAnswer calc_line(std::string_view line, long line_number) {
  auto refused = [&](const std::string& message) {
    return CalcAnswer{
        dump(ordered_json{{"error", "line " + std::to_string(line_number) + ": " + message}}),
        false};
  };
  if (line.find_first_not_of(" \t\r") == std::string_view::npos)
    return refused("empty line; expected a JSON object");

  json object;
  try {
    object = json::parse(line);
  } catch (const json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 5: ..."
    std::string what = e.what();
    if (auto at = what.find("column "); at != std::string::npos) what = what.substr(at);
    return refused("not valid JSON: " + what);
  }
  if (!object.is_object()) return refused("expected a JSON object");

  auto kind = object.find("kind");
  if (kind == object.end()) return refused("field \"kind\" is missing");
  if (!kind->is_string()) return refused("field \"kind\" must be a text");
  for (const Kind& k : kinds) {
    if (*kind != k.name) continue;
    Fields fields(object);
    std::optional<ordered_json> answer = k.answer(fields);
    if (!answer) return refused(fields.problem());
    return {dump(*answer), true};
  }
  return refused("unknown kind \"" + kind->get<std::string>() +
                 "\"; known kinds: " + known_kinds());
}

int run_calc(std::istream& in, std::ostream& out) {
  bool all_ok = true;
  long number = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    CalcAnswer a = calc_line(line, ++number);
    all_ok = all_ok && a.ok;
    out << a.json << '\n';
    // A script that writes a line and waits for its answer gets it at once;
    // a file read in one go is answered in large writes.
    if (in.rdbuf()->in_avail() <= 0) out.flush();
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
           "the withholding of a paycheck for {\"kind\": \"withholding\", ...}.\n"
           "A line that cannot be answered gets {\"error\": \"...\"}; the exit\n"
           "status is 1 when any line was refused. The fields are listed in the\n"
           "manual under \"Paycheck calculator (pay calc)\".\n";
    return help ? 0 : 2;
  }
  std::ios::sync_with_stdio(false);
  return run_calc(std::cin, std::cout);
}

}  // namespace bt::pay
