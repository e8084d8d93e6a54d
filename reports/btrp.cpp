// The reports program's three menus and its hand-offs.
#include "reports/btrp.h"

#include "btrt/screen.h"
#include "btrt/util.h"
#include "reports/check_register.h"
#include "reports/employee_list.h"
#include "reports/form940_page.h"
#include "reports/period_detail_page.h"
#include "reports/period_totals_page.h"
#include "reports/w2.h"
#include "reports/w3.h"
#include "shared/menu_table.h"
#include "shared/report_channel.h"

namespace bt::btrp {
namespace {

// Shows three linked menus one at a time from a single loop, where current names the menu for the
// next pass. A chosen item either changes current, runs a report in place, or yields an Outcome
// that passes control to another program. Esc in the tax or period menu leads back to the reports
// menu, and Esc there hands over to PAY if it is found. The menu items refer to locals of run, so
// they are usable only while run is active.
enum class Menu { reports, tax, period };

// Shows a menu and answers the key that ended it.
std::string show(Context& ctx, const MenuTable& m) {
  // Filled at each showing because the text table is shared: disk1_message writes its own lines
  // into entries 8 to 12.
  m.fill(ctx.block.text_table);
  ctx.ui.cls();
  ctx.ui.term.show_cursor(false);
  int position = 0;
  return m.ask(ctx, position);
}

// The notice shown when PAY cannot be found: a shadowed frame and five lines.
void disk1_message(Context& ctx) {
  auto& ui = ctx.ui;
  auto& b = ctx.block;
  const auto& c = b.colours;
  auto& t = b.text_table;
  t[8] = " The BRISKTALLY Disk #1 is not installed...  ";
  t[9] = " Try again after inserting Disk #1 in your   ";
  t[10] = " disk drive.                                 ";
  t[11] = std::string(45, ' ');
  t[12] = " Press ENTER/RETURN to return to the menu... ";
  // The shadow lies one row below and one column right of the frame, which spans rows 7 to 13 and
  // columns 16 to 62. It takes column 63 on rows 8 to 14, then row 14 from column 17 for 47 cells,
  // ending at column 63.
  for (int row = 8; row <= 14; ++row) btrt::row_paint(ui, row, 63, btrt::shadow_attr, 1);
  btrt::row_paint(ui, 14, 17, btrt::shadow_attr, 47);
  btrt::box(ui, c.box_colour, 2, c.box_fill_colour, 7, 16, 13, 62);
  btrt::text_table_lines(ui, t, 8, 12, 17, c.message_colour);
  ui.term.read_key();
}

}  // namespace

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  Start start = common_startup(b, "BTRP");
  if (start == Start::start_pay) return Outcome::start_fresh();
  // Only the first menu depends on how the program was started; Esc from the tax menu still leads
  // to the reports menu.
  Menu current = start == Start::run_tax_reports ? Menu::tax : Menu::reports;

  // The inner lambda holds m by value, since it outlives this call, and current by reference, so
  // that choosing the item changes what the loop shows next.
  const auto go_to = [&](Menu m) { return [&current, m] { current = m; }; };
  const auto hand_over = [](const char* program) {
    return [program] { return std::optional<Outcome>(Outcome::hand_over(program)); };
  };
  // BTQR is told which return the user chose.
  const auto quarterly_return = [&b](const char* kind) {
    return [&b, kind] {
      // Set when the item is chosen, not when the table is built, so the shared block holds the
      // chosen kind before BTQR takes over.
      b.return_kind = kind;
      return std::optional<Outcome>(Outcome::hand_over("BTQR"));
    };
  };
  const MenuTable reports_menu{"<<< REPORTS >>>",
                               "R.0.0",
                               10,
                               {
                                   {"<P>eriod Reports", 'P', 7, go_to(Menu::period)},
                                   {"<T>ax Reports", 'T', 8, go_to(Menu::tax)},
                                   {"<S>ummary Reports", 'S', 9, hand_over("BTSM")},
                                   {"<M>anagement Reports", 'M', 10, hand_over("BTMG")},
                               }};
  const MenuTable tax_menu{
      "<<< TAX REPORTS >>>",
      "F.0.0",
      12,
      {
          {"<Q>uarterly Return        Form 941", 'Q', 7, quarterly_return("Fed")},
          {"<W>age and Tax Statement  Form W-2", 'W', 8, [&ctx] { run_w2(ctx); }},
          {"<E>mployer Summary        Form W-3", 'E', 9, [&ctx] { run_w3(ctx); }},
          {"<F>UTA Annual Return      Form 940", 'F', 10, [&ctx] { futa_annual_return(ctx); }},
          {"<S>tate Quarterly Return", 'S', 11, quarterly_return("State")},
          {"<L>ocal Return", 'L', 12, quarterly_return("Local")},
      }};
  const MenuTable period_menu{
      "<<< PERIOD REPORTS >>>",
      "P.0.0",
      10,
      {
          {"<T>otals by Pay Period", 'T', 7, [&ctx] { totals_by_pay_period(ctx); }},
          {"<P>ay Period Detail", 'P', 8, [&ctx] { pay_period_detail(ctx); }},
          {"<L>ist Employees by Pay Period", 'L', 9, [&ctx] { list_employees_by_pay_period(ctx); }},
          {"<C>heck Register", 'C', 10, [&ctx] { check_register(ctx); }},
      }};

  return menu_loop(
      ctx,
      [&]() -> std::optional<Outcome> {
        switch (current) {
          case Menu::reports: {
            const std::string choice = show(ctx, reports_menu);
            if (choice != "\x1b") return reports_menu.dispatch(ctx, choice);
            // A result of 0 means the file was found. Otherwise current is left alone, so the
            // reports menu returns after the notice.
            if (btrt::file_search(ctx.exe_dir + "/pay") == 0) return Outcome::hand_over("PAY");
            disk1_message(ctx);
            return std::nullopt;
          }
          case Menu::tax: {
            const std::string choice = show(ctx, tax_menu);
            if (choice != "\x1b") return tax_menu.dispatch(ctx, choice);
            current = Menu::reports;
            return std::nullopt;
          }
          case Menu::period: {
            const std::string choice = show(ctx, period_menu);
            if (choice != "\x1b") return period_menu.dispatch(ctx, choice);
            current = Menu::reports;
            return std::nullopt;
          }
        }
        // Each case above returns, so no Menu value gets here; it gives the lambda a result on
        // every path.
        return std::nullopt;
      },
      [&] {
        // Files are closed after an error; a printout cut short is dropped.
        if (ctx.report_channel) ctx.report_channel->abandon();
        // After an error the user restarts from the reports menu, whichever menu was showing.
        current = Menu::reports;
      });
}

}  // namespace bt::btrp
