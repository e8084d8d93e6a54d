#include "btrt/pdf_library.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "btrt/printer.h"
#include "btrt/run_error.h"

namespace {

using btrt::RunError;

// The error number and text a load of that soname gives, or 0 and "".
std::pair<int, std::string> load_error(const char* soname) {
  try {
    btrt::load_pdf_library(soname);
  } catch (const RunError& e) {
    return {e.number(), e.what()};
  }
  return {0, ""};
}

TEST(PdfLibrary, AMissingOrWrongLibraryIsADeviceFaultThatNamesIt) {
  auto [number, text] = load_error("libbt-no-such-pdf-library.so.0");
  EXPECT_EQ(number, btrt::err::device_fault);
  EXPECT_NE(text.find("libbt-no-such-pdf-library.so.0 is not installed"), std::string::npos)
      << text;
  // A library that is there but is not the PDF library.
  std::tie(number, text) = load_error("libc.so.6");
  EXPECT_EQ(number, btrt::err::device_fault);
  EXPECT_NE(text.find("libc.so.6 has no HPDF_New"), std::string::npos) << text;
}

// The programs start without the PDF library: it is loaded by the first PDF
// job, not mapped (with the libraries it needs) at every start.
TEST(PdfLibrary, NoProgramNeedsItAtStart) {
  for (const char* program : {"pay", "btcp", "btck", "btrp", "btqr", "btsm", "btmg"}) {
    const std::string command = std::string("objdump -p '") + BT_BIN_DIR + "/" + program + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(p);
    std::string dump;
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p.get()))
      dump.append(buf.data(), n);
    if (dump.find("NEEDED") == std::string::npos) GTEST_SKIP() << "no objdump: " << dump;
    EXPECT_EQ(dump.find(btrt::pdf_library_soname), std::string::npos) << program;
  }
}

}  // namespace
