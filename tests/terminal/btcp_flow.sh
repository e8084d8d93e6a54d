#!/usr/bin/env bash
# A pay day in a real terminal: from the main menu into BTCP, Process
# Payroll, one paycheck typed, computed and saved, and its stub printed to a
# PDF that is read back as text.
set -u
bin=${1:?usage: btcp_flow.sh BIN_DIR}
command -v tmux >/dev/null || { echo "tmux not found: skipped"; exit 0; }
command -v pdftotext >/dev/null || { echo "pdftotext not found: skipped"; exit 0; }

. "$(dirname "$0")/lib/tmux_session.sh" btcp pay

"$bin/pay" demo "$work/co" >/dev/null || fail "pay demo"
sed -i 's/^device = "file"/device = "pdf"/' "$work/co/company.toml"
grep -q '^device = "pdf"' "$work/co/company.toml" || fail "the demo company's printer setting"

t new-session -d -s pay -x 80 -y 25 "env TERM=xterm-256color $bin/pay --company $work/co"
wait_for "BRISKTALLY PAYROLL"

keys C;      wait_for "<<<< COMPUTE PAYROLL >>>>"
keys P;      wait_for "Enter Payroll Date:"
keys 01-15-1991 Enter
wait_for "Screen C.1.1"; wait_for "Caruso, Thomas J"
keys Enter;  wait_for "<<< Enter Payroll >>>"; wait_for "Employee: Thomas J. Caruso"
keys 40 Enter
wait_for "Reg. Wages:    460.00"
keys F2;     wait_for "Press <F10> to print stub"
keys F10;    wait_for "Screen C.1.1"; wait_for "* Caruso, Thomas J"
keys Escape; wait_for "<<<< COMPUTE PAYROLL >>>>"; wait_for "Last Check Date:   01/15/1991"

# The stub's job is in the print folder once its program has closed it.
has_pdf() { compgen -G "$work/co/print/*.pdf" >/dev/null; }
wait_until has_pdf || fail "no PDF in the print folder"
pdf=$(ls "$work"/co/print/*.pdf | head -1)
text=$(pdftotext -layout "$pdf" - 2>/dev/null) || fail "pdftotext could not read $pdf"
# The PDF's text comes back with its own spacing: compare with blanks squeezed.
squeezed=$(echo "$text" | tr -s ' ')
for want in "Paycheck Stub" "Date: 01/15/1991" "Employee # 1" "Employee: Thomas J. Caruso" \
            "Regular Hours: 40.00" "Reg. Wage: \$460.00" "Gross Pay: \$460.00" \
            "******** Deductions ********" "Net Pay:"; do
  echo "$squeezed" | grep -qF -- "$want" || { echo "$text"; fail "the stub lacks: $want"; }
done

keys Escape; wait_for "BRISKTALLY PAYROLL"
keys Escape
wait_until gone "$(pane_pid)" || fail "Esc did not leave the package"
echo "btcp_flow: all passed"
