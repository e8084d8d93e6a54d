#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a while on its corpus:
#   tools/fuzz.sh [SECONDS] [TARGET...]
# SECONDS per target, 60 by default; TARGET names such as "records" or
# "fuzz_records" (all ten by default). The committed seeds in fuzz/corpus/
# are copied into build/fuzz/work/, where the runs keep what they find.
# A crash, a sanitizer report, a failed check, a timeout or running out of
# memory fails the script and leaves the input under build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: tools/fuzz.sh [SECONDS] [TARGET...]" >&2; exit 2; }
all=(records block patterns amount_words withholding paycheck settings csv key_script calc)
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

failed=()
summary=()
for t in "${targets[@]}"; do
  [ -x "$bin/fuzz_$t" ] || { echo "no fuzz target fuzz_$t" >&2; exit 2; }
  mkdir -p "$work/$t" "$artifacts/$t"
  cp -n fuzz/corpus/"$t"/* "$work/$t"/ 2>/dev/null || true
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  log="$work/$t.log"
  echo "== fuzz_$t: ${seconds} s"
  status=0
  "$bin/fuzz_$t" "$work/$t" "${dict[@]}" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$t/" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  units=$(find "$work/$t" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    result=ok
  else
    result="FAILED (exit $status)"
    failed+=("$t")
    echo "--- fuzz_$t failed; the end of its log ($log):"
    tail -40 "$log"
    ls "$artifacts/$t"/ 2>/dev/null | sed "s|^|    input: $artifacts/$t/|"
  fi
  summary+=("$(printf '%-14s %12s runs %8s/s %6s inputs  %s' "$t" "${runs:-?}" "${speed:-?}" "$units" "$result")")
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
