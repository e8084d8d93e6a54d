// A program's menu as one table: each row is the item text, the hot letter
// that chooses it, the number answer that chooses it (its entry in the text
// table, 7 for the first item) and what it does. The same rows fill the menu
// that is drawn and decide what an answer runs, so the two cannot drift.
#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "shared/program.h"

namespace bt {

// What a row runs: an outcome for the program's main to carry out, or none
// to show the menu again. A callable that answers nothing counts as none.
class MenuAction {
 public:
  MenuAction() = default;
  template <typename F>
  requires(std::invocable<F&> && !std::same_as<std::remove_cvref_t<F>, MenuAction>)
      MenuAction(F f) {  // NOLINT: rows are written as plain lambdas
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>)
      run_ = [f = std::move(f)]() mutable -> std::optional<Outcome> {
        f();
        return std::nullopt;
      };
    else
      run_ = std::move(f);
  }
  explicit operator bool() const { return static_cast<bool>(run_); }
  std::optional<Outcome> operator()() const { return run_(); }

 private:
  std::function<std::optional<Outcome>()> run_;
};

struct MenuRow {
  const char* text;        // as shown, the hot letter in <>
  char hot_letter = 0;     // 0: chosen by its number only
  int number = 0;          // its entry and the number answer
  MenuAction action = {};  // none: the item is not in this release
};

struct MenuTable {
  const char* title;
  const char* screen_id;
  int last_entry;  // the menu reads its items up to here
  std::vector<MenuRow> rows;

  // Empties the text table and puts the title in entry 5 and each row's
  // text in its entry.
  void fill(btrt::TextTable& table) const;
  // The row an answer chooses: its number as text, or its hot letter in
  // either case; none for any other answer.
  const MenuRow* chosen(std::string_view answer) const;
  // Shows the menu over what the caller has drawn and answers the key that
  // ended it (Esc as "\x1b"), also kept in the block's key.
  std::string ask(Context& ctx, int& position) const;
  // Runs what the answer chooses; an item without an action says it is not
  // in this release. No row chosen: nothing happens.
  std::optional<Outcome> dispatch(Context& ctx, std::string_view answer) const;
};

}  // namespace bt
