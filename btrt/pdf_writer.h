// A PDF file written front to back while its pages are made: each page, with
// its content, goes out as soon as it ends and is compressed, and the objects
// that name every page (the page tree, the fonts, the information and the
// cross-reference table) follow the last one. What stays behind of a page is
// the place of its two objects in the file, so a job of any length is laid
// out in the memory of the few dozen pages waiting to be compressed or
// written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace btrt {

template <class Batch, class State>
class InOrder;

class PdfWriter {
 public:
  // Where the file's bytes go, in order, a few tens of kilobytes at a time;
  // it throws to give up the file.
  using Sink = std::function<void(std::string_view bytes)>;
  // The two standard fonts the pages use; any PDF reader has them, so the
  // file carries none.
  enum class Font { courier, helvetica };

  // Each page's content is deflated on its own. Compressing would add two
  // thirds to the time of laying the pages out, so up to three helper threads (one fewer than
  // the processors; none on one) compress the pages while this thread lays
  // out the next ones, and the pages go to the sink in their order, from
  // this thread only. Whatever a helper throws is thrown again here, by the
  // call that would have written its page.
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
  struct Sheet;
  struct Batch;
  class Deflater;
  void add_page();
  void hand_on();
  void put_pages(const Batch& batch);
  void put_page(const Sheet& sheet);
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

  // The pages go to the helpers a few at a time, so that waking one is
  // paid once a batch rather than once a page; filling_ is the batch being
  // filled, if any.
  using Packing = InOrder<Batch, Deflater>;
  std::unique_ptr<Packing> packing_;
  Batch* filling_ = nullptr;
};

// A test can make the compression of a page fail: the hook sees the number
// of each page (from 1), on the thread that compresses it, and may throw.
using PdfPageHook = std::function<void(int page)>;
void set_pdf_page_hook(PdfPageHook hook);

// A length as the pages write it: single precision, to five decimals, with
// no trailing zeros. Appended to out.
void append_pdf_number(std::string& out, double value);

}  // namespace btrt
