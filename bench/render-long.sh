#!/usr/bin/env bash
# Times the real engine on long renders of the bench patches (standard input at its end) and
# reports samples per second, the real-time factor and the peak resident memory.
# Usage: bench/render-long.sh [seconds of audio, default 600]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
engine=build/release/bin/cvnvse
[ -x "$engine" ] || bash scripts/build.sh release >/dev/null
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 69; }

samples=$((seconds * 44100))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-8s %12s %14s %12s %10s\n' patch samples samples/s realtime peak-RSS
for patch in bench/patches/*.txt; do
  # Same patch, with the sample count replaced and the File dumps writing into the scratch folder.
  awk -v n="$samples" -v dir="$work" 'NR == 1 { print n; next }
       /^16 / { sub("/dev/null", dir "/out" (++k)) } { print }' "$patch" > "$work/~cvn0001.tmp"
  stats=$( { cd "$work" && CORVANE_SPEAKER=off /usr/bin/time -f '%e %M' "$OLDPWD/$engine" </dev/null >/dev/null; } 2>&1 | tail -1)
  elapsed=${stats% *}
  rss_kib=${stats#* }
  awk -v p="$(basename "$patch" .txt)" -v n="$samples" -v t="$elapsed" -v r="$rss_kib" -v s="$seconds" \
    'BEGIN { t = (t > 0 ? t : 0.01); printf "%-8s %12d %12.1fM %11.0fx %7.1f MiB\n", p, n, n / t / 1e6, s / t, r / 1024 }'
  rm -f "$work"/out*
done
