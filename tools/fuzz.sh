#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a while on its corpus:
#   tools/fuzz.sh [SECONDS] [TARGET...]
# SECONDS per target, 60 by default; TARGET names such as "records" or
# "fuzz_records" (all of them by default), side by side, one per core unless
# FUZZ_JOBS says how many. The committed seeds in fuzz/corpus/
# are copied into build/fuzz/work/, where the runs keep what they find.
# A crash, a sanitizer report, a failed check, a timeout or running out of
# memory fails the script and leaves the input under build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: tools/fuzz.sh [SECONDS] [TARGET...]" >&2; exit 2; }
all=(records block patterns amount_words withholding paycheck settings csv key_script calc
  check_journal pay_run_journal hours)
if [ $# -gt 0 ]; then targets=("${@#fuzz_}"); else targets=("${all[@]}"); fi

tools/deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

bin=build/fuzz/fuzz
work=build/fuzz/work
artifacts=build/fuzz/artifacts
# The targets that read files write them to a scratch directory: in memory
# where there is a tmpfs, several times faster than a disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The targets run side by side, one per core (FUZZ_JOBS to choose), and no
# more at once than the memory holds at their limit of 2 GiB each.
jobs=${FUZZ_JOBS:-$(nproc)}
mem_kib=$(sed -n 's/^MemAvailable: *\([0-9]*\) kB/\1/p' /proc/meminfo 2>/dev/null)
if [ -n "$mem_kib" ] && [ $((mem_kib / 2500000)) -lt "$jobs" ]; then jobs=$((mem_kib / 2500000)); fi
[ "$jobs" -ge 1 ] || jobs=1

for t in "${targets[@]}"; do
  [ -x "$bin/fuzz_$t" ] || { echo "no fuzz target fuzz_$t" >&2; exit 2; }
done

# run_target T: one target's run; its summary line goes to $work/T.result.
run_target() {
  local t=$1 log="$work/$1.log" status=0 runs speed units result
  local dict=()
  mkdir -p "$work/$t" "$artifacts/$t"
  cp -n fuzz/corpus/"$t"/* "$work/$t"/ 2>/dev/null || true
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  "$bin/fuzz_$t" "$work/$t" "${dict[@]}" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$t/" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  units=$(find "$work/$t" -type f | wc -l)
  if [ "$status" -eq 0 ]; then result=ok; else result="FAILED (exit $status)"; fi
  printf '%-16s %12s runs %8s/s %6s inputs  %s\n' "$t" "${runs:-?}" "${speed:-?}" "$units" \
    "$result" >"$work/$t.result"
}

mkdir -p "$work"
echo "Fuzzing ${#targets[@]} targets for ${seconds} s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$work/$t.result"
  echo "== fuzz_$t: ${seconds} s"
  run_target "$t" &
  running=$((running + 1))
done
wait || true

failed=()
summary=()
for t in "${targets[@]}"; do
  line=$(cat "$work/$t.result" 2>/dev/null) || line=$(printf '%-16s did not report' "$t")
  summary+=("$line")
  case $line in
    *" ok") ;;
    *)
      failed+=("$t")
      echo "--- fuzz_$t failed; the end of its log ($work/$t.log):"
      tail -40 "$work/$t.log" 2>/dev/null
      ls "$artifacts/$t"/ 2>/dev/null | sed "s|^|    input: $artifacts/$t/|"
      ;;
  esac
done

echo
echo "Fuzz runs of ${seconds} s each:"
printf '  %s\n' "${summary[@]}"
total=${#summary[@]}
echo "fuzz: $((total - ${#failed[@]})) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
