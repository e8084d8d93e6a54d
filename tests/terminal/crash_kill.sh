#!/usr/bin/env bash
# Crash safety in a real terminal: the real btcp (through pay) and btck on a
# demo company, killed with SIGKILL at random moments while a paycheck is
# saved, a payroll record is deleted or a check run writes its checks. After
# every kill each data file must be a whole number of records, every payroll
# record its old bytes or a whole new version of them, company record 4
# whole, `pay check` must find nothing, and the next `pay` start must reach
# its menu (the shared block file loads or is refused cleanly). A check run
# is one unit: once the next start (BTCK itself, or `pay check`) has mended
# it, either no paycheck is marked, record 4 is as it was and no new print
# job exists, or every paycheck of the date is marked and numbered, the one
# new job holds their checks and record 4 holds the last number.
#
#   crash_kill.sh BIN_DIR [SEED]     (the seed of a failed run replays it)
#   CRASH_KILLS=500 crash_kill.sh BIN_DIR     (more kills than the 36 of CI)
set -u
bin=${1:?usage: crash_kill.sh BIN_DIR [SEED]}
seed=${2:-19910115}
command -v tmux >/dev/null || { echo "tmux not found: skipped"; exit 0; }
command -v python3 >/dev/null || { echo "python3 not found: skipped"; exit 0; }

kills=${CRASH_KILLS:-36}
RANDOM=$seed
echo "crash_kill: seed $seed, $kills kills (replay: crash_kill.sh BIN_DIR $seed)"

. "$(dirname "$0")/lib/tmux_session.sh" crash pay
co=$work/co
# A loaded two-core machine takes a few seconds a kill at most.
deadline=$((SECONDS + 600 + 6 * kills))

round=0
what=""
killed=0 runs_whole=0 runs_none=0 mends=0
fail() {
  echo "FAIL (seed $seed, kill $round, $what): $*"
  echo "--- error output ---"; cat "$work/stderr.txt" 2>/dev/null
  echo "--- screen ---"
  t capture-pane -p -t pay 2>/dev/null
  exit 1
}

# Starts pay on the company in a new session; the pane's process is pay and,
# after the hand-over (an exec), the program it started.
start_pay() {
  end_session
  t new-session -d -s pay -x 80 -y 25 "exec env TERM=xterm-256color $bin/pay --company $co 2>$work/stderr.txt"
  wait_for "BRISKTALLY PAYROLL"
}

# kill_program NAME [MS]: SIGKILL to the pane's process once it is
# bin/NAME, after a random 0 to MS-1 milliseconds (default 80).
kill_program() {
  local pid exe ms
  pid=$(t list-panes -t pay -F '#{pane_pid}' 2>/dev/null | head -1)
  ms=$((RANDOM % ${2:-80}))
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null)
  hit="it had ended"
  if [ "$exe" = "$bin/$1" ]; then
    kill -KILL "$pid" 2>/dev/null && hit="killed"
  fi
  end_session  # whatever still runs there: pay (already back), or nothing
}

# The programs run from a copy of their own, so that a rebuild of the tree
# during the run cannot change them and no other test's programs are hit.
mkdir "$work/bin"
for p in pay btcp btck btrp btqr btsm btmg; do
  cp "$bin/$p" "$work/bin/" || fail "copying $p"
done
bin=$work/bin

"$bin/pay" demo "$co" >/dev/null || fail "pay demo"

# 12,000 paychecks of the payroll date (01-15-1991), 1,000 for each of the 12
# employees, whose totals add up, so that a check run has work to be
# caught in and `pay check` starts clean.
python3 - "$co/PAYROLL.DAT" <<'PY' || fail "writing the paychecks"
import struct, sys
def paycheck(emp, gross):
    r = bytearray(b" " * 213)
    r[0:2] = struct.pack("<h", emp)
    r[2:26] = b"01-15-1991" + b"123-45-6789" + b"NNN"
    for off in range(26, 163, 4):
        r[off:off + 4] = struct.pack("<f", 0.0)
    r[165:193] = struct.pack("<7f", gross, gross, 0, 0, 0, 0, gross)
    r[193:195] = struct.pack("<h", 52)
    r[163:165] = b"NY"
    return bytes(r)
with open(sys.argv[1], "wb") as f:
    for i in range(12000):
        f.write(paycheck(i % 12 + 1, 100.0 + i))
PY
"$bin/pay" check "$co" >/dev/null || fail "pay check of the prepared company: $("$bin/pay" check "$co" 2>&1)"

# check_whole KIND: the files after a kill against the copy in $work/before.
check_whole() {
  python3 - "$co" "$work/before" "$1" <<'PY' || fail "files not whole"
import math, os, struct, sys
co, before, kind = sys.argv[1:4]
sizes = {"EMPLOYEE.DAT": 312, "PAYROLL.DAT": 213, "COMPANY.DAT": 165, "DEPOSIT.DAT": 32}
bad = []
for name, size in sizes.items():
    n = os.path.getsize(os.path.join(co, name))
    if n % size:
        bad.append(f"{name}: {n} bytes is not a whole number of {size}-byte records")
old = open(os.path.join(before, "PAYROLL.DAT"), "rb").read()
new = open(os.path.join(co, "PAYROLL.DAT"), "rb").read()
if len(new) < len(old):
    bad.append(f"PAYROLL.DAT shrank from {len(old)} to {len(new)} bytes")
for i in range(0, min(len(old), len(new)) - 212, 213):
    a, b = old[i:i + 213], new[i:i + 213]
    if a == b:
        continue
    n = i // 213 + 1
    if kind == "check run":
        # Only the written mark and the check number may change, together.
        diff = [k for k in range(213) if a[k] != b[k]]
        if any(k != 23 and not 155 <= k < 159 for k in diff) or b[23:24] != b"Y":
            bad.append(f"record {n}: changed outside the written mark and check number: {diff}")
    elif kind == "delete":
        if b[2:10] != b"13-13-91" or struct.unpack("<h", b[0:2])[0] != 1 or b[12:] != b" " * 201:
            bad.append(f"record {n}: neither the old record nor the deleted pattern")
    elif a[2:12] != b"01-22-1991" or b[2:12] != b"01-22-1991" or a[0:2] != b[0:2]:
        # A save rewrites only the employee's paycheck of its own date.
        bad.append(f"record {n}: an existing paycheck changed by a save")
company = open(os.path.join(co, "COMPANY.DAT"), "rb").read()
head = company[3 * 165:3 * 165 + 21]
if len(head) == 21:
    number = struct.unpack("<f", head[5:9])[0]
    if not math.isfinite(number) or number < 0 or number != int(number):
        bad.append(f"company record 4: last check number {number}")
else:
    bad.append("company record 4 missing")
if bad:
    print("\n".join(bad[:10]))
    sys.exit(1)
changed = sum(old[i:i + 213] != new[i:i + 213] for i in range(0, len(old), 213))
print(f"{changed} records changed, {(len(new) - len(old)) // 213} added", end="")
PY
  "$bin/pay" check "$co" >"$work/check.txt" 2>&1 || fail "pay check after the kill: $(cat "$work/check.txt")"
}

# The three kinds of work, each from the main menu up to the key that starts
# the write; then the kill.
save_paycheck() {
  keys C; wait_for "<<<< COMPUTE PAYROLL >>>>"
  keys P; wait_for "Enter Payroll Date:"
  keys 01-22-1991 Enter; wait_for "Screen C.1.1"
  for _ in $(seq $((RANDOM % 12))); do keys Down; done
  keys Enter
  # An employee paid on the date already: any key opens that paycheck.
  for _ in $(seq 600); do
    screen=$(t capture-pane -p -t pay 2>/dev/null)
    grep -qF "<<< Enter Payroll >>>" <<<"$screen" && break
    grep -qF "Payroll record exist" <<<"$screen" && { keys Enter; wait_for "<<< Enter Payroll >>>"; break; }
    # The demo's inactive employee: the first one instead.
    grep -qF "Inactive employee" <<<"$screen" && { keys Enter; sleep 0.2; keys Home Enter; sleep 0.3; continue; }
    sleep 0.1
  done
  wait_for "<<< Enter Payroll >>>"
  keys 40 Enter; wait_for "Gross Pay:"
  keys F2
  kill_program btcp
}
delete_record() {
  keys C; wait_for "<<<< COMPUTE PAYROLL >>>>"
  keys %; sleep 0.2
  keys $((RANDOM % 12000 + 1)) Enter
  kill_program btcp
}
check_run() {
  keys W; wait_for "Write Checks / Check Stubs Menu"
  keys $((RANDOM % 2 + 7)); wait_for "W.0.1"
  keys F10
  # A run of the 12,000 checks takes about a tenth of a second here: the
  # kills fall before it, all through it and after it.
  kill_program btck 400
}

# mend_run: the next start mends what the kill left, on every other round
# BTCK itself (whose menu must say so exactly when a journal was left), on
# the others `pay check` (a finding of its own, then no finding at all).
mended=""
mend_run() {
  local journal=no
  [ -e "$co/CHECKRUN.JNL" ] && journal=yes
  if [ $((round % 2)) -eq 0 ]; then
    start_pay
    keys W; wait_for "Write Checks / Check Stubs Menu"
    if t capture-pane -p -t pay | grep -qF "Interrupted check run of 01-15-1991"; then
      [ $journal = yes ] || fail "BTCK said it mended a run though no journal was left"
      mended="mended by BTCK: $(t capture-pane -p -t pay | grep -oE 'Interrupted check run of 01-15-1991 [a-z]+')"
    else
      [ $journal = no ] || fail "BTCK started without a word on the journal left"
    fi
    keys Escape; wait_for "BRISKTALLY PAYROLL"
    keys Escape
    wait_exit
    end_session
  else
    "$bin/pay" check "$co" >"$work/check.txt" 2>&1
    local status=$?
    if [ $journal = yes ]; then
      [ $status -le 1 ] && grep -q "^CHECKRUN.JNL: the check run of 01-15-1991 was cut short" "$work/check.txt" ||
        fail "pay check did not mend the run: $(cat "$work/check.txt")"
      mended="mended by pay check: $(grep -oE 'is undone|it is finished' "$work/check.txt")"
    fi
  fi
  [ -e "$co/CHECKRUN.JNL" ] && fail "the journal is still there after the mend"
  return 0
}

# check_unit: the run after its mend, against the files and jobs before it.
check_unit() {
  python3 - "$co" "$work/before" "$work/jobs-before.txt" <<'PY' || fail "the check run is not one unit"
import os, struct, sys
co, before, jobs_file = sys.argv[1:4]
old = open(os.path.join(before, "PAYROLL.DAT"), "rb").read()
new = open(os.path.join(co, "PAYROLL.DAT"), "rb").read()
def last_number(path):
    return struct.unpack("<f", open(path, "rb").read()[3 * 165 + 5:3 * 165 + 9])[0]
old_last = last_number(os.path.join(before, "COMPANY.DAT"))
new_last = last_number(os.path.join(co, "COMPANY.DAT"))
print_dir = os.path.join(co, "print")
jobs_before = set(open(jobs_file).read().split())
names = os.listdir(print_dir)
new_jobs = sorted(n for n in names if n.startswith("job-") and n.endswith(".txt") and n not in jobs_before)
bad = [n for n in names if n.endswith(".tmp") and os.path.getsize(os.path.join(print_dir, n)) > 0]
bad += [n for n in os.listdir(co) if n.endswith(".tmp")]
if bad:
    sys.exit(f"temporary files left: {bad}")
# The run's paychecks: the date's records of an employee, not deleted.
dated = [i for i in range(len(old) // 213)
         if old[i * 213 + 2:i * 213 + 12] == b"01-15-1991" and 1 <= struct.unpack("<h", old[i * 213:i * 213 + 2])[0] <= 12]
changed = [i for i in range(len(old) // 213) if old[i * 213:(i + 1) * 213] != new[i * 213:(i + 1) * 213]]
if not changed and not new_jobs and new_last == old_last:
    print("none of the run", end="")
    sys.exit(0)
if changed != dated:
    sys.exit(f"{len(changed)} paychecks changed, {len(dated)} of the date; new jobs {new_jobs}")
numbers = [struct.unpack("<f", new[i * 213 + 155:i * 213 + 159])[0] for i in dated]
if numbers != [old_last + 1 + k for k in range(len(dated))] or any(new[i * 213 + 23:i * 213 + 24] != b"Y" for i in dated):
    sys.exit("the marks and numbers are not the run's")
if new_last != numbers[-1]:
    sys.exit(f"record 4 holds {new_last}, the last check is {numbers[-1]}")
if len(new_jobs) != 1:
    sys.exit(f"{len(dated)} paychecks marked, but the new jobs are {new_jobs}")
text = open(os.path.join(print_dir, new_jobs[0]), "rb").read().decode("latin-1")
lines = text.split("\n")[:-1]
if len(lines) not in (1 + 42 * len(dated), 1 + 33 * len(dated)):
    sys.exit(f"{new_jobs[0]}: {len(lines)} lines for {len(dated)} checks")
last = int(numbers[-1])
if f" {last} " not in text and not text.count(f" {last}\n"):
    sys.exit(f"{new_jobs[0]} does not hold check {last}")
print(f"the whole run: {len(dated)} checks to {last}", end="")
PY
}

for round in $(seq "$kills"); do
  [ $SECONDS -lt $deadline ] || fail "out of time after $((round - 1)) kills"
  rm -rf "$work/before"; mkdir "$work/before"
  cp "$co"/*.DAT "$work/before/"
  ls "$co/print" >"$work/jobs-before.txt"
  unit=""
  mended=""
  case $((RANDOM % 4)) in
    0) what="save"; start_pay; save_paycheck ;;
    1) what="delete"; start_pay; delete_record ;;
    *) what="check run"; start_pay; check_run
       mend_run
       unit=$(check_unit) || { echo "$unit"; exit 1; }
       [ "$unit" = "none of the run" ] && runs_none=$((runs_none + 1)) || runs_whole=$((runs_whole + 1))
       [ -n "$mended" ] && mends=$((mends + 1))
       unit="; $unit${mended:+, $mended}" ;;
  esac
  summary=$(check_whole "$what") || { echo "$summary"; exit 1; }
  [ "$hit" = killed ] && killed=$((killed + 1))
  echo "kill $round ($what, $hit): files whole; $summary$unit"
  # A whole run's job is 13 MB: only the next round's new jobs matter.
  rm -f "$co"/print/job-*
done

# The next start after the last kill reaches the menu and ends normally.
what="last start"
start_pay
keys Escape
wait_exit
echo "crash_kill: all passed ($kills rounds, $killed programs killed; check runs: $runs_whole whole, $runs_none none, $mends mended, 0 torn; ${SECONDS} s)"
