#!/usr/bin/env bash
# Builds everything and runs every test: tools/test.sh [PRESET]
# (release by default; "sanitize" runs the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, "debug" in the debug build).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
tools/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)"
