// The reports program's three menus and its hand-offs.
#include "reports/btrp.h"

#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/report_channel.h"

namespace bt::btrp {
namespace {

enum class Menu { reports, tax, period };

struct MenuText {
  const char* title;
  const char* screen_id;
  int last_entry;
  std::array<const char*, 6> items;
};

constexpr MenuText reports_menu{"<<< REPORTS >>>", "R.0.0", 10,
                                {"<P>eriod Reports", "<T>ax Reports", "<S>ummary Reports",
                                 "<M>anagement Reports", nullptr, nullptr}};
constexpr MenuText tax_menu{"<<< TAX REPORTS >>>", "F.0.0", 12,
                            {"<Q>uarterly Return        Form 941",
                             "<W>age and Tax Statement  Form W-2",
                             "<E>mployer Summary        Form W-3",
                             "<F>UTA Annual Return      Form 940", "<S>tate Quarterly Return",
                             "<L>ocal Return"}};
constexpr MenuText period_menu{"<<< PERIOD REPORTS >>>", "P.0.0", 10,
                               {"<T>otals by Pay Period", "<P>ay Period Detail",
                                "<L>ist Employees by Pay Period", "<C>heck Register", nullptr,
                                nullptr}};

// Shows a menu and answers the entry chosen (7..), 0 for none, -1 for Esc.
int show(Context& ctx, const MenuText& m) {
  auto& b = ctx.block;
  auto& t = b.text_table;
  fill_menu(t, m.title, {m.items[0], m.items[1], m.items[2], m.items[3], m.items[4], m.items[5]});
  ctx.ui.cls();
  ctx.ui.term.show_cursor(false);
  int position = 0;
  std::string choice = btrt::menu(ctx.ui, t, m.last_entry, m.screen_id, position, b.version);
  b.key = choice;
  if (choice == "\x1b") return -1;
  return chosen_entry(choice, t, 7, m.last_entry);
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
  Menu current = start == Start::run_tax_reports ? Menu::tax : Menu::reports;

  return menu_loop(
      ctx,
      [&]() -> std::optional<Outcome> {
        switch (current) {
          case Menu::reports: {
            int k = show(ctx, reports_menu);
            if (k == -1) {
              if (btrt::file_search(ctx.exe_dir + "/pay") == 0) return Outcome::hand_over("PAY");
              disk1_message(ctx);
            } else if (k == 7) {
              current = Menu::period;
            } else if (k == 8) {
              current = Menu::tax;
            } else if (k == 9) {
              return Outcome::hand_over("BTSM");
            } else if (k == 10) {
              return Outcome::hand_over("BTMG");
            }
            return std::nullopt;
          }
          case Menu::tax: {
            int k = show(ctx, tax_menu);
            const char* kind = k == 7 ? "Fed" : k == 11 ? "State" : k == 12 ? "Local" : nullptr;
            if (k == -1) {
              current = Menu::reports;
            } else if (kind) {
              b.return_kind = kind;
              return Outcome::hand_over("BTQR");
            } else if (k > 0) {
              not_available(ctx, item_label(b.text_table[k]));
            }
            return std::nullopt;
          }
          case Menu::period: {
            int k = show(ctx, period_menu);
            if (k == -1) current = Menu::reports;
            else if (k > 0) not_available(ctx, item_label(b.text_table[k]));
            return std::nullopt;
          }
        }
        return std::nullopt;
      },
      [&] {
        // Files are closed after an error; a printout cut short is dropped.
        if (ctx.report_channel) ctx.report_channel->abandon();
        current = Menu::reports;
      });
}

}  // namespace bt::btrp
