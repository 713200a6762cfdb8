#!/usr/bin/env bash
# Checks that the editor's folders are its libraries: every source in a folder is built by that
# folder's CMakeLists.txt, the model stays standard C++ that never reaches the engine or Qt, and
# includes of the project's headers name their folder.
set -euo pipefail
cd "$(dirname "$0")/.."

problems=0
problem() {
  echo "layout: $*" >&2
  problems=$((problems + 1))
}

for folder in editor/*/; do
  folder=${folder%/}
  [ -f "$folder/CMakeLists.txt" ] || continue
  for source in "$folder"/*.cpp; do
    [ -e "$source" ] || continue
    name=${source##*/}
    grep -qE "(^|[[:space:]/])${name//./\\.}([[:space:]]|\)|$)" "$folder/CMakeLists.txt" ||
      problem "$source is not built by $folder/CMakeLists.txt"
  done
done

# The model: the standard library and its own headers only.
while IFS= read -r line; do
  problem "editor/model reaches beyond the standard library: $line"
done < <(grep -nE '^#include (<Q|"(engine|platform)/|"editor/[^m])' editor/model/*.h editor/model/*.cpp || true)

# Every quoted include in the editor names its folder ("editor/model/patch.h",
# "engine/memory_render.h"); only a test's moc output is named by itself.
while IFS= read -r line; do
  problem "an include that does not name its folder: $line"
done < <(grep -nE '^#include "[^"/]+"' -r editor --include='*.cpp' --include='*.h' |
  grep -vE '\.moc"' || true)

if ((problems > 0)); then
  echo "$problems layout problem(s); see the Layout section of README.md." >&2
  exit 1
fi
echo "Layout: every editor folder is its library."
