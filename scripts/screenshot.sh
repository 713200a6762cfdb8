#!/usr/bin/env bash
# Takes the README's pictures of the editor under a virtual X server, at scale 1 and at scale 2
# (name@2x.png): the main window with an example project after a preview (at its default size
# and twice that), the validation report, the About window, the help window, the scope, the
# oscillator's dialog live with the scope beside it, a File dump's waveform and the render
# window after a render. Needs xvfb, xdotool and imagemagick: scripts/screenshot.sh [build-dir] [out-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-docs}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-shot.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

shoot_at_scale() {
  local scale=$1 suffix=$2
  export HOME=$scratch/home$scale XDG_CONFIG_HOME=$scratch/home$scale/.config
  export XDG_RUNTIME_DIR=$scratch/run$scale QT_SCALE_FACTOR=$scale CORVANE_SPEAKER=off
  mkdir -p "$XDG_CONFIG_HOME/corvane" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf '[Corvane]\nWindowXPosition=0\nWindowYPosition=0\nSampleFileDirectory=%s\n' \
    "$scratch/samples$scale" >"$XDG_CONFIG_HOME/corvane/CORVEDIT.INI"
  xvfb-run -a -s "-screen 0 $((1024 * scale))x$((768 * scale))x24" bash -c '
    set -u
    bin=$1 project=$2 out=$3 suffix=$4 scale=$5
    # The first visible editor window whose caption matches, waited for.
    window() {
      for _ in $(seq 100); do
        for w in $(xdotool search --onlyvisible --class CORVEDIT 2>/dev/null); do
          xdotool getwindowname "$w" 2>/dev/null | grep -qE "$1" && { echo "$w"; return 0; }
        done
        sleep 0.1
      done
      echo "no window like $1" >&2; return 1
    }
    shoot() { sleep 0.5; import -window "$1" "$out/$2$suffix.png"; echo "Wrote $out/$2$suffix.png"; }
    # From the home folder, which the status line shows as ~.
    cp "$project" "$HOME/" && project=$HOME/$(basename "$project")
    "$bin/CORVEDIT" "$project" & editor=$!
    sleep 2; xdotool key Return
    main=$(window "^Corvane - ")
    # A preview first (Space), so that the bar shows what it says of the sound.
    xdotool windowfocus --sync "$main" sleep 0.2 key space sleep 1.5
    shoot "$main" editor
    # Twice as large, the grid drawn at the new size; then back for the rest.
    size=$(xdotool getwindowgeometry --shell "$main" | grep -E "^(WIDTH|HEIGHT)=")
    width=$(echo "$size" | sed -n "s/WIDTH=//p") height=$(echo "$size" | sed -n "s/HEIGHT=//p")
    xdotool windowsize --sync "$main" $((width * 2)) $((height * 2))
    shoot "$main" editor-large
    xdotool windowsize --sync "$main" "$width" "$height"
    xdotool windowfocus --sync "$main" key alt+g sleep 0.3 key v
    shoot "$(window "^Validation report$")" validation
    xdotool key Escape
    xdotool windowfocus --sync "$main" key alt+h sleep 0.3 key a
    shoot "$(window "^About Corvane$")" about
    xdotool key Escape
    xdotool windowfocus --sync "$main" key alt+h sleep 0.3 key c
    help=$(window "Help")
    shoot "$help" help
    xdotool windowclose "$help" 2>/dev/null || xdotool key --window "$help" Escape
    # The scope on three modules (Show in scope from each one'"'"'s pop-up menu), then a preview
    # (Space) and the File dump'"'"'s dialog with its waveform (Expand).
    xdotool windowfocus --sync "$main" sleep 0.2 key Return sleep 0.4 key s
    scope=$(window "^Scope$")
    xdotool windowfocus --sync "$main" sleep 0.2 key Right sleep 0.2 key Return sleep 0.4 key s
    xdotool windowfocus --sync "$main" sleep 0.2 key Left sleep 0.1 key Down sleep 0.2 key Return \
      sleep 0.4 key s
    shoot "$scope" scope
    # The oscillator'"'"'s dialog (Expand) beside the scope, its Frequency slider moved up an
    # octave by twelve clicks in its trough: the scope follows before OK. Then Cancel.
    xdotool windowmove --sync "$scope" $((420 * scale)) 0
    xdotool windowfocus --sync "$main" sleep 0.2 key Up sleep 0.2 key Return sleep 0.4 key e
    dialog=$(window "^Oscillator$")
    for _ in $(seq 12); do
      xdotool mousemove --window "$dialog" $((280 * scale)) $((104 * scale)) click 1 sleep 0.05
    done
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$scope" | sed "s/^/SCOPE_/")"
    import -window root -crop "$((SCOPE_X + SCOPE_WIDTH))x$((SCOPE_Y + SCOPE_HEIGHT > 400 * scale ? SCOPE_Y + SCOPE_HEIGHT : 400 * scale))+0+0" \
      +repage "$out/live-dialog$suffix.png"
    echo "Wrote $out/live-dialog$suffix.png"
    xdotool windowfocus --sync "$dialog" key Escape
    xdotool windowclose "$scope" 2>/dev/null || true
    xdotool windowfocus --sync "$main" sleep 0.2 key space sleep 1.5 key space
    xdotool windowfocus --sync "$main" sleep 0.2 key Up sleep 0.1 key Right sleep 0.1 key Right \
      sleep 0.2 key Return sleep 0.4 key e
    dump=$(window "^File dump$")
    shoot "$dump" filedump-waveform
    xdotool key --window "$dump" Escape
    xdotool windowfocus --sync "$main" key alt+g sleep 0.3 key s
    window "^Generate sample file$" >/dev/null
    xdotool key Return
    shoot "$(window "^Generating sample file - ")" render-window
    kill "$editor"' _ "$PWD/$build/bin" "$PWD/examples/bass-sweep.CVN" "$PWD/$out" "$suffix" "$scale"
}

shoot_at_scale 1 ""
shoot_at_scale 2 "@2x"
