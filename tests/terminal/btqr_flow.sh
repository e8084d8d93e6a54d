#!/usr/bin/env bash
# Form 941 in a real terminal: a paycheck made in BTCP on the demo company,
# then from the main menu through Reports and Tax Reports to the quarterly
# return, quarter 1, its two pages printed with F10 to a PDF that is read
# back as text and held against `pay report 941`, and Esc back to the tax
# reports menu.
set -u
bin=${1:?usage: btqr_flow.sh BIN_DIR}
command -v tmux >/dev/null || { echo "tmux not found: skipped"; exit 0; }
command -v pdftotext >/dev/null || { echo "pdftotext not found: skipped"; exit 0; }

. "$(dirname "$0")/lib/tmux_session.sh" btqr pay

"$bin/pay" demo "$work/co" >/dev/null || fail "pay demo"
sed -i 's/^device = "file"/device = "pdf"/' "$work/co/company.toml"
grep -q '^device = "pdf"' "$work/co/company.toml" || fail "the demo company's printer setting"

t new-session -d -s pay -x 80 -y 25 "env TERM=xterm-256color $bin/pay --company $work/co"
wait_for "BRISKTALLY PAYROLL"

# One paycheck of 40 hours for Thomas Caruso on 01-15-1991.
pay_day_from_main_menu

keys R;      wait_for "<<< REPORTS >>>"
keys T;      wait_for "<<< TAX REPORTS >>>"
keys Q;      wait_for "Quarter (1-4):"; wait_for "<Number> to Continue"
keys Enter;  wait_for "Screen F.1.1"; wait_for "(Line 16)   Net Taxes:"
keys F10
# After the printout the key line comes once more; Esc leaves the return.
wait_for "<Esc>ape to Menu"
keys Escape; wait_for "<<< TAX REPORTS >>>"

keys Escape; wait_for "<<< REPORTS >>>"
keys Escape; wait_for "BRISKTALLY PAYROLL"
keys Escape
wait_until gone "$(pane_pid)" || fail "Esc did not leave the package"

# The package is left, so the company is free for pay report.
has_pdf() { compgen -G "$work/co/print/*.pdf" >/dev/null; }
wait_until has_pdf || fail "no PDF in the print folder"
pdf=$(ls "$work"/co/print/*.pdf | head -1)
text=$(pdftotext -layout "$pdf" - 2>/dev/null) || fail "pdftotext could not read $pdf"
squeezed=$(echo "$text" | tr -s ' ')
expected=$("$bin/pay" report 941 "$work/co" --quarter 1 2>/dev/null | tr -s ' ')
for want in "Brisk Demo Manufacturing Co." "FORM 941 Quarterly Return Totals for 1st quarter 1991" \
            "Total WAGES this quarter: 460.00" "FORM 941 Quarterly Return for 1st quarter 1991" \
            "12th/15th-D \$"; do
  echo "$squeezed" | grep -qF -- "$want" || { echo "$text"; fail "the printout lacks: $want"; }
done
# Every line of the return holds the figure that pay report gives.
for line in "(Line 3)" "(Line 6)" "(Line 7b)" "(Line 9)" "(Line 16)" "(Line 18)"; do
  want=$(echo "$expected" | grep -F -- "$line")
  [ -n "$want" ] || fail "pay report 941 has no $line"
  echo "$squeezed" | grep -qF -- "$want" || { echo "$text"; fail "the printout's $line is not: $want"; }
done

echo "btqr_flow: all passed"
