// Checking an import as a whole before any byte is written, a row at a
// time: what is kept from row to row is the header, the line of each
// number given and the first problems.
#include "pay/chores/csv_import.h"

#include <algorithm>
#include <charconv>
#include <memory>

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
    lines_.push_back(at + ": " + why);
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

constexpr std::size_t piece_size = 64 * 1024;

// The rows after the header, checked one by one.
class RowChecker {
 public:
  RowChecker(const ImportPlan& plan, const std::function<void(const ImportRow&)>& on_row,
             const CellStore& store)
      : plan_(plan),
        on_row_(on_row),
        store_(store),
        problems_(plan),
        numbers_("a whole number from 1 to " + std::to_string(plan.largest_number)) {}

  void row(const CsvRowView& row) {
    if (!header_seen_) return header(row);
    if (header_bad_) return;
    ++rows_;
    if (row.cells.size() != columns_.size()) {
      problems_.add(row.line, "",
                    std::to_string(row.cells.size()) + " values, but the header has " +
                        std::to_string(columns_.size()) + " columns");
      return;
    }
    out_.line = row.line;
    out_.number = 0;
    out_.numbered = false;
    std::size_t v = 0;
    for (std::size_t k = 0; k < row.cells.size(); ++k) {
      const Column& c = *columns_[k];
      if (k != number_at_) {
        // Each column's value goes to the same place row after row, a text
        // into the room of the one before.
        if (store_ && store_(c, row.cells[k])) continue;
        if (v == out_.values.size()) out_.values.emplace_back();
        out_.values[v].first = &c;
        if (check_cell(c, row.cells[k], out_.values[v].second, why_))
          ++v;
        else
          problems_.add(row.line, c.name, why_);
        continue;
      }
      number(row, trimmed(row.cells[k]), c);
    }
    // A row without a number is a new record; its number comes at the end.
    if (!out_.numbered) {
      ++unnumbered_;
      if (problems_.listing() && unnumbered_lines_.size() < fitting_lines())
        unnumbered_lines_.push_back(row.line);
    }
    if (problems_.any()) return;
    out_.values.resize(v);
    on_row_(out_);
  }

  std::int64_t finish(std::vector<std::string>* header) {
    if (!header_seen_)
      throw ChoreRefused(plan_.source +
                         " is empty: it needs a header row naming the columns.\n"
                         "Nothing was imported: " +
                         plan_.target + " is unchanged.");
    if (header_bad_) problems_.refuse();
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
      if (c && c->name == plan_.number_column && number_at_ == npos) number_at_ = k;
      names_.push_back(std::move(name));
      columns_.push_back(c);
    }
    for (const auto& c : *plan_.columns)
      if (c.required && std::find(names_.begin(), names_.end(), c.name) == names_.end())
        problems_.add(head.line, "", "the column " + c.name + " is missing");
    header_bad_ = problems_.any();
  }

  void number(const CsvRowView& row, std::string_view cell, const Column& c) {
    if (cell.empty()) return;
    std::int64_t n = 0;
    const auto res = std::from_chars(cell.data(), cell.data() + cell.size(), n);
    if (res.ptr != cell.data() + cell.size() || res.ec != std::errc() || n < 1 ||
        n > plan_.largest_number) {
      problems_.add(row.line, c.name,
                    "expected " + numbers_ + " (or blank), not \"" + std::string(cell) + "\"");
      return;
    }
    const auto at = static_cast<std::size_t>(n);
    if (line_of_number_.size() <= at) line_of_number_.resize(at + 1, 0);
    if (line_of_number_[at] != 0) {
      problems_.add(row.line, c.name,
                    "number " + std::string(cell) + " is on line " +
                        std::to_string(line_of_number_[at]) + " already");
      return;
    }
    line_of_number_[at] = row.line;
    out_.number = n;
    out_.numbered = true;
    highest_ = std::max(highest_, n);
  }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  const ImportPlan& plan_;
  const std::function<void(const ImportRow&)>& on_row_;
  const CellStore& store_;
  Problems problems_;
  const std::string numbers_;
  bool header_seen_ = false, header_bad_ = false;
  std::vector<std::string> names_;
  std::vector<const Column*> columns_;  // by header position
  std::size_t number_at_ = npos;
  std::int64_t rows_ = 0;
  ImportRow out_;
  std::string why_;
  std::vector<std::size_t> line_of_number_;  // by number; 0 for none yet
  std::int64_t highest_ = 0;
  std::int64_t unnumbered_ = 0;
  std::vector<std::size_t> unnumbered_lines_;
};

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
                              std::vector<std::string>* header, const CellStore& store) {
  RowChecker checker(plan, on_row, store);
  try {
    CsvReader reader([&](const CsvRowView& row) { checker.row(row); });
    const auto piece = std::make_unique<char[]>(piece_size);
    while (const std::size_t n = csv(piece.get(), piece_size))
      reader.feed(std::string_view(piece.get(), n));
    reader.finish();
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
