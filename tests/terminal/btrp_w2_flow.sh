#!/usr/bin/env bash
# The W-2 forms in a real terminal: one paycheck computed in BTCP, then from
# the main menu through BTRP's tax reports menu to the W-2 menu, Display, all
# employees: the one employee paid gets his form, Enter goes on to the W-2
# menu again, and Esc goes back the same way to the main menu.
set -u
bin=${1:?usage: btrp_w2_flow.sh BIN_DIR}
command -v tmux >/dev/null || { echo "tmux not found: skipped"; exit 0; }

. "$(dirname "$0")/lib/tmux_session.sh" btrp w2

"$bin/pay" demo "$work/co" >/dev/null || fail "pay demo"

t new-session -d -s w2 -x 80 -y 25 "env TERM=xterm-256color $bin/pay --company $work/co"
wait_for "BRISKTALLY PAYROLL"

pay_day_from_main_menu

keys R;      wait_for "<<< REPORTS >>>"
keys T;      wait_for "<<< TAX REPORTS >>>"
keys W;      wait_for "<<< W-2 Menu >>>"; wait_for "Screen F.2.1"
wait_for "<A>llocated Tips Off"; wait_for "Lines Down 1"; wait_for "Left Column 4"
keys D;      wait_for "All Employees"
keys Enter;  wait_for "Form W-2"
wait_for "Thomas J. Caruso"
wait_for "460.00"
wait_for "<ENTER> to Continue"
keys Enter;  wait_for "<<< W-2 Menu >>>"
keys D;      wait_for "All Employees"; wait_for "*"
keys Escape; wait_for "<<< W-2 Menu >>>"
keys Escape; wait_for "<<< TAX REPORTS >>>"
keys Escape; wait_for "<<< REPORTS >>>"
keys Escape; wait_for "BRISKTALLY PAYROLL"
keys Escape
wait_until gone "$(pane_pid)" || fail "Esc did not leave the package"
echo "btrp_w2_flow: all passed"
