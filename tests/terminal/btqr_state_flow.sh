#!/usr/bin/env bash
# The state quarterly return in a real terminal. Linda Chen paid by pay run
# and Thomas Caruso in BTCP on the demo company; then from the main menu
# through Reports and Tax Reports to BTQR's input screen: a state code it
# does not know is refused, New York and quarter 1 give the return, any key
# the wage listing, F10 prints the listing and Esc goes back to the tax
# reports menu. Once more with F10 on the return: the return and the listing
# in one printout, held against `pay report state`, and Enter back to the menu.
set -u
bin=${1:?usage: btqr_state_flow.sh BIN_DIR}
command -v tmux >/dev/null || { echo "tmux not found: skipped"; exit 0; }

. "$(dirname "$0")/lib/tmux_session.sh" btqrst state

co=$work/co
"$bin/pay" demo "$co" >/dev/null || fail "pay demo"
# The salaried Linda Chen: 1,480.77 of gross pay less 20.00 of cafeteria plan.
"$bin/pay" run "$co" --date 01-15-1991 >/dev/null || fail "pay run"

t new-session -d -s state -x 80 -y 25 "env TERM=xterm-256color $bin/pay --company $co"
wait_for "BRISKTALLY PAYROLL"

pay_day_from_main_menu

# Print jobs that are written: a job is named .txt once it is complete.
jobs_printed() { compgen -G "$co/print/*.txt" | wc -l; }
printed() { [ "$(jobs_printed)" -ge "$1" ]; }

input_screen() {
  wait_for "Screen F.5.0"
  wait_for "<<< State Quarterly Report >>>"
  wait_for "Quarterly Returns"
  wait_for "Quarter: 1  (Enter 1, 2, 3, or 4)"
  wait_for "Active Employer: Brisk Demo Manufacturing Co."
  wait_for " Cursor:<Up><Dn>                  <ENTER> Continues                   <Esc>ape"
}
the_return() {
  wait_for "State Quarterly Contribution Return for NY for the 1st Quarter    Screen F.5.1"
  wait_for " B.  1st Quarter Wages: NY -  1920.77                 Total:         1920.77"
  wait_for " C.  Unemployment Ins. Taxable Wages (UI) to 7000.00                 1920.77"
  wait_for " H.  Pay this amount. (Add items E4, F4, and G3)                     -351.25"
  wait_for " <F10> Print Report"
}

keys R;      wait_for "<<< REPORTS >>>"
keys T;      wait_for "<<< TAX REPORTS >>>"
keys S;      input_screen
wait_for "Active state: NY"
# Down to the state field; a code that is no state is refused and the field
# is edited again, so the code typed next is the one of the return.
keys Down ZZ Enter
wait_for "Active state: ZZ"
keys BSpace BSpace NY Enter
the_return

keys Enter
wait_for "<<< State Quarterly Report >>>            Screen F.5.2"
wait_for "                                 1st Quarter"
wait_for "                                         Total      Taxable       Exempt"
wait_for "SS Number    Name                        Wages        Wages        Wages  Weeks"
wait_for "987-65-4320  Caruso, Thomas J           460.00       460.00         0.00      1"
wait_for "987-65-4323  Chen, Linda W             1460.77      1460.77         0.00      2"
wait_for "Grand Total............                1920.77      1920.77         0.00"
wait_for " <F10> Print Report"
# The listing is on a cleared screen: no line of the return is left.
screen_lacks "Pay this amount" || fail "the return is still on the screen under the listing"

keys F10
wait_until printed 1 || fail "F10 on the wage listing printed nothing"
wait_for "Grand Total............"
# Esc in the listing hands control to the return program of the company,
# BTRP, which opens at its tax reports menu.
keys Escape; wait_for "<<< TAX REPORTS >>>"; wait_for "<S>tate Quarterly Return"

keys S;      input_screen
wait_for "Active state: NY"
keys Enter;  the_return
keys F10
wait_until printed 2 || fail "F10 on the return printed nothing"
keys Enter;  wait_for "<<< TAX REPORTS >>>"
keys Escape; wait_for "<<< REPORTS >>>"
keys Escape; wait_for "BRISKTALLY PAYROLL"
keys Escape
wait_until gone "$(pane_pid)" || fail "Esc did not leave the package"
[ "$(jobs_printed)" -eq 2 ] || fail "$(jobs_printed) print jobs instead of the listing and the return"

# The package is left, so the company is free for pay report. The first job
# is the listing alone, the second the return and the listing.
first=$(ls "$co"/print/*.txt | head -1)
second=$(ls "$co"/print/*.txt | tail -1)
listing=$(cat "$first")
both=$(cat "$second")
for want in "<<< State Quarterly Report >>>" "State Acct # 12-34567" \
            "987-65-4323  Chen, Linda W             1460.77      1460.77         0.00      2" \
            "Grand Total............                1920.77      1920.77         0.00"; do
  echo "$listing" | grep -qF -- "$want" || { echo "$listing"; fail "the printed listing lacks: $want"; }
  echo "$both" | grep -qF -- "$want" || { echo "$both"; fail "the printed return lacks: $want"; }
done
echo "$listing" | grep -qF "Pay this amount" && fail "the listing printed alone holds the return"
expected=$("$bin/pay" report state "$co" --quarter 1 2>/dev/null) || fail "pay report state"
[ "$both" = "$expected" ] ||
  { diff <(echo "$expected") <(echo "$both"); fail "the printed return is not pay report state"; }

echo "btqr_state_flow: all passed"
