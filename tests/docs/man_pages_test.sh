#!/usr/bin/env bash
# Every option a program's --help names is in its manual page and the other way round, every
# page renders without a warning, and the editor's page shows the one argument it takes.
# Usage: man_pages_test.sh MAN_DIR CVNVSE CVNRENDER EDITOR_MAIN_CPP [CORVEDIT]
set -uo pipefail
man_dir=$1 cvnvse=$2 cvnrender=$3 editor_main=$4 editor=${5:-}
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Long options as written in roff (\-\-name) or plain text (--name).
page_options() { sed 's/\\-/-/g' "$1" | grep -o -- '--[a-z][a-z-]*' | sort -u; }
help_options() { "$1" --help | grep -o -- '--[a-z][a-z-]*' | sort -u; }

for program in "$cvnvse" "$cvnrender" $editor; do
  name=$(basename "$program")
  page=$man_dir/$name.1
  [ -f "$page" ] || { fail "no page $page"; continue; }
  from_help=$(help_options "$program") || fail "$name --help failed"
  from_page=$(page_options "$page")
  [ -n "$from_help" ] || fail "$name --help names no option"
  if [ "$from_help" != "$from_page" ]; then
    fail "$name: options differ between --help (<) and $page (>):"
    diff <(echo "$from_help") <(echo "$from_page")
  fi
  # A page's version is the program's.
  version=$("$program" --version | awk '{print $2}')
  grep -q "^\.TH .*\"Corvane $version\"" "$page" || fail "$page does not carry version $version"
done

# Beside --help and --version, the editor takes a project to open.
grep -q 'arguments.at(1)' "$editor_main" || fail "$editor_main no longer opens its first argument"
grep -A3 '^\.SH SYNOPSIS' "$man_dir/CORVEDIT.1" | grep -q '^\.RI \[ PROJECT\.CVN \]$' ||
  fail "CORVEDIT.1 does not show the optional project argument"
# The three programs carry one version.
if [ -n "$editor" ]; then
  versions=$(for p in "$cvnvse" "$cvnrender" "$editor"; do "$p" --version | awk '{print $2}'; done | sort -u)
  [ "$(echo "$versions" | wc -l)" = 1 ] || fail "the programs' versions differ: $versions"
fi

for page in "$man_dir"/*.[15]; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
  grep -q '@[A-Z_]*@' "$page" && fail "$page holds an unreplaced @VARIABLE@"
done
exit $failed
