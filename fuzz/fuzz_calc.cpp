// Fuzz target: pay calc's line handling. Any bytes go in as lines; there
// must be exactly one answer line per input line, each a JSON object that is
// either a whole answer or {"error": "line N: ..."} for its own line number,
// and the exit status must say whether any line was refused.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "fuzz/fuzz_util.h"
#include "pay/calc.h"

namespace {

using bt::fuzz::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  std::ostringstream out;
  const int status = bt::pay::run_calc(in, out);
  require(status == 0 || status == 1);

  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    const std::size_t end = text.find('\n', at);
    at = end == std::string::npos ? text.size() : end + 1;
  }

  std::istringstream answers(out.str());
  std::size_t n = 0;
  bool refused = false;
  for (std::string a; std::getline(answers, a);) {
    ++n;
    // Checked without building the answer: a whole parse of every answer
    // would cost as much as the calculator itself.
    require(a.starts_with("{\"") && a.ends_with("}") && nlohmann::json::accept(a));
    if (a.starts_with("{\"error\":")) {
      refused = true;
      require(a.starts_with("{\"error\":\"line " + std::to_string(n) + ": "));
      require(a.ends_with("\"}"));
    }
  }
  require(n == lines);
  require(refused == (status == 1));
  return 0;
}
