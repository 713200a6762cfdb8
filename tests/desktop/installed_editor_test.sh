#!/usr/bin/env bash
# The installed editor as a new user meets it: installed into a scratch prefix, started from
# another folder with fresh settings and home, driven with keys on a virtual X server. It
# records its own folder, makes a patch (oscillator into File dump), generates 1 s in the
# render window, and the file lands in the music folder's Corvane with nothing left anywhere
# else. Then a sample folder that cannot exist ends in the render window as a failure.
# Usage: installed_editor_test.sh BUILD_DIR   (run under xvfb-run; needs xdotool)
set -uo pipefail
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-installed.XXXXXX")
editor_pid=
cleanup() {
  [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: install"; exit 1; }
(cd "$prefix" && find . | sort) >"$scratch/installed.txt"
[ "$("$prefix/bin/CORVEDIT" --version)" = "$("$prefix/bin/cvnvse" --version | sed 's/^cvnvse/CORVEDIT/')" ] ||
  fail "CORVEDIT and cvnvse show different versions"

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_RUNTIME_DIR=$scratch/run
export CORVANE_SPEAKER=off
# The test judges what the editor writes, not what the desktop around it does: with no session
# bus named, a desktop with dbus-x11 starts one for the editor, which keeps its address under
# ~/.dbus. A bus address of the test's own that nothing answers keeps that out.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/no-session-bus
unset XDG_STATE_HOME CORVANE_PLAYER
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$scratch/work"
chmod 700 "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_HOME/corvane/CORVEDIT.INI

# Waits up to 20 s for a visible window of the editor whose caption matches $1; prints its id.
window() {
  local n id
  for ((n = 0; n < 200; n++)); do
    id=$(xdotool search --onlyvisible --class CORVEDIT 2>/dev/null | while read -r w; do
      xdotool getwindowname "$w" 2>/dev/null | grep -qE "$1" && echo "$w"; done | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Starts the editor, makes the patch and generates one second; leaves the render window up.
# With "offered", the copy a stopped editor kept is offered first, and declined.
make_and_generate() {
  (cd "$scratch/work" && exec "$prefix/bin/CORVEDIT") >"$scratch/editor.log" 2>&1 &
  editor_pid=$!
  window 'CORVEDIT|^$' >/dev/null || window '.' >/dev/null || { fail "no splash"; return 1; }
  sleep 0.5
  xdotool key Return
  if [ "${1:-}" = offered ]; then
    window '^Corvane$' >/dev/null || { fail "the recovery copy was not offered"; return 1; }
    sleep 0.3
    xdotool key Return
  fi
  local main
  main=$(window '^Corvane - ') || { fail "no main window"; return 1; }
  sleep 0.3
  # By keyboard, which does not depend on where the grid is drawn: the grid's first cell has
  # the keyboard from the start, Enter opens a cell's menu, C connects the module to the one
  # Enter is pressed on.
  xdotool windowfocus --sync "$main" sleep 0.3 key Return sleep 0.5 key o sleep 0.3
  xdotool key Right sleep 0.3 key Return sleep 0.5 key d sleep 0.3
  xdotool key Left sleep 0.3 key c sleep 0.3 key Right sleep 0.3 key Return
  window '^Make connection$' >/dev/null || { fail "no connection dialog"; return 1; }
  xdotool key Return
  sleep 0.3
  xdotool windowfocus --sync "$main" key alt+g sleep 0.3 key s
  window '^Generate sample file$' >/dev/null || { fail "no Generate dialog"; return 1; }
  xdotool type 1
  xdotool key Return
}

finish_editor() {
  kill "$editor_pid" 2>/dev/null
  wait "$editor_pid" 2>/dev/null
  editor_pid=
}

# 1. A first start and a render that works.
if make_and_generate; then
  window '^Generating sample file - finished$' >/dev/null ||
    fail "the render window did not finish: $(xdotool search --onlyvisible --class CORVEDIT getwindowname %@ 2>/dev/null | tr '\n' '|')"
  sample=$HOME/Music/Corvane/SOUND.WAV
  [ "$(stat -c %s "$sample" 2>/dev/null)" = $((44 + 2 * 44100)) ] || fail "no 1 s $sample"
  grep -qx "InstallationDirectory=$prefix/bin" "$settings" || fail "settings: $(cat "$settings")"
  grep -qx "SampleFileDirectory=$HOME/Music/Corvane" "$settings" || fail "settings: $(cat "$settings")"
fi
finish_editor
# Stopped (SIGTERM) with its patch unsaved, the editor kept it in its state folder.
recovered=$HOME/.local/state/corvane/untitled.recovered.CVN
[ -s "$recovered" ] || fail "no recovery copy of the unsaved patch"
grep -qx "RecoveryFile=$recovered" "$settings" || fail "settings: $(cat "$settings")"
# Nothing but the settings, that copy and the sample file in the home folder, nothing in the
# folder the editor started in, no render folder left, and the installation as it was installed.
stray=$(cd "$HOME" && find . -type f ! -path ./.config/corvane/CORVEDIT.INI ! -path ./Music/Corvane/SOUND.WAV ! -path ./.local/state/corvane/untitled.recovered.CVN)
[ -z "$stray" ] || fail "stray files in the home folder: $stray"
[ -z "$(ls -A "$scratch/work")" ] || fail "stray files where the editor started: $(ls -A "$scratch/work")"
[ -z "$(find "$XDG_RUNTIME_DIR" -name 'corvane-*')" ] || fail "a render folder was left behind"
(cd "$prefix" && find . | sort) | diff "$scratch/installed.txt" - >/dev/null ||
  fail "the installation changed: $( (cd "$prefix" && find . | sort) | diff "$scratch/installed.txt" -)"

# 2. A sample folder that cannot exist (under a plain file): the render window says it failed.
touch "$scratch/blocker"
sed -i "s|^SampleFileDirectory=.*|SampleFileDirectory=$scratch/blocker/samples|" "$settings"
if make_and_generate offered; then
  window '^Generating sample file - failed$' >/dev/null || fail "the failed render is not shown"
fi
finish_editor
[ -z "$(find "$XDG_RUNTIME_DIR" -name 'corvane-*')" ] || fail "a failed render left its folder"
[ -z "$(ls -A "$scratch/work")" ] || fail "stray files where the editor started"
exit $failed
