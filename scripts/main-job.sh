#!/usr/bin/env bash
# Installs what is missing, builds, and renders a bundled example project to a WAV file in a
# scratch directory with cvnrender and the real engine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
bash scripts/build.sh release

scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-render.XXXXXX")
build/release/bin/cvnrender --output-dir "$scratch" examples/bass-sweep.CVN </dev/null
