// A company directory for the chore tests: made by init or as the demo, with
// helpers to write a CSV and read the data files back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pay/chores/company_files.h"
#include "pay/chores/init.h"
#include "pay/chores/output_file.h"
#include "pay/demo.h"
#include "test_util.h"

namespace bt::pay::test {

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
