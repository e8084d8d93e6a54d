// Checking an import as a whole before any byte is written, a row at a
// time: what is kept from row to row is the header, the line of each
// number given and the first problems.
#include "pay/chores/csv_import.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "btrt/in_order.h"
#include "pay/chores/company_files.h"
#include "pay/chores/csv.h"

namespace bt::pay {
namespace {

class Problems {
 public:
  explicit Problems(const ImportPlan& plan) : plan_(plan) {}

  void add(std::size_t line, const std::string& column, const std::string& why) {
    ++count_;
    if (lines_.size() >= listed_problems) return;
    std::string at = plan_.source + " line " + std::to_string(line);
    if (!column.empty()) at += ", column " + column;
    lines_.push_back(shown_in_message(at + ": " + why));
  }
  bool any() const { return count_ > 0; }
  // Whether another problem would still be listed.
  bool listing() const { return lines_.size() < listed_problems; }
  void count_more(std::size_t n) { count_ += n; }

  [[noreturn]] void refuse() const {
    std::string text;
    for (const auto& l : lines_) text += l + "\n";
    if (count_ > lines_.size())
      text += "... and " + std::to_string(count_ - lines_.size()) + " more.\n";
    text += "Nothing was imported: " + plan_.target + " is unchanged.";
    throw ChoreRefused(text);
  }

 private:
  const ImportPlan& plan_;
  std::vector<std::string> lines_;
  std::size_t count_ = 0;
};

std::string_view trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

constexpr std::size_t piece_size = 32 * 1024;
// The text of a run of rows handed to a helper: about 500 rows of an export.
constexpr std::size_t run_size = 32 * 1024;
constexpr std::size_t npos = static_cast<std::size_t>(-1);

// What the header says, read by every thread that checks rows.
struct Layout {
  std::vector<const Column*> columns;  // by header position
  std::vector<PlainStore> plain;       // the same, when the rows have records
  std::size_t number_at = npos;
  bool bad = false;                     // the rows are then only read, for their CSV
  std::span<const std::uint8_t> fresh;  // empty: the rows give values
  const RowRecords* records = nullptr;
  std::int64_t largest_number = 0;
};

struct CellProblem {
  std::size_t at;  // header position
  std::string why;
};

// A row as checked on its own, before what the rows before it say.
struct CheckedRow {
  std::size_t line = 0;
  std::size_t cells = 0;  // its values, when not as many as the header's
  bool shaped = true;     // as many values as the header has columns
  enum class Number : unsigned char { blank, bad, given } number = Number::blank;
  std::int64_t n = 0;
  std::size_t text_at = 0, text_size = 0;  // the number's cell, in RowRun::texts
  std::size_t problems_from = 0, problems_to = 0;
  std::size_t values_from = 0, values_to = 0;
};

// A run of whole rows: its text and, once checked, each row's outcome.
struct RowRun {
  std::string text;
  std::size_t first_line = 1;
  std::size_t lines = 0;  // line breaks in the text: at most as many rows and one
  bool last = false;      // the end of the CSV: a row may end without a line break
  std::vector<CheckedRow> rows;
  std::vector<std::uint8_t> records;  // a record for each row, when the rows have them
  std::vector<CellProblem> problems;
  std::vector<std::pair<const Column*, Value>> values;
  std::string texts;

  std::string_view number_text(const CheckedRow& r) const {
    return std::string_view(texts).substr(r.text_at, r.text_size);
  }
};

// Checks the rows of a run on their own: each cell against its column, the
// number's form. Made once for each thread that checks runs.
class RunChecker {
 public:
  explicit RunChecker(const Layout& layout) : layout_(layout) {}

  void check(RowRun& run) {
    run.rows.clear();
    run.records.clear();
    run.problems.clear();
    run.values.clear();
    run.texts.clear();
    // Room for every row at once: taken again and again, a room of this
    // size would go back to the system and be mapped afresh each time, at
    // the cost of every thread's processor.
    run.rows.reserve(run.lines + 1);
    run.records.reserve((run.lines + 1) * layout_.fresh.size());
    CsvReader reader([&](const CsvRowView& row) { check(row, run); }, run.first_line);
    reader.feed(run.text);
    if (run.last) reader.finish();
  }

  void check(const CsvRowView& row, RowRun& run) {
    if (layout_.bad) return;
    CheckedRow& out = run.rows.emplace_back();
    out.line = row.line;
    out.problems_from = out.problems_to = run.problems.size();
    out.values_from = out.values_to = run.values.size();
    if (row.cells.size() != layout_.columns.size()) {
      out.shaped = false;
      out.cells = row.cells.size();
      return;
    }
    const std::size_t size = layout_.fresh.size();
    std::span<std::uint8_t> record;
    if (size > 0) {
      const std::size_t at = run.records.size();
      run.records.insert(run.records.end(), layout_.fresh.begin(), layout_.fresh.end());
      record = std::span(run.records).subspan(at, size);
    }
    for (std::size_t k = 0; k < row.cells.size(); ++k) {
      const Column& c = *layout_.columns[k];
      const std::string_view cell = row.cells[k];
      if (k == layout_.number_at) {
        number(trimmed(cell), out, run);
        continue;
      }
      if (size > 0 && store_plain_cell(layout_.plain[k], cell, record)) continue;
      if (!check_cell(c, cell, value_, why_)) {
        run.problems.push_back({k, why_});
      } else if (size > 0) {
        set_field(record, c.field, value_);
      } else {
        run.values.emplace_back(&c, value_);
      }
    }
    out.problems_to = run.problems.size();
    out.values_to = run.values.size();
    if (size > 0 && out.number == CheckedRow::Number::given && layout_.records->numbered)
      layout_.records->numbered(out.n, record);
  }

 private:
  void number(std::string_view cell, CheckedRow& out, RowRun& run) {
    if (cell.empty()) return;
    out.text_at = run.texts.size();
    out.text_size = cell.size();
    run.texts.append(cell);
    std::int64_t n = 0;
    const auto res = std::from_chars(cell.data(), cell.data() + cell.size(), n);
    if (res.ptr != cell.data() + cell.size() || res.ec != std::errc() || n < 1 ||
        n > layout_.largest_number) {
      out.number = CheckedRow::Number::bad;
      return;
    }
    out.number = CheckedRow::Number::given;
    out.n = n;
  }

  const Layout& layout_;
  Value value_;
  std::string why_;
};

// The rows after the header in their order: what no row can say alone
// (a number given twice, the count of rows, the numbers the rows without
// one take), the problems listed, and each good row handed on.
class RowChecker {
 public:
  RowChecker(const ImportPlan& plan, const std::function<void(const ImportRow&)>& on_row,
             const RowRecords* records)
      : plan_(plan),
        on_row_(on_row),
        problems_(plan),
        numbers_("a whole number from 1 to " + std::to_string(plan.largest_number)) {
    if (records) layout_.fresh = records->fresh;
    layout_.records = records;
    layout_.largest_number = plan.largest_number;
  }

  bool header_seen() const { return header_seen_; }
  const Layout& layout() const { return layout_; }

  void header(const CsvRowView& head) {
    header_seen_ = true;
    std::string all_names;  // made once, for the first unknown column
    for (std::size_t k = 0; k < head.cells.size(); ++k) {
      std::string name(trimmed(head.cells[k]));
      const Column* c = find_column(*plan_.columns, name);
      if (!c) {
        if (all_names.empty()) all_names = column_names(*plan_.columns);
        problems_.add(head.line, "",
                      "\"" + name + "\" is not a column here (the columns are " + all_names + ")");
      } else if (std::find(names_.begin(), names_.end(), name) != names_.end()) {
        problems_.add(head.line, "", "the column " + name + " is there twice");
      }
      if (c && c->name == plan_.number_column && layout_.number_at == npos) layout_.number_at = k;
      names_.push_back(std::move(name));
      layout_.columns.push_back(c);
    }
    for (const auto& c : *plan_.columns)
      if (c.required && std::find(names_.begin(), names_.end(), c.name) == names_.end())
        problems_.add(head.line, "", "the column " + c.name + " is missing");
    layout_.bad = problems_.any();
    if (!layout_.bad && !layout_.fresh.empty())
      for (const Column* c : layout_.columns)
        layout_.plain.push_back(plain_store(*c, layout_.fresh));
  }

  void use(const RowRun& run) {
    const std::size_t size = layout_.fresh.size();
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      const CheckedRow& row = run.rows[i];
      ++rows_;
      if (!row.shaped) {
        problems_.add(row.line, "",
                      std::to_string(row.cells) + " values, but the header has " +
                          std::to_string(layout_.columns.size()) + " columns");
        continue;
      }
      // The problems in the order of the columns, the number's among them.
      auto p = run.problems.begin() + static_cast<std::ptrdiff_t>(row.problems_from);
      const auto end = run.problems.begin() + static_cast<std::ptrdiff_t>(row.problems_to);
      const auto cells_before = [&](std::size_t k) {
        for (; p != end && p->at < k; ++p)
          problems_.add(row.line, layout_.columns[p->at]->name, p->why);
      };
      out_.line = row.line;
      out_.number = 0;
      out_.numbered = false;
      if (layout_.number_at != npos) {
        cells_before(layout_.number_at);
        number(row, run.number_text(row), *layout_.columns[layout_.number_at]);
      }
      cells_before(npos);
      // A row without a number is a new record; its number comes at the end.
      if (!out_.numbered) {
        ++unnumbered_;
        if (problems_.listing() && unnumbered_lines_.size() < fitting_lines())
          unnumbered_lines_.push_back(row.line);
      }
      if (problems_.any()) continue;
      out_.values.assign(run.values.begin() + static_cast<std::ptrdiff_t>(row.values_from),
                         run.values.begin() + static_cast<std::ptrdiff_t>(row.values_to));
      if (size > 0) out_.record = std::span(run.records).subspan(i * size, size);
      on_row_(out_);
    }
  }

  std::int64_t finish(std::vector<std::string>* header) {
    if (!header_seen_)
      throw ChoreRefused(plan_.source +
                         " is empty: it needs a header row naming the columns.\n"
                         "Nothing was imported: " +
                         plan_.target + " is unchanged.");
    if (layout_.bad) problems_.refuse();
    if (rows_ == 0)
      throw ChoreRefused(plan_.source + " has a header but no rows.\nNothing was imported: " +
                         plan_.target + " is unchanged.");
    const std::int64_t next = std::max(highest_, plan_.numbers_after);
    // The unnumbered rows past the largest number, the first of them by line.
    const std::int64_t room = std::max<std::int64_t>(0, plan_.largest_number - next);
    if (unnumbered_ > room) {
      std::int64_t k = room;
      for (; k < unnumbered_ && static_cast<std::size_t>(k) < unnumbered_lines_.size(); ++k) {
        if (!problems_.listing()) break;
        problems_.add(unnumbered_lines_[static_cast<std::size_t>(k)], "",
                      "a file holds at most " + std::to_string(plan_.largest_number) +
                          " records, and this row would be number " + std::to_string(next + k + 1));
      }
      problems_.count_more(static_cast<std::size_t>(unnumbered_ - k));
    }
    if (problems_.any()) problems_.refuse();
    if (header) *header = std::move(names_);
    return next + 1;
  }

 private:
  // The lines of the unnumbered rows worth keeping: those that could be
  // the first to go past the largest number.
  std::size_t fitting_lines() const {
    return static_cast<std::size_t>(plan_.largest_number) + listed_problems;
  }

  void number(const CheckedRow& row, std::string_view cell, const Column& c) {
    if (row.number == CheckedRow::Number::blank) return;
    if (row.number == CheckedRow::Number::bad) {
      problems_.add(row.line, c.name,
                    "expected " + numbers_ + " (or blank), not \"" + std::string(cell) + "\"");
      return;
    }
    const auto at = static_cast<std::size_t>(row.n);
    if (line_of_number_.size() <= at) line_of_number_.resize(at + 1, 0);
    if (line_of_number_[at] != 0) {
      problems_.add(row.line, c.name,
                    "number " + std::string(cell) + " is on line " +
                        std::to_string(line_of_number_[at]) + " already");
      return;
    }
    line_of_number_[at] = row.line;
    out_.number = row.n;
    out_.numbered = true;
    highest_ = std::max(highest_, row.n);
  }

  const ImportPlan& plan_;
  const std::function<void(const ImportRow&)>& on_row_;
  Problems problems_;
  const std::string numbers_;
  Layout layout_;
  bool header_seen_ = false;
  std::vector<std::string> names_;
  std::int64_t rows_ = 0;
  ImportRow out_;
  std::vector<std::size_t> line_of_number_;  // by number; 0 for none yet
  std::int64_t highest_ = 0;
  std::int64_t unnumbered_ = 0;
  std::vector<std::size_t> unnumbered_lines_;
};

std::size_t line_breaks(std::string_view text) {
  std::size_t n = 0;
  for (const char *p = text.data(), *end = p + text.size();; ++p, ++n) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!p) return n;
  }
}

// The CSV as it is read, into the text of the run of rows it goes to next:
// what is not handed on yet, the line it begins on.
class Text {
 public:
  explicit Text(const CsvSource& csv) : csv_(csv) {}

  bool ended() const { return ended_; }
  std::size_t line() const { return line_; }

  // Reads the next piece onto to; false at the end.
  bool read(std::string& to) {
    if (ended_) return false;
    const std::size_t had = to.size();
    to.resize(had + piece_size);
    std::size_t n = 0;
    try {
      n = csv_(to.data() + had, piece_size);
    } catch (...) {
      to.resize(had);
      throw;
    }
    to.resize(had + n);
    ended_ = n == 0;
    return n > 0;
  }
  // to held what was left over and more since: it keeps its first n bytes,
  // the rest left over for the next. Answers its line breaks.
  std::size_t hand_on(std::string& to, std::size_t n) {
    left_.assign(to, n);
    to.resize(n);
    const std::size_t lines = line_breaks(to);
    line_ += lines;
    return lines;
  }
  // Starts to with what was left over, with room for a run and a piece more.
  void begin(std::string& to) const {
    to.reserve(run_size + 2 * piece_size);
    to.assign(left_);
  }

 private:
  const CsvSource& csv_;
  std::string left_;
  bool ended_ = false;
  std::size_t line_ = 1;
};

// Reads the CSV: the header and any row on its line here, the runs of rows
// after it checked on the helpers and used here in their order.
void read_rows(const CsvSource& csv, RowChecker& checker, unsigned helpers) {
  Text text(csv);
  // Up to the header's line, a line at a time: the header says how the
  // rows are checked. A row after it on its line (after a carriage return)
  // is checked here.
  std::unique_ptr<RunChecker> here;
  RowRun head;
  CsvReader reader([&](const CsvRowView& row) {
    if (!checker.header_seen()) return checker.header(row);
    if (!here) here = std::make_unique<RunChecker>(checker.layout());
    here->check(row, head);
  });
  std::string lines;
  while (!checker.header_seen()) {
    text.begin(lines);
    RowCuts cuts;
    try {
      while (cuts.last(lines) == 0 && text.read(lines)) {
      }
    } catch (...) {
      // What was read before is read as a whole text would have been.
      reader.feed(lines);
      throw;
    }
    const std::size_t cut = RowCuts::first(lines);
    if (cut == 0) {
      text.hand_on(lines, lines.size());
      reader.feed(lines);
      reader.finish();
      checker.use(head);
      return;
    }
    text.hand_on(lines, cut);
    reader.feed(lines);
  }
  checker.use(head);

  btrt::InOrder<RowRun, RunChecker> work(
      helpers, [&] { return std::make_unique<RunChecker>(checker.layout()); },
      [](RunChecker& c, RowRun& run) { c.check(run); }, 4);
  const auto use = [&](RowRun& run) { checker.use(run); };
  for (;;) {
    RowRun& run = work.to_fill(use);
    text.begin(run.text);
    RowCuts cuts;
    std::size_t cut = cuts.last(run.text);
    try {
      while (!text.ended() && (cut == 0 || run.text.size() < run_size)) {
        text.read(run.text);
        cut = cuts.last(run.text);
      }
    } catch (...) {
      // A quote out of place in what was read before tells first, as when
      // the text is read row by row.
      run.first_line = text.line();
      run.last = false;
      work.hand_on();
      work.take_all(use);
      throw;
    }
    if (text.ended()) cut = run.text.size();
    if (cut == 0) break;
    run.first_line = text.line();
    run.lines = text.hand_on(run.text, cut);
    run.last = text.ended();
    work.hand_on();
    work.take_ready(use);
  }
  work.take_all(use);
}

}  // namespace

bool ImportTable::has(std::string_view name) const {
  return std::find(header.begin(), header.end(), name) != header.end();
}

CsvSource text_source(std::string_view text) {
  return [text](char* buf, std::size_t size) mutable {
    const std::size_t n = std::min(size, text.size());
    std::copy_n(text.data(), n, buf);
    text.remove_prefix(n);
    return n;
  };
}

std::int64_t read_import_rows(const CsvSource& csv, const ImportPlan& plan,
                              const std::function<void(const ImportRow&)>& on_row,
                              std::vector<std::string>* header, const RowRecords* records,
                              unsigned helpers) {
  RowChecker checker(plan, on_row, records);
  try {
    read_rows(csv, checker, helpers);
  } catch (const CsvError& e) {
    // The line is in the reader's message already; it comes before every other problem.
    throw ChoreRefused(plan.source + " " + e.what() + "\nNothing was imported: " + plan.target +
                       " is unchanged.");
  }
  return checker.finish(header);
}

ImportTable read_import(std::string_view csv, const ImportPlan& plan) {
  ImportTable table;
  std::vector<std::size_t> unnumbered;
  const std::int64_t first = read_import_rows(
      text_source(csv), plan,
      [&](const ImportRow& row) {
        if (!row.numbered) unnumbered.push_back(table.rows.size());
        table.rows.push_back(row);
      },
      &table.header);
  std::int64_t next = first;
  for (std::size_t i : unnumbered) table.rows[i].number = next++;
  return table;
}

}  // namespace bt::pay
