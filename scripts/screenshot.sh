#!/usr/bin/env bash
# Takes the README's picture of the editor: CORVEDIT with an example project, under a virtual
# X server. Needs xvfb, xdotool and imagemagick: scripts/screenshot.sh [build-dir] [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-docs/editor.png}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-shot.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME/corvane"
printf '[Corvane]\nWindowXPosition=0\nWindowYPosition=0\n' >"$XDG_CONFIG_HOME/corvane/CORVEDIT.INI"
xvfb-run -a -s "-screen 0 640x400x24" bash -c '
  "$1" "$2" & editor=$!
  sleep 2; xdotool key Return; sleep 1
  import -window root -crop 400x188+0+0 +repage "$3"
  kill "$editor"' _ "$PWD/$build/bin/CORVEDIT" "$PWD/examples/bass-sweep.CVN" "$PWD/$out"
echo "Wrote $out"
