// pay calc: the JSON-lines paycheck calculator over the withholding
// computation: answers, refusals, and the command's exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "pay/calc.h"
#include "test_util.h"

namespace bt::pay {
namespace {

// Weekly 500.00, single, two federal allowances, in Pennsylvania.
const std::string weekly =
    R"({"kind": "withholding", "annual_wages": 26000, "pay_periods": 52, "state_option": "",)"
    R"( "company_city": "PITTSBURGH", "additional_federal": 0, "additional_state": 0,)"
    R"( "local_rate": 0, "state_code": "PA", "residence_state": "PA", "city": "ERIE",)"
    R"( "marital_status": "S", "filing_status": "S", "federal_allowances": 2,)"
    R"( "state_allowances": 1, "info_only": 0})";

// A line with one field's value replaced, or the field removed for "".
std::string with(const std::string& field, const std::string& value, std::string line = weekly) {
  // The quotes and the single space are part of the search, so city does not hit company_city. The
  // field must be present in the line.
  auto at = line.find("\"" + field + "\": ");
  // The value ends at the next comma or brace, so the old value must hold neither.
  auto end = line.find_first_of(",}", at);
  if (value.empty()) {
    // Removal takes the comma before the field along, which keeps the JSON valid. The first field,
    // kind, has no comma before it and so cannot be removed this way.
    std::size_t from = line.rfind(',', at);
    return line.erase(from, end - from);
  }
  // The 4 stands for two quotes, the colon and the space: for city, 4 + 4 = 8 characters lead up
  // to the value. A text value must bring its own quotes.
  std::size_t from = at + field.size() + 4;
  return line.replace(from, end - from, value);
}

TEST(StateCalc, WithholdingAnswerHoldsTheUnroundedTaxes) {
  CalcAnswer a = calc_line(weekly, 1);
  EXPECT_TRUE(a.ok);
  // The whole string is compared, so key order and number format count too. The state tax is 2.1
  // percent of the weekly 26000 / 52 = 500.
  EXPECT_EQ(a.json,
            R"({"federal_tax":59.240383,"state_tax":10.5,"local_tax":0.0,"date_text":"7/87",)"
            R"("state_allowances":1})");
  // Mississippi limits the allowances to 23 and the answer shows the limit.
  a = calc_line(with("state_allowances", "40", with("state_code", "\"MS\"")), 2);
  EXPECT_TRUE(a.ok);
  EXPECT_NE(a.json.find("\"date_text\":\"1/83\",\"state_allowances\":23"), std::string::npos)
      << a.json;
  // Still Pennsylvania: the 40 comes back without a limit, and the date text is empty where one
  // allowance gave 7/87.
  a = calc_line(with("state_allowances", "40"), 3);
  EXPECT_NE(a.json.find("\"date_text\":\"\",\"state_allowances\":40"), std::string::npos) << a.json;
}

TEST(StateCalc, InfoOnlyGivesTheDateText) {
  // The flag may be a number or a JSON true. Both give zero taxes but still the date and the
  // allowances.
  for (const char* flag : {"1", "true"}) {
    CalcAnswer a = calc_line(with("info_only", flag), 1);
    EXPECT_EQ(a.json, R"({"federal_tax":0.0,"state_tax":0.0,"local_tax":0.0,"date_text":"7/87",)"
                      R"("state_allowances":1})");
  }
}

TEST(StateCalc, RefusedLinesNameTheProblem) {
  struct Case {
    std::string line;
    const char* message;
  };
  for (const auto& c : std::vector<Case>{
           {"{\"kind\": \"withholding\", ", "line 7: not valid JSON: column "},
           {"", "line 7: empty line; expected a JSON object"},
           {"[1, 2]", "line 7: expected a JSON object"},
           {R"({"annual_wages": 1})", "line 7: field \"kind\" is missing"},
           {with("kind", "\"payslip\""),
            "line 7: unknown kind \"payslip\"; known kinds: \"withholding\", \"paycheck\""},
           {with("city", ""), "line 7: field \"city\" is missing"},
           {with("annual_wages", "\"26000\""), "line 7: field \"annual_wages\" must be a number"},
           {with("state_code", "\"PAX\""),
            "line 7: field \"state_code\" is longer than 2 characters"},
           {with("filing_status", "\"SS\""),
            "line 7: field \"filing_status\" is longer than 1 character"},
           {with("state_allowances", "2.5"),
            "line 7: field \"state_allowances\" must be a whole number from -32768 to 32767"},
           {with("federal_allowances", "40000"),
            "line 7: field \"federal_allowances\" must be a whole number from -32768 to 32767"},
           {with("pay_periods", "0"), "line 7: field \"pay_periods\" must be at least 1"},
           {with("additional_state", "1e300"),
            "line 7: field \"additional_state\" is out of range"},
           {with("city", "7"), "line 7: field \"city\" must be a text"},
       }) {
    CalcAnswer a = calc_line(c.line, 7);
    EXPECT_FALSE(a.ok) << c.line;
    // Parsing the answer shows that quotes inside the message were escaped, and a size of 1 that
    // no tax fields stand beside the error.
    const auto answer = nlohmann::json::parse(a.json);
    ASSERT_EQ(answer.size(), 1u) << a.json;
    // Only the start is compared, because the JSON error goes on after "column " with details the
    // table does not fix.
    EXPECT_TRUE(answer.at("error").get<std::string>().starts_with(c.message)) << c.line << "\n"
                                                                              << a.json;
  }
  // Whole values written with a point are whole numbers.
  EXPECT_TRUE(calc_line(with("pay_periods", "52.0"), 1).ok);
}

TEST(StateCalc, EveryLineGetsItsAnswerAndAnyRefusalFailsTheRun) {
  // The first line ends in a carriage return as well, which must neither spoil its JSON nor add an
  // answer.
  std::istringstream in(weekly + "\r\nnot json\n" + with("state_code", "\"TX\"") + "\n");
  std::ostringstream out;
  // One refused line of three makes the status 1, yet the line after it is still answered.
  EXPECT_EQ(run_calc(in, out), 1);
  std::istringstream lines(out.str());
  std::vector<std::string> answers;
  for (std::string l; std::getline(lines, l);) answers.push_back(l);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_NE(answers[0].find("\"federal_tax\":59.240383"), std::string::npos);
  EXPECT_TRUE(answers[1].starts_with(R"({"error":"line 2: not valid JSON)")) << answers[1];
  EXPECT_NE(answers[2].find("\"state_tax\":0.0"), std::string::npos);

  std::istringstream good(weekly + "\n" + weekly + "\n");
  std::ostringstream out2;
  EXPECT_EQ(run_calc(good, out2), 0);
}

TEST(StateCalc, ThePayCommandRunsTheCalculator) {
  test::TempDir dir;
  // The temporary stream closes at the end of this statement, so the input is written out before
  // the command reads it.
  std::ofstream(dir.file("in.jsonl")) << weekly << "\n{}\n";
  const std::string cmd = std::string(BT_BIN_DIR) + "/pay calc < " + dir.file("in.jsonl") + " > " +
                          dir.file("out.jsonl") + " 2>&1";
  // std::system returns a wait status, not the exit code, so WIFEXITED must hold before
  // WEXITSTATUS means anything.
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream got(dir.file("out.jsonl"));
  std::string first, second;
  std::getline(got, first);
  std::getline(got, second);
  EXPECT_NE(first.find("\"date_text\":\"7/87\""), std::string::npos) << first;
  EXPECT_EQ(second, R"({"error":"line 2: field \"kind\" is missing"})");
}

}  // namespace
}  // namespace bt::pay
