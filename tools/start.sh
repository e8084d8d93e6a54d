#!/usr/bin/env bash
# Builds the package and starts it on the demo company (made on first use).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target pay
demo=build/demo-company
[ -f "$demo/company.toml" ] || build/release/bin/pay demo "$demo"
exec build/release/bin/pay --company "$demo"
