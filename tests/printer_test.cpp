// The printer devices: text files per job, PDF files read back with a
// standard PDF tool, the command device, and what each leaves when it fails.
#include "btrt/printer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "btrt/file.h"
#include "btrt/keys.h"
#include "btrt/pdf_writer.h"
#include "btrt/run_error.h"
#include "btrt/ui.h"
#include "btrt/virtual_terminal.h"
#include "shared/report_channel.h"
#include "test_util.h"

namespace btrt {
namespace {

using bt::test::TempDir;
namespace fs = std::filesystem;

// 15 January 1991, 09:30:00 local time.
std::time_t job_time() {
  std::tm tm{};
  tm.tm_year = 91;
  tm.tm_mon = 0;
  tm.tm_mday = 15;
  tm.tm_hour = 9;
  tm.tm_min = 30;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string text_of(const std::string& path) {
  auto bytes = bt::test::bytes_of(path);
  return {bytes.begin(), bytes.end()};
}

int error_number_of(const std::function<void()>& fn, std::string* context = nullptr) {
  try {
    fn();
  } catch (const RunError& e) {
    if (context) *context = e.what();
    return e.number();
  }
  return 0;
}

struct FaultGuard {
  ~FaultGuard() { set_fault_hook(nullptr); }
};

const std::string sample_job =
    "\nACME TOOL & DIE\nReport Date: 01/15/1991\n\n line one\n\f\n\x0f\nwide\n\x12\n\f\n";

TEST(FilePrinter, EachJobIsAFileWithExactlyItsBytes) {
  TempDir dir;
  auto printer = make_printer("file", dir.path(), job_time, {});
  printer->print(sample_job);
  printer->print("second job\n\f");
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"job-19910115-093000-1.txt", "job-19910115-093000-2.txt"}));
  EXPECT_EQ(text_of(dir.file("job-19910115-093000-1.txt")), sample_job);
  EXPECT_EQ(text_of(dir.file("job-19910115-093000-2.txt")), "second job\n\f");
  // Jobs hold social security numbers: for the owner only.
  auto perms = fs::status(dir.file("job-19910115-093000-1.txt")).permissions();
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

// A failing device reports its error number and leaves no file that looks
// like a finished job (and no temporary either).
TEST(FilePrinter, FailuresGiveTheirNumberAndLeaveNoJob) {
  struct Case {
    const char* what;
    const char* device;
    FileOp op;
    int os_error;
    int number;
  };
  const std::vector<Case> cases = {
      {"folder not writable", "file", FileOp::open, EACCES, err::permission_denied},
      {"disk full", "file", FileOp::write, ENOSPC, err::disk_full},
      {"flush fails", "file", FileOp::sync, EIO, err::device_io_error},
      {"rename fails", "file", FileOp::rename, EACCES, err::permission_denied},
      {"pdf, disk full", "pdf", FileOp::write, ENOSPC, err::disk_full},
      {"pdf, folder not writable", "pdf", FileOp::open, EROFS, err::permission_denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    FaultGuard guard;
    set_fault_hook([&](FileOp op, const std::string&) { return op == c.op ? c.os_error : 0; });
    auto printer = make_printer(c.device, dir.path(), job_time, {});
    EXPECT_EQ(error_number_of([&] { printer->print(sample_job); }), c.number);
    EXPECT_TRUE(names_in(dir.path()).empty());
  }
}

TEST(FilePrinter, AMissingFolderOrDeviceIsAnErrorNotACrash) {
  TempDir dir;
  EXPECT_EQ(
      error_number_of([&] { make_printer("file", dir.file("gone"), job_time, {})->print("x"); }),
      err::file_not_found);
  std::string why;
  EXPECT_EQ(
      error_number_of([&] { make_printer("laser", dir.path(), job_time, {})->print("x"); }, &why),
      err::device_unavailable);
  EXPECT_NE(why.find("laser"), std::string::npos);
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// ---- command device

TEST(CommandPrinter, TheJobArrivesOnStandardInputUnchanged) {
  TempDir dir;
  // Bigger than a pipe holds, so writing and the command's reading overlap.
  std::string job;
  for (int i = 0; job.size() < 300000; ++i) job += "line " + std::to_string(i) + " $HOME `x` ;\n\f";
  std::string out = dir.file("out; rm -rf $HOME.txt");  // a shell would have read this
  auto printer =
      make_printer("command", std::string("tee") + command_word_separator + out, job_time, {});
  printer->print(job);
  EXPECT_EQ(text_of(out), job);
}

TEST(CommandPrinter, FailuresGiveTheirNumber) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    int number;
    const char* context;
  };
  const std::vector<Case> cases = {
      {"exits non-zero",
       {"sh", "-c", "cat >/dev/null; echo 'printer jammed' >&2; exit 3"},
       err::device_fault,
       "exit status 3: printer jammed"},
      {"false", {"false"}, err::device_fault, "exit status 1"},
      {"killed", {"sh", "-c", "kill -9 $$"}, err::device_fault, "signal 9"},
      {"missing", {"no-such-printer-command-here"}, err::device_unavailable, "cannot be started"},
      {"empty", {""}, err::device_unavailable, "cannot be started"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_EQ(error_number_of([&] { make_command_printer(c.argv)->print(sample_job); }, &why),
              c.number);
    EXPECT_NE(why.find(c.context), std::string::npos) << why;
  }
}

TEST(CommandPrinter, ACommandThatHangsIsStoppedAtTheTimeLimit) {
  auto printer = make_command_printer({"sleep", "30"}, std::chrono::milliseconds(200));
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(error_number_of([&] { printer->print("x\n"); }), err::device_timeout);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// A command may end with status 0 and still not have taken its job: what it
// left in the pipe is counted, whatever the size of the job.
TEST(CommandPrinter, ACommandThatEndsWithoutReadingTheWholeJobIsAFault) {
  std::string big;
  while (big.size() < 300000) big += "a line of a long report\n";
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::string job;
    int number;
  };
  const std::vector<Case> cases = {
      {"reads nothing", {"true"}, sample_job, err::device_fault},
      {"reads nothing of a job larger than the pipe", {"true"}, big, err::device_fault},
      {"reads the first line", {"sh", "-c", "read line"}, sample_job, err::device_fault},
      {"reads a part", {"head", "-c", "100"}, big, err::device_fault},
      {"reads everything", {"cat"}, big, 0},
      {"an empty job leaves nothing to read", {"true"}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_EQ(error_number_of([&] { make_command_printer(c.argv)->print(c.job); }, &why), c.number);
    if (c.number) {
      EXPECT_NE(why.find("without reading the whole job"), std::string::npos) << why;
    }
  }
}

// Tells what the user saw on the notice row while the printer was waited for,
// and answers Esc once the notice is up.
struct ImpatientTerminal : VirtualTerminal {
  std::string notice_seen;
  int polls = 0;
  std::optional<int> poll_key() override {
    ++polls;
    std::string row = row_text(24);
    if (row.find("Printing") == std::string::npos) return std::nullopt;
    notice_seen = row;
    return key::esc;
  }
};

TEST(CommandPrinter, TheScreenSaysPrintingIsUnderWayAndEscGivesUpTheWait) {
  ImpatientTerminal term;
  Colours colours;
  Ui ui(term, colours);
  term.write(24, 1, "the row under the notice", make_attr(7, 1));
  const std::string row_before = term.row_text(24);
  auto printer = make_command_printer({"sleep", "30"});  // the usual minute's limit
  bt::ReportChannel channel(ui, *printer);
  channel.to_printer();
  channel.line("a line");
  const auto started = std::chrono::steady_clock::now();
  std::string why;
  EXPECT_EQ(error_number_of([&] { channel.close(); }, &why), err::device_timeout);
  // Long before the command would have ended or the limit run out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
  EXPECT_NE(why.find("given up"), std::string::npos) << why;
  EXPECT_NE(term.notice_seen.find("Press <Esc> to stop waiting for the printer."),
            std::string::npos)
      << term.notice_seen;
  EXPECT_EQ(term.row_text(24), row_before);  // put back for the error screen
  EXPECT_FALSE(channel.printing());
}

// ---- PDF device

bool have_tool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string run_tool(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

std::size_t count_of(const std::string& text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

class PdfPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_tool("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  }
  // Prints job through the PDF device and reads the one file back as text,
  // one form feed after every page.
  std::string print_and_read(const std::string& job) {
    make_printer("pdf", dir.path(), job_time, {15, 18})->print(job);
    auto names = names_in(dir.path());
    EXPECT_EQ(names, std::vector<std::string>{"job-19910115-093000-1.pdf"});
    path = dir.file("job-19910115-093000-1.pdf");
    return run_tool("pdftotext -layout '" + path + "' - 2>/dev/null");
  }
  TempDir dir;
  std::string path;
};

TEST_F(PdfPrinter, TheTextComesBackOnePagePerFormFeed) {
  std::string text =
      print_and_read("\nACME TOOL & DIE\nPAGE ONE\n\f\nPAGE TWO\n\f\nPAGE THREE\n\f");
  EXPECT_EQ(count_of(text, '\f'), 3u) << text;  // the closing form feed adds no page
  auto one = text.find("PAGE ONE"), two = text.find("PAGE TWO"), three = text.find("PAGE THREE");
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(two, std::string::npos);
  ASSERT_NE(three, std::string::npos);
  EXPECT_LT(text.find("ACME TOOL & DIE"), one);
  EXPECT_LT(one, text.find('\f'));
  EXPECT_GT(two, text.find('\f'));
  if (have_tool("pdfinfo")) {
    std::string info = run_tool("pdfinfo '" + path + "' 2>/dev/null");
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;  // US Letter
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +3\n"))) << info;
  }
}

TEST_F(PdfPrinter, SixtySixLinesFillAPage) {
  std::string job;
  for (int i = 1; i <= 70; ++i) job += "L" + std::to_string(i) + "\n";
  std::string text = print_and_read(job);
  ASSERT_EQ(count_of(text, '\f'), 2u) << text;
  std::string first = text.substr(0, text.find('\f'));
  EXPECT_NE(first.find("L66"), std::string::npos);
  EXPECT_EQ(first.find("L67"), std::string::npos);
  EXPECT_NE(text.find("L67", text.find('\f')), std::string::npos);
}

// The characters that delimit the file's own strings, and those of the
// printer's character set beyond plain ASCII, come back as they look.
TEST_F(PdfPrinter, EveryCharacterComesBackAsItLooks) {
  struct Case {
    std::string bytes;  // code page 437, as the programs print
    std::string text;   // what the reader gives back (UTF-8)
  };
  const std::vector<Case> cases = {
      {"(a) [b] {c} <d>", "(a) [b] {c} <d>"},
      {"\\ / # % ) (", "\\ / # % ) ("},
      {"Jos\x82 M\x81ller \x9c"
       "5 \xf8"
       "C",
       "Jos\u00e9 M\u00fcller \u00a35 \u00b0C"},
      {"\xc9\xcd\xcb\xbb \xb3x\xba \xc4\xc4 \xdb", "+=++ |x| -- #"},
      // Other control codes print nothing, wherever they fall in a long run.
      {"abcdefg\x7fhijklmnopq\x01rstuvwxyz\xe1"
       "0123456\x1b",
       "abcdefghijklmnopqrstuvwxyz\u00df0123456"},
  };
  std::string job;
  for (const Case& c : cases) job += c.bytes + "\n";
  const std::string text = print_and_read(job);
  for (const Case& c : cases)
    EXPECT_NE(text.find(c.text), std::string::npos) << c.text << "\n" << text;
}

TEST_F(PdfPrinter, CondensedPrintFits132ColumnsAndNormalPrintReturnsTo80) {
  std::string wide;
  for (int i = 0; i < 132; ++i) wide += static_cast<char>('A' + i % 26);
  std::string narrow(80, 'N');
  std::string text = print_and_read("\x0f\n" + wide + "\n\x12\n" + narrow + "\n");
  EXPECT_EQ(count_of(text, '\f'), 1u);
  EXPECT_NE(text.find(wide), std::string::npos) << text;  // one line, nothing off the page
  EXPECT_NE(text.find(narrow), std::string::npos) << text;
}

struct Word {
  double x_min, y_min, x_max, y_max;  // points, from the top left of the page
  std::string text;
};

// The words of each page with their boxes, as pdftotext -bbox reports them.
std::vector<std::vector<Word>> words_of(const std::string& pdf_path) {
  std::string html = run_tool("pdftotext -bbox '" + pdf_path + "' - 2>/dev/null");
  std::vector<std::vector<Word>> pages;
  static const std::regex token(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(html.begin(), html.end(), token), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (!m[1].matched) {
      pages.emplace_back();
      continue;
    }
    if (pages.empty()) pages.emplace_back();
    pages.back().push_back(
        {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5].str()});
  }
  return pages;
}

const Word* find_word(const std::vector<Word>& page, const std::string& text) {
  for (const auto& w : page)
    if (w.text == text) return &w;
  return nullptr;
}

// A report written for a wide printer (132 columns without the condensed
// code) is set small enough for its widest line to stay on the sheet; a job
// of 80 columns keeps its usual size.
TEST_F(PdfPrinter, AJobWiderThanThePageIsSetToFitItsWidestLine) {
  std::string wide;
  for (int i = 0; i < 132; ++i) wide += static_cast<char>('a' + i % 26);
  wide.back() = 'Q';
  print_and_read("HEADER\n" + wide + "\n");
  auto pages = words_of(path);
  ASSERT_EQ(pages.size(), 1u);
  const Word* line = find_word(pages[0], wide);
  ASSERT_TRUE(line) << "the 132-column line is not one word on the page";
  EXPECT_LE(line->x_max, 612 - 18);  // inside the right margin
  EXPECT_GE(line->x_min, 18);
}

// A laser printer clips what comes within a few millimetres of the edge: the
// whole 80 by 66 page lies inside the sheet less a margin, at the printer's
// 10 characters to 6 lines per inch.
TEST_F(PdfPrinter, APageKeepsAPrintableMarginAndTheProportionsOfItsPrinter) {
  const std::string top(80, 'A'), bottom(80, 'Z');
  std::string job = top + "\n";
  for (int i = 2; i < 66; ++i) job += "L" + std::to_string(i) + "\n";
  job += bottom + "\n";
  print_and_read(job);
  auto pages = words_of(path);
  ASSERT_EQ(pages.size(), 1u);
  const Word* first = find_word(pages[0], top);
  const Word* last = find_word(pages[0], bottom);
  ASSERT_TRUE(first && last);
  constexpr double quarter_inch = 18, half_inch = 36, width = 612, height = 792;
  for (const Word* w : {first, last}) {
    EXPECT_GE(w->x_min, quarter_inch);
    EXPECT_LE(w->x_min, half_inch + 4);
    EXPECT_GE(width - w->x_max, quarter_inch);
    EXPECT_LE(width - w->x_max, half_inch + 4);
  }
  EXPECT_GE(first->y_min, quarter_inch);
  EXPECT_LE(first->y_min, half_inch + 4);
  EXPECT_GE(height - last->y_max, quarter_inch);
  EXPECT_LE(height - last->y_max, half_inch + 4);
  const double advance = (first->x_max - first->x_min) / 80;
  const double line_pitch = (last->y_min - first->y_min) / 65;
  EXPECT_NEAR(advance / line_pitch, 7.2 / 12, 0.006);  // 10 per inch across, 6 down
}

// Continuous check forms of 42 lines run across 66-line sheets; a sheet
// printer keeps each marked form whole, and the text file keeps its bytes.
TEST_F(PdfPrinter, AMarkedFormThatDoesNotFitStartsTheNextSheet) {
  auto form = [](int n, int lines) {
    std::string f = "FORM" + std::to_string(n) + "TOP\n";
    for (int i = 2; i < lines; ++i) f += "form" + std::to_string(n) + "\n";
    return f + "FORM" + std::to_string(n) + "END\n";
  };
  struct Case {
    const char* what;
    std::string lead;
    int forms, lines;
    bool marked;
    std::vector<std::vector<int>> sheets;  // the forms each sheet holds whole
  };
  const std::vector<Case> cases = {
      {"check forms", "\n", 3, 42, true, {{1}, {2}, {3}}},
      {"after the alignment mark", "X\n", 2, 42, true, {{1}, {2}}},
      {"small forms share a sheet", "", 5, 20, true, {{1, 2, 3}, {4, 5}}},
      {"unmarked, a form straddles", "\n", 2, 42, false, {{1}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string job = c.lead;
    std::vector<FormStart> marks;
    for (int n = 1; n <= c.forms; ++n) {
      if (c.marked) marks.push_back({job.size(), c.lines});
      job += form(n, c.lines);
    }
    TempDir out;
    auto pdf = make_printer("pdf", out.path(), job_time, {15, 18});
    pdf->print_forms(job, marks);
    auto pages = words_of(out.file("job-19910115-093000-1.pdf"));
    ASSERT_EQ(pages.size(), c.sheets.size());
    for (std::size_t p = 0; p < pages.size(); ++p)
      for (int n : c.sheets[p]) {
        EXPECT_TRUE(find_word(pages[p], "FORM" + std::to_string(n) + "TOP")) << p << " " << n;
        EXPECT_TRUE(find_word(pages[p], "FORM" + std::to_string(n) + "END")) << p << " " << n;
      }
    make_printer("file", out.path(), job_time, {})->print_forms(job, marks);
    EXPECT_EQ(text_of(out.file("job-19910115-093000-1.txt")), job);
  }
}

// A job longer than the report channel holds goes to the device in pieces
// while it is written; what the device makes of it is what it makes of the
// same job whole, and a job given up part-way leaves nothing.
struct LongJob {
  std::string job;
  std::vector<FormStart> forms;
};
LongJob long_job() {
  LongJob j;
  for (int n = 1; j.job.size() < 3 * bt::ReportChannel::job_piece; ++n) {
    j.forms.push_back({j.job.size(), 33});
    for (int line = 1; line <= 33; ++line)
      j.job += "form " + std::to_string(n) + " line " + std::to_string(line) + "\n";
  }
  return j;
}
void write_through_channel(Printer& printer, const LongJob& j, bool finish,
                           const std::function<void()>& before_the_end = {}) {
  VirtualTerminal term;
  Colours colours;
  Ui ui(term, colours);
  bt::ReportChannel channel(ui, printer);
  channel.to_printer();
  std::size_t form = 0;
  for (std::size_t at = 0; at < j.job.size();) {
    if (form < j.forms.size() && j.forms[form].at == at) channel.form_starts(j.forms[form++].lines);
    const std::size_t end = j.job.find('\n', at);
    channel.line(std::string_view(j.job).substr(at, end - at));
    at = end + 1;
  }
  if (before_the_end) before_the_end();
  if (finish)
    channel.close();
  else
    channel.abandon();
}

TEST(LongJob, GoesToTheDeviceInPiecesAndComesOutAsTheWholeJob) {
  const LongJob j = long_job();
  MemoryPrinter memory;
  write_through_channel(memory, j, true);
  ASSERT_EQ(memory.jobs, std::vector<std::string>{j.job});
  EXPECT_TRUE(memory.forms.front() == j.forms);

  TempDir dir;
  write_through_channel(*make_printer("file", dir.path(), job_time, {}), j, true);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"job-19910115-093000-1.txt"});
  EXPECT_EQ(text_of(dir.file("job-19910115-093000-1.txt")), j.job);

  TempDir pdf;
  write_through_channel(*make_printer("pdf", pdf.path(), job_time, {}), j, true);
  EXPECT_EQ(names_in(pdf.path()), std::vector<std::string>{"job-19910115-093000-1.pdf"});
  const auto whole = render_pdf(j.job, {}, j.forms);
  EXPECT_TRUE(bt::test::bytes_of(pdf.file("job-19910115-093000-1.pdf")) == whole);

  TempDir out;
  write_through_channel(
      *make_printer("command", std::string("tee") + command_word_separator + out.file("got"),
                    job_time, {}),
      j, true);
  EXPECT_EQ(text_of(out.file("got")), j.job);
}

// The PDF goes into its file while its pages are laid out; a write that
// fails on the way, whole job or long, leaves nothing and says why.
TEST(LongJob, APdfWriteFailingPartWayLeavesNothing) {
  const LongJob j = long_job();
  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "handed over in pieces" : "whole");
    TempDir dir;
    FaultGuard guard;
    int writes = 0;
    set_fault_hook([&](FileOp op, const std::string& path) {
      return op == FileOp::write && path.ends_with(".pdf.tmp") && ++writes == 3 ? ENOSPC : 0;
    });
    auto printer = make_printer("pdf", dir.path(), job_time, {});
    EXPECT_EQ(error_number_of([&] {
                if (streamed)
                  write_through_channel(*printer, j, true);
                else
                  printer->print_forms(j.job, j.forms);
              }),
              err::disk_full);
    EXPECT_EQ(writes, 3);
    EXPECT_TRUE(names_in(dir.path()).empty());
  }
}

// The pages are compressed on helper threads: a page that fails there fails
// the job with the helper's own error, whole job or long, and leaves nothing.
TEST(LongJob, APdfPageFailingToCompressLeavesNothing) {
  struct HookGuard {
    ~HookGuard() { set_pdf_page_hook(nullptr); }
  } guard;
  const LongJob j = long_job();
  const auto whole = render_pdf(j.job, {}, j.forms);
  const std::string pdf(whole.begin(), whole.end());
  const int pages = std::stoi(pdf.substr(pdf.find("/Count ") + 7));
  ASSERT_GT(pages, 50);
  for (const int failing : {1, 30, pages}) {
    for (const bool streamed : {false, true}) {
      SCOPED_TRACE(std::to_string(failing) + (streamed ? " handed over in pieces" : " whole"));
      set_pdf_page_hook([failing](int page) {
        if (page == failing) throw RunError(err::device_fault, "page " + std::to_string(page));
      });
      TempDir dir;
      auto printer = make_printer("pdf", dir.path(), job_time, {});
      std::string context;
      EXPECT_EQ(error_number_of(
                    [&] {
                      if (streamed)
                        write_through_channel(*printer, j, true);
                      else
                        printer->print_forms(j.job, j.forms);
                    },
                    &context),
                err::device_fault);
      EXPECT_NE(context.find("page " + std::to_string(failing)), std::string::npos) << context;
      EXPECT_TRUE(names_in(dir.path()).empty());
    }
  }
}

TEST(LongJob, GivenUpPartWayLeavesNothing) {
  const LongJob j = long_job();
  for (const char* device : {"file", "pdf"}) {
    SCOPED_TRACE(device);
    TempDir dir;
    write_through_channel(*make_printer(device, dir.path(), job_time, {}), j, false, [&] {
      // The text job is on its way into its file, never held whole.
      if (std::string_view(device) == "file") {
        EXPECT_GE(fs::file_size(dir.file("job-19910115-093000-1.txt.tmp")),
                  2 * bt::ReportChannel::job_piece);
      }
    });
    EXPECT_TRUE(names_in(dir.path()).empty());
  }
  // The command never starts: it gets a job only once it is whole.
  TempDir out;
  write_through_channel(
      *make_printer("command", std::string("tee") + command_word_separator + out.file("got"),
                    job_time, {}),
      j, false);
  EXPECT_TRUE(names_in(out.path()).empty());
}

// Readers mend a broken cross-reference table without a word, so the file
// itself is looked at: every object starts where the table says, every
// stream is as long as its dictionary says, and the trailer counts them.
TEST(PdfRender, EveryObjectIsWhereTheCrossReferenceTableSays) {
  std::string job = "\x0f(condensed)\x12 back\\slash\n\f";
  for (int i = 0; i < 150; ++i) job += "line " + std::to_string(i) + "\n";
  const std::vector<FormStart> forms = {{job.size() - 20, 3, {{0, 0, 2, 20, "a label"}}}};
  const auto bytes = render_pdf(job, {15, 18}, forms);
  const std::string pdf(bytes.begin(), bytes.end());
  EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.3\n");
  EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
  const std::size_t start = pdf.rfind("startxref\n");
  ASSERT_NE(start, std::string::npos);
  const std::size_t xref = std::stoul(pdf.substr(start + 10));
  ASSERT_EQ(pdf.compare(xref, 7, "xref\n0 "), 0);
  const std::size_t count = std::stoul(pdf.substr(xref + 7));
  EXPECT_EQ(count, 6u + 2 * 4);  // fixed objects, then a page and its content for each of 4
  const std::size_t entries = pdf.find('\n', xref + 7) + 1;
  for (std::size_t k = 0; k < count; ++k) {
    const std::string entry = pdf.substr(entries + 20 * k, 20);  // each entry is 20 bytes
    SCOPED_TRACE(entry);
    if (k == 0) {
      EXPECT_EQ(entry, "0000000000 65535 f\r\n");
      continue;
    }
    ASSERT_TRUE(entry.ends_with(" 00000 n\r\n"));
    EXPECT_EQ(pdf.substr(std::stoul(entry), std::to_string(k).size() + 7),
              std::to_string(k) + " 0 obj\n");
  }
  EXPECT_EQ(pdf.compare(entries + 20 * count, 8, "trailer\n"), 0);
  EXPECT_NE(pdf.find("/Size " + std::to_string(count) + " /Root 1 0 R", entries),
            std::string::npos);
  const std::regex length("/Length ([0-9]+) >>\nstream\n");
  int streams = 0;
  for (auto m = std::sregex_iterator(pdf.begin(), pdf.end(), length); m != std::sregex_iterator();
       ++m, ++streams) {
    const std::size_t end =
        static_cast<std::size_t>(m->position() + m->length()) + std::stoul((*m)[1].str());
    EXPECT_EQ(pdf.compare(end, 11, "\nendstream\n"), 0) << streams;
  }
  EXPECT_EQ(streams, 4);
  EXPECT_NE(pdf.find("/Count 4\n"), std::string::npos);
  EXPECT_NE(pdf.find("/Creator (BRISKTALLY)"), std::string::npos);
}

// Many pages, compressed side by side, still come out in their order, each
// content deflated whole.
TEST(PdfRender, CompressedPagesComeOutInTheirOrder) {
  std::string job;
  const int pages = 300;
  for (int n = 1; n <= pages; ++n) job += "page " + std::to_string(n) + "\n\f";
  const auto bytes = render_pdf(job, {});
  const std::string pdf(bytes.begin(), bytes.end());
  const std::regex stream("/Filter /FlateDecode /Length ([0-9]+) >>\nstream\n");
  int page = 0;
  for (auto m = std::sregex_iterator(pdf.begin(), pdf.end(), stream); m != std::sregex_iterator();
       ++m) {
    ++page;
    const std::size_t at = static_cast<std::size_t>(m->position() + m->length());
    const std::size_t length = std::stoul((*m)[1].str());
    std::string content(64 * 1024, '\0');
    uLongf size = content.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(content.data()), &size,
                         reinterpret_cast<const Bytef*>(pdf.data() + at), length),
              Z_OK)
        << page;
    content.resize(size);
    EXPECT_NE(content.find("(page " + std::to_string(page) + ") Tj"), std::string::npos)
        << page << "\n"
        << content;
  }
  EXPECT_EQ(page, pages);
  EXPECT_NE(pdf.find("/Count " + std::to_string(pages) + "\n"), std::string::npos);
}

TEST(PdfRender, AnEmptyJobIsOneBlankPage) {
  auto pdf = render_pdf("", {});
  std::string head(pdf.begin(), pdf.begin() + 5);
  EXPECT_EQ(head, "%PDF-");
  std::string all(pdf.begin(), pdf.end());
  EXPECT_NE(all.find("/Count 1"), std::string::npos);
}

}  // namespace
}  // namespace btrt
