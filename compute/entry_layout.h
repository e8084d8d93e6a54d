// The entry screen's fixed parts: where its 36 fields sit, which movement
// key leads from which field, and the running summary below the fields.
#pragma once

#include <array>
#include <string>

#include "btrt/ui.h"
#include "compute/new_paycheck.h"
#include "shared/payroll_record.h"
#include "shared/shared_block.h"

namespace bt::btcp {

enum class FieldKind { number, check_number, date, weeks, state, delete_box };

struct EntryField {
  int row;
  int col;
  int width;
  FieldKind kind;
  SingleField value;  // for the number kinds
};

constexpr int field_count = 36;
// Fields 1 to 36 at index 0 to 35.
extern const std::array<EntryField, field_count> entry_fields;
inline const EntryField& entry_field(int f) {
  return entry_fields[static_cast<std::size_t>(f - 1)];
}

// Enter computes in the pay fields: the hours, pay items and plans (1-12)
// and the rates (17-19).
constexpr bool computes_on_enter(int f) {
  return (f >= 1 && f <= 12) || (f >= 17 && f <= 19);
}

// Whether the movement keys stop at field f in entry mode mode: a new
// paycheck skips what it took from the employee record.
bool stops_at(int f, int mode);
// The field each movement key leads to from f.
int field_below(int f, int mode);
int field_above(int f, int mode);
int field_right(int f, int mode);  // Tab
int field_left(int f, int mode);   // back-tab

// The text a field shows of the record, right-aligned in its width.
std::string field_text(const PayrollRecord& r, int f);

// Everything but the fields' values: titles, labels, the summary frame, the
// compute box and the key-help line.
void draw_entry_labels(btrt::Ui& ui, const SharedBlock& b, int mode, const std::string& name,
                       std::int16_t periods);
// The summary's values.
void draw_summary(btrt::Ui& ui, const SharedBlock& b, const PayrollRecord& r);

}  // namespace bt::btcp
