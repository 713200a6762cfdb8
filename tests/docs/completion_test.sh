#!/usr/bin/env bash
# cvnrender's completion, called as bash calls it, in a folder of projects, other files and
# folders; and its options are exactly those of cvnrender --help.
# Usage: completion_test.sh COMPLETION_SCRIPT CVNRENDER
set -uo pipefail
script=$1 cvnrender=$2
# shellcheck source=/dev/null
source "$script"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir songs
touch A.CVN b.cvn notes.txt cvnvse songs/C.CVN
failed=0

# complete LINE... : COMPREPLY, sorted, one a line, for the command line whose last word is
# being completed.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  _cvnrender cvnrender "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  if [ "$got" != "$(printf '%b' "$want" | sort)" ]; then
    echo "FAIL: completing '$*': got [$got], want [$(printf '%b' "$want")]"
    failed=1
  fi
}

expect '--unit' cvnrender --un
expect '--validate\n--version' cvnrender --v
expect 'seconds\nsamples' cvnrender --unit ''
expect 'samples' cvnrender --unit sa
expect 'songs' cvnrender --output-dir ''
expect 'A.CVN\nb.cvn\ncvnvse\nnotes.txt\nsongs' cvnrender --engine ''
expect 'cvnvse' cvnrender --engine cv
expect 'A.CVN\nb.cvn\nsongs' cvnrender --length 2 ''
expect 'songs/C.CVN' cvnrender songs/
expect '' cvnrender --length ''
expect '' cvnrender --key ''
expect 'sixth\nsemitone' cvnrender --keys-step s
expect 'songs' cvnrender --instrument ''
expect '' cvnrender --dump ''
# After "--" every word is a project, even one that starts like an option.
touch -- --odd.CVN
expect '--odd.CVN' cvnrender -- --o

options=$(complete_words cvnrender --)
from_help=$("$cvnrender" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
if [ "$options" != "$from_help" ]; then
  echo "FAIL: the completion's options differ from cvnrender --help (<):"
  diff <(echo "$from_help") <(echo "$options")
  failed=1
fi
exit $failed
