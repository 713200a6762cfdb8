#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice:
# once in a normal build and once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
for kind in release asan; do
  echo "== $kind build =="
  bash scripts/build.sh "$kind"
  ctest --test-dir "build/$kind" --output-on-failure -j "$(nproc)"
done
echo "All tests passed in both builds."
