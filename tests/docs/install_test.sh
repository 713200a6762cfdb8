#!/usr/bin/env bash
# An install into a scratch prefix puts the pages where man looks and the completion where
# bash-completion looks under that prefix.
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null || { echo "FAIL: install"; exit 1; }
failed=0
for file in share/man/man1/cvnvse.1 share/man/man1/cvnrender.1 share/man/man1/CORVEDIT.1 \
  share/man/man5/corvane-description.5 share/bash-completion/completions/cvnrender; do
  [ -f "$prefix/$file" ] || { echo "FAIL: $file not installed"; failed=1; }
done
MANPATH=$prefix/share/man man -w cvnrender >/dev/null 2>&1 || { echo "FAIL: man cannot find cvnrender"; failed=1; }
exit $failed
