#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice:
# once in a normal build and once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
# Layout first: it takes a second, and a source that has drifted from .clang-format fails here.
bash scripts/check-format.sh
# And that the editor's folders are its libraries.
bash scripts/check-layout.sh
for kind in release asan; do
  echo "== $kind build =="
  bash scripts/build.sh "$kind"
  ctest --test-dir "build/$kind" --output-on-failure -j "$(nproc)"
done
# The fuzz targets, each for a bounded time: a minute in CI, a few seconds on a desk.
# CORVANE_FUZZ_SECONDS=0 skips them.
fuzz_seconds=${CORVANE_FUZZ_SECONDS:-$([ "${CI:-}" = true ] && echo 60 || echo 10)}
if ((fuzz_seconds > 0)); then
  echo "== fuzz, ${fuzz_seconds}s each =="
  bash scripts/fuzz.sh "$fuzz_seconds"
fi
echo "All tests passed in both builds."
