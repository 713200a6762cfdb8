#!/usr/bin/env bash
# Renders the same eight patches, ten minutes of 44100 Hz 16-bit mono WAV each, with the engine
# and with the tools a user would pick instead (sox, csound at ksmps 1 and 32), each peer's render
# right after one of the engine's, and prints each one's median time and the median over those
# pairs of the ratio peer / engine:
#   bench/compare.sh [repetitions]          (default 5)
# (a) a 440 Hz sine, (b) a 110 Hz sawtooth through a resonant low-pass swept by an envelope,
# (c) the dense ten-module patch of bench/patches/dense.txt with both File dumps as WAV files,
# (d) a 110 Hz sawtooth through a resonant low-pass swept without pause by a self-triggering
# envelope (bench/patches/self-sweep.txt), (e) seven modules in one mixed feedback loop
# (bench/patches/mixed-group.txt), (f) nine filters in a ring with nothing coming in
# (bench/patches/silent-ring.txt), (g) a 110 Hz sawtooth through eight resonant low-passes in
# series with set cut-offs (bench/patches/series.txt), (h) a 110 Hz sawtooth through a resonant
# low-pass whose cut-off a slow triangle (two envelopes in the patch) sweeps without pause
# through the whole range, up in ten seconds and down in ten (bench/patches/triangle-sweep.txt).
# csound's renditions (bench/compare/*.csd) do every module's work at audio rate where the patch
# moves it, envelopes and cut-offs included (bqrez takes an audio-rate cut-off), and restart
# each envelope where the patch does: never less work than the patch. Each file's first lines
# say what it does. sox cannot move a cut-off, so its renditions of (b), (d) and (h) filter at
# a set one, and it stands in the table as the tool a user would reach for first.
# For (a) it also times sine_floor, a loop that only steps a phase, reads a table and writes.
# The engine and the floor write alike, so that only their loops differ: the same bytes (header
# and samples) in writes of the same size (a smaller write costs the kernel more time a byte),
# each into a fresh file in the same folder after the previous render's file is removed, and
# each started by the same timed() with the same redirections.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
reps=${1:-5}

need=()
command -v sox >/dev/null || need+=(sox)
command -v csound >/dev/null || need+=(csound)
if ((${#need[@]})); then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# A tree of its own with the release build's flags, holding only the two programs timed here.
build=build/compare
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target cvnvse sine_floor >/dev/null
engine=$root/$build/bin/cvnvse
floor=$root/$build/bin/sine_floor
scratch=$(mktemp -d /var/tmp/corvane-compare.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
samples=26460000

# The engine's descriptions: the same modules as the peers' renders.
describe() {
  case $1 in
    a) printf '%s\r\n2\r\n1 1 1\r\n16 0 a.wav\r\n1 6900 1 0 1 0 1 6000 1 0\r\n0 0 0 1 0 1 0 1 0 1 0\r\n' "$samples" ;;
    b) printf '%s\r\n4\r\n1 0 1\r\n7 3 2500 11500 250 8000 600 3500 1800 0 0 0 0 0 0 0 0 0 0\r\n5\r\n16 0 b.wav\r\n' "$samples"
       printf '1 4500 1 0 1 0 1 6000 1 0\r\n1 0 1 0 1 0 1 0 1 0\r\n0 0 0 0 1 0 1 0 1 0 1 9500\r\n0 2 0 1 0 1 0 1 0 1 0\r\n' ;;
    c) sed -e "1s/.*/$samples/" -e 's|^16 0 /dev/null|16 0 c-1.wav|' -e 's|^16 1 /dev/null|16 0 c-2.wav|' \
         "$root/bench/patches/dense.txt" ;;
    d | e | f | g | h) sed -e "1s/.*/$samples/" -e "s|^16 0 /dev/null|16 0 $1.wav|" "$root/bench/patches/$(csd_of "$1").txt" ;;
  esac
}

# One timed render: prints the seconds it took.
timed() {
  local start=$EPOCHREALTIME
  "$@" </dev/null >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  local end=$EPOCHREALTIME
  echo "$end $start" | awk '{ printf "%.4f\n", $1 - $2 }'
}

csd_of() {
  case $1 in a) echo sine ;; b) echo sweep ;; c) echo dense ;; d) echo self-sweep ;; e) echo mixed-group ;; f) echo silent-ring ;;
    g) echo series ;; h) echo triangle-sweep ;; esac
}

render() {  # render PATCH TOOL
  local patch=$1 tool=$2 csd
  cd "$scratch"
  rm -f ./*.wav
  csd=$(csd_of "$patch")
  case $tool in
    engine) describe "$patch" >'~cvn0001.tmp'
            CORVANE_SPEAKER=off timed "$engine" ;;
    floor) timed "$floor" a.wav "$samples" ;;
    sox)
      case $patch in
        a) timed sox -D -r 44100 -c 1 -n -b 16 a.wav synth 600 sine 440 ;;
        b) timed sox -D -r 44100 -c 1 -n -b 16 b.wav synth 600 sawtooth 110 lowpass 1200 4q ;;
        c) timed sox -D -r 44100 -c 3 -n -b 16 -c 1 c-1.wav synth 600 sawtooth 110 square 110.7 sine 0.3 \
             remix - lowpass 1200 4q lowpass 2400 6q ;;
        d) timed sox -D -r 44100 -c 1 -n -b 16 d.wav synth 600 sawtooth 110 lowpass 1200 4q ;;
        e) timed sox -D -r 44100 -c 3 -n -b 16 -c 1 e.wav synth 600 sawtooth 110 square 150 sine 8 \
             remix - lowpass 1200 3q lowpass 2400 8q ;;
        f) timed sox -D -r 44100 -c 1 -n -b 16 f.wav synth 600 sine 0 vol 0 lowpass 300 2q lowpass 450 2q \
             lowpass 680 3q lowpass 1000 3q lowpass 1500 4q lowpass 2300 4q lowpass 3400 5q \
             lowpass 5100 6q lowpass 7700 8q ;;
        g) timed sox -D -r 44100 -c 1 -n -b 16 g.wav synth 600 sawtooth 110 lowpass 1480 2q lowpass 1230 2.2q \
             lowpass 1030 2.5q lowpass 860 2.9q lowpass 710 3.3q lowpass 590 4q lowpass 490 5q \
             lowpass 410 6.7q ;;
        h) timed sox -D -r 44100 -c 1 -n -b 16 h.wav synth 600 sawtooth 110 lowpass 1200 2.4q ;;
      esac ;;
    csound1 | csound32)
      timed csound -d -m0 -W -s --ksmps="${tool#csound}" -o "$patch.wav" "$root/bench/compare/$csd.csd" ;;
  esac
  cd "$root"
}

peers_for() { [ "$1" = a ] && echo "floor sox csound1 csound32" || echo "sox csound1 csound32"; }

# Each peer's render runs right after one of the engine's, and the ratio is taken within that
# pair: on a shared machine the speed drifts from one minute to the next, and a pair sees the
# same machine where two separate medians may not.
results=$root/$build/times.txt  # kept, so the table can be looked at again: patch tool seconds round
: >"$results"
for ((r = 1; r <= reps; r++)); do
  for patch in a b c d e f g h; do
    for peer in $(peers_for "$patch"); do
      for tool in engine "$peer"; do
        seconds=$(render "$patch" "$tool")
        [ -n "$seconds" ] || exit 1
        echo "$patch $tool $seconds $r-$peer" >>"$results"
      done
    done
  done
done

echo "Ten minutes of audio (26460000 samples, 44100 Hz, 16-bit mono WAV); medians of $reps runs,"
echo "each peer's run paired with one of the engine's"
echo "$(date -u +%Y-%m-%d), $(uname -m), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) CPUs"
echo
awk -v n="$samples" '
  function median(values, m,   i, j, tmp) {
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (values[j] < values[i]) { tmp = values[i]; values[i] = values[j]; values[j] = tmp }
    return m % 2 ? values[(m + 1) / 2] : (values[m / 2] + values[m / 2 + 1]) / 2
  }
  {
    p = $1; tool = $2
    t[p, tool, ++c[p, tool]] = $3
    if (!((p, tool) in seen)) { seen[p, tool]; order[++k] = p " " tool }
    if (tool == "engine") engineOf[$4] = $3
    else { ratio[p, tool, ++rc[p, tool]] = $3 / engineOf[$4] }
  }
  function timeMedian(p, tool,   v, i) { for (i = 1; i <= c[p, tool]; i++) v[i] = t[p, tool, i]; return median(v, c[p, tool]) }
  function ratioMedian(p, tool,   v, i) { for (i = 1; i <= rc[p, tool]; i++) v[i] = ratio[p, tool, i]; return median(v, rc[p, tool]) }
  END {
    name["a"] = "(a) sine 440 Hz"; name["b"] = "(b) saw through swept low-pass"; name["c"] = "(c) dense ten modules"
    name["d"] = "(d) saw, self-triggered sweep"; name["e"] = "(e) mixed feedback group"; name["f"] = "(f) silent filter ring"
    name["g"] = "(g) eight filters in series"; name["h"] = "(h) triangle-swept low-pass"
    label["engine"] = "cvnvse"; label["floor"] = "sine_floor"; label["sox"] = "sox"
    label["csound1"] = "csound ksmps=1"; label["csound32"] = "csound ksmps=32"
    printf "| %-30s | %-15s | %9s | %12s | %17s |\n", "patch", "renderer", "median s", "Msamples/s", "its time / cvnvse"
    printf "|%s|%s|%s|%s|%s|\n", "--------------------------------", "-----------------", "----------:", "-------------:", "------------------:"
    for (i = 1; i <= k; i++) {
      split(order[i], pt, " "); p = pt[1]; tool = pt[2]
      m = timeMedian(p, tool)
      shown = tool == "engine" ? "" : sprintf("%.2f", ratioMedian(p, tool))
      printf "| %-30s | %-15s | %9.3f | %12.1f | %17s |\n", name[p], label[tool], m, n / m / 1e6, shown
    }
    print ""
    split("a b c d e f g h", patches, " ")
    for (i = 1; i <= 8; i++) {
      p = patches[i]; best = ""
      split("sox csound1 csound32", peers, " ")
      for (j = 1; j <= 3; j++) if (best == "" || ratioMedian(p, peers[j]) < ratioMedian(p, best)) best = peers[j]
      r = ratioMedian(p, best)
      printf "%s: the fastest peer, %s, takes %.2f times the engine'"'"'s time (target 1.5): %s\n", \
        name[p], label[best], r, (r >= 1.5 ? "met" : "NOT met")
      speed = n / timeMedian(p, "engine") / 1e6
      printf "%s: the engine renders %.1f M samples/s (target at least 15): %s\n", name[p], speed, (speed >= 15 ? "met" : "NOT met")
    }
    r = 1 / ratioMedian("a", "floor")
    printf "(a) sine 440 Hz: the engine takes %.2f times the floor'"'"'s time (target at most 1.2): %s\n", \
      r, (r <= 1.2 ? "met" : "NOT met")
  }' "$results"
