// Deposit import and export. The 26 bytes at offsets 0-14, 20-21 and 23-31
// are free for the deposit-entry program (a date, a reference); they travel
// as one text column so that nothing of them is lost. Unused bytes are
// zeros: zeros at the end are left out of the text and a zero between other
// bytes is written as the sign for null.
#include "pay/chores/deposits.h"

#include <algorithm>

#include "btrt/cp437.h"
#include "btrt/file.h"
#include "pay/chores/csv.h"
#include "pay/chores/csv_import.h"
#include "pay/chores/stored_text.h"
#include "shared/deposit_record.h"

namespace bt::pay {
namespace {

using D = DepositRecord;

// The order here is the order of the characters in the free column, on export and import alike:
// the 16th character belongs to offset 20, not 15. Changing the order would put the text of CSVs
// already exported into other bytes.
constexpr std::size_t free_offsets[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                        13, 14, 20, 21, 23, 24, 25, 26, 27, 28, 29, 30, 31};
constexpr std::size_t free_size = std::size(free_offsets);
constexpr std::string_view null_sign = "\xE2\x90\x80";  // U+2400
constexpr std::int64_t largest_deposit_number = 999999;

// Drops the zeros at the end first, then converts byte by byte: A, 0, B and 23 zeros become A, the
// null sign and B.
std::string free_text(const D& r) {
  std::size_t used = free_size;
  while (used > 0 && r.bytes[free_offsets[used - 1]] == 0) --used;
  std::string out;
  for (std::size_t i = 0; i < used; ++i) {
    unsigned char b = r.bytes[free_offsets[i]];
    if (b == 0)
      out += null_sign;
    else
      out += btrt::cp437_to_utf8(std::string(1, static_cast<char>(b)));
  }
  return guarded(std::move(out));
}

// The reverse of free_text: the cell is cut at each null sign, the pieces are converted on their
// own and a zero byte is put between them. With the three-byte sign at position 1, the next piece
// starts at 4.
Checked check_free(std::string_view cell) {
  std::string bytes;
  std::size_t at = 0;
  while (at <= cell.size()) {
    std::size_t sign = cell.find(null_sign, at);
    std::string_view piece =
        cell.substr(at, sign == std::string_view::npos ? std::string_view::npos : sign - at);
    StoredText t = stored_text(piece);
    if (!t.ok()) return Checked{Value{}, "\"" + std::string(cell) + "\" " + t.why};
    bytes += t.bytes;
    if (sign == std::string_view::npos) break;
    bytes += '\0';
    at = sign + null_sign.size();
  }
  // Counted in stored bytes, so a null sign counts as one character though it takes three in the
  // cell.
  if (bytes.size() > free_size)
    return Checked{Value{}, "\"" + std::string(cell) + "\" is " + std::to_string(bytes.size()) +
                                " characters long; free holds " + std::to_string(free_size)};
  // Puts back the zeros that free_text left out, so a checked value has exactly the 26 bytes
  // set_free reads.
  bytes.resize(free_size, '\0');
  return Checked{Value{bytes}, ""};
}

void set_free(D& r, const std::string& bytes) {
  for (std::size_t i = 0; i < free_size; ++i)
    r.bytes[free_offsets[i]] = static_cast<std::uint8_t>(bytes[i]);
}

}  // namespace

// Import rows point at these columns, so the vector has to outlive them. The two without a field
// are handled by name: record_number by the import's checker, free by set_free.
const std::vector<Column>& deposit_columns() {
  static const std::vector<Column> columns = {
      Column{"record_number", std::monostate{}, whole(1, largest_deposit_number)},
      Column{"amount", D::amount, signed_amount(), true},
      Column{"kind", D::kind_digit, code({"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}), true},
      Column{"quarter", D::quarter_digit, code({"1", "2", "3", "4"}), true},
      Column{"free", std::monostate{}, custom(check_free)},
  };
  return columns;
}

ImportSummary import_deposits(const CompanyFiles& files, std::string_view csv,
                              const std::string& source, ImportMode mode) {
  const std::vector<D> old = read_all_records<D>(files.deposit);
  const auto old_count = static_cast<std::int64_t>(old.size());

  ImportPlan plan;
  plan.columns = &deposit_columns();
  plan.number_column = "record_number";
  // With 10 old records and 12 as the highest number given, an update numbers the first unnumbered
  // row 13.
  plan.numbers_after = mode == ImportMode::update ? old_count : 0;
  plan.largest_number = largest_deposit_number;
  plan.source = source;
  plan.target = files.deposit;
  const ImportTable table = read_import(csv, plan);

  std::vector<D> records;
  if (mode == ImportMode::update) records = old;
  ImportSummary summary;
  for (const auto& row : table.rows) {
    const auto n = static_cast<std::size_t>(row.number);
    // Rows may come in any order and leave gaps: number 6 after 3 records makes 4 and 5 blank
    // ones.
    if (records.size() < n) records.resize(n, D::blank());
    D r = D::blank();
    // Columns absent from the CSV keep their old values, whatever the mode. An unnumbered row
    // starts blank even where its assigned number falls within the old count.
    if (row.numbered && row.number <= old_count) {
      r = old[n - 1];
      ++summary.updated;
    } else {
      ++summary.added;
    }
    for (const auto& [column, value] : row.values) {
      if (column->name == "free")
        set_free(r, std::get<std::string>(value));
      else
        set_field(r, column->field, value);
    }
    records[n - 1] = r;
  }
  summary.records = static_cast<std::int64_t>(records.size());

  write_all_records(written_path(files.deposit), records);
  return summary;
}

std::int64_t export_deposits(const CompanyFiles& files, OutputFile& out) {
  out.write(csv_line({"record_number", "amount", "kind", "quarter", "free"}));
  const std::vector<D> records = read_all_records<D>(files.deposit);
  // Blank records go out too, since a record's number is its position.
  for (std::size_t i = 0; i < records.size(); ++i) {
    const D& r = records[i];
    out.write(csv_line({std::to_string(i + 1), exact_text(r.raw(D::amount)),
                        value_text(field_value(r, D::kind_digit)),
                        value_text(field_value(r, D::quarter_digit)), free_text(r)}));
  }
  out.commit();
  return static_cast<std::int64_t>(records.size());
}

}  // namespace bt::pay
