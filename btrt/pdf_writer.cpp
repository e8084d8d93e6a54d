#include "btrt/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "btrt/in_order.h"
#include "btrt/run_error.h"

namespace btrt {
namespace {

// Objects of a fixed number, written at the end except for the pages, which
// name the page tree and the fonts before these exist.
constexpr int catalog_object = 1;
constexpr int pages_object = 2;
constexpr int info_object = 3;
constexpr int font_object[2] = {4, 5};  // of Font::courier, Font::helvetica
constexpr int first_page_object = 6;    // then its content, then the next page

constexpr const char* font_name[2] = {"Courier", "Helvetica"};

// Bytes gathered before they go to the sink.
constexpr std::size_t sink_piece = 64 * 1024;

// Pages handed to a helper at once, and batches waiting for a helper or for
// their turn to be written, a helper.
constexpr std::size_t pages_a_batch = 8;
constexpr std::size_t batches_a_helper = 4;
constexpr unsigned most_helpers = 3;

// The fastest level: a sheet is a few kilobytes of text repeated from line
// to line, which it already takes to a quarter; the higher levels gain a
// few per cent for several times the work.
constexpr int deflate_level = Z_BEST_SPEED;

PdfPageHook page_hook;

// The writers of the page contents put their bytes into room made for them
// beforehand: a page is mostly numbers and short strings.
char* put_int(char* p, std::uint64_t n) {
  char digits[20];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (k) *p++ = digits[--k];
  return p;
}

template <std::size_t N>
char* put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

constexpr std::size_t most_number_bytes = 28;

char* put_number(char* p, double value) {
  const double v = static_cast<float>(value);
  const long long scaled = std::llround(v * 100000);
  const std::uint64_t magnitude =
      scaled < 0 ? static_cast<std::uint64_t>(-scaled) : static_cast<std::uint64_t>(scaled);
  if (scaled < 0) *p++ = '-';
  p = put_int(p, magnitude / 100000);
  std::uint64_t fraction = magnitude % 100000;
  if (fraction == 0) return p;
  char digits[5];
  for (int k = 4; k >= 0; --k, fraction /= 10) digits[k] = static_cast<char>('0' + fraction % 10);
  int n = 5;
  while (digits[n - 1] == '0') --n;
  *p++ = '.';
  std::memcpy(p, digits, static_cast<std::size_t>(n));
  return p + n;
}

// The text of the numbers put last: a page repeats a few sizes, a left
// margin and the baselines of its lines over and over.
}  // namespace

struct PdfWriter::Numbers {
  char* put(char* p, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Entry& e = entries_[(bits * 0x9E3779B97F4A7C15u) >> 56];
    if (!e.used || e.bits != bits) {
      e.used = true;
      e.bits = bits;
      e.length = static_cast<std::uint8_t>(put_number(e.text, value) - e.text);
    }
    std::memcpy(p, e.text, e.length);
    return p + e.length;
  }

  struct Entry {
    std::uint64_t bits = 0;
    bool used = false;
    std::uint8_t length = 0;
    char text[most_number_bytes];
  };
  Entry entries_[256];
};

namespace {

// Room for at most `most` bytes at the end of out, and the end of what was
// put there.
char* room(std::string& out, std::size_t most) {
  const std::size_t used = out.size();
  out.resize(used + most);
  return out.data() + used;
}
void used_to(std::string& out, const char* end) {
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void append_int(std::string& out, std::uint64_t n) {
  used_to(out, put_int(room(out, 20), n));
}

// Ten digits with leading zeros, as the cross-reference table has them.
void append_offset(std::string& out, std::uint64_t n) {
  char digits[10];
  for (int k = 9; k >= 0; --k, n /= 10) digits[k] = static_cast<char>('0' + n % 10);
  out.append(digits, 10);
}

// A literal string: the characters that are delimiters or codes in the
// syntax, and every byte outside printable ASCII, as octal escapes.
struct Escapes {
  bool of[256] = {};
  Escapes() {
    for (int c = 0; c < 256; ++c) of[c] = c < 32 || c >= 127;
    for (unsigned char c : std::string_view("#%()/<>[\\]{}")) of[c] = true;
  }
};
const Escapes escapes;

char* put_string(char* p, std::string_view s) {
  *p++ = '(';
  for (unsigned char c : s) {
    if (!escapes.of[c]) {
      *p++ = static_cast<char>(c);
      continue;
    }
    *p++ = '\\';
    *p++ = static_cast<char>('0' + (c >> 6));
    *p++ = static_cast<char>('0' + ((c >> 3) & 7));
    *p++ = static_cast<char>('0' + (c & 7));
  }
  *p++ = ')';
  return p;
}

void append_string(std::string& out, std::string_view s) {
  used_to(out, put_string(room(out, 2 + 4 * s.size()), s));
}

}  // namespace

void append_pdf_number(std::string& out, double value) {
  used_to(out, put_number(room(out, most_number_bytes), value));
}

void set_pdf_page_hook(PdfPageHook hook) {
  page_hook = std::move(hook);
}

// A page on its way: laid out, then compressed, then written.
struct PdfWriter::Sheet {
  std::string plain, packed;
  double width = 0, height = 0;
  Font used[2] = {};
  int fonts_used = 0;
  int number = 0;  // from 1
};

struct PdfWriter::Batch {
  std::vector<Sheet> sheets = std::vector<Sheet>(pages_a_batch);
  std::size_t count = 0;
};

// One deflate stream, reset for each page, so that its tables are made once
// a thread rather than once a page.
class PdfWriter::Deflater {
 public:
  Deflater() {
    if (deflateInit(&z_, deflate_level) != Z_OK)
      throw RunError(err::out_of_memory, "PDF printer: no memory to compress the pages");
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void pack(Sheet& s) {
    if (page_hook) page_hook(s.number);
    if (s.plain.size() > UINT_MAX / 2)
      throw RunError(err::overflow, "PDF printer: a page too long to compress");
    s.packed.resize(deflateBound(&z_, static_cast<uLong>(s.plain.size())));
    z_.next_in = reinterpret_cast<Bytef*>(s.plain.data());
    z_.avail_in = static_cast<uInt>(s.plain.size());
    z_.next_out = reinterpret_cast<Bytef*>(s.packed.data());
    z_.avail_out = static_cast<uInt>(s.packed.size());
    const int result = deflate(&z_, Z_FINISH);
    s.packed.resize(z_.total_out);
    deflateReset(&z_);
    if (result != Z_STREAM_END)
      throw RunError(err::out_of_memory, "PDF printer: a page could not be compressed");
  }

 private:
  z_stream z_{};
};

PdfWriter::PdfWriter(Sink sink) : sink_(std::move(sink)), numbers_(std::make_unique<Numbers>()) {
  offsets_.resize(first_page_object);
  // The second line's bytes above 127 tell a reader the file is binary.
  out("%PDF-1.3\n%\xE2\xE3\xCF\xD3\n");
  packing_ = std::make_unique<Packing>(
      most_helpers, [] { return std::make_unique<Deflater>(); },
      [](Deflater& d, Batch& b) {
        for (std::size_t k = 0; k < b.count; ++k) d.pack(b.sheets[k]);
      },
      batches_a_helper);
}

// A writer given up part way (its sink failed, or its pages) drops the
// pages still waiting: the helpers finish the one they hold and stop.
PdfWriter::~PdfWriter() = default;

void PdfWriter::begin_page(double width, double height) {
  if (open_) end_page();
  open_ = true;
  width_ = width;
  height_ = height;
  content_.clear();
  fonts_used_ = 0;
}

void PdfWriter::line_width(double width) {
  char* p = room(content_, most_number_bytes + 3);
  p = put_number(p, width);
  used_to(content_, put(p, " w\n"));
}

void PdfWriter::stroke_rectangle(double x, double y, double width, double height) {
  char* p = room(content_, 4 * most_number_bytes + 8);
  p = put_number(p, x);
  *p++ = ' ';
  p = put_number(p, y);
  *p++ = ' ';
  p = put_number(p, width);
  *p++ = ' ';
  p = put_number(p, height);
  used_to(content_, put(p, " re\nS\n"));
}

void PdfWriter::text(Font font, double size, double x, double y, std::string_view characters) {
  int name = 0;
  while (name < fonts_used_ && used_[name] != font) ++name;
  if (name == fonts_used_) used_[fonts_used_++] = font;
  char* p = room(content_, 3 * most_number_bytes + 4 * characters.size() + 32);
  p = put(p, "BT\n/F");
  *p++ = static_cast<char>('1' + name);
  *p++ = ' ';
  p = numbers_->put(p, size);
  p = put(p, " Tf\n");
  p = numbers_->put(p, x);
  *p++ = ' ';
  p = numbers_->put(p, y);
  p = put(p, " Td\n");
  p = put_string(p, characters);
  used_to(content_, put(p, " Tj\nET\n"));
}

void PdfWriter::end_page() {
  if (!open_) return;
  open_ = false;
  ++pages_;
  add_page();
}

void PdfWriter::add_page() {
  if (!filling_) {
    filling_ = &packing_->to_fill([this](const Batch& b) { put_pages(b); });
    filling_->count = 0;
  }
  Sheet& s = filling_->sheets[filling_->count++];
  s.plain.swap(content_);
  s.width = width_;
  s.height = height_;
  std::copy(std::begin(used_), std::end(used_), std::begin(s.used));
  s.fonts_used = fonts_used_;
  s.number = pages_;
  if (filling_->count == pages_a_batch) hand_on();
}

void PdfWriter::hand_on() {
  if (!filling_) return;
  filling_ = nullptr;
  packing_->hand_on();
  // What is ready goes out now, so that the writing keeps pace with the
  // layout rather than coming in bursts when the ring fills.
  packing_->take_ready([this](const Batch& b) { put_pages(b); });
}

void PdfWriter::put_pages(const Batch& b) {
  for (std::size_t k = 0; k < b.count; ++k) put_page(b.sheets[k]);
}

void PdfWriter::put_page(const Sheet& s) {
  const int page = first_page_object + 2 * (s.number - 1);
  start_object(page);
  out("<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 ");
  append_pdf_number(out_, s.width);
  out_ += ' ';
  append_pdf_number(out_, s.height);
  out(" ] /Resources << /ProcSet [ /PDF /Text ]");
  if (s.fonts_used > 0) {
    out(" /Font <<");
    for (int k = 0; k < s.fonts_used; ++k) {
      out(" /F");
      out_ += static_cast<char>('1' + k);
      out_ += ' ';
      append_int(out_, static_cast<std::uint64_t>(font_object[static_cast<int>(s.used[k])]));
      out(" 0 R");
    }
    out(" >>");
  }
  out(" >> /Contents ");
  append_int(out_, static_cast<std::uint64_t>(page + 1));
  out(" 0 R >>\nendobj\n");
  start_object(page + 1);
  const std::string_view content = s.packed;
  out("<< /Filter /FlateDecode /Length ");
  append_int(out_, content.size());
  out(" >>\nstream\n");
  // A long page goes to the sink as it is rather than through the buffer.
  if (content.size() >= sink_piece) {
    drain();
    at_ += content.size();
    sink_(content);
  } else {
    out(content);
  }
  out("\nendstream\nendobj\n");
}

void PdfWriter::finish(std::string_view creator) {
  if (finished_) return;
  end_page();
  hand_on();
  packing_->take_all([this](const Batch& b) { put_pages(b); });
  finished_ = true;
  start_object(catalog_object);
  out("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  start_object(pages_object);
  out("<< /Type /Pages /Count ");
  append_int(out_, static_cast<std::uint64_t>(pages_));
  out("\n/Kids [");
  for (int k = 0; k < pages_; ++k) {
    out_ += k % 10 ? " " : "\n";
    append_int(out_, static_cast<std::uint64_t>(first_page_object + 2 * k));
    out(" 0 R");
  }
  out(" ] >>\nendobj\n");
  start_object(info_object);
  out("<< /Creator ");
  append_string(out_, creator);
  out(" >>\nendobj\n");
  for (int f = 0; f < 2; ++f) {
    start_object(font_object[f]);
    out("<< /Type /Font /Subtype /Type1 /BaseFont /");
    out(font_name[f]);
    out(" /Encoding /WinAnsiEncoding >>\nendobj\n");
  }
  const std::uint64_t xref = at_ + out_.size();
  out("xref\n0 ");
  append_int(out_, offsets_.size());
  out("\n0000000000 65535 f\r\n");
  for (std::size_t k = 1; k < offsets_.size(); ++k) {
    append_offset(out_, offsets_[k]);
    out(" 00000 n\r\n");
  }
  out("trailer\n<< /Size ");
  append_int(out_, offsets_.size());
  out(" /Root 1 0 R /Info 3 0 R >>\nstartxref\n");
  append_int(out_, xref);
  out("\n%%EOF\n");
  at_ += out_.size();
  sink_(out_);
  out_.clear();
}

void PdfWriter::start_object(int number) {
  const auto n = static_cast<std::size_t>(number);
  if (offsets_.size() <= n) offsets_.resize(n + 1);
  offsets_[n] = at_ + out_.size();
  append_int(out_, n);
  out(" 0 obj\n");
}

void PdfWriter::out(std::string_view bytes) {
  out_.append(bytes);
  if (out_.size() >= sink_piece) drain();
}

void PdfWriter::drain() {
  at_ += out_.size();
  sink_(out_);
  out_.clear();
}

}  // namespace btrt
