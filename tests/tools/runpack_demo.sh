#!/usr/bin/env bash
# runpack runs the demo game's pack without a window: the last line with the frames run, the script
# calls and the errors, the engine's log with --log, and the message and exit status of each
# start that cannot work. Usage: runpack_demo.sh RUNPACK DEMO_PACK YPKTOOL
set -euo pipefail
tool="$1"
pack="$2"
ypktool="$3"
work="$(mktemp -d /tmp/velmora-runpack-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# expect STATUS PATTERN COMMAND...: the command exits with STATUS and its output (both streams)
# matches the extended regular expression PATTERN.
expect() {
    local status="$1" pattern="$2" actual=0; shift 2
    "$@" > "$work/out" 2>&1 || actual=$?
    if [ "$actual" -ne "$status" ]; then echo "exit $actual instead of $status: $*"; cat "$work/out"; exit 1; fi
    if ! grep -Eq -- "$pattern" "$work/out"; then echo "no '$pattern' from: $*"; cat "$work/out"; exit 1; fi
}

# The demo game: the first frame runs Hero's onInit and enters idle, then Director's and Menu's
# onInit; each later one runs Hero's onEnterFrame and idle's onLoop, then Director's onEnterFrame
# (Menu has none). Entering idle and Hero's third onEnterFrame stop at table.insert, which the
# game's Lua does not have.
expect 0 "^runpack: $pack: 100 frames run, 301 scripts called, 2 errors\$" "$tool" "$pack"
if grep -q '^\.\.\. ' "$work/out"; then echo "messages printed without --log"; cat "$work/out"; exit 1; fi
expect 0 "^\.\.\. Registered AIModel 'Hero'\$" "$tool" --log --frames 3 "$pack"
expect 0 "^runpack: $pack: 3 frames run, 10 scripts called, 1 error\$" "$tool" --log --frames 3 "$pack"
# Director's lines, and the application package's own, in the log (tests/data/lua50/app).
expect 0 "^\.\.\. Changing current user scene to : 'Stage'\$" "$tool" --log --frames 3 "$pack"
expect 0 "^\.\.\. Director: moved true to Stage, spawn tagged false\$" "$tool" --log --frames 3 "$pack"
expect 0 '^\.\.\. KVEKernel initialized' "$tool" --log --frames 1 "$pack"
# Menu instances its HUD and fills its list (tests/data/lua50/menu).
expect 0 "^\.\.\. Menu: made true, items 5\$" "$tool" --log --frames 1 "$pack"

# Starts that cannot work.
expect 1 "runpack: '$work/missing.ypk': no such file" "$tool" "$work/missing.ypk"
expect 1 "runpack: '$work': it is a folder" "$tool" "$work"
head -c 300 /dev/zero > "$work/zeros.ypk"
expect 1 "runpack: '$work/zeros.ypk': the pack reader refuses it \('ypktool verify' says why\)" "$tool" "$work/zeros.ypk"
mkdir -p "$work/nogame/Scenes" "$work/broken/Games"
printf 'scene' > "$work/nogame/Scenes/Arena.scn"
"$ypktool" create "$work/nogame.ypk" "$work/nogame" > /dev/null
expect 1 "runpack: '$work/nogame.ypk': it holds no game file \(Games/\*\.gam\)" "$tool" "$work/nogame.ypk"
printf 'not a game file' > "$work/broken/Games/Broken.gam"
"$ypktool" create "$work/broken.ypk" "$work/broken" > /dev/null
expect 1 "runpack: '$work/broken.ypk': its game 'Broken' does not load" "$tool" "$work/broken.ypk"

# Wrong command lines.
expect 2 'runpack: no pack given' "$tool"
expect 2 'runpack: --frames needs a number of 1 or more' "$tool" --frames 0 "$pack"
expect 2 'runpack: too many arguments' "$tool" "$pack" "$pack"
expect 2 "runpack: no option '--fast'" "$tool" --fast "$pack"
expect 0 'Exit status' "$tool" --help
echo "runpack passed"
