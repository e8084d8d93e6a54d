#!/usr/bin/env bash
# The period listings and the summaries in a real terminal: one paycheck
# computed in BTCP; BTRP's check register for its date, F10 to the printer
# and Esc back; then BTSM's Tax summary for the first quarter and the work
# record of one employee, printed, and Esc back to the main menu.
set -u
bin=${1:?usage: btsm_listings_flow.sh BIN_DIR}
command -v tmux >/dev/null || { echo "tmux not found: skipped"; exit 0; }

. "$(dirname "$0")/lib/tmux_session.sh" btsm listings

"$bin/pay" demo "$work/co" >/dev/null || fail "pay demo"

t new-session -d -s listings -x 80 -y 25 "env TERM=xterm-256color $bin/pay --company $work/co"
wait_for "BRISKTALLY PAYROLL"

pay_day_from_main_menu

keys R;      wait_for "<<< REPORTS >>>"
keys P;      wait_for "<<< PERIOD REPORTS >>>"
keys C;      wait_for "Check Register Report"
keys Enter
wait_for "Check Register"
wait_for "Thomas J. Caruso"
wait_for " Totals......"
wait_for "<ENTER> for Next Page"
keys F10;    wait_for "<<< PERIOD REPORTS >>>"
wait_until test -n "$(ls "$work"/co/print/ 2>/dev/null)" || fail "no print job"
grep -q "Check Register" "$work"/co/print/job-* || fail "the print job is no check register"
keys Escape; wait_for "<<< REPORTS >>>"

keys S;      wait_for "<<< Summary Reports >>>"
keys T;      wait_for "<<< Summary >>>"
keys Q;      wait_for "Quarter (1-4):"
keys BSpace Delete 1 Enter
wait_for "Screen Y.4.1"
wait_for "Tax Summary"
wait_for "1st Quarter"
wait_for "Caruso, Thomas J"
wait_for "Totals"
keys Escape; wait_for "<<< Summary Reports >>>"

keys E;      wait_for "Employee's Work Record for 1991"
wait_for "This report is directed to the printer."
keys Down;   keys Enter
wait_for "Employee's Work Record for 1991"
wait_until test "$(ls "$work"/co/print/ | wc -l)" -ge 2 || fail "no work record printed"
record=$(grep -l "Payroll Detail by Employee" "$work"/co/print/job-*) || fail "no work record in the print jobs"
grep -q "^01-15   460.00" $record || fail "the work record lacks the paycheck"
grep -q "Thomas J. Caruso" $record || fail "the work record is not Caruso's"
keys Escape; wait_for "<<< Summary Reports >>>"
keys Escape; wait_for "<<< REPORTS >>>"
keys Escape; wait_for "BRISKTALLY PAYROLL"
keys Escape
wait_until gone "$(pane_pid)" || fail "Esc did not leave the package"
echo "btsm_listings_flow: all passed"
