// A company directory for the chore tests: made by init or as the demo, with
// helpers to write a CSV and read the data files back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pay/chores/company_files.h"
#include "pay/chores/init.h"
#include "pay/chores/output_file.h"
#include "pay/cli.h"
#include "pay/demo.h"
#include "test_util.h"

namespace bt::pay::test {

// One run of the command line: its status and what it wrote.
struct CliRun {
  int status = -1;
  std::string out, err;
  bool menu = false;
  std::optional<std::string> company;
};

// pay with these arguments, in-process; the menu is not started.
inline CliRun run_pay(std::vector<std::string> args) {
  args.insert(args.begin(), "pay");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  CliRun r;
  std::ostringstream out, err;
  r.status = run_command_line(
      static_cast<int>(argv.size()), argv.data(),
      [&](const std::optional<std::string>& company) {
        r.menu = true;
        r.company = company;
        return 7;
      },
      out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

class ChoresTest : public ::testing::Test {
 protected:
  void make_company() {
    init_company(dir, InitOptions{});
    files = company_files(dir);
  }
  void make_demo() {
    write_demo_company(dir);
    files = company_files(dir);
  }
  std::string file(const std::string& name) const { return dir + "/" + name; }
  void write_text(const std::string& path, const std::string& text) const {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string read_text(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The whole output of an export into a string.
  template <typename F>
  std::string exported(F&& run_export) {
    std::ostringstream out;
    OutputFile o("", out);
    run_export(files, o);
    return out.str();
  }

  bt::test::TempDir tmp;
  std::string dir = tmp.file("co");
  CompanyFiles files;
};

}  // namespace bt::pay::test
