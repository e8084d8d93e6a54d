#!/usr/bin/env bash
# The period totals in a real terminal: one paycheck computed in BTCP, then
# from the main menu through BTRP's period reports menu to the totals of its
# date, Enter to the taxes to be deposited, Enter to the deposit summary,
# "P" back a screen, and Esc back the same way to the main menu.
set -u
bin=${1:?usage: btrp_period_flow.sh BIN_DIR}
command -v tmux >/dev/null || { echo "tmux not found: skipped"; exit 0; }

. "$(dirname "$0")/lib/tmux_session.sh" btrp period

"$bin/pay" demo "$work/co" >/dev/null || fail "pay demo"

t new-session -d -s period -x 80 -y 25 "env TERM=xterm-256color $bin/pay --company $work/co"
wait_for "BRISKTALLY PAYROLL"

pay_day_from_main_menu

keys R;      wait_for "<<< REPORTS >>>"
keys P;      wait_for "<<< PERIOD REPORTS >>>"
keys T;      wait_for "Screen P.2.0"; wait_for "Pay Period Totals"
keys 01-15-1991 Enter
wait_for "Screen P.2.1"
wait_for "Payroll Date: January 15, 1991"
wait_for "Employees Working:   1"
wait_for "Salary/Wages                  460.00"
wait_for "Deposit Requirements on Printout"
wait_for "<ENTER> for Next Page"

keys Enter;  wait_for "Screen P.2.2"; wait_for "Taxes to be Deposited"
wait_for "As of January 15, 1991 totals not deposited with taxing authority:"
wait_for "Federal taxes:"
keys Enter;  wait_for "Screen P.2.3"; wait_for "Tax Deposit Summary"
wait_for " ''   '' Deposits       1,250.00"
keys P;      wait_for "Screen P.2.2"; wait_for "Federal taxes:"
keys Escape; wait_for "<<< PERIOD REPORTS >>>"
keys Escape; wait_for "<<< REPORTS >>>"
keys Escape; wait_for "BRISKTALLY PAYROLL"
keys Escape
wait_until gone "$(pane_pid)" || fail "Esc did not leave the package"
echo "btrp_period_flow: all passed"
