// The shared block's file: round trip of every field, and damaged files that
// must read as "no block".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "shared/block_store.h"
#include "test_util.h"

namespace bt {
namespace {

// Builds one block with numbers, texts and colours set, and sends it through the byte form in
// memory and the file on disk. Undamaged bytes must give the same block back, while cut,
// lengthened or altered ones must give an empty optional. The file tests save a good block first,
// then damage or replace what lies at the path and load again, so that a refusal comes from that
// one change.
SharedBlock filled_block() {
  SharedBlock b;
  b.ui_wage_base = 7000;
  b.ui_rate = 2.7f;
  b.hi_wage_base = 125000.5;
  b.company_name = "Brisk Demo Manufacturing Co.";
  b.payroll_date = "01-15-1991";
  b.start_token = token_menu_system;
  b.key = "\x1b";
  b.text_table[0] = "zero";
  b.text_table[80] = "eighty";
  // The length is given because a plain literal would end at the inner NUL. 27 is the 26
  // characters written here plus the literal's own closing NUL, so the text also ends in one.
  b.text_table[5] = std::string("box \xC9\xCD\xBB and a NUL \0 inside", 27);
  b.last_check_number = 1003;
  b.colours.alert_colour = 4;
  b.colours.alt_colours = 1;
  b.return_state = "NY";
  b.deduction_type4 = "1";
  return b;
}

TEST(SharedBlockStore, EveryFieldSurvivesTheRoundTrip) {
  SharedBlock b = filled_block();
  auto bytes = encode_block(b);
  auto back = decode_block(bytes);
  ASSERT_TRUE(back.has_value());
  // Equal bytes cover all that encode_block writes. The checks below compare values, since
  // something lost in encoding would be missing from both byte strings.
  EXPECT_EQ(encode_block(*back), bytes);
  EXPECT_EQ(back->text_table[5], b.text_table[5]);
  EXPECT_EQ(back->hi_wage_base, 125000.5);
  EXPECT_EQ(back->colours.alt_colours, 1);
  EXPECT_EQ(back->start_token, 11);
}

TEST(SharedBlockStore, DamagedBytesAreNoBlock) {
  const auto good = encode_block(filled_block());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"truncated", {good.begin(), good.end() - 5}});
  auto longer = good;
  longer.push_back(0);
  cases.push_back({"one byte too many", longer});
  auto magic = good;
  magic[0] = 'X';
  cases.push_back({"wrong mark", magic});
  auto version = good;
  version[4] = 99;
  cases.push_back({"other version", version});
  auto flipped = good;
  // One bit in the middle changes: the length and the leading bytes stay right, so the refusal has
  // to come from the content.
  flipped[good.size() / 2] ^= 0x40;
  cases.push_back({"a changed byte", flipped});
  for (const auto& c : cases) EXPECT_FALSE(decode_block(c.bytes).has_value()) << c.what;
}

TEST(SharedBlockStore, SaveIsAtomicAndLoadNeverThrows) {
  test::TempDir dir;
  auto path = dir.file("block");
  EXPECT_FALSE(load_block(path).has_value());  // missing
  save_block(filled_block(), path);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  auto loaded = load_block(path);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->company_name, "Brisk Demo Manufacturing Co.");
  auto bytes = test::bytes_of(path);
  bytes.resize(bytes.size() / 2);
  test::write_bytes(path, bytes);
  EXPECT_FALSE(load_block(path).has_value());
  EXPECT_FALSE(load_block(dir.path()).has_value());  // a directory
}

// The block file's name comes from the environment: whatever it names, a
// load answers at once, reads at most one block's length and accepts only a
// regular file of ours.
TEST(SharedBlockStore, OnlyARegularFileOfABlocksLengthIsRead) {
  test::TempDir dir;
  const std::string good = dir.file("block");
  save_block(filled_block(), good);

  const std::string fifo = dir.file("fifo");
  // Opening a FIFO for reading normally waits for a writer, so a load that did so would hang here
  // rather than fail.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = dir.file("link");
  std::filesystem::create_symlink(good, link);
  // A valid block at the front of a file far longer than any block.
  const std::string huge = dir.file("huge");
  std::filesystem::copy_file(good, huge);
  // off_t{1} keeps the shift out of int, where 34 places would overflow. The ASSERT matters: left
  // at its copied length, this file would be a valid block and load.
  ASSERT_EQ(::truncate(huge.c_str(), off_t{1} << 34), 0);  // sparse: no disk used

  struct Case {
    const char* what;
    std::string path;
    bool loads;
  };
  for (const auto& c : std::vector<Case>{{"the block file", good, true},
                                         {"a FIFO with no writer", fifo, false},
                                         {"a character device", "/dev/zero", false},
                                         {"a symbolic link to a block", link, false},
                                         {"a 16 GB file", huge, false}})
    EXPECT_EQ(load_block(c.path).has_value(), c.loads) << c.what;
}

TEST(SharedBlockStore, TheLongestTextsStillLoad) {
  test::TempDir dir;
  SharedBlock b = filled_block();
  for (auto& t : b.text_table) t.assign(5000, 'x');  // kept to the longest text
  b.company_name.assign(5000, 'y');
  save_block(b, dir.file("block"));
  // The length limit must leave room for texts at their longest, or a block that was saved could
  // not be loaded again.
  EXPECT_LE(std::filesystem::file_size(dir.file("block")), max_block_bytes());
  auto loaded = load_block(dir.file("block"));
  ASSERT_TRUE(loaded.has_value());
  // Of the 5000 characters put in, the first 4096 come back.
  EXPECT_EQ(loaded->text_table[80], std::string(4096, 'x'));
}

}  // namespace
}  // namespace bt
