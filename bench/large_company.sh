#!/usr/bin/env bash
# The large-company benchmark in one run: builds the release preset,
# generates the largest company the files allow (32,767 employees x 52
# weekly paychecks, about 1.7 million payroll records) into a temporary
# folder, and measures side by side
#   - a plain sequential read of the payroll file (each benchmark's own floor,
#     and `cat` of the file for the page-cache speed),
#   - BTCP's year-to-date pass (ytd_pass_bench),
#   - BTCK's check run and BTMG's address list to the file printer
#     (btck_pass_bench),
#   - `pay check` in process (chores_check_bench) and as the real program,
#   - Form 941's two passes (form941_bench),
#   - the hand-over between two programs against a trivial C++ program's
#     start (handover_bench),
#   - fresh processes as the user runs them: pay check, BTCP's year-to-date
#     pass and its way to the employee list, pay report of every kind that
#     passes the whole payroll file (its figures as JSON), a check run of
#     32,767 pay stubs, the work record of every employee, export-payroll
#     and import-employees, each against the floor of reading and writing
#     the same bytes, in the same run,
#   - the peak memory of every program and chore as the user runs it, on
#     all three companies,
# with medians and spreads, the ratios to the plain read, and peak memory on
# the large company and on two smaller ones (fewer paychecks, fewer
# employees). The generated data is deleted at the end, also on Ctrl-C.
# Not run by the tests; takes a few minutes and about 1 GB of /tmp.
#
#   bench/large_company.sh [--quick]     (--quick: fewer repetitions)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
reps=5
[[ "${1:-}" == "--quick" ]] && reps=2

cd "$here"
echo "== building the release preset"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" >/dev/null
bin="$here/build/release/bin"

work=$(mktemp -d "${TMPDIR:-/tmp}/bt-large-company-XXXXXX")
trap 'rm -rf "$work" "${TMPDIR:-/tmp}/bt-bench-handover"' EXIT INT TERM

echo "== machine"
echo "nproc: $(nproc); cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "memory: $(free -g | awk '/Mem:/ {print $2}') GB; kernel: $(uname -r); $(date -u '+%Y-%m-%d %H:%M UTC')"

gen() {  # dir employees paychecks
  local t0=$(date +%s.%N)
  "$bin/btck_pass_bench" --generate "$1" "$2" "$3"
  printf '%s: %d employees x %d paychecks, payroll file %d bytes, generated in %.1f s\n' \
    "$(basename "$1")" "$2" "$3" "$(stat -c %s "$1/PAYROLL.DAT")" \
    "$(echo "$(date +%s.%N) - $t0" | bc)"
}
echo "== generating"
large="$work/large"
gen "$large" 32767 52
gen "$work/few_paychecks" 32767 4
gen "$work/few_employees" 2048 52

# Median and spread (min..max) of a list of seconds.
stats() { sort -g | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2;
  printf "median %.3f s, spread %.3f..%.3f s (%d runs)", m, v[1], v[NR], NR}'; }

echo "== plain sequential read (cat of the payroll file, from the page cache)"
cat "$large/PAYROLL.DAT" >/dev/null
for _ in $(seq "$reps"); do
  s=$(date +%s.%N); cat "$large/PAYROLL.DAT" >/dev/null; echo "$(date +%s.%N) - $s" | bc
done | stats; echo

echo "== pay check, the real program (exit status 0 = no findings)"
for _ in $(seq "$reps"); do
  s=$(date +%s.%N); "$bin/pay" check "$large" >/dev/null; echo "$(date +%s.%N) - $s" | bc
done | stats; echo

# Fresh processes, as the user runs them: each against the floor of the
# same bytes in the same run (cat of the files it reads, cp of what it
# writes, a trivial C++ program's start). Medians of $reps runs.
fresh() {  # label floor-label -- command... ; the floor is in $floor_cmd
  local label=$1; shift
  local -a t=() f=()
  for _ in $(seq "$reps"); do
    [[ -n "${before_cmd:-}" ]] && eval "$before_cmd"
    s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; t+=("$(echo "$(date +%s.%N) - $s" | bc)")
    s=$(date +%s.%N); eval "$floor_cmd" >/dev/null 2>&1; f+=("$(echo "$(date +%s.%N) - $s" | bc)")
  done
  python3 - "$label" "${t[*]}" "${f[*]}" <<'PY'
import statistics, sys
t = [float(x) for x in sys.argv[2].split()]; f = [float(x) for x in sys.argv[3].split()]
mt, mf = statistics.median(t) * 1e3, statistics.median(f) * 1e3
print(f"{sys.argv[1]:44s} {mt:9.1f} ms  floor {mf:8.1f} ms  {mt / mf:5.2f} x")
PY
}
echo "== fresh processes against their floor"
payroll="$large/PAYROLL.DAT"
floor_cmd="cat '$payroll' >/dev/null"
fresh "pay check (whole-file pass)" "$bin/pay" check "$large"
# BTCP's year-to-date pass as its first pass in a fresh process, and the
# way from the payroll date to the employee list (the pass and the list
# built from the employee file).
fresh "BTCP year-to-date pass, fresh process" "$bin/ytd_pass_bench" --pass "$large"
fresh "BTCP payroll date to employee list" "$bin/ytd_pass_bench" --pass "$large" --list
# Every report kind that passes the whole payroll file, its figures as
# JSON; the last pay day of the year, so every paycheck counts.
report_rows=(
  "period-totals --date 12-27-1991" "detail --date 12-27-1991" "register --date 12-27-1991"
  "employees --date 12-27-1991" "w2" "w3" "940" "941 --quarter 4" "state --quarter 4"
  "summary --kind tax --year" "summary --kind pay --year"
)
for row in "${report_rows[@]}"; do
  read -ra words <<<"$row"
  fresh "pay report $row" "$bin/pay" report "${words[0]}" "$large" "${words[@]:1}" --format json
done
cp "$payroll" "$work/PAYROLL.orig"; cp "$large/COMPANY.DAT" "$work/COMPANY.orig"
before_cmd="cp '$work/PAYROLL.orig' '$payroll'; cp '$work/COMPANY.orig' '$large/COMPANY.DAT'; rm -rf '$large/print'"
# Its floor: the payroll file read twice, the employee file once, and the
# job's bytes written (the job the run just wrote, copied).
floor_cmd="cat '$payroll' '$payroll' '$large/EMPLOYEE.DAT' >/dev/null; cat '$large'/print/* > '$work/job.floor'"
fresh "BTCK check run, 32,767 pay stubs to a file" "$bin/btck_pass_bench" --check-run "$large" 01-04-1991
# The same run to the PDF printer: the floor writes the PDF it made.
fresh "BTCK check run, 32,767 pay stubs to PDF" "$bin/btck_pass_bench" --check-run "$large" 01-04-1991 pdf
before_cmd=""
# The employee work record of every employee (a 341 MB job on the largest
# company) to standard output, against cat of the payroll file.
floor_cmd="cat '$payroll' >/dev/null"
fresh "pay report work-record, all employees" "$bin/pay" report work-record "$large"
"$bin/pay" export-payroll "$large" "$work/export.csv" >/dev/null
# The export makes its file durable before it renames it into place, so
# its floor writes the same bytes and makes them durable too.
floor_cmd="cp '$work/export.csv' '$work/export.floor'; sync '$work/export.floor'"
fresh "pay export-payroll ($(($(stat -c %s "$work/export.csv") / 1000000)) MB)" \
  "$bin/pay" export-payroll "$large" "$work/export.csv"
rm -f "$work/export.csv" "$work/export.floor" "$work/job.floor"
peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'; }
# The export's memory is flat in the paychecks: 4 a year against 52.
for d in few_paychecks large; do
  echo "peak memory of pay export-payroll, $d: $(peak "$bin/pay" export-payroll "$work/$d" "$work/export.csv") KB"
  rm -f "$work/export.csv"
done
"$bin/pay" export-employees "$large" "$work/employees.csv" >/dev/null
# The import reads the CSV and writes the employee file durably (synced
# before the rename), so its floor reads the one and copies and syncs the other.
floor_cmd="cat '$work/employees.csv' >/dev/null; cp '$large/EMPLOYEE.DAT' '$work/employee.floor'; sync '$work/employee.floor'"
fresh "pay import-employees of 32,767 rows" "$bin/pay" import-employees "$large" "$work/employees.csv"
# The same import with a CSV of its header and one row: what is left of
# the import's time without the CSV (reading and writing the employee
# file, making sure of it on the disk).
head -2 "$work/employees.csv" > "$work/one.csv"
fresh "pay import-employees of 1 row" "$bin/pay" import-employees "$large" "$work/one.csv"
# The import's memory grows with the employee file, not with the CSV.
"$bin/pay" export-employees "$work/few_employees" "$work/few.csv" >/dev/null
echo "peak memory of pay import-employees, 2,048 rows into 2,048 employees:" \
  "$(peak "$bin/pay" import-employees "$work/few_employees" "$work/few.csv") KB"
echo "peak memory of pay import-employees, 1 row into 32,767 employees:" \
  "$(peak "$bin/pay" import-employees "$large" "$work/one.csv") KB"
echo "peak memory of pay import-employees, 32,767 rows into 32,767 employees:" \
  "$(peak "$bin/pay" import-employees "$large" "$work/employees.csv") KB"
rm -f "$work/employees.csv" "$work/one.csv" "$work/few.csv" "$work/employee.floor"
# The hand-over's floor: a trivial C++ program linked as C++ programs are
# by default, to the shared runtime, that prints one word.
printf '#include <iostream>\nint main() { std::cout << "/" << std::endl; }\n' > "$work/trivial.cpp"
c++ -O2 -o "$work/trivial" "$work/trivial.cpp"
export BT_TRIVIAL_PROGRAM="$work/trivial"

common=(--benchmark_repetitions="$reps" --benchmark_display_aggregates_only=true
        --benchmark_color=false --benchmark_out_format=json)

echo "== BTCP year-to-date pass (its own file of the same size)"
"$bin/ytd_pass_bench" "${common[@]}" --benchmark_out="$work/ytd.json"

echo "== BTCK check run and BTMG address list to the file printer"
BT_LARGE_COMPANY="$large" "$bin/btck_pass_bench" "${common[@]}" --benchmark_out="$work/btck.json"

echo "== Form 941: both passes for the fourth quarter"
BT_LARGE_COMPANY="$large" "$bin/form941_bench" "${common[@]}" --benchmark_out="$work/form941.json"

# Form 940 and the state return for the fourth quarter: in process against
# the plain read, then as pay report prints them (text to standard output)
# in fresh processes against cat of the payroll file.
echo "== Form 940 and the state return, fourth quarter"
BT_LARGE_COMPANY="$large" "$bin/form940_state_bench" "${common[@]}" --benchmark_out="$work/form940_state.json"
before_cmd=""
floor_cmd="cat '$large/PAYROLL.DAT' >/dev/null"
fresh "pay report 940 (form and schedule)" "$bin/pay" report 940 "$large"
fresh "pay report state --quarter 4 (and listing)" "$bin/pay" report state --quarter 4 "$large"

echo "== pay check in process"
BT_LARGE_COMPANY="$large" "$bin/chores_check_bench" --benchmark_color=false \
  --benchmark_repetitions="$reps" --benchmark_display_aggregates_only=true \
  --benchmark_out_format=json --benchmark_out="$work/check.json"

echo "== hand-over against a trivial program's start"
"$bin/handover_bench" --benchmark_color=false --benchmark_out_format=json \
  --benchmark_out="$work/handover.json"

echo "== summary: medians, spreads (min..max of the repetitions), ratios to the plain read"
python3 - "$work" <<'PY'
import json, statistics, sys, os
work = sys.argv[1]
def runs(file):
    out = {}
    for b in json.load(open(os.path.join(work, file)))["benchmarks"]:
        if b.get("run_type") == "iteration":
            out.setdefault(b["run_name"], []).append(b["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6}[b["time_unit"]])
    return out
def line(label, times, floor=None, passes=1):
    m = statistics.median(times)
    r = f"{floor / (m / passes):5.2f}" if floor else "    -"
    print(f"{label:44s} {m:9.1f} ms  {min(times):9.1f}..{max(times):<9.1f} {r}")
print(f"{'':44s} {'median':>12s}  {'spread':>20s} ratio")
ytd, btck, check = runs("ytd.json"), runs("btck.json"), runs("check.json")
floor = statistics.median(ytd["BM_PlainRead/real_time"])
line("plain read (ytd_pass_bench)", ytd["BM_PlainRead/real_time"], floor)
line("BTCP year-to-date pass", ytd["BM_YearToDatePass/real_time"], floor)
floor = statistics.median(btck["BM_PlainRead/real_time"])
line("plain read (btck_pass_bench)", btck["BM_PlainRead/real_time"], floor)
line("BTCK check run, 2 passes (ratio per pass)", btck["BM_CheckRunTwoPasses/real_time"], floor, 2)
line("BTMG address list, 32,767 employees, to file", btck["BM_AddressListToFilePrinter/real_time"])
f941 = runs("form941.json")
floor = statistics.median(f941["BM_PlainRead/real_time"])
line("plain read (form941_bench)", f941["BM_PlainRead/real_time"], floor)
line("Form 941, 2 passes (ratio per pass)", f941["BM_Form941BothPasses/real_time"], floor, 2)
line("Form 941, first pass alone", f941["BM_Form941FirstPass/real_time"], floor)
plain = [t for k, v in check.items() if "plain" in k for t in v]
floor = statistics.median(plain)
line("plain read (chores_check_bench)", plain, floor)
line("pay check in process", [t for k, v in check.items() if "check_large" in k for t in v], floor)
# The hand-over benchmark keeps only its aggregates: median and spread as
# the standard deviation of the five repetitions.
agg = {}
for b in json.load(open(os.path.join(work, "handover.json")))["benchmarks"]:
    if b.get("run_type") == "aggregate":
        agg.setdefault(b["run_name"].split("/")[0], {})[b["aggregate_name"]] = b["real_time"]
for name, a in agg.items():
    print(f"{name:44s} {a['median']:9.2f} ms  stddev {a['stddev']:.3f} ms")
hand, trivial = agg["BM_HandOverToFirstScreen"]["median"], agg["BM_TrivialProgramStart"]["median"]
print(f"hand-over minus trivial start: {hand - trivial:.2f} ms")
PY

# Peak memory of every program and chore as the user runs it, each a fresh
# process, on the three companies: 32,767 x 52 against 32,767 x 4 shows
# whether it grows with the paychecks, against 2,048 x 52 whether it grows
# with the employees. The maximum resident set size comes from the kernel's
# account of the finished child (wait4), in KB. The check run and the
# imports change the companies, so they come last and the table is made
# after every timing above.
echo "== peak memory (maximum resident set size, KB) by company"
# The count keeps the high-water mark of the process before its exec, so the
# starter is a small C program (about 1 MB) rather than a shell or Python.
cat > "$work/peak.c" <<'C'
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage u;
  if (pid < 0 || wait4(pid, &status, 0, &u) < 0) return 1;
  printf("%ld\n", u.ru_maxrss);
  return 0;
}
C
cc -O2 -o "$work/peak" "$work/peak.c"
peak_kb() { "$work/peak" "$@"; }
companies=(large few_paychecks few_employees)
memory_rows=()
memory() {  # label command... (DIR stands for the company directory)
  local label=$1; shift
  local row="$label"
  for c in "${companies[@]}"; do
    local -a cmd=()
    for a in "$@"; do cmd+=("${a//DIR/$work/$c}"); done
    row+="|$(peak_kb "${cmd[@]}")"
  done
  memory_rows+=("$row")
}
out="$work/memory.out"
memory "pay check" "$bin/pay" check DIR
memory "BTCP year-to-date pass (ytd_pass_bench --pass)" "$bin/ytd_pass_bench" --pass DIR
for kind in address birthday education former-employees hire-date raise telephone; do
  memory "pay report $kind" "$bin/pay" report "$kind" DIR --date 12-31-1991 --out "$out"
done
for kind in period-totals w2 w3 detail employees register work-record 940 941; do
  memory "pay report $kind" "$bin/pay" report "$kind" DIR --out "$out"
done
memory "pay report summary --kind tax" "$bin/pay" report summary DIR --year --kind tax --out "$out"
memory "pay report summary --kind consolidated" \
  "$bin/pay" report summary DIR --year --kind consolidated --out "$out"
memory "pay report state --quarter 4" "$bin/pay" report state DIR --quarter 4 --out "$out"
memory "pay export-employees" "$bin/pay" export-employees DIR "$out"
memory "pay export-payroll" "$bin/pay" export-payroll DIR "$out"
memory "pay export-deposits" "$bin/pay" export-deposits DIR "$out"
for c in "${companies[@]}"; do
  "$bin/pay" export-employees "$work/$c" "$work/$c.employees.csv" >/dev/null
  "$bin/pay" export-deposits "$work/$c" "$work/$c.deposits.csv" >/dev/null
done
memory "pay import-employees (its own export)" "$bin/pay" import-employees DIR DIR.employees.csv
memory "pay import-deposits (its own export)" "$bin/pay" import-deposits DIR DIR.deposits.csv
memory "BTCK check run of 01-04-1991 (btck_pass_bench --check-run)" \
  "$bin/btck_pass_bench" --check-run DIR 01-04-1991
memory "BTCK check run of 01-04-1991 to PDF" "$bin/btck_pass_bench" --check-run DIR 01-04-1991 pdf
rm -f "$out"
python3 - "${memory_rows[@]}" <<'PY'
import sys
# A program grows with something when it takes more than a megabyte and a
# tenth more for it.
def grows(more, less):
    return more - less > max(1024, less / 10)
print(f"{'':58s} {'32767x52':>9s} {'32767x4':>9s} {'2048x52':>9s}  grows with")
for row in sys.argv[1:]:
    label, *kb = row.split("|")
    large, few_paychecks, few_employees = (int(k) for k in kb)
    what = [w for w, g in (("paychecks", grows(large, few_paychecks)),
                           ("employees", grows(large, few_employees))) if g]
    print(f"{label:58s} {large:9d} {few_paychecks:9d} {few_employees:9d}  "
          f"{' and '.join(what) or '-'}")
PY
