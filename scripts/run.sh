#!/usr/bin/env bash
# The main job: installs what building and running needs, builds the pack tool, runpack and the
# player KVEEngine with the engine libraries they link and nothing else (a release build in
# build/run), and shows with them what the engine does today: it makes a pack from the demo folder,
# lists it, verifies it deeply and reads one file back through the engine's pack reader, then packs
# the demo game and plays it headless with KVEEngine for 100 frames, saving the last one as a picture.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
bash scripts/setup.sh run

build=build/run
log="$build/build.log"
echo "Building the pack tool, runpack and the player KVEEngine (release build in $build; the compiler's output goes to $log)..."
mkdir -p "$build"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF &&
       cmake --build "$build" -j "$(nproc)" --target ypktool runpack KVEEngine; } > "$log" 2>&1; then
  tail -n 20 "$log"
  echo "run: the build failed; its whole output is in $log" >&2
  exit 1
fi
ypktool="$build/tools/ypktool/ypktool"
runpack="$build/tools/runpack/runpack"
player="$build/Player/KVEEngine"
pack="$build/demo.ypk"
game="$build/DemoGame.ypk"

cat <<TEXT

Velmora is the engine of a real-time 3D player: games reach the player as .ypk packs (archives of
their scripts, scenes, textures and sounds). KVEEngine is the player: it runs a pack in a window,
or headless without a display. ypktool makes and reads packs with the engine's own pack reader,
and links only the engine's core; runpack, a developer's tool, runs the game of a pack without a
window and counts the script calls. These explain the three programs:
    $player --help
    $ypktool help
    $runpack --help
and "bash scripts/test.sh" builds and runs all tests.

1. Pack the folder tests/data/demo into $pack:
TEXT
"$ypktool" create "$pack" tests/data/demo
cat <<TEXT

2. List the pack. size: bytes of the content; stored: bytes in the pack (equal to size when the
   content is stored raw, because compressing did not make it smaller); crc-32: checked whenever
   an entry is read; flags 0004: the CRC-32 identifies the content, so the player may cache it.
TEXT
"$ypktool" list "$pack"
cat <<TEXT

3. Verify the pack deeply: header, directory, and every entry read back and decoded:
TEXT
"$ypktool" verify --deep "$pack"
cat <<TEXT

4. Read one file back out of the pack (Games/Demo.txt):
TEXT
"$ypktool" cat "$pack" Games/Demo.txt
cat <<TEXT

5. Pack the demo game (tests/data/DemoGame/Game: a game file, the AI models "Hero", "Director" and
   "Menu" with their Lua 5.0 compiled chunks, the menu's HUD template, and its scenes) into
   $game
   and play it with KVEEngine headless (no window: an off-screen surface on Mesa) for 100 frames,
   its work folder $build (-wd), saving the last frame as $build/demo-frame.png:
TEXT
"$ypktool" create "$game" tests/data/DemoGame/Game
rm -f "$build/KVEClient.log"
"$player" --headless 1 -wd "$top/$build/" --frames 100 --screenshot "$build/demo-frame.png" "$game"
cat <<TEXT

   The client's log, $build/KVEClient.log ('...' a message, '!!!' a warning, 'XXX' an error):
TEXT
cat "$build/KVEClient.log"
cat <<TEXT

   The last frame is in $build/demo-frame.png (any image viewer shows it): the menu on the left,
   the Stage's block beside it. To play the demo in a window on a desktop, where a click on a row
   of the menu's list takes you to that scene: $player -f 0 $game
TEXT
