// pay calc's line handling: whatever a line holds, it gets one answer line
// and the lines after it are read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "pay/calc.h"
#include "test_util.h"

namespace bt::pay {
namespace {

// Puts lines of JSON through the pay calculator in two ways and compares the answer lines. The
// first test calls run_calc on string streams, with one bad line between two copies of this good
// one. The second runs the built command through the shell with its input and output in files.
// Both expect status 1 as soon as one line fails, and an error that carries the number of its
// line.
const std::string good = R"({"kind":"withholding","annual_wages":26000,"pay_periods":52,)"
                         R"("state_option":"","company_city":"","additional_federal":0,)"
                         R"("additional_state":0,"local_rate":0,"state_code":"PA",)"
                         R"("residence_state":"PA","city":"ERIE","marital_status":"S",)"
                         R"("filing_status":"S","federal_allowances":2,"state_allowances":1,)"
                         R"("info_only":0})";

std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(CalcLines, EveryLineIsAnsweredWhateverItHolds) {
  struct Case {
    const char* what;
    std::string line;
    const char* error;  // the start of the middle line's error, after "line 2: "
  };
  // Left open, the 100,000 brackets are broken JSON; closed, they are a well-formed array and fail
  // only for not being an object. The two cases together show that the depth itself is survived.
  const std::string deep(100000, '[');
  // The NUL case passes its length, 24, because a string built from the bare literal would end at
  // the first NUL.
  const std::vector<Case> cases = {
      {"number past a double", R"({"kind":"x","a":1e309})", "a number is out of range"},
      {"negative number past a double", R"({"kind":"withholding","annual_wages":-1e400})",
       "a number is out of range"},
      {"number past a double deep in a paycheck",
       R"({"kind":"paycheck","entry_mode":1,"payroll_record":{"tips":[1,{"a":9e99999}]}})",
       "a number is out of range"},
      {"deep nesting", deep, "not valid JSON"},
      {"deep nesting closed", deep + std::string(100000, ']'), "expected a JSON object"},
      {"NUL bytes", std::string("{\"kind\":\0\"withholding\"}", 24), "not valid JSON"},
      {"bytes that are no UTF-8", "{\"kind\":\"\xff\xfe\"}", "not valid JSON"},
      {"a lone surrogate", R"({"kind":"\ud800"})", "not valid JSON"},
      {"a line past the longest", std::string(longest_calc_line + 1, ' '), "longer than"},
      {"a long string past the longest",
       "{\"kind\":\"" + std::string(longest_calc_line, 'x') + "\"}", "longer than"},
      {"an unknown kind of huge name", "{\"kind\":\"" + std::string(5000, 'y') + "\"}",
       "unknown kind"},
  };
  for (const Case& c : cases) {
    std::istringstream in(good + "\n" + c.line + "\n" + good + "\n");
    std::ostringstream out;
    EXPECT_EQ(run_calc(in, out), 1) << c.what;
    const auto answers = lines_of(out.str());
    ASSERT_EQ(answers.size(), 3u) << c.what;
    // The same input before and after the bad line must give the same answer, so nothing of the
    // failed line may linger in the calculator.
    EXPECT_EQ(answers[0], answers[2]) << c.what;
    EXPECT_TRUE(answers[0].starts_with(R"({"federal_tax":)")) << answers[0];
    const auto middle = nlohmann::json::parse(answers[1]);
    ASSERT_EQ(middle.size(), 1u) << c.what;
    EXPECT_TRUE(
        middle.at("error").get<std::string>().starts_with(std::string("line 2: ") + c.error))
        << c.what << ": " << answers[1].substr(0, 200);
    // The limit lies below the 5,000 characters of the huge kind name, so an answer that repeated
    // that name in full would fail here.
    EXPECT_LT(answers[1].size(), 2000u) << c.what << ": an error answer quotes no whole line";
  }
}

TEST(CalcLines, TheCommandAnswersEveryLineAfterAnOverflow) {
  test::TempDir dir;
  // The stream is a temporary that closes at the end of this statement, so the input is on disk
  // before the command starts.
  std::ofstream(dir.file("in.jsonl"))
      << "{\"kind\":\"withholding\"}\n{\"kind\":\"x\",\"a\":1e309}\n{\"kind\":\"withholding\"}\n";
  const std::string cmd = std::string(BT_BIN_DIR) + "/pay calc < " + dir.file("in.jsonl") + " > " +
                          dir.file("out.jsonl") + " 2>&1";
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, and WEXITSTATUS means something only once WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream got(dir.file("out.jsonl"));
  std::stringstream text;
  text << got.rdbuf();
  EXPECT_EQ(text.str(),
            "{\"error\":\"line 1: field \\\"annual_wages\\\" is missing\"}\n"
            "{\"error\":\"line 2: a number is out of range (beyond 1.8e308)\"}\n"
            "{\"error\":\"line 3: field \\\"annual_wages\\\" is missing\"}\n");
}

}  // namespace
}  // namespace bt::pay
