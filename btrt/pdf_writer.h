// A PDF file written front to back while its pages are made: each page, with
// its content, goes out as soon as it ends, and the objects that name every
// page (the page tree, the fonts, the information and the cross-reference
// table) follow the last one. What stays behind of a page is the place of
// its two objects in the file, so a job of any length is laid out in the
// memory of one page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace btrt {

class PdfWriter {
 public:
  // Where the file's bytes go, in order, a few tens of kilobytes at a time;
  // it throws to give up the file.
  using Sink = std::function<void(std::string_view bytes)>;
  // The two standard fonts the pages use; any PDF reader has them, so the
  // file carries none.
  enum class Font { courier, helvetica };

  // The page contents go out as they are: compressing them (each page on its
  // own, at the fastest level) took longer than laying the pages out and
  // writing them, for a file a quarter of the size (see the bench notes).
  explicit PdfWriter(Sink sink);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // Lengths in points, from the lower left corner of the page.
  void begin_page(double width, double height);
  void line_width(double width);
  // Outlines the rectangle with the line width set last.
  void stroke_rectangle(double x, double y, double width, double height);
  // A run of text whose baseline starts at x, y; the bytes are the font's
  // WinAnsi characters.
  void text(Font font, double size, double x, double y, std::string_view characters);
  void end_page();
  // Ends the file (a page still open is ended first; a file without pages
  // gets none); creator goes into its information. Nothing may follow.
  void finish(std::string_view creator);

  int pages() const { return pages_; }

 private:
  struct Numbers;
  void put_page(std::string_view content);
  void start_object(int number);
  void out(std::string_view bytes);
  void drain();

  Sink sink_;
  std::unique_ptr<Numbers> numbers_;
  std::string out_;       // bytes not yet handed to the sink
  std::uint64_t at_ = 0;  // bytes of the file before out_
  std::vector<std::uint64_t> offsets_;
  std::string content_;  // of the open page
  bool open_ = false;
  double width_ = 0, height_ = 0;
  // Fonts named on the open page, in the order of their first use there.
  Font used_[2] = {};
  int fonts_used_ = 0;
  int pages_ = 0;
  bool finished_ = false;
};

// A length as the pages write it: single precision, to five decimals, with
// no trailing zeros. Appended to out.
void append_pdf_number(std::string& out, double value);

}  // namespace btrt
