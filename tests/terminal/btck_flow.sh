#!/usr/bin/env bash
# The check program in a real terminal: from the main menu, BTCK prints the
# checks of the demo company's payroll date to its print folder and says
# where, and the next BTCK menu shows the new last check number.
set -u
bin=${1:?usage: btck_flow.sh BIN_DIR}
command -v tmux >/dev/null || { echo "tmux not found: skipped"; exit 0; }
command -v python3 >/dev/null || { echo "python3 not found: skipped"; exit 0; }

. "$(dirname "$0")/lib/tmux_session.sh" btck btck

"$bin/pay" demo "$work/co" >/dev/null || fail "pay demo"

# The demo's payroll file is empty: three paychecks of its payroll date
# (01-15-1991) for employees 1, 2 and 3, with net pay and no check number.
python3 - "$work/co/PAYROLL.DAT" <<'PY' || fail "writing the paychecks"
import struct, sys
def paycheck(emp, gross, net):
    r = bytearray(213)
    r[0:2] = struct.pack("<h", emp)
    r[2:26] = b"01-15-1991" + b" " * 11 + b"NNN"
    r[165:169] = struct.pack("<f", gross)
    r[169:173] = struct.pack("<f", gross)
    r[189:193] = struct.pack("<f", net)
    r[193:195] = struct.pack("<h", 52)
    r[195:207] = b" " * 12
    return bytes(r)
with open(sys.argv[1], "wb") as f:
    f.write(paycheck(1, 460.00, 351.23) + paycheck(2, 350.00, 280.10) + paycheck(3, 528.00, 390.00))
PY

t new-session -d -s btck -x 80 -y 25 "env TERM=xterm-256color $bin/pay --company $work/co; sleep 30"
wait_for "BRISKTALLY PAYROLL"
keys W;   wait_for "Write Checks / Check Stubs Menu"; wait_for "Last check number:  1000"
# Esc leaves the entry screen from the alignment field holding Y; the
# mark without a run prints nothing.
keys 8;   wait_for "W.0.1"
keys Up Y Enter; wait_for "Press any key to continue."
keys Escape; wait_gone "Press any key to continue."
keys Escape; wait_for "Last check number:  1000"
keys 8;   wait_for "W.0.1"; wait_for "Beginning Check Number: 1001"
keys F10; wait_for "Last check number:  1003"
wait_for "3 checks, 1001-1003, printed to print/job-"
keys Escape; wait_for "BRISKTALLY PAYROLL"
keys W;   wait_for "Last check number:  1003"
keys Escape; wait_for "BRISKTALLY PAYROLL"

jobs=("$work"/co/print/job-*.txt)
[ ${#jobs[@]} -eq 1 ] && [ -f "${jobs[0]}" ] || fail "expected one print job, found: ${jobs[*]}"
lines=$(wc -l <"${jobs[0]}")
[ "$lines" -eq $((1 + 3 * 42)) ] || fail "print job has $lines lines, not 127"
grep -qF "THREE HUNDRED FIFTY-ONE DOLLARS AND 23 CENTS" "${jobs[0]}" || fail "amount in words missing"
grep -qE '^ {71} 1003$' "${jobs[0]}" || fail "check number 1003 missing"
keys Escape
echo "btck_flow: all passed"
