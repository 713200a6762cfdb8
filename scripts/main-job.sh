#!/usr/bin/env bash
# Installs what is missing, builds, and renders the bundled example description to a WAV file
# in a scratch directory, with the real engine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh
bash scripts/build.sh release

scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-render.XXXXXX")
cp examples/filter-sweep.txt "$scratch/~cvn0001.tmp"
(cd "$scratch" && "$root/build/release/bin/cvnvse" </dev/null)
echo
echo "WAV file: $scratch/filter-sweep.wav"
