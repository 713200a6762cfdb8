#!/usr/bin/env bash
# Exports the example instrument examples/instrument/SOFT_SAW from examples/instrument/soft-saw.CVN
# with the built cvnrender (the instrument test checks that the files are what it makes):
# scripts/make-example-instrument.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
"$build/bin/cvnrender" --instrument examples/instrument/SOFT_SAW --force --keys-step sixth \
  --low-key 36 --high-key 72 --length 0.1 examples/instrument/soft-saw.CVN
