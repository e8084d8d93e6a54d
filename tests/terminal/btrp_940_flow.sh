#!/usr/bin/env bash
# Form 940 in a real terminal. The demo company with Thomas Caruso exempt
# from FUTA, Linda Chen paid by pay run and Caruso's paycheck made in BTCP;
# then from the main menu through Reports and Tax Reports to the FUTA return:
# the form with its figures, F10 prints it, any key goes on to the Exempt
# Payment Schedule with Caruso on it, F10 prints that, and Enter goes back to
# the tax reports menu. Both printouts are held against `pay report 940`.
set -u
bin=${1:?usage: btrp_940_flow.sh BIN_DIR}
command -v tmux >/dev/null || { echo "tmux not found: skipped"; exit 0; }

. "$(dirname "$0")/lib/tmux_session.sh" btrp940 f940

co=$work/co
"$bin/pay" demo "$co" >/dev/null || fail "pay demo"
# Caruso (employee 1) exempt from FUTA: his row exported, its
# unemployment_code column set to 1 and imported back.
"$bin/pay" export-employees "$co" "$work/all.csv" >/dev/null || fail "pay export-employees"
col=$(head -1 "$work/all.csv" | tr , '\n' | grep -nx unemployment_code | cut -d: -f1)
[ -n "$col" ] || fail "the employee export has no unemployment_code column"
{ head -1 "$work/all.csv"; grep '^1,Caruso,' "$work/all.csv" | awk -F, -v OFS=, -v c="$col" '{$c = 1; print}'; } \
  >"$work/caruso.csv"
[ "$(wc -l <"$work/caruso.csv")" -eq 2 ] || fail "Caruso's row is not in the employee export"
"$bin/pay" import-employees "$co" "$work/caruso.csv" >/dev/null || fail "pay import-employees"
# The salaried Linda Chen: 1,480.77 of gross pay less 20.00 of cafeteria plan.
"$bin/pay" run "$co" --date 01-15-1991 >/dev/null || fail "pay run"

t new-session -d -s f940 -x 80 -y 25 "env TERM=xterm-256color $bin/pay --company $co"
wait_for "BRISKTALLY PAYROLL"

pay_day_from_main_menu

# Print jobs that are written: a job is named .txt once it is complete.
jobs_printed() { compgen -G "$co/print/*.txt" | wc -l; }
printed() { [ "$(jobs_printed)" -ge "$1" ]; }

keys R;      wait_for "<<< REPORTS >>>"
keys T;      wait_for "<<< TAX REPORTS >>>"; wait_for "<F>UTA Annual Return      Form 940"
keys F;      wait_for "Screen F.4.0"
wait_for "FORM 940      Employer's Annual Federal Unemployment (FUTA) Tax Return"
wait_for "Pt I   Line 1  Total Payments (salaries, wages, etc.) paid:         1920.77"
wait_for "       Line 2  Exempt Payments. (Attach schedule)                    460.00"
wait_for "       Line 5  Total Taxable Wages:                                 1460.77"
wait_for "       Line 6/7  Balance Due (+) / Overpayment (-)                   -44.31"
wait_for "       ********** Additional information on printed report ****************"
wait_for " <F10> Print Report"
screen_lacks "Pt IV" || fail "Part IV is on the screen"

# F10 prints the form; its key line comes again, still on the form.
keys F10
wait_until printed 1 || fail "F10 on the form printed nothing"
wait_for "Screen F.4.0"

keys Enter;  wait_for "Exempt Payment Schedule"
wait_for "Attachment to Form 940"
wait_for "Thomas J. Caruso     987-65-4320        460.00"
wait_for "Total Exempt                            460.00"
wait_for " <F10> Print Report"
# The schedule is on a cleared screen: nothing of the form is left.
screen_lacks "FORM 940 " || fail "the form is still on the screen under the schedule"
screen_lacks "Chen" || fail "Linda Chen, not exempt, is on the schedule"

# F10 prints the schedule and its key line comes again, so that Enter
# leaves for the menu rather than choosing the menu's first item.
keys F10
wait_until printed 2 || fail "F10 on the schedule printed nothing"
keys Enter;  wait_for "<<< TAX REPORTS >>>"
keys Escape; wait_for "<<< REPORTS >>>"
keys Escape; wait_for "BRISKTALLY PAYROLL"
keys Escape
wait_until gone "$(pane_pid)" || fail "Esc did not leave the package"
[ "$(jobs_printed)" -eq 2 ] || fail "$(jobs_printed) print jobs instead of the form and the schedule"

# The package is left, so the company is free for pay report. The two jobs,
# in the order printed, are the report.
printout=$(cat "$co"/print/*.txt)
expected=$("$bin/pay" report 940 "$co" 2>/dev/null) || fail "pay report 940"
for want in "Pt IV  1st Q-     11.69              11.69" "       Total-     11.69              11.69" \
            "       Col 11 Tentative credit (add Col 8 and 9)                     228.44" \
            "Note: Part V assumes constant state experience rate for the year" \
            "Exempt Payment Schedule" "Thomas J. Caruso     987-65-4320        460.00"; do
  echo "$printout" | grep -qF -- "$want" || { echo "$printout"; fail "the printout lacks: $want"; }
done
[ "$printout" = "$expected" ] ||
  { diff <(echo "$expected") <(echo "$printout"); fail "the printout is not pay report 940"; }

echo "btrp_940_flow: all passed"
