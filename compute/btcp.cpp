// The compute-payroll menu with its status lines.
#include "compute/btcp.h"

#include "btrt/screen.h"
#include "btrt/util.h"
#include "compute/state/withholding.h"

namespace bt::btcp {
namespace {

void fill_texts(SharedBlock& b, std::int16_t company_pay_periods) {
  auto& t = b.text_table;
  fill_menu(t, "<<<< COMPUTE PAYROLL >>>>",
            {"<P>rocess Payroll", "<M>odify Payroll", "<D>elete Payroll File"});
  t[13] = "o  Federal tables:    1/91";
  // The withholding computation's info-only call gives the state tables'
  // date; a state without a rule shows no line.
  const std::string state_date = state::state_tables_date(b.company_state);
  if (!state_date.empty())
    t[14] = "o  State tables:" + std::string(6, ' ') + b.company_state + " - " + state_date;
  t[15] = "o  Payroll Frequency: " + btrt::pay_frequency_text(company_pay_periods);
  t[16] = "o  Last Check Date:   " + btrt::date_text(b.payroll_date);
}

}  // namespace

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTCP") != Start::run) return Outcome::start_fresh();
  const std::int16_t company_pay_periods = b.pay_periods > 0 ? b.pay_periods : std::int16_t{52};
  int position = 0;
  return menu_loop(ctx, [&]() -> std::optional<Outcome> {
    b.pay_periods = company_pay_periods;
    fill_texts(b, company_pay_periods);
    ctx.ui.cls();
    btrt::text_table_lines(ctx.ui, b.text_table, 13, 16, 23, b.colours.text_colour);
    std::string choice = btrt::menu(ctx.ui, b.text_table, 9, "C.0.0", position, b.version);
    b.key = choice;
    if (choice == "\x1b") return Outcome::hand_over("PAY");
    if (int k = chosen_entry(choice, b.text_table, 7, 9)) not_available(ctx, item_label(b.text_table[k]));
    else if (choice == "%") not_available(ctx, "Record deletion");
    return std::nullopt;
  });
}

}  // namespace bt::btcp
