#!/usr/bin/env bash
# Checks that every C++ source of the checkout (added or not) is as .clang-format lays it out:
# scripts/check-format.sh [--fix] (outside a git checkout, every C++ source under the tree).
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Files not yet added count too, so that a new source is checked before its first commit.
  mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
else
  mapfile -t files < <(find engine platform editor tests bench fuzz -name '*.cpp' -o -name '*.h')
fi
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/corvane-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/corvane-format.$$ | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  rm -f /tmp/corvane-format.$$
  echo "Run scripts/check-format.sh --fix, then commit the result." >&2
  exit 1
fi
rm -f /tmp/corvane-format.$$
echo "Formatting: ${#files[@]} files as .clang-format lays them out."
