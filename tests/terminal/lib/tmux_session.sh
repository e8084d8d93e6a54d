# Sourced by the terminal tests: a private tmux server that lives for the
# whole test, a work folder removed at the end, and keys and waits on one
# session's screen.
#   . lib/tmux_session.sh SOCKET_PREFIX SESSION
#
# The server is started with a placeholder session of its own, so that
# killing a test's session never leaves it without sessions: a server that
# is exiting while the next new-session connects to its socket fails that
# command ("server exited unexpectedly").
#
# Every wait polls and gives up only after BT_WAIT seconds (60 unless set):
# long enough for a loaded two-core machine running the sanitizer build; a
# passing test waits no longer than the screen takes.
sock=$1-$$
session=$2
work=$(mktemp -d)
wait_limit=${BT_WAIT:-60}
unset TMUX
# No user or system configuration: every run sees the same server.
t() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
  t kill-server 2>/dev/null
  # The server leaves its socket file behind; one a run would pile up.
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  t capture-pane -p -t "$session" 2>/dev/null
  exit 1
}

# wait_until COMMAND...: COMMAND succeeds within the wait limit; polled
# every 0.1 s. Returns 1 (and fails nothing) when it never does.
wait_until() {
  local end=$((SECONDS + wait_limit))
  while :; do
    "$@" && return 0
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

screen_has() { t capture-pane -p -t "$session" 2>/dev/null | grep -qF -- "$1"; }
screen_lacks() { ! screen_has "$1"; }

# wait_for TEXT: the screen shows TEXT.
wait_for() { wait_until screen_has "$1" || fail "screen never showed: $1"; }

# wait_gone TEXT: the screen no longer shows TEXT.
wait_gone() { wait_until screen_lacks "$1" || fail "screen still shows: $1"; }

keys() { t send-keys -t "$session" "$@"; }

pane_pid() { t display-message -p -t "${1:-$session}" '#{pane_pid}' 2>/dev/null; }
# gone PID: the process has ended. An ended one that tmux has not reaped yet
# counts: under a test runner that blocks SIGCHLD it never is, and a zombie
# holds no files and no locks.
gone() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  [ "${stat:0:1}" = Z ]
}

# wait_exit [SESSION]: the program of the session's pane has ended (and with
# it, whatever it held, such as the company lock). The pane stays on its last
# screen.
wait_exit() {
  local pid
  pid=$(pane_pid "${1:-$session}")
  [ -n "$pid" ] || return 0
  wait_until gone "$pid" || fail "the program of session ${1:-$session} did not end"
}

# end_session [SESSION]: kills the session and waits until its program has
# ended, so that the next one starts on a free company.
end_session() {
  local pid
  pid=$(pane_pid "${1:-$session}")
  t kill-session -t "${1:-$session}" 2>/dev/null
  [ -n "$pid" ] || return 0
  wait_until gone "$pid" || fail "the program of session ${1:-$session} outlived its session"
}

# pay_day_from_main_menu: from PAY's main menu of the demo company, one
# paycheck of 01-15-1991 for Thomas J. Caruso (40 hours at $11.50) computed
# and saved in BTCP, and back to the main menu.
pay_day_from_main_menu() {
  keys C;      wait_for "<<<< COMPUTE PAYROLL >>>>"
  keys P;      wait_for "Enter Payroll Date:"
  keys 01-15-1991 Enter
  wait_for "Screen C.1.1"; wait_for "Caruso, Thomas J"
  keys Enter;  wait_for "<<< Enter Payroll >>>"; wait_for "Employee: Thomas J. Caruso"
  keys 40 Enter
  wait_for "Reg. Wages:    460.00"
  keys F2;     wait_for "Press <F10> to print stub"
  keys Escape; wait_for "Screen C.1.1"; wait_for "* Caruso, Thomas J"
  keys Escape; wait_for "<<<< COMPUTE PAYROLL >>>>"
  keys Escape; wait_for "BRISKTALLY PAYROLL"
}

# A pane whose program ends keeps its last screen until its session is
# killed; the placeholder keeps the server up between the test's sessions.
t new-session -d -s bt-keep-alive -x 80 -y 25 "exec sleep 2147483647" \; \
  set-option -g remain-on-exit on ||
  { echo "FAIL: tmux would not start"; exit 1; }
