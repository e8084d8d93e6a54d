// The PDF printer's page layout: the job's bytes interpreted as a character
// printer would (line feeds, carriage returns, form feeds, tabs, the
// condensed and normal print codes) and set in Courier on US Letter pages.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "btrt/cp437.h"
#include "btrt/pdf_library.h"
#include "btrt/printer.h"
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

struct Failure {
  HPDF_STATUS status = HPDF_OK;
  HPDF_STATUS detail = 0;
};

void HPDF_STDCALL on_error(HPDF_STATUS status, HPDF_STATUS detail, void* data) {
  auto* f = static_cast<Failure*>(data);
  if (f->status == HPDF_OK) {
    f->status = status;
    f->detail = detail;
  }
}

struct DocFree {
  decltype(&::HPDF_Free) free;
  void operator()(HPDF_Doc d) const { free(d); }
};

class Layout {
 public:
  // normal: the size of normal print in this job (smaller than the usual
  // one when the job has lines wider than the page at that size).
  Layout(HPDF_Doc doc, HPDF_Font font, HPDF_Font label_font, PdfCodes codes, double normal)
      : doc_(doc),
        font_(font),
        label_font_(label_font),
        codes_(codes),
        normal_(normal),
        size_(normal),
        run_size_(normal) {}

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
    page_ = pdf_.AddPage(doc_);
    if (page_) pdf_.Page_SetSize(page_, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
    ++pages_;
  }
  void end_page() {
    page_ = nullptr;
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
    pdf_.Page_SetLineWidth(page_, static_cast<HPDF_REAL>(0.6));
    pdf_.Page_Rectangle(page_, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(top - height),
                        static_cast<HPDF_REAL>(b.cols * cell), static_cast<HPDF_REAL>(height));
    pdf_.Page_Stroke(page_);
    if (b.label.empty()) return;
    const double size = line_height * 0.38;
    pdf_.Page_BeginText(page_);
    pdf_.Page_SetFontAndSize(page_, label_font_, static_cast<HPDF_REAL>(size));
    pdf_.Page_TextOut(page_, static_cast<HPDF_REAL>(x + 1.5),
                      static_cast<HPDF_REAL>(top - size - 0.5), b.label.c_str());
    pdf_.Page_EndText(page_);
  }

  void flush() {
    if (run_.empty() || !page_) {
      run_.clear();
      return;
    }
    double y = page_height - top_margin - line_height * (line_ + 1) + descent;
    pdf_.Page_BeginText(page_);
    pdf_.Page_SetFontAndSize(page_, font_, static_cast<HPDF_REAL>(run_size_));
    pdf_.Page_TextOut(page_, static_cast<HPDF_REAL>(left_margin + run_x_),
                      static_cast<HPDF_REAL>(y), run_.c_str());
    pdf_.Page_EndText(page_);
    run_.clear();
  }

  const PdfLibrary& pdf_ = pdf_library();
  HPDF_Doc doc_;
  HPDF_Font font_;
  HPDF_Font label_font_;
  PdfCodes codes_;
  HPDF_Page page_ = nullptr;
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
  explicit NormalSize(PdfCodes codes) : codes_(codes) {}
  void feed(std::string_view piece) {
    for (unsigned char c : piece) {
      if (c == codes_.condensed || c == codes_.normal) {
        size_ = c == codes_.condensed ? condensed_size : normal_size;
      } else if (c == '\n' || c == '\r' || c == '\f') {
        x_ = 0;
      } else if (c == '\t') {
        const double tab = 8 * size_ * courier_advance;
        x_ = (static_cast<int>(x_ / tab + 1e-9) + 1) * tab;
      } else if (c == '\b') {
        x_ = std::max(0.0, x_ - size_ * courier_advance);
      } else if (c >= 32 && c != 127) {
        x_ += size_ * courier_advance;
        widest_ = std::max(widest_, x_);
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
  double widest_ = 0;  // points at the usual normal size
  double x_ = 0;
  double size_ = normal_size;
};

// Bytes of a job read back at a time.
constexpr std::size_t job_piece = 64 * 1024;

[[noreturn]] void fail(const Failure& f) {
  char text[64];
  std::snprintf(text, sizeof text, "PDF printer: library error 0x%04X (detail %u)",
                static_cast<unsigned>(f.status), static_cast<unsigned>(f.detail));
  throw RunError(f.status == HPDF_FAILD_TO_ALLOC_MEM ? err::out_of_memory : err::device_fault,
                 text);
}

}  // namespace

std::vector<std::uint8_t> render_pdf(std::string_view job, PdfCodes codes,
                                     std::span<const FormStart> forms) {
  const JobReader read = [job](std::uint64_t offset, std::span<char> buffer) -> std::size_t {
    if (offset >= job.size()) return 0;
    const std::string_view piece = job.substr(offset, buffer.size());
    std::copy(piece.begin(), piece.end(), buffer.begin());
    return piece.size();
  };
  return render_pdf(read, codes, forms);
}

std::vector<std::uint8_t> render_pdf(const JobReader& job, PdfCodes codes,
                                     std::span<const FormStart> forms) {
  const PdfLibrary& pdf = pdf_library();
  Failure failure;
  std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocFree> doc(pdf.New(on_error, &failure),
                                                                DocFree{pdf.Free});
  if (!doc) throw RunError(err::out_of_memory, "PDF printer: no memory for the document");
  pdf.SetCompressionMode(doc.get(), HPDF_COMP_ALL);
  pdf.SetInfoAttr(doc.get(), HPDF_INFO_CREATOR, "BRISKTALLY");
  HPDF_Font font = pdf.GetFont(doc.get(), "Courier", "WinAnsiEncoding");
  HPDF_Font label_font = pdf.GetFont(doc.get(), "Helvetica", "WinAnsiEncoding");
  if (!font || !label_font || failure.status != HPDF_OK) fail(failure);

  std::vector<FormStart> starts(forms.begin(), forms.end());
  std::stable_sort(starts.begin(), starts.end(),
                   [](const FormStart& a, const FormStart& b) { return a.at < b.at; });
  auto next_form = starts.begin();
  std::vector<char> buffer(job_piece);
  NormalSize normal(codes);
  for (std::uint64_t at = 0; std::size_t n = job(at, buffer); at += n)
    normal.feed(std::string_view(buffer.data(), n));
  Layout layout(doc.get(), font, label_font, codes, normal.size());
  for (std::uint64_t at = 0; std::size_t n = job(at, buffer); at += n) {
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint64_t i = at + k;
      for (; next_form != starts.end() && next_form->at <= i; ++next_form) layout.form(*next_form);
      layout.feed(static_cast<unsigned char>(buffer[k]));
      if (failure.status != HPDF_OK) fail(failure);
    }
  }
  layout.finish();
  if (failure.status != HPDF_OK || pdf.SaveToStream(doc.get()) != HPDF_OK) fail(failure);

  std::vector<std::uint8_t> bytes(pdf.GetStreamSize(doc.get()));
  std::size_t done = 0;
  while (done < bytes.size()) {
    HPDF_UINT32 n = static_cast<HPDF_UINT32>(bytes.size() - done);
    HPDF_STATUS s = pdf.ReadFromStream(doc.get(), bytes.data() + done, &n);
    done += n;
    if (s == HPDF_STREAM_EOF || n == 0) break;
    if (s != HPDF_OK) fail(failure);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace btrt
