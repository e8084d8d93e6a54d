// The screen's side of a printer that takes its time: a notice that the job
// is being printed, and Esc to stop waiting for it.
#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "btrt/keys.h"
#include "btrt/printer.h"
#include "btrt/ui.h"

namespace btrt {
namespace {

// A spooler normally takes its job within a blink; only a wait longer than
// this is worth a word, so quick printouts do not flicker.
constexpr std::chrono::milliseconds notice_after{500};
constexpr int notice_row = screen_rows - 1;
constexpr std::string_view notice_text =
    "Printing ...  Press <Esc> to stop waiting for the printer.";

struct Notice {
  explicit Notice(Ui& u) : ui(u) {}
  Ui& ui;
  bool shown = false;
  std::array<Cell, screen_cols> under{};

  void show() {
    for (int c = 1; c <= screen_cols; ++c)
      under[static_cast<std::size_t>(c - 1)] = ui.term.at(notice_row, c);
    const std::uint8_t blank = ui.current_attr();
    for (int c = 1; c <= screen_cols; ++c) ui.term.put(notice_row, c, ' ', blank);
    const int len = static_cast<int>(notice_text.size());
    ui.term.write(notice_row, std::max(1, (screen_cols - len) / 2 + 1), notice_text,
                  ui.attr(ui.colours.notice_colour));
    ui.term.present();
    shown = true;
  }
  void hide() {
    if (!shown) return;
    for (int c = 1; c <= screen_cols; ++c) {
      const Cell& was = under[static_cast<std::size_t>(c - 1)];
      ui.term.put(notice_row, c, was.ch, was.attr);
    }
    ui.term.present();
    shown = false;
  }
};

}  // namespace

PrintWait print_wait_notice(Ui& ui) {
  auto notice = std::make_shared<Notice>(ui);
  return {[notice](std::chrono::milliseconds waited) {
            if (auto k = notice->ui.term.poll_key(); k && *k == key::esc) return false;
            if (!notice->shown && waited >= notice_after) notice->show();
            return true;
          },
          [notice] { notice->hide(); }};
}

}  // namespace btrt
