#!/usr/bin/env bash
# The ncurses backend in a real terminal: term_echo runs in a detached tmux
# session; keys go in with send-keys and the screen comes back with
# capture-pane. Usage: ncurses_smoke.sh BIN_DIR
set -u

bin=${1:?usage: ncurses_smoke.sh BIN_DIR}
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux not found; skipping the terminal test"
  exit 0
fi
if [[ ! -x "$bin/term_echo" ]]; then
  echo "FAIL: $bin/term_echo has not been built"
  exit 1
fi

# Without a terminal the program must refuse with a message, not crash.
if msg=$("$bin/term_echo" </dev/null 2>&1 >/dev/null); then
  echo "FAIL: term_echo ran without a terminal"
  exit 1
fi
if [[ "$msg" != *"need a terminal"* ]]; then
  echo "FAIL: no clear message without a terminal, got: $msg"
  exit 1
fi

export LC_ALL=C.UTF-8
. "$(dirname "$0")/lib/tmux_session.sh" bt_smoke smoke

screen() { t capture-pane -p -t smoke; }

fail() {
  echo "FAIL: $1"
  echo "---- screen ----"
  screen
  [[ -s $work/stderr ]] && { echo "---- error output ----"; cat "$work/stderr"; }
  exit 1
}

# row_has ROW TEXT: row ROW of the screen (0: anywhere) contains TEXT.
row_has() {
  if (($1 == 0)); then
    screen | grep -qF -- "$2"
  else
    screen | sed -n "${1}p" | grep -qF -- "$2"
  fi
}
wait_for() { wait_until row_has "$1" "$2" || fail "expected \"$2\" on row $1"; }

# The exit status and error output go to files: tmux does not always learn a
# pane's status (not under the sanitizers, at least).
t new-session -d -s smoke -x 80 -y 25 \
  "$(printf '%q 2>%q; echo $? >%q' "$bin/term_echo" "$work/stderr" "$work/status")" ||
  fail "tmux would not start"
wait_for 1 "╔"
wait_for 1 "KEY ECHO"
wait_for 25 "╝"

t send-keys -t smoke a
wait_for 3 "Key 1: a"
t send-keys -t smoke Escape 0
wait_for 3 "Key 2: F10"
t send-keys -t smoke Escape 2
wait_for 3 "Key 3: F2"
t send-keys -t smoke Down
wait_for 3 "Key 4: Down"
t send-keys -t smoke Escape
wait_for 3 "Key 5: Esc"
t send-keys -t smoke Escape x
wait_for 3 "Key 7: x"
t send-keys -t smoke C-c b  # raw mode: Ctrl-C is a key, and ignored
wait_for 3 "Key 8: b"

t resize-window -t smoke -x 60 -y 20
wait_for 0 "needs a window of at least 80 x 25"
wait_for 0 "(now 60x20)"
screen | grep -qF "KEY ECHO" && fail "the screen is still drawn in a small window"
t send-keys -t smoke z  # ignored while the window is too small
t resize-window -t smoke -x 80 -y 25
wait_for 1 "KEY ECHO"
wait_for 3 "Key 8: b"
wait_for 25 "╝"
screen | grep -qF "enlarge" && fail "the message stayed after the window grew"

t send-keys -t smoke q
has_status() { [[ -s $work/status ]]; }
wait_until has_status || fail "term_echo did not end on q"
status=$(<"$work/status")
[[ $status == 0 ]] || fail "term_echo ended with status $status: $(<"$work/stderr")"

# Started in a window too small, it asks for a larger one straight away.
t new-session -d -s small -x 60 -y 20 "$(printf '%q 2>/dev/null' "$bin/term_echo")" ||
  fail "tmux would not start the small session"
small_has() { t capture-pane -p -t small | grep -qF -- "$1"; }
wait_until small_has "needs a window of at least 80 x 25" || fail "no message in a small window"
t resize-window -t small -x 80 -y 25
wait_until small_has "KEY ECHO" || fail "the screen was not drawn once the window grew"
t send-keys -t small q
echo "ok"
