// Checking an import as a whole before any byte is written.
#include "pay/chores/csv_import.h"

#include <algorithm>
#include <charconv>
#include <map>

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

std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

bool ImportTable::has(std::string_view name) const {
  return std::find(header.begin(), header.end(), name) != header.end();
}

ImportTable read_import(std::string_view csv, const ImportPlan& plan) {
  Problems problems(plan);
  std::vector<CsvRow> rows;
  try {
    rows = parse_csv(csv);
  } catch (const CsvError& e) {
    // The line is in the parser's message already.
    throw ChoreRefused(plan.source + " " + e.what() + "\nNothing was imported: " + plan.target +
                       " is unchanged.");
  }
  if (rows.empty())
    throw ChoreRefused(plan.source +
                       " is empty: it needs a header row naming the columns.\n"
                       "Nothing was imported: " +
                       plan.target + " is unchanged.");

  ImportTable table;
  std::vector<const Column*> columns;  // by header position
  const CsvRow& head = rows.front();
  for (const auto& cell : head.cells) {
    std::string name = trimmed(cell);
    const Column* c = find_column(*plan.columns, name);
    if (!c)
      problems.add(head.line, "",
                   "\"" + name + "\" is not a column here (the columns are " +
                       column_names(*plan.columns) + ")");
    else if (table.has(name))
      problems.add(head.line, "", "the column " + name + " is there twice");
    table.header.push_back(name);
    columns.push_back(c);
  }
  for (const auto& c : *plan.columns)
    if (c.required && !table.has(c.name))
      problems.add(head.line, "", "the column " + c.name + " is missing");
  if (problems.any()) problems.refuse();

  const std::string numbers = "a whole number from 1 to " + std::to_string(plan.largest_number);
  if (rows.size() == 1)
    throw ChoreRefused(plan.source + " has a header but no rows.\nNothing was imported: " +
                       plan.target + " is unchanged.");

  std::map<std::int64_t, std::size_t> line_of_number;
  std::int64_t highest = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const CsvRow& row = rows[i];
    if (row.cells.size() != columns.size()) {
      problems.add(row.line, "",
                   std::to_string(row.cells.size()) + " values, but the header has " +
                       std::to_string(columns.size()) + " columns");
      continue;
    }
    ImportRow out;
    out.line = row.line;
    for (std::size_t k = 0; k < row.cells.size(); ++k) {
      const Column& c = *columns[k];
      if (c.name != plan.number_column) {
        Checked v = check_cell(c, row.cells[k]);
        if (v.ok())
          out.values.emplace_back(&c, std::move(v.value));
        else
          problems.add(row.line, c.name, v.why);
        continue;
      }
      // A row without a number is a new record.
      const std::string cell = trimmed(row.cells[k]);
      if (cell.empty()) continue;
      std::int64_t n = 0;
      auto res = std::from_chars(cell.data(), cell.data() + cell.size(), n);
      if (res.ptr != cell.data() + cell.size() || res.ec != std::errc() || n < 1 ||
          n > plan.largest_number) {
        problems.add(row.line, c.name, "expected " + numbers + " (or blank), not \"" + cell + "\"");
        continue;
      }
      auto [it, fresh] = line_of_number.emplace(n, row.line);
      if (!fresh) {
        problems.add(row.line, c.name,
                     "number " + cell + " is on line " + std::to_string(it->second) + " already");
        continue;
      }
      out.number = n;
      out.numbered = true;
      highest = std::max(highest, n);
    }
    table.rows.push_back(std::move(out));
  }

  std::int64_t next = std::max(highest, plan.numbers_after);
  for (auto& r : table.rows) {
    if (r.number != 0) continue;
    r.number = ++next;
    if (r.number > plan.largest_number)
      problems.add(r.line, "",
                   "a file holds at most " + std::to_string(plan.largest_number) +
                       " records, and this row would be number " + std::to_string(r.number));
  }
  if (problems.any()) problems.refuse();
  return table;
}

}  // namespace bt::pay
