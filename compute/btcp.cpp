// The compute-payroll menu with its status lines, and what its choices run.
#include "compute/btcp.h"

#include "btrt/screen.h"
#include "btrt/util.h"
#include "compute/entry.h"
#include "compute/paycheck.h"
#include "compute/payroll_delete.h"
#include "compute/state/withholding.h"
#include "shared/menu_table.h"
#include "shared/report_channel.h"

namespace bt::btcp {
namespace {

void fill_texts(SharedBlock& b, const MenuTable& menu, std::int16_t company_pay_periods) {
  auto& t = b.text_table;
  menu.fill(t);
  t[13] = "o  Federal tables:    1/91";
  // The withholding computation's info-only call gives the state tables'
  // date; a state without a rule shows no line.
  const std::string state_date = state::state_tables_date(b.company_state);
  if (!state_date.empty())
    t[14] = "o  State tables:" + std::string(6, ' ') + b.company_state + " - " + state_date;
  t[15] = "o  Payroll Frequency: " + btrt::pay_frequency_text(company_pay_periods);
  t[16] = "o  Last Check Date:   " + last_check_date_text(b);
}

}  // namespace

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTCP") != Start::run) return Outcome::start_fresh();
  const std::int16_t company_pay_periods = b.pay_periods > 0 ? b.pay_periods : std::int16_t{52};
  int position = 0;
  // The state as the menu was shown: an entry run starts from it.
  std::string company_state;
  const auto start = [&] { return EntryStart{company_pay_periods, company_state}; };
  const MenuTable menu{
      "<<<< COMPUTE PAYROLL >>>>",
      "C.0.0",
      9,
      {
          {"<P>rocess Payroll", 'P', 7, [&] { run_entry(ctx, entry_mode::process, start()); }},
          {"<M>odify Payroll", 'M', 8, [&] { run_entry(ctx, entry_mode::modify, start()); }},
          {"<D>elete Payroll File", 'D', 9, [&] { delete_payroll_file(ctx); }},
      }};
  auto once = [&]() -> std::optional<Outcome> {
    b.pay_periods = company_pay_periods;
    company_state = b.company_state;
    fill_texts(b, menu, company_pay_periods);
    ctx.ui.cls();
    btrt::text_table_lines(ctx.ui, b.text_table, 13, 16, 23, b.colours.text_colour);
    std::string choice = menu.ask(ctx, position);
    if (choice == "\x1b" || choice == "E" || choice == "X") b.pay_periods = company_pay_periods;
    if (choice == "\x1b") return Outcome::hand_over("PAY");
    // The choice the menu does not show: delete one payroll record.
    if (choice == "%") {
      delete_payroll_record(ctx);
      return std::nullopt;
    }
    return menu.dispatch(ctx, choice);
  };
  // A printout cut short by an error is dropped, not printed half.
  auto after_error = [&] {
    if (ctx.report_channel) ctx.report_channel->abandon();
  };
  return menu_loop(ctx, once, after_error);
}

}  // namespace bt::btcp
