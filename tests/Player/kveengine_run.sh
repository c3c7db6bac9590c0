#!/usr/bin/env bash
# KVEEngine as a user starts it: its help text against the golden file, a start without any pack,
# the demo game run headless without a display for 100 frames with a screenshot read back by
# ImageMagick, and the client's entries in its dynamic symbol table.
# Usage: kveengine_run.sh KVEENGINE DEMO_PACK HELP_GOLDEN
set -euo pipefail
player="$1"
pack="$2"
golden="$3"
work="$(mktemp -d /tmp/velmora-kveengine-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# Nothing of the user's: no display, and the player's data folder inside the test's folder.
unset DISPLAY WAYLAND_DISPLAY
export XDG_DATA_HOME="$work/data" HOME="$work/home"

fail() { echo "$1"; [ -f "$work/out" ] && cat "$work/out"; exit 1; }

"$player" --help > "$work/help.txt" || fail "--help did not exit 0"
cmp "$work/help.txt" "$golden" || { diff "$golden" "$work/help.txt" || true; fail "the help text differs"; }
status=0
"$player" -w 800 > "$work/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "no pack: exit $status instead of 1"
grep -qx 'cant find data Pack' "$work/out" || fail "no pack: no 'cant find data Pack'"

mkdir -p "$work/run"
"$player" -wd "$work/run/" -w 320 -h 200 --frames 100 --screenshot "$work/shot.png" "$pack" > "$work/out" 2>&1 ||
    fail "the demo game did not run"
grep -q 'running headless' "$work/out" || fail "no line saying the run is headless"
grep -qx "Data Pack : file://$pack" "$work/out" || fail "no data pack line"
grep -q "Registered AIModel 'Hero'" "$work/run/KVEClient.log" || fail "the game's lines are not in the log"
[ "$(identify -format '%w %h %m' "$work/shot.png")" = "320 200 PNG" ] || fail "the screenshot is not a 320 x 200 PNG"

symbols="$(nm -D --defined-only "$player")"
for entry in KVEClient_Init KVEClient_RunOneFrame KVEClient_Shutdown KVEClient_SetPixelMapPixels \
             KVEClient_Linux_OnEvent KVEClient_Linux_SaveScreenshot RegisterAIEngineAPICallbacks; do
    grep -qE "^[0-9a-f]+ T ${entry}\$" <<<"$symbols" || fail "$player does not export $entry"
done
echo "KVEEngine passed"
