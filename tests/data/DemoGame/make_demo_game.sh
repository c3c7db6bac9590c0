#!/bin/bash
# Rebuilds the demo game's folder (Game/ beside this script): its own files from MakeDemoGame
# (built with the tests), and the compiled chunks of "Hero", "Director", "Mover", "Tailor",
# "Pyrotechnist", "Herald", "Echo", "Listener", "Stagehand", "Cameraman", "Gaffer", "Puppeteer" and
# "Walker" copied from the Lua 5.0 test data.
# Usage: make_demo_game.sh PATH_TO_MakeDemoGame
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
writer=${1:?usage: make_demo_game.sh PATH_TO_MakeDemoGame}
game=$here/Game
rm -rf "$game"
mkdir -p "$game/Games" "$game/Resources/AIModels" "$game/Resources/Scripts" "$game/Scenes" \
    "$game/Resources/Meshes" "$game/Resources/Materials" "$game/Resources/Textures" \
    "$game/Resources/Skeletons" "$game/Resources/AnimClips" "$game/Resources/AnimBanks" "$game/Resources/Particles" \
    "$game/Models"
"$writer" "$game"
cp "$here"/../lua50/ai/Hero_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/app/Director_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/object1/Mover_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/shape1/Tailor_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/sfx1/Pyrotechnist_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/object2/*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/input/Listener_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/scene/Stagehand_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/camera/Cameraman_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/light/Gaffer_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/shape2/Puppeteer_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/walk/Walker_*.lub "$game/Resources/Scripts/"
echo "demo game written to $game"
