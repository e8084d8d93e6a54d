// The employee work record's pages and the menu choice: the pick list, the
// printing of one employee or all, and the pick list again.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/program.h"
#include "summary/work_record.h"

namespace bt::btsm {

void employee_work_record(Context& ctx);

// The two lines of an entry, a subtotal or the totals, set as their
// patterns set them. The fields are filled in place from the cents of each
// amount by the one rounding, which is remembered for a single by its
// bits: a paycheck's amounts repeat from week to week, and the rounding of
// a single is the dearest step of a line. A line with a number too wide for
// its field is set by the pattern itself.
class EntryLines {
 public:
  static constexpr std::string_view first_pattern =
      "\\   \\######.## ####.## #####.## ####.## ####.## ###.## ####.## ####.## ######.##";
  static constexpr std::string_view second_pattern =
      "       ####.##                          ####.## ###.##";

  EntryLines();
  // The line, good until the next call.
  std::string_view first(std::string_view label, const WorkAmounts& a);
  std::string_view second(const WorkAmounts& a);

 private:
  struct Field {
    std::size_t at = 0, width = 0;
    bool text = false;  // the label's field; the others are numbers of two decimals
  };
  struct Layout {
    std::string blank;  // the literal text, the fields blank
    std::vector<Field> fields;
    std::string line;
  };
  static Layout layout(std::string_view pattern);
  // False when a number does not fit its field.
  bool fill(Layout& l, std::string_view text, std::span<const double> values);
  // The amount in cents as the one rounding gives it, or too_wide.
  std::int64_t cents_of(double v);
  static constexpr std::int64_t too_wide = INT64_MIN;

  static constexpr int slot_bits = 12;
  struct Slot {
    std::uint64_t bits = 0;
    std::int64_t cents = 0;
    bool used = false;
  };
  Layout first_, second_;
  std::string slow_;
  std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << slot_bits);
};

// The records on the printer (destination "1"), one employee after the
// other, each ending with a form feed. stop is asked before each paycheck
// is printed; once it answered true the rest of the run ends each
// employee with the terminated text instead of the totals. Without a stop
// the pages of up to batch_employees employees at a time (fewer when they
// have many paychecks: see WorkRecordPass::batch_end) are made on a few
// helper threads (0: all of them on this thread, a line at a time).
inline constexpr std::size_t work_record_batch_employees = 512;
inline constexpr std::size_t work_record_batch_paychecks = 2048;
// An employee's headers, subtotals and totals take the room of about this
// many paychecks' lines.
inline constexpr std::size_t work_record_page_own = 8;
void print_work_records(Context& ctx, WorkRecordPass& records,
                        const std::function<bool()>& stop = {},
                        std::size_t batch_employees = work_record_batch_employees);

}  // namespace bt::btsm
