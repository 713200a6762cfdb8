#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs them side by side for a bounded time:
#   scripts/fuzz.sh [seconds-each] [target...]     (default: 60 seconds, every target)
# New inputs go to build/fuzz/corpus/<target>; the seeds in fuzz/corpus/<target> are only read.
# A crash is kept in build/fuzz/artifacts/ and ends the script with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
if (($#)); then
  targets=("$@")
else
  read -r -a targets <<<"$(sed -n 's/^set(CORVANE_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/targets.cmake)"
fi

out=build/fuzz
cmake -S fuzz -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out"
mkdir -p "$out/artifacts" "$out/logs"

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t"
  "$out/bin/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" \
    "$out/corpus/$t" "fuzz/corpus/$t" >"$out/logs/$t.log" 2>&1 </dev/null &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$t.log")
    echo "fuzz $t: ${runs:-?} inputs in ${seconds}s, no finding"
  else
    failed=1
    echo "fuzz $t: FAILED; log $out/logs/$t.log, inputs $out/artifacts/$t-*" >&2
    grep -E "ERROR|SUMMARY|broken invariant|runtime error" "$out/logs/$t.log" | head -n 20 >&2 || true
  fi
done
exit "$failed"
