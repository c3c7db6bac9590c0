#!/usr/bin/env bash
# KVEEngine full screen, as the desktop entry starts it (no size asked) and asked for a size the
# virtual X screen it is run on does not have (800 x 600): the last frame saved is the game's frame
# at the screen's size, with the menu's top in its upper left corner (a frame drawn at a smaller
# size, in the screen's lower left corner, leaves the top rows one flat colour).
# Usage: tests/support/with-xvfb.sh WIDTHxHEIGHTx24 kveengine_fullscreen.sh KVEENGINE DEMO_PACK WIDTH HEIGHT
set -euo pipefail
player="$1"
pack="$2"
width="$3"
height="$4"
work="$(mktemp -d /tmp/velmora-fullscreen-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" HOME="$work/home"
unset WAYLAND_DISPLAY

fail() { echo "$1"; cat "$work/out"; exit 1; }

for size in "" "-fw 800 -fh 600"; do
    # shellcheck disable=SC2086
    "$player" -wd "$work/run/" --headless 0 $size --frames 100 --screenshot "$work/shot.png" "$pack" > "$work/out" 2>&1 ||
        fail "the full-screen run ($size) failed"
    [ "$(identify -format '%w %h' "$work/shot.png")" = "$width $height" ] ||
        fail "the screenshot ($size) is not $width x $height"
    colours="$(convert "$work/shot.png" -crop "$((width / 2))x$((height / 8))+0+0" -format '%k' info:)"
    [ "$colours" -gt 1 ] || fail "the top rows ($size) are one colour: the frame was drawn smaller than the screen"
done
echo "KVEEngine full screen passed"
