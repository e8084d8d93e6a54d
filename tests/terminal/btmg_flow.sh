#!/usr/bin/env bash
# The management lists in a real terminal: from the main menu on the demo
# company through the reports menu to the birthday list, its highlighted
# lines in their own colour, and Esc back the same way to the main menu.
set -u
bin=${1:?usage: btmg_flow.sh BIN_DIR}
command -v tmux >/dev/null || { echo "tmux not found: skipped"; exit 0; }

. "$(dirname "$0")/lib/tmux_session.sh" btmg flow

"$bin/pay" demo "$work/co" >/dev/null || fail "pay demo"
# The demo shows reports in light grey (report_colour 7) and highlighted
# lines in bright white (bright_colour 15).
grep -q '^bright_colour = 15 ' "$work/co/company.toml" || fail "demo settings have no bright_colour line"

t new-session -d -s flow -x 80 -y 25 "env TERM=xterm-256color $bin/pay --company $work/co"
wait_for "BRISKTALLY PAYROLL"
keys R; wait_for "<<< REPORTS >>>"
keys M; wait_for "<<< Management Reports >>>"; wait_for "H.0.0"
keys B; wait_for "Birthday Report"; wait_for "Screen H.2.0"
wait_for "Upcoming Birthdays are Highlighted"
wait_for "<Esc>ape to Menu"

# On 01-15-1991 Maria Delgado's birthday is 11 days away (highlighted);
# Linda Chen's is not.
screen=$(t capture-pane -e -p -t flow)
highlight='\[([0-9;]*;)?(97|38;5;15)m'
normal='\[([0-9;]*;)?(37|38;5;7)m'
echo "$screen" | grep -E "Maria L\. Delgado .*Birthday within 30 days" | grep -qE "$highlight" ||
  fail "the highlighted line is not in bright_colour"
echo "$screen" | grep -E "Linda W\. Chen" | grep -qE "$normal" ||
  fail "a line without a note is not in report_colour"
echo "$screen" | grep -E "Linda W\. Chen" | grep -qE "$highlight" &&
  fail "a line without a note is highlighted"

keys Enter;  wait_for "<<< Management Reports >>>"
keys Escape; wait_for "<<< REPORTS >>>"
keys Escape; wait_for "BRISKTALLY PAYROLL"
keys Escape
wait_until gone "$(pane_pid)" || fail "Esc did not leave the package"
echo "btmg_flow: all passed"
