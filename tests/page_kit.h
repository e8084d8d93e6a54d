// The page test kit: a program's world in-process (a company folder, the
// shared block, a scripted keyboard that keeps every screen it was read
// from, a printer that keeps its jobs and the report channel in front of
// it), and the one loader of expected pages.
//
// Expected pages are small text files under tests/<folder>/. Run the tests
// with BT_UPDATE_PAGES=1 to write them from what the code now gives, after
// a layout was changed on purpose, and read the diff before committing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "btrt/printer.h"
#include "btrt/ui.h"
#include "screen_test_util.h"
#include "shared/program.h"
#include "shared/report_channel.h"
#include "shared/shared_block.h"
#include "test_util.h"

namespace bt::test {

// The path of an expected page: folder and name under tests/.
inline std::string expected_page_path(std::string_view folder, std::string_view name) {
  return std::string(BT_FIXTURES) + "/../" + std::string(folder) + "/" + std::string(name);
}

inline bool updating_pages() {
  const char* v = std::getenv("BT_UPDATE_PAGES");
  return v && std::string_view(v) == "1";
}

// The text of an expected page; a missing page fails the test and answers "".
inline std::string expected_page(std::string_view folder, std::string_view name) {
  const std::string path = expected_page_path(folder, name);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no expected page " << path;
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// actual against tests/<folder>/<name>, byte for byte; in update mode the
// file is written from actual instead.
inline void expect_page(std::string_view actual, std::string_view folder, std::string_view name) {
  const std::string path = expected_page_path(folder, name);
  if (updating_pages()) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no expected page " << path << "; actual:\n" << actual;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(actual, want.str()) << folder << "/" << name;
}

// A program's world for one test. Terminal is the virtual terminal the test
// needs (one that records its screens by default).
template <typename Terminal = btrt::test::RecordingTerminal>
struct ProgramHarness {
  explicit ProgramHarness(std::string_view keys = "") {
    term.type(keys);
    ctx.report_channel = &channel;
  }
  ProgramHarness(const ProgramHarness&) = delete;
  ProgramHarness& operator=(const ProgramHarness&) = delete;

  // The i-th print job.
  const std::string& job(std::size_t i = 0) const { return printer.jobs.at(i); }
  // The screen as it is now.
  std::string shown() const { return term.snapshot(); }

  TempDir dir;
  SharedBlock block;
  Terminal term;
  btrt::Ui ui{term, block.colours};
  btrt::MemoryPrinter printer;
  ReportChannel channel{ui, printer};
  Context ctx{block, ui, dir.path()};
};

// How many times what occurs in text.
inline std::size_t count_of(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace bt::test
