// The PDF printer's page layout: the job's bytes interpreted as a character
// printer would (line feeds, carriage returns, form feeds, tabs, the
// condensed and normal print codes) and set in Courier on US Letter pages.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "btrt/cp437.h"
#include "btrt/pdf_pages.h"
#include "btrt/pdf_writer.h"
#include "btrt/printer.h"
#include "btrt/printer_spool.h"
#include "btrt/run_error.h"

namespace btrt {
namespace {

constexpr double page_width = 612;  // US Letter, points
constexpr double page_height = 792;
constexpr int page_columns = 80;
constexpr int lines_per_page = 66;       // 11 inches at 6 lines per inch
constexpr double courier_advance = 0.6;  // character width per point of size
constexpr double full_line_height = 12;  // 6 lines per inch
constexpr double full_size = 12;         // 10 characters per inch
// A laser printer cannot reach the outer few millimetres of a sheet, so the
// 8 by 11 inches of the printer's page are scaled evenly (both directions,
// keeping 10 characters and 6 lines per inch in proportion) into the sheet
// less this margin, and centred on it.
constexpr double least_margin = 0.3 * 72;
constexpr double scale =
    std::min((page_width - 2 * least_margin) / (page_columns * full_size * courier_advance),
             (page_height - 2 * least_margin) / (lines_per_page * full_line_height));
constexpr double line_height = full_line_height * scale;
constexpr double normal_size = full_size * scale;
constexpr double text_width = page_columns * normal_size * courier_advance;
constexpr double left_margin = (page_width - text_width) / 2;
constexpr double top_margin = (page_height - lines_per_page * line_height) / 2;
constexpr double condensed_size = text_width / (132 * courier_advance);  // 132 columns
constexpr double descent = 3 * scale;  // room under the baseline within a line

// Courier's WinAnsi byte for a code page 437 byte; line-drawing characters
// become their plain look-alikes, anything else without a match a "?".
unsigned char ansi_of(unsigned char c) {
  char32_t u = cp437_to_unicode(c);
  if (u >= 0x20 && u < 0x7F) return static_cast<unsigned char>(u);
  if (u >= 0xA0 && u <= 0xFF) return static_cast<unsigned char>(u);
  if (u == 0x2500 || (u >= 0x2504 && u <= 0x250B && u % 2 == 0)) return '-';
  if (u == 0x2550) return '=';
  if (u == 0x2502 || u == 0x2551) return '|';
  if (u >= 0x2500 && u <= 0x257F) return '+';
  if (u >= 0x2580 && u <= 0x259F) return '#';
  return '?';
}

// Courier's WinAnsi byte of every code page 437 byte.
struct AnsiTable {
  unsigned char of[256];
  AnsiTable() {
    for (int c = 0; c < 256; ++c) of[c] = ansi_of(static_cast<unsigned char>(c));
  }
};
const AnsiTable ansi_table;

// The bytes that do something other than print a character (the print
// codes and every control code); the rest print one each.
struct ActionBytes {
  bool of[256] = {};
  // Only control codes (and DEL) act: the print codes are among them.
  bool controls_only = true;
  explicit ActionBytes(PdfCodes codes) {
    for (int c = 0; c < 32; ++c) of[c] = true;
    of[127] = true;
    for (int c : {codes.condensed, codes.normal}) {
      if (c < 0 || c > 255) continue;
      of[c] = true;
      if (c >= 32 && c != 127) controls_only = false;
    }
  }
  // The length of the run of printing bytes at the start of s. A job is
  // mostly such runs, so they are passed over eight bytes at a time where
  // that is possible.
  std::size_t printing(std::string_view s) const {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = 0;
    if (controls_only) {
      constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
      for (; n + 8 <= s.size(); n += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + n, 8);
        // A byte below 32, or a DEL (which is 0 once xored with 127).
        const std::uint64_t del = w ^ (127 * ones);
        if (((w - 32 * ones) & ~w & highs) | ((del - ones) & ~del & highs)) break;
      }
    }
    while (n < s.size() && !of[p[n]]) ++n;
    return n;
  }
};

// Where a line's characters of one size end: the advance added once for
// each, as the layout always did it. From the start of a line (by far the
// most runs) it is looked up.
class Advances {
 public:
  explicit Advances(double advance) : advance_(advance) {
    double x = 0;
    for (double& at : from_start_) {
      at = x;
      x += advance_;
    }
  }
  double after(double x, std::size_t n) const {
    if (x == 0 && n < std::size(from_start_)) return from_start_[n];
    for (; n > 0; --n) x += advance_;
    return x;
  }

 private:
  double advance_;
  double from_start_[257];
};

// A label as the forms give it: text up to its first NUL.
std::string_view label_of(const std::string& label) {
  return std::string_view(label.c_str());
}

class Layout {
 public:
  // normal: the size of normal print in this job (smaller than the usual
  // one when the job has lines wider than the page at that size).
  Layout(PdfWriter& pdf, PdfCodes codes, double normal)
      : pdf_(pdf),
        codes_(codes),
        actions_(codes),
        normal_advances_(normal * courier_advance),
        condensed_advances_(condensed_size * courier_advance),
        normal_(normal),
        size_(normal),
        run_size_(normal) {}

  // Bytes of the job with no form starting among them but at the first.
  void feed(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t n = actions_.printing(bytes);
      if (n == 0) {
        feed(static_cast<unsigned char>(bytes.front()));
        bytes.remove_prefix(1);
        continue;
      }
      if (!page_) open_page();
      if (run_.empty()) {
        run_x_ = x_;
        run_size_ = size_;
      }
      const std::size_t old = run_.size();
      run_.resize(old + n);
      char* to = run_.data() + old;
      const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
      for (std::size_t k = 0; k < n; ++k) to[k] = static_cast<char>(ansi_table.of[from[k]]);
      x_ = (size_ == normal_ ? normal_advances_ : condensed_advances_).after(x_, n);
      bytes.remove_prefix(n);
    }
  }

  void feed(unsigned char c) {
    if (c == codes_.condensed || c == codes_.normal) {
      flush();
      size_ = c == codes_.condensed ? condensed_size : normal_;
      return;
    }
    switch (c) {
      case '\n':
        flush();
        x_ = 0;
        if (++line_ == lines_per_page) end_page();
        return;
      case '\r':
        flush();
        x_ = 0;
        return;
      case '\f':
        flush();
        if (!page_) open_page();
        end_page();
        return;
      case '\t': {
        flush();
        double tab = 8 * advance();
        x_ = (static_cast<int>(x_ / tab + 1e-9) + 1) * tab;
        return;
      }
      case '\b':
        flush();
        x_ = x_ > advance() ? x_ - advance() : 0;
        return;
      default:
        break;
    }
    if (c < 32 || c == 127) return;  // other control codes print nothing
    if (!page_) open_page();
    if (run_.empty()) {
      run_x_ = x_;
      run_size_ = size_;
    }
    run_ += static_cast<char>(ansi_of(c));
    x_ += advance();
  }

  // A form that does not fit on what is left of the page starts the next
  // one. One longer than a page gains nothing from a new one.
  void form(const FormStart& f) {
    if (line_ > 0 && line_ + f.lines > lines_per_page) {
      flush();
      end_page();
    }
    if (f.boxes.empty()) return;
    flush();
    if (!page_) open_page();
    for (const FormBox& b : f.boxes) draw(b);
  }

  void finish() {
    flush();
    if (pages_ == 0) open_page();  // a job with nothing on it is still a sheet
  }

 private:
  double advance() const { return size_ * courier_advance; }

  void open_page() {
    pdf_.begin_page(page_width, page_height);
    page_ = true;
    ++pages_;
  }
  void end_page() {
    if (page_) pdf_.end_page();
    page_ = false;
    line_ = 0;
    x_ = 0;
  }
  // A frame over character cells of the lines from the current one on.
  void draw(const FormBox& b) {
    const double cell = normal_ * courier_advance;
    const double x = left_margin + b.col * cell;
    // The top a fifth of a line up, so that the frame clears the capitals
    // of its first line; the bottom at its last line's.
    const double top = page_height - top_margin - line_height * (line_ + b.row - 0.2);
    const double height = line_height * (b.rows + 0.2);
    pdf_.line_width(0.6);
    pdf_.stroke_rectangle(x, top - height, b.cols * cell, height);
    if (b.label.empty()) return;
    const double size = line_height * 0.38;
    pdf_.text(PdfWriter::Font::helvetica, size, x + 1.5, top - size - 0.5, label_of(b.label));
  }

  void flush() {
    if (run_.empty() || !page_) {
      run_.clear();
      return;
    }
    double y = page_height - top_margin - line_height * (line_ + 1) + descent;
    pdf_.text(PdfWriter::Font::courier, run_size_, left_margin + run_x_, y, run_);
    run_.clear();
  }

  PdfWriter& pdf_;
  PdfCodes codes_;
  ActionBytes actions_;
  Advances normal_advances_;
  Advances condensed_advances_;
  bool page_ = false;
  int pages_ = 0;
  int line_ = 0;  // lines fed on this page
  double x_ = 0;  // from the left margin, points
  double normal_;
  double size_;
  std::string run_;  // characters of one size waiting to be set
  double run_x_ = 0;
  double run_size_;
};

// The size of normal print for a job: the usual one, or for a job written
// for a wide printer (lines of more than 80 columns in normal print) the
// size that fits its widest line, and at least 132 columns, across the page.
// The job is looked at a piece after the other.
class NormalSize {
 public:
  explicit NormalSize(PdfCodes codes) : codes_(codes), actions_(codes) {}
  void feed(std::string_view piece) {
    while (!piece.empty()) {
      // x only grows along a run of printing bytes.
      if (const std::size_t n = actions_.printing(piece)) {
        x_ = (size_ == normal_size ? normal_advances_ : condensed_advances_).after(x_, n);
        widest_ = std::max(widest_, x_);
        piece.remove_prefix(n);
        continue;
      }
      const auto c = static_cast<unsigned char>(piece.front());
      piece.remove_prefix(1);
      if (c == codes_.condensed || c == codes_.normal) {
        size_ = c == codes_.condensed ? condensed_size : normal_size;
      } else if (c == '\n' || c == '\r' || c == '\f') {
        x_ = 0;
      } else if (c == '\t') {
        const double tab = 8 * size_ * courier_advance;
        x_ = (static_cast<int>(x_ / tab + 1e-9) + 1) * tab;
      } else if (c == '\b') {
        x_ = std::max(0.0, x_ - size_ * courier_advance);
      }
    }
  }
  double size() const {
    if (widest_ <= text_width + 1e-6) return normal_size;
    const double wide = std::max(widest_, 132 * normal_size * courier_advance);
    return normal_size * text_width / wide;
  }

 private:
  PdfCodes codes_;
  ActionBytes actions_;
  Advances normal_advances_{normal_size * courier_advance};
  Advances condensed_advances_{condensed_size * courier_advance};
  double widest_ = 0;  // points at the usual normal size
  double x_ = 0;
  double size_ = normal_size;
};

// Bytes of a job read back at a time.
constexpr std::size_t job_piece = 64 * 1024;

// The forms of a job one after the other, in the order of their starts.
class FormSource {
 public:
  virtual ~FormSource() = default;
  virtual bool next(FormStart& form) = 0;
};

class FormList : public FormSource {
 public:
  explicit FormList(std::span<const FormStart> forms) : forms_(forms.begin(), forms.end()) {
    std::stable_sort(forms_.begin(), forms_.end(),
                     [](const FormStart& a, const FormStart& b) { return a.at < b.at; });
  }
  bool next(FormStart& form) override {
    if (next_ == forms_.size()) return false;
    form = forms_[next_++];
    return true;
  }

 private:
  std::vector<FormStart> forms_;
  std::size_t next_ = 0;
};

// The pages of a job read back piece by piece, with the size of its normal
// print known beforehand.
void write_pages(const JobReader& job, PdfCodes codes, double normal, FormSource& forms,
                 PdfWriter& pdf) {
  Layout layout(pdf, codes, normal);
  FormStart form;
  bool more = forms.next(form);
  std::vector<char> buffer(job_piece);
  for (std::uint64_t at = 0; std::size_t n = job(at, buffer); at += n) {
    for (std::size_t k = 0; k < n;) {
      for (; more && form.at <= at + k; more = forms.next(form)) layout.form(form);
      const std::size_t end = more && form.at < at + n ? static_cast<std::size_t>(form.at - at) : n;
      layout.feed(std::string_view(buffer.data() + k, end - k));
      k = end;
    }
  }
  layout.finish();
  pdf.finish("BRISKTALLY");
}

JobReader reader_of(std::string_view job) {
  return [job](std::uint64_t offset, std::span<char> buffer) -> std::size_t {
    if (offset >= job.size()) return 0;
    const std::string_view piece = job.substr(offset, buffer.size());
    std::copy(piece.begin(), piece.end(), buffer.begin());
    return piece.size();
  };
}

void write_pages(const JobReader& job, PdfCodes codes, std::span<const FormStart> forms,
                 PdfWriter& pdf) {
  std::vector<char> buffer(job_piece);
  NormalSize normal(codes);
  for (std::uint64_t at = 0; std::size_t n = job(at, buffer); at += n)
    normal.feed(std::string_view(buffer.data(), n));
  FormList list(forms);
  write_pages(job, codes, normal.size(), list, pdf);
}

std::vector<std::uint8_t> render(const JobReader& job, PdfCodes codes,
                                 std::span<const FormStart> forms) {
  std::vector<std::uint8_t> bytes;
  PdfWriter pdf(
      [&bytes](std::string_view piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); });
  write_pages(job, codes, forms, pdf);
  return bytes;
}

// Forms kept in a spool file, one after the other: the start, the lines,
// the number of boxes, then each box's four numbers and its label.
class FormSpool : public FormSource {
 public:
  explicit FormSpool(const std::string& folder) : spool_(folder) {}
  void append(const FormStart& form) {
    record_.clear();
    put(static_cast<std::uint64_t>(form.at));
    put(static_cast<std::int64_t>(form.lines));
    put(static_cast<std::uint64_t>(form.boxes.size()));
    for (const FormBox& b : form.boxes) {
      for (int v : {b.row, b.col, b.rows, b.cols}) put(static_cast<std::int64_t>(v));
      put(static_cast<std::uint64_t>(b.label.size()));
      record_ += b.label;
    }
    spool_.append(record_);
  }
  bool next(FormStart& form) override {
    std::uint64_t at = 0, boxes = 0;
    std::int64_t lines = 0;
    if (!get(at)) return false;
    if (!get(lines) || !get(boxes)) damaged();
    form.at = static_cast<std::size_t>(at);
    form.lines = static_cast<int>(lines);
    form.boxes.resize(static_cast<std::size_t>(boxes));
    for (FormBox& b : form.boxes) {
      for (int* v : {&b.row, &b.col, &b.rows, &b.cols}) {
        std::int64_t n = 0;
        if (!get(n)) damaged();
        *v = static_cast<int>(n);
      }
      std::uint64_t size = 0;
      if (!get(size)) damaged();
      b.label.resize(static_cast<std::size_t>(size));
      if (!get_bytes(b.label.data(), b.label.size())) damaged();
    }
    return true;
  }

 private:
  template <typename T>
  void put(T v) {
    record_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  template <typename T>
  bool get(T& v) {
    return get_bytes(reinterpret_cast<char*>(&v), sizeof v);
  }
  bool get_bytes(char* to, std::size_t n) {
    while (n > 0) {
      if (begin_ == end_) {
        end_ = spool_.read(read_at_, buffer_);
        read_at_ += end_;
        begin_ = 0;
        if (end_ == 0) return false;
      }
      const std::size_t k = std::min(n, end_ - begin_);
      std::copy_n(buffer_.data() + begin_, k, to);
      begin_ += k;
      to += k;
      n -= k;
    }
    return true;
  }
  [[noreturn]] static void damaged() {
    throw RunError(err::device_io_error, "PDF printer: the spooled forms of the job are cut short");
  }

  Spool spool_;
  std::string record_;
  std::vector<char> buffer_ = std::vector<char>(job_piece);
  std::uint64_t read_at_ = 0;
  std::size_t begin_ = 0, end_ = 0;
};

}  // namespace

std::vector<std::uint8_t> render_pdf(std::string_view job, PdfCodes codes,
                                     std::span<const FormStart> forms) {
  return render(reader_of(job), codes, forms);
}

std::vector<std::uint8_t> render_pdf(const JobReader& job, PdfCodes codes,
                                     std::span<const FormStart> forms) {
  return render(job, codes, forms);
}

void write_pdf_pages(std::string_view job, PdfCodes codes, std::span<const FormStart> forms,
                     PdfWriter& pdf) {
  write_pages(reader_of(job), codes, forms, pdf);
}

struct SpooledPdfJob::State {
  State(const std::string& folder, PdfCodes c) : codes(c), text(folder), forms(folder), normal(c) {}
  PdfCodes codes;
  Spool text;
  FormSpool forms;
  NormalSize normal;
};

SpooledPdfJob::SpooledPdfJob(const std::string& folder, PdfCodes codes)
    : state_(std::make_unique<State>(folder, codes)) {}

SpooledPdfJob::~SpooledPdfJob() = default;

void SpooledPdfJob::write(std::string_view piece) {
  state_->text.append(piece);
  state_->normal.feed(piece);
}

void SpooledPdfJob::form(const FormStart& start) {
  state_->forms.append(start);
}

void SpooledPdfJob::write_pages(PdfWriter& pdf) {
  State& s = *state_;
  const JobReader read = [&s](std::uint64_t offset, std::span<char> buffer) {
    return s.text.read(offset, buffer);
  };
  btrt::write_pages(read, s.codes, s.normal.size(), s.forms, pdf);
}

}  // namespace btrt
