#!/usr/bin/env bash
# The bundle as installed: in lib/lv2 of the prefix (and ~/.lv2 per user), valid against LV2's
# own schemas, and described to hosts with the ports it has.
# Usage: bundle_test.sh BUILD_DIR
set -uo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$1" --prefix "$scratch/prefix" >/dev/null || { echo "FAIL: install"; exit 1; }
bundle=$scratch/prefix/lib/lv2/corvane.lv2
for file in manifest.ttl corvane.ttl corvane.so; do
  [ -f "$bundle/$file" ] || fail "$file not installed in lib/lv2/corvane.lv2"
done

report=$(lv2_validate "$bundle"/*.ttl 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "lv2_validate exited $status"
grep -q "Found 0 errors" <<<"$report" || fail "lv2_validate: $report"
if grep -qi "warn" <<<"$report"; then fail "lv2_validate warns: $report"; fi

info=$(LV2_PATH=$scratch/prefix/lib/lv2 lv2info urn:corvane:instrument 2>&1) ||
  fail "lv2info: $info"
grep -q "Name: *Corvane" <<<"$info" || fail "lv2info names no Corvane: $info"
# Each port: its symbol, then its name.
for port in "control:MIDI in" "notify:Notifications" "out_left:Out left" "out_right:Out right" \
  "gain:Gain" "reference:Reference key" "polyphony:Polyphony" "dump:File dump"; do
  symbol=${port%%:*} name=${port#*:}
  grep -A1 "Symbol: *$symbol\$" <<<"$info" | grep -q "Name: *$name\$" ||
    fail "lv2info lacks port $symbol ($name)"
done
LV2_PATH=$scratch/prefix/lib/lv2 lv2ls | grep -qx "urn:corvane:instrument" || fail "lv2ls lists no plug-in"

# Per user, into ~/.lv2, which is on every host's default search path.
HOME=$scratch/home cmake --install "$1" --component lv2-user >/dev/null || fail "per-user install"
[ -f "$scratch/home/.lv2/corvane.lv2/corvane.so" ] || fail "per-user install put nothing in ~/.lv2"
exit $failed
