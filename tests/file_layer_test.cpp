// The file layer kept in memory behaves as it does on disk: the same steps
// run against a real folder and against the in-memory table must give the
// same answers, the same errors and the same bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "btrt/cp437.h"
#include "btrt/file.h"
#include "btrt/run_error.h"
#include "test_util.h"

namespace btrt {
namespace {

std::vector<std::uint8_t> bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// The error number a step fails with, or 0 when it runs.
template <typename Fn>
int error_of(Fn fn) {
  try {
    fn();
    return 0;
  } catch (const RunError& e) {
    return e.number();
  }
}

class FileLayer : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    memory_files::use(GetParam());
    base_ = GetParam() ? "/in-memory" : dir_.path();
  }
  void TearDown() override {
    set_fault_hook(nullptr);
    memory_files::use(false);
  }
  std::string path(const std::string& name) const { return base_ + "/" + name; }

  bt::test::TempDir dir_;
  std::string base_;
};

TEST_P(FileLayer, OpenReadWriteAndLength) {
  const int missing = error_number_for_errno(ENOENT);
  EXPECT_EQ(error_of([&] { File::open(path("A.DAT"), File::Mode::read_only); }), missing);
  EXPECT_EQ(error_of([&] { File::open(path("A.DAT"), File::Mode::read_write); }), missing);
  EXPECT_FALSE(path_info(path("A.DAT")).exists);

  File f = File::open(path("A.DAT"), File::Mode::create);
  EXPECT_TRUE(f.is_open());
  EXPECT_EQ(f.length(), 0u);
  f.write_at(4, bytes("abc"));  // past the end: the gap reads as zeros
  EXPECT_EQ(f.length(), 7u);
  std::vector<std::uint8_t> out(10, 0xFF);
  EXPECT_EQ(f.read_at(0, out), 7u);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 7),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(f.read_at(7, out), 0u);
  EXPECT_EQ(f.read_at(100, out), 0u);
  f.write_at(5, bytes("XY"));  // inside: overwrites, keeps the length
  EXPECT_EQ(f.length(), 7u);
  f.sync();
  f.close();
  EXPECT_FALSE(f.is_open());

  const PathInfo info = path_info(path("A.DAT"));
  EXPECT_TRUE(info.exists && info.regular);
  EXPECT_EQ(info.size, 7u);
  EXPECT_TRUE(file_exists(path("A.DAT")));
  EXPECT_EQ(read_whole_file(path("A.DAT")), (std::vector<std::uint8_t>{0, 0, 0, 0, 'a', 'X', 'Y'}));

  // A file opened for reading takes no write.
  File r = File::open(path("A.DAT"), File::Mode::read_only);
  EXPECT_NE(error_of([&] { r.write_at(0, bytes("z")); }), 0);
  EXPECT_EQ(read_whole_file(path("A.DAT"))[0], 0);
}

TEST_P(FileLayer, RenameRemoveAndAtomicWrite) {
  write_file_atomic(path("A.DAT"), bytes("old"));
  File open_on_old = File::open(path("A.DAT"), File::Mode::read_only);

  write_file_atomic(path("A.DAT"), bytes("newer"));
  EXPECT_EQ(read_whole_file(path("A.DAT")), bytes("newer"));
  EXPECT_FALSE(path_info(path("A.DAT.tmp")).exists);
  // A File open on the replaced file still reads what it opened.
  std::vector<std::uint8_t> out(8);
  EXPECT_EQ(open_on_old.read_at(0, out), 3u);

  rename_file(path("A.DAT"), path("B.DAT"));
  EXPECT_FALSE(file_exists(path("A.DAT")));
  EXPECT_EQ(read_whole_file(path("B.DAT")), bytes("newer"));
  const int missing = error_number_for_errno(ENOENT);
  EXPECT_EQ(error_of([&] { rename_file(path("A.DAT"), path("C.DAT")); }), missing);

  File open_on_b = File::open(path("B.DAT"), File::Mode::read_write);
  remove_file(path("B.DAT"));
  EXPECT_FALSE(path_info(path("B.DAT")).exists);
  EXPECT_EQ(open_on_b.read_at(0, out), 5u);  // removed, still readable while open
  EXPECT_EQ(error_of([&] { remove_file(path("B.DAT")); }), missing);
  EXPECT_EQ(error_of([&] { read_whole_file(path("B.DAT")); }), missing);
}

TEST_P(FileLayer, InjectedFaultsComeFirst) {
  write_file_atomic(path("A.DAT"), bytes("kept"));
  set_fault_hook([](FileOp op, const std::string&) { return op == FileOp::rename ? ENOSPC : 0; });
  EXPECT_EQ(error_of([&] { write_file_atomic(path("A.DAT"), bytes("lost")); }),
            error_number_for_errno(ENOSPC));
  set_fault_hook(nullptr);
  EXPECT_EQ(read_whole_file(path("A.DAT")), bytes("kept"));
  EXPECT_FALSE(path_info(path("A.DAT.tmp")).exists);
}

// A file written piece by piece may have bytes it already holds read back
// and written over; it appears whole at finish, or not at all.
TEST_P(FileLayer, AnAtomicWriterReadsAndWritesOverWhatItHolds) {
  write_file_atomic(path("A.DAT"), bytes("old"));
  {
    AtomicFileWriter w(path("A.DAT"));
    w.append(bytes("abcdef"));
    w.start_write_out();
    w.write_at(2, bytes("XY"));
    std::vector<std::uint8_t> out(8, 0);
    EXPECT_EQ(w.read_at(1, out), 5u);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 5), bytes("bXYef"));
    EXPECT_EQ(w.read_at(6, out), 0u);
    EXPECT_THROW(w.write_at(5, bytes("gh")), std::out_of_range);  // past what it holds
    EXPECT_EQ(read_whole_file(path("A.DAT")), bytes("old"));
    w.finish();
  }
  EXPECT_EQ(read_whole_file(path("A.DAT")), bytes("abXYef"));
  EXPECT_FALSE(path_info(path("A.DAT.tmp")).exists);

  // A write over that fails gives the writer up: the file stays as it was.
  {
    AtomicFileWriter w(path("A.DAT"));
    w.append(bytes("123456"));
    set_fault_hook([](FileOp op, const std::string&) { return op == FileOp::write ? EIO : 0; });
    EXPECT_EQ(error_of([&] { w.write_at(0, bytes("9")); }), error_number_for_errno(EIO));
    set_fault_hook(nullptr);
    EXPECT_NE(error_of([&] { w.finish(); }), 0);
  }
  EXPECT_EQ(read_whole_file(path("A.DAT")), bytes("abXYef"));
  EXPECT_FALSE(path_info(path("A.DAT.tmp")).exists);
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, FileLayer, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "memory" : "disk"; });

TEST(FileLayerMemory, PutAndFindAreTheTable) {
  memory_files::use(true);
  EXPECT_TRUE(memory_files::in_use());
  memory_files::put("/x/EMPLOYEE.DAT", bytes("abc"));
  EXPECT_EQ(read_whole_file("/x/EMPLOYEE.DAT"), bytes("abc"));
  {
    File f = File::open("/x/EMPLOYEE.DAT", File::Mode::read_write);
    f.write_at(1, bytes("Z"));
  }
  ASSERT_NE(memory_files::find("/x/EMPLOYEE.DAT"), nullptr);
  EXPECT_EQ(*memory_files::find("/x/EMPLOYEE.DAT"), bytes("aZc"));
  memory_files::use(true);  // starts again empty
  EXPECT_EQ(memory_files::find("/x/EMPLOYEE.DAT"), nullptr);
  memory_files::use(false);
  EXPECT_FALSE(path_info("/x/EMPLOYEE.DAT").exists);  // nothing reached the disk
}

TEST(Cp437, EveryGlyphComesBackToItsByte) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    const char32_t cp = cp437_to_unicode(static_cast<unsigned char>(c));
    const unsigned char back = unicode_to_cp437(cp);
    // Byte 0 and the space share a glyph; the space is what comes back.
    EXPECT_EQ(back, c == 0 ? 32 : c);
  }
  for (char32_t unknown : {char32_t{0x80}, char32_t{0x4E00}, char32_t{0x10FFFF}})
    EXPECT_EQ(unicode_to_cp437(unknown), '?');
}

// Texts are converted a run of plain ASCII at a time: a byte that is not
// its own UTF-8 is met at any place, and a reused buffer keeps nothing of
// the text it held.
TEST(Cp437, TextsWithAnOddByteAnywhere) {
  const auto utf8 = [](std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
      const char32_t cp = cp437_to_unicode(c);
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    return out;
  };
  std::string reused(100, 'x');
  for (std::size_t size = 0; size <= 20; ++size)
    for (std::size_t at = 0; at <= size; ++at)
      for (char odd : {'\x00', '\x1f', '\x7f', '\x80', '\xc4', '\xff'}) {
        std::string text(size, 'A' + static_cast<char>(size));
        if (at < size) text[at] = odd;
        SCOPED_TRACE(text);
        EXPECT_EQ(cp437_to_utf8(text), utf8(text));
        cp437_to_utf8(text, reused);
        EXPECT_EQ(reused, utf8(text));
      }
}

}  // namespace
}  // namespace btrt
