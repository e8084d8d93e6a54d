// Block file format: "BTSB", format version (u16), payload length (u32),
// payload, FNV-1a checksum of the payload (u32); all little-endian. The
// payload holds the fields in block order: singles and doubles as IEEE bytes,
// integers as 16 or 32 bits, texts as a 16-bit length and their bytes.
#include "shared/block_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "btrt/file.h"

namespace bt {
namespace {

// Goes with the field order and types in visit_fields. The payload carries no field names, so
// after a change there an old file of fitting length would load into the wrong fields unless this
// number changed too.
constexpr std::uint16_t format_version = 1;
// Magic, version and payload length: the payload starts at byte 10.
constexpr std::size_t header_size = 4 + 2 + 4;
// Writing cuts a text at this length and reading refuses a longer one. It must stay within what a
// 16-bit length can hold.
constexpr std::size_t max_text = 4096;

// The product is meant to wrap at 32 bits, which unsigned arithmetic guarantees.
std::uint32_t fnv1a(const std::uint8_t* p, std::size_t n) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

// Takes unsigned types, lowest byte first whatever the machine's own order: the 16-bit value
// 0x0102 goes out as 02 01.
template <typename T>
void put_le(std::vector<std::uint8_t>& out, T v) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

template <typename T>
T get_le(const std::uint8_t* p) {
  T v = 0;
  // The byte is widened to T before the shift; left as an int, it could not be shifted by the 32
  // to 56 places a 64-bit value needs.
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
  return v;
}

// The overload, and with it the stored size, follows from the field's type in the block, so
// changing that type changes the file format.
struct Writer {
  std::vector<std::uint8_t> out;
  void operator()(const float& v) { put_le(out, std::bit_cast<std::uint32_t>(v)); }
  void operator()(const double& v) { put_le(out, std::bit_cast<std::uint64_t>(v)); }
  void operator()(const std::int16_t& v) { put_le(out, static_cast<std::uint16_t>(v)); }
  void operator()(const int& v) { put_le(out, static_cast<std::uint32_t>(v)); }
  void operator()(const std::string& s) {
    // A longer text is cut without notice and comes back shortened.
    std::size_t n = std::min(s.size(), max_text);
    put_le(out, static_cast<std::uint16_t>(n));
    out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  }
};

// Mirror of Writer: each overload must take exactly the bytes its counterpart there puts out.
struct Reader {
  const std::uint8_t* p;
  std::size_t left;
  bool ok = true;
  // Failure sticks: once a field does not fit, every later call returns null too and the remaining
  // fields keep their values. So the visit can run to its end unchecked and decode_block looks at
  // ok once.
  const std::uint8_t* take(std::size_t n) {
    if (!ok || left < n) {
      ok = false;
      return nullptr;
    }
    const std::uint8_t* at = p;
    p += n;
    left -= n;
    return at;
  }
  void operator()(float& v) {
    if (auto q = take(4)) v = std::bit_cast<float>(get_le<std::uint32_t>(q));
  }
  void operator()(double& v) {
    if (auto q = take(8)) v = std::bit_cast<double>(get_le<std::uint64_t>(q));
  }
  void operator()(std::int16_t& v) {
    // The way back through the unsigned type keeps the sign: -1 is stored as FF FF, read as 65535
    // and becomes -1 again.
    if (auto q = take(2)) v = static_cast<std::int16_t>(get_le<std::uint16_t>(q));
  }
  void operator()(int& v) {
    if (auto q = take(4)) v = static_cast<int>(get_le<std::uint32_t>(q));
  }
  void operator()(std::string& s) {
    auto q = take(2);
    if (!q) return;
    std::size_t n = get_le<std::uint16_t>(q);
    // The length field could say up to 65535, but Writer never stores more than max_text, so a
    // larger one means damage.
    if (n > max_text) {
      ok = false;
      return;
    }
    if (auto t = take(n)) s.assign(reinterpret_cast<const char*>(t), n);
  }
};

// Adds up the longest encoding of every field.
struct Measure {
  // Looks at types only; a text counts its 2 length bytes and the full 4096, whatever it holds.
  std::size_t bytes = 0;
  void operator()(const float&) { bytes += 4; }
  void operator()(const double&) { bytes += 8; }
  void operator()(const std::int16_t&) { bytes += 2; }
  void operator()(const int&) { bytes += 4; }
  void operator()(const std::string&) { bytes += 2 + max_text; }
};

// Every field once, in block order; used for both directions.
template <typename Block, typename F>
void visit_fields(Block& b, F& f) {
  // Block is const when writing or measuring and plain when reading. The order of these calls is
  // the file format: a field added, removed or moved here changes it for both directions.
  f(b.ui_wage_base);
  f(b.ui_rate);
  f(b.sdi_employee_rate);
  f(b.sdi_wage_base);
  f(b.state_rate2);
  f(b.ui_employee_wage_base);
  f(b.sdi_employer_rate);
  f(b.sdi_employer_wage_base);
  f(b.ss_wage_base);
  f(b.ss_employee_rate);
  f(b.ss_employer_rate);
  f(b.hi_employee_rate);
  f(b.hi_employer_rate);
  f(b.hi_wage_base);
  f(b.overtime_factor);
  f(b.minimum_wage);
  f(b.company_file_name);
  f(b.deposit_file_name);
  f(b.state_option);
  f(b.return_kind);
  f(b.payroll_date);
  f(b.payroll_file_name);
  f(b.employee_file_name);
  f(b.company_name);
  f(b.company_address1);
  f(b.company_address2);
  f(b.company_city);
  f(b.company_state);
  f(b.company_zip);
  f(b.federal_id);
  f(b.state_account);
  f(b.locality_name);
  f(b.deduction_name1);
  f(b.deduction_name2);
  f(b.deduction_name3);
  f(b.deduction_name4);
  f(b.deduction_name5);
  f(b.extra_pay_name2);
  f(b.extra_pay_name1);
  f(b.deduction_name6);
  f(b.today_date);
  f(b.start_token);
  f(b.condensed_code);
  f(b.normal_print_code);
  f(b.printer_width);
  f(b.key);
  f(b.version);
  // No count is stored for the table; reading fills as many texts as a fresh block has.
  for (auto& t : b.text_table) f(t);
  f(b.k401_option);
  f(b.negative_net_option);
  f(b.rounding_option);
  f(b.pay_periods);
  f(b.return_program);
  f(b.last_check_number);
  f(b.deduction_type1);
  f(b.deduction_type2);
  f(b.deduction_type3);
  f(b.deduction_type4);
  // A reference, so that reading fills the block's own colours and not a copy.
  auto& c = b.colours;
  f(c.box_colour);
  f(c.box_fill_colour);
  f(c.text_colour);
  f(c.value_colour);
  f(c.alert_colour);
  f(c.message_colour);
  f(c.prompt_colour);
  f(c.highlight_colour);
  f(c.notice_colour);
  f(c.screen_foreground);
  f(c.screen_background);
  f(c.alt_input_background);
  f(c.report_colour);
  f(c.bright_colour);
  f(c.alt_colours);
  f(b.company_dir);
  f(b.printer_device);
  f(b.printer_target);
  f(b.return_quarter);
  f(b.return_state);
}

}  // namespace

std::vector<std::uint8_t> encode_block(const SharedBlock& block) {
  Writer w;
  visit_fields(block, w);
  std::vector<std::uint8_t> out{'B', 'T', 'S', 'B'};
  put_le(out, format_version);
  // The length stands before the payload, which is why the payload is built in a buffer of its own
  // first.
  put_le(out, static_cast<std::uint32_t>(w.out.size()));
  out.insert(out.end(), w.out.begin(), w.out.end());
  put_le(out, fnv1a(w.out.data(), w.out.size()));
  return out;
}

std::optional<SharedBlock> decode_block(const std::vector<std::uint8_t>& bytes) {
  // The shortest file possible is 14 bytes, header and checksum with nothing between. This test
  // must come first, as it keeps the reads of version and length below inside the buffer.
  if (bytes.size() < header_size + 4 || std::memcmp(bytes.data(), "BTSB", 4) != 0)
    return std::nullopt;
  if (get_le<std::uint16_t>(bytes.data() + 4) != format_version) return std::nullopt;
  std::size_t n = get_le<std::uint32_t>(bytes.data() + 6);
  // The length must match exactly, neither short nor with bytes left over: a payload of 100 makes
  // a file of 114. It also puts the checksum read below within the buffer.
  if (bytes.size() != header_size + n + 4) return std::nullopt;
  const std::uint8_t* payload = bytes.data() + header_size;
  if (get_le<std::uint32_t>(payload + n) != fnv1a(payload, n)) return std::nullopt;
  SharedBlock block;
  Reader r{payload, n};
  visit_fields(block, r);
  // A matching checksum says only that the bytes are as written; bytes left over here mean that
  // they were laid out for another set of fields.
  if (!r.ok || r.left != 0) return std::nullopt;
  return block;
}

void save_block(const SharedBlock& block, const std::string& path) {
  auto bytes = encode_block(block);
  btrt::write_file_atomic(path, bytes);
}

std::size_t max_block_bytes() {
  // Worked out on the first call and kept. A default block will do, since Measure ignores the
  // contents of texts.
  static const std::size_t bytes = [] {
    Measure m;
    const SharedBlock block;
    visit_fields(block, m);
    return header_size + m.bytes + 4;
  }();
  return bytes;
}

std::optional<SharedBlock> load_block(const std::string& path) {
  // The name comes from the environment: look before opening, so that a
  // device is never opened at all, then check again what was opened.
  const std::size_t limit = max_block_bytes();
  auto acceptable = [limit](const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_size >= 0 && static_cast<std::size_t>(st.st_size) <= limit;
  };
  struct stat st {};
  // lstat does not follow a link, so a link fails the regular file test itself.
  if (::lstat(path.c_str(), &st) != 0 || !acceptable(st)) return std::nullopt;
  // The path may have changed since the look: O_NOFOLLOW refuses a link put there, O_NONBLOCK
  // keeps the open from waiting on a FIFO, and fstat then repeats the test on what was really
  // opened.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bool ok = ::fstat(fd, &st) == 0 && acceptable(st);
  if (ok) {
    // One byte more than its length tells a file that grew meanwhile.
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Zero is the end of the file, the normal way out. A file that shrank also ends here and
        // is left to the length test in decode_block.
        ok = n == 0;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    // For a file of 500 bytes 501 are asked for; getting all 501 means it grew, and it is refused.
    ok = ok && got <= static_cast<std::size_t>(st.st_size);
    bytes.resize(got);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return decode_block(bytes);
}

}  // namespace bt
