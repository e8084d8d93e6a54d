#!/usr/bin/env bash
# The real executables in a real terminal: from the main menu to every
# program and back, the company lock, and a program started on its own.
set -u
bin=${1:?usage: flow.sh BIN_DIR}
command -v tmux >/dev/null || { echo "tmux not found: skipped"; exit 0; }

. "$(dirname "$0")/lib/tmux_session.sh" bt-flow flow

"$bin/pay" demo "$work/co" >/dev/null || fail "pay demo"

t new-session -d -s flow -x 80 -y 25 "env TERM=xterm-256color $bin/pay --company $work/co"
wait_for "BRISKTALLY PAYROLL"
wait_for "M.0.0"

keys C;      wait_for "<<<< COMPUTE PAYROLL >>>>"; wait_for "C.0.0"
keys Escape; wait_for "BRISKTALLY PAYROLL"
keys W;      wait_for "Write Checks / Check Stubs Menu"; wait_for "Last check number:  1000"
keys Escape; wait_for "BRISKTALLY PAYROLL"
keys R;      wait_for "<<< REPORTS >>>"
keys S;      wait_for "<<< Summary Reports >>>"
keys Escape; wait_for "<<< REPORTS >>>"
keys M;      wait_for "<<< Management Reports >>>"
keys Escape; wait_for "<<< REPORTS >>>"
keys T;      wait_for "<<< TAX REPORTS >>>"
keys L;      sleep 0.3; wait_for "<<< TAX REPORTS >>>"
keys Escape; wait_for "<<< REPORTS >>>"

# While this run holds the company, a second one is refused.
out=$(env -u BRISKTALLY_BLOCK "$bin/pay" --company "$work/co" 2>&1 </dev/null)
rc=$?
[ $rc -ne 0 ] || fail "second run on the same company was not refused"
echo "$out" | grep -qi "in use" || fail "second run message: $out"

keys Escape; wait_for "BRISKTALLY PAYROLL"
keys Escape
wait_until gone "$(pane_pid)" || fail "Esc did not leave the package"
end_session

# A program started on its own, without a run of the package, starts PAY.
t new-session -d -s flow -x 80 -y 25 \
  "cd $work/co && env -u BRISKTALLY_BLOCK TERM=xterm-256color $bin/btcp"
wait_for "BRISKTALLY PAYROLL"
keys Escape
wait_exit
end_session

# The company is free again once the run ended.
t new-session -d -s flow -x 80 -y 25 "env TERM=xterm-256color $bin/pay --company $work/co"
wait_for "BRISKTALLY PAYROLL"
keys Escape
keys Escape
wait_exit
end_session

# Without the main menu program beside BTRP, Esc on the reports menu shows
# the Disk #1 notice and stays.
mkdir "$work/bin"
cp "$bin"/pay "$bin"/btcp "$bin"/btck "$bin"/btrp "$bin"/btqr "$bin"/btsm "$bin"/btmg "$work/bin/"
t new-session -d -s flow -x 80 -y 25 "env TERM=xterm-256color $work/bin/pay --company $work/co"
wait_for "BRISKTALLY PAYROLL"
keys R; wait_for "<<< REPORTS >>>"
rm "$work/bin/pay"
keys Escape; wait_for "The BRISKTALLY Disk #1 is not installed..."
wait_for "Press ENTER/RETURN to return to the menu..."
keys Enter; wait_for "<<< REPORTS >>>"
echo "flow: all passed"
