// The ncurses backend: draws the cell grid on the real terminal and turns its
// keys into the package's key codes.
//
// The keyboard is in raw mode, so Ctrl-C and Ctrl-Z arrive as the keys 3 and
// 26 (and are ignored) instead of stopping the program halfway through
// writing a file; the screens have Esc and their own menu items for leaving.
#define NCURSES_WIDECHAR 1
#include "btrt/ncurses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

#include "btrt/cp437.h"
#include "btrt/key_decode.h"

namespace btrt {
namespace {

static_assert(curses_code::down == KEY_DOWN && curses_code::up == KEY_UP &&
                  curses_code::left == KEY_LEFT && curses_code::right == KEY_RIGHT &&
                  curses_code::home == KEY_HOME && curses_code::backspace == KEY_BACKSPACE &&
                  curses_code::f(10) == KEY_F(10) && curses_code::dc == KEY_DC &&
                  curses_code::ic == KEY_IC && curses_code::npage == KEY_NPAGE &&
                  curses_code::ppage == KEY_PPAGE && curses_code::enter == KEY_ENTER &&
                  curses_code::ll == KEY_LL && curses_code::a1 == KEY_A1 &&
                  curses_code::a3 == KEY_A3 && curses_code::b2 == KEY_B2 &&
                  curses_code::c1 == KEY_C1 && curses_code::c3 == KEY_C3 &&
                  curses_code::btab == KEY_BTAB && curses_code::beg == KEY_BEG &&
                  curses_code::end == KEY_END && curses_code::find == KEY_FIND &&
                  curses_code::select == KEY_SELECT && curses_code::resize == KEY_RESIZE,
              "curses key codes differ from the decoding table");

using Clock = std::chrono::steady_clock;

// Long passes poll for Esc once a record; showing their progress more often
// than this would only slow them down.
constexpr auto present_interval = std::chrono::milliseconds(50);
constexpr auto poll_interval = std::chrono::milliseconds(5);
// Blocking reads that may return nothing in a row (a signal interrupts one
// now and then) before the terminal counts as gone.
constexpr int max_empty_reads = 1000;
// What curses waits after an Esc byte for the rest of a key's sequence.
constexpr int curses_esc_delay_ms = 25;

// PC colour numbers (black, blue, green, cyan, red, magenta, brown, grey) in
// the curses order.
constexpr short pc_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// curses keeps one screen per process.
bool screen_open = false;

// Shapes the line drawing set has, by code point, as the letters that stand
// for them in that set.
struct AcsShape {
  char32_t unicode;
  char acs;
};
constexpr AcsShape acs_shapes[] = {
    {0x2500, 'q'}, {0x2550, 'q'}, {0x2502, 'x'}, {0x2551, 'x'}, {0x250C, 'l'}, {0x2552, 'l'},
    {0x2553, 'l'}, {0x2554, 'l'}, {0x2510, 'k'}, {0x2555, 'k'}, {0x2556, 'k'}, {0x2557, 'k'},
    {0x2514, 'm'}, {0x2558, 'm'}, {0x2559, 'm'}, {0x255A, 'm'}, {0x2518, 'j'}, {0x255B, 'j'},
    {0x255C, 'j'}, {0x255D, 'j'}, {0x251C, 't'}, {0x255E, 't'}, {0x255F, 't'}, {0x2560, 't'},
    {0x2524, 'u'}, {0x2561, 'u'}, {0x2562, 'u'}, {0x2563, 'u'}, {0x252C, 'w'}, {0x2564, 'w'},
    {0x2565, 'w'}, {0x2566, 'w'}, {0x2534, 'v'}, {0x2567, 'v'}, {0x2568, 'v'}, {0x2569, 'v'},
    {0x253C, 'n'}, {0x256A, 'n'}, {0x256B, 'n'}, {0x256C, 'n'}, {0x2591, 'a'}, {0x2592, 'a'},
    {0x2593, 'a'}, {0x2580, '0'}, {0x2584, '0'}, {0x2588, '0'}, {0x258C, '0'}, {0x2590, '0'},
    {0x25A0, '0'}, {0x00B0, 'f'}, {0x00B1, 'g'}, {0x00B7, '~'}, {0x2022, '~'}, {0x2219, '~'},
    {0x2264, 'y'}, {0x2265, 'z'}, {0x03C0, '{'}, {0x00A3, '}'}, {0x2191, '-'}, {0x25B2, '-'},
    {0x2193, '.'}, {0x25BC, '.'}, {0x2190, ','}, {0x25C4, ','}, {0x2192, '+'}, {0x25BA, '+'},
};

// A code page 437 glyph for a terminal that cannot show Unicode: the line
// drawing set where it has the shape, else ASCII or '?'.
chtype narrow_glyph(char32_t u) {
  for (const auto& s : acs_shapes)
    if (s.unicode == u) return NCURSES_ACS(s.acs);
  if (u == 0x00A0) return ' ';
  return (u >= 32 && u < 127) ? static_cast<chtype>(u) : '?';
}

// Greedy word wrap; a word wider than the line is cut.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  auto flush = [&] {
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
  };
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    while (word.size() > width) {
      flush();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (!line.empty() && line.size() + 1 + word.size() > width) flush();
    if (!line.empty()) line += ' ';
    line += word;
  }
  flush();
  return lines;
}

class NcursesTerminal final : public Terminal {
 public:
  NcursesTerminal(SCREEN* screen, bool utf8) : screen_(screen), utf8_(utf8) {
    clear(make_attr(7, 0));
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(curses_esc_delay_ms);
    if (has_colors()) {
      start_color();
      colour_ = true;
      bright_colours_ = COLORS >= 16;
    }
    for (int c = 0; c < 256; ++c) {
      char32_t u = cp437_to_unicode(static_cast<unsigned char>(c));
      wide_[c] = ::wcwidth(static_cast<wchar_t>(u)) == 1 ? static_cast<wchar_t>(u) : L'?';
      narrow_[c] = narrow_glyph(u);
    }
    // Nothing goes to the terminal before the program's first screen is
    // ready (its first present or key read): an empty screen drawn first
    // would only be drawn over at once.
    check_size(false);
  }

  ~NcursesTerminal() override {
    if (!suspended_) endwin();
    delscreen(screen_);
    screen_open = false;
  }

  int read_key() override {
    present();
    for (;;) {
      if (!too_small_)
        if (auto k = esc_.take()) return *k;
      int wait_ms = -1;
      if (auto d = esc_.deadline(); d && !too_small_)
        wait_ms = static_cast<int>(std::max<long long>(
            0, std::chrono::ceil<std::chrono::milliseconds>(*d - Clock::now()).count()));
      Raw r = read_raw(wait_ms);
      // A blocking read that keeps coming back empty means the terminal has
      // hung up; spinning here would never end.
      if (wait_ms < 0 && r.kind == Raw::none && ++empty_reads_ >= max_empty_reads)
        throw std::runtime_error("the terminal has gone away: no more keys can be read");
      if (r.kind != Raw::none) empty_reads_ = 0;
      handle(r);
    }
  }

  std::optional<int> poll_key() override {
    const auto now = Clock::now();
    if (suspended_ || now - last_present_ >= present_interval) present();
    // Long passes poll once per record: look at the keyboard only every few
    // milliseconds, which no one can tell from every record, instead of a
    // read from the terminal each time.
    if (!esc_.deadline() && now - last_poll_ < poll_interval) return std::nullopt;
    last_poll_ = now;
    for (;;) {
      if (!too_small_)
        if (auto k = esc_.take()) return k;
      Raw r = read_raw(0);
      if (r.kind == Raw::none) {
        esc_.tick(Clock::now());
        return too_small_ ? std::nullopt : esc_.take();
      }
      handle(r);
    }
  }

  void present() override {
    if (suspended_) {
      suspended_ = false;
      clearok(curscr, TRUE);  // the shell may have written over the screen
      if (too_small_) show_size_message();
    }
    last_present_ = Clock::now();
    if (too_small_) {
      wrefresh(stdscr);
      return;
    }
    for (int r = 0; r < screen_rows; ++r)
      for (int c = 0; c < screen_cols; ++c)
        if (!drawn_valid_ || drawn_[r][c] != grid_[r][c]) draw_cell(r, c, grid_[r][c]);
    drawn_ = grid_;
    drawn_valid_ = true;
    int mode = cursor_visible_ ? (cursor_block_ ? 2 : 1) : 0;
    if (mode != cursor_mode_) {
      if (curs_set(mode) == ERR && mode == 2) curs_set(1);
      cursor_mode_ = mode;
    }
    wmove(stdscr, std::clamp(cursor_row_, 1, screen_rows) - 1,
          std::clamp(cursor_col_, 1, screen_cols) - 1);
    wrefresh(stdscr);
  }

  void suspend() override {
    if (suspended_) return;
    endwin();
    suspended_ = true;
    cursor_mode_ = -1;  // endwin shows the cursor again
  }

 private:
  struct Raw {
    enum Kind { none, key, resize, ignored } kind;
    int code = 0;
  };

  Raw read_raw(int timeout_ms) {
    wtimeout(stdscr, timeout_ms);
    wint_t wc = 0;
    int r = wget_wch(stdscr, &wc);
    if (r == ERR) return {Raw::none};
    if (r == KEY_CODE_YES) {
      if (wc == KEY_RESIZE) return {Raw::resize};
      auto k = decode_curses_key(static_cast<int>(wc));
      return k ? Raw{Raw::key, *k} : Raw{Raw::ignored};
    }
    auto k = decode_char(static_cast<char32_t>(wc));
    return k ? Raw{Raw::key, *k} : Raw{Raw::ignored};
  }

  void handle(const Raw& r) {
    switch (r.kind) {
      case Raw::none:
        esc_.tick(Clock::now());
        break;
      case Raw::resize:
        check_size();
        break;
      case Raw::key:
        if (!too_small_) esc_.feed(r.code, Clock::now());
        break;
      case Raw::ignored:
        break;
    }
  }

  // After a start or a resize: either the message asking for a larger
  // window, or the whole screen drawn afresh (now, or at the next present).
  void check_size(bool draw = true) {
    bool small = LINES < screen_rows || COLS < screen_cols;
    if (small) {
      too_small_ = true;
      show_size_message(draw);
      return;
    }
    too_small_ = false;
    werase(stdscr);
    clearok(curscr, TRUE);
    drawn_valid_ = false;
    if (draw && !suspended_) present();
  }

  void show_size_message(bool draw = true) {
    wattrset(stdscr, A_NORMAL);
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    std::string text = "BRISKTALLY needs a window of at least 80 x 25 characters (now " +
                       std::to_string(COLS) + "x" + std::to_string(LINES) +
                       "). Please enlarge the window.";
    auto lines = wrap(text, static_cast<std::size_t>(std::max(1, COLS - 2)));
    int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < LINES; ++i) {
      int left = std::max(0, (COLS - static_cast<int>(lines[i].size())) / 2);
      mvwaddnstr(stdscr, top + static_cast<int>(i), left, lines[i].c_str(), COLS - left);
    }
    curs_set(0);
    cursor_mode_ = 0;
    drawn_valid_ = false;
    if (draw && !suspended_) wrefresh(stdscr);
  }

  void draw_cell(int row, int col, const Cell& cell) {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    int fg = attr_fg(cell.attr);
    int bg = attr_bg(cell.attr);
    if (colour_) {
      short curses_fg = pc_colour[fg & 7];
      if (fg >= 8) {
        if (bright_colours_)
          curses_fg = static_cast<short>(curses_fg + 8);
        else
          attrs |= A_BOLD;
      }
      pair = colour_pair(curses_fg, pc_colour[bg]);
    } else {
      if (bg != 0 && fg == 0) attrs |= A_REVERSE;
      if (fg >= 8) attrs |= A_BOLD;
    }
    if (utf8_) {
      wchar_t text[2] = {wide_[cell.ch], L'\0'};
      cchar_t cc;
      setcchar(&cc, text, attrs, pair, nullptr);
      mvwadd_wch(stdscr, row, col, &cc);
    } else {
      mvwaddch(stdscr, row, col, narrow_[cell.ch] | attrs | COLOR_PAIR(pair));
    }
  }

  // Pairs are made as combinations first appear; a terminal with too few
  // pairs shows the rest in its default colours.
  short colour_pair(short fg, short bg) {
    short& p = pairs_[fg][bg];
    if (p == 0 && next_pair_ < COLOR_PAIRS) {
      p = static_cast<short>(next_pair_++);
      init_pair(p, fg, bg);
    }
    return p;
  }

  SCREEN* screen_;
  bool utf8_;
  bool colour_ = false;
  bool bright_colours_ = false;
  bool suspended_ = false;
  bool too_small_ = false;
  bool drawn_valid_ = false;
  int cursor_mode_ = -1;  // as last given to curs_set
  int empty_reads_ = 0;
  int next_pair_ = 1;
  short pairs_[16][8] = {};
  wchar_t wide_[256] = {};
  chtype narrow_[256] = {};
  decltype(grid_) drawn_{};
  EscDecoder esc_;
  Clock::time_point last_present_{};
  Clock::time_point last_poll_{};
};

}  // namespace

std::unique_ptr<Terminal> make_ncurses_terminal() {
  if (screen_open) throw std::runtime_error("the terminal is already in use");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    throw std::runtime_error("the screens need a terminal: standard input and output are not one");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    throw std::runtime_error("the screens need a terminal, but TERM is not set");
  // Only the character type: numbers and dates are formatted the same
  // whatever the user's locale.
  std::setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr)
    throw std::runtime_error(std::string("the terminal type \"") + term + "\" is not known");
  set_term(screen);
  screen_open = true;
  try {
    return std::make_unique<NcursesTerminal>(screen, utf8);
  } catch (...) {
    endwin();
    delscreen(screen);
    screen_open = false;
    throw;
  }
}

}  // namespace btrt
