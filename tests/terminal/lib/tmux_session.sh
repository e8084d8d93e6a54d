# Sourced by the terminal tests: a private tmux server, a work folder removed
# at the end, and keys and waits on one session's screen.
#   . lib/tmux_session.sh SOCKET_PREFIX SESSION
sock=$1-$$
session=$2
work=$(mktemp -d)
t() { tmux -L "$sock" "$@"; }
cleanup() { t kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  t capture-pane -p -t "$session" 2>/dev/null
  exit 1
}

# wait_for TEXT: the screen shows TEXT within 5 seconds.
wait_for() {
  for _ in $(seq 50); do
    t capture-pane -p -t "$session" 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "screen never showed: $1"
}

keys() { t send-keys -t "$session" "$@"; }
