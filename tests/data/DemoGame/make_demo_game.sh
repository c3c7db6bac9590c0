#!/bin/bash
# Rebuilds the demo game's folder (Game/ beside this script): its own files from MakeDemoGame
# (built with the tests), the bell's two sounds (tones that sox synthesises, without dither, and
# oggenc encodes with a fixed serial number, so that the files are the same each time), and the
# compiled chunks of "Hero", "Director", "Mover", "Tailor", "Pyrotechnist", "Stormcaller", "Herald",
# "Echo", "Listener", "Stagehand", "Cameraman", "Gaffer", "Puppeteer", "Choreographer", "Walker",
# "Bellringer", "Tripwire", "Runner", "Pitcher", "Rigger", "Mason", "Builder", "Dyer",
# "Projectionist", "Decorator", "Orbiter" and "Menu" copied from the Lua 5.0 test data; ImageMagick turns the
# hills' baked node maps, TGA files MakeDemoGame wrote, into DDS files.
# Usage: make_demo_game.sh PATH_TO_MakeDemoGame
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
writer=${1:?usage: make_demo_game.sh PATH_TO_MakeDemoGame}
game=$here/Game
rm -rf "$game"
mkdir -p "$game/Games" "$game/Resources/AIModels" "$game/Resources/Scripts" "$game/Scenes" \
    "$game/Resources/Meshes" "$game/Resources/Materials" "$game/Resources/Textures" \
    "$game/Resources/Skeletons" "$game/Resources/AnimClips" "$game/Resources/AnimBanks" "$game/Resources/Particles" \
    "$game/Resources/Trails" "$game/Models" "$game/Resources/Sounds" "$game/Resources/SoundBanks" \
    "$game/Resources/HUD" "$game/Resources/Fonts" "$game/Resources/HeightMaps"
"$writer" "$game"
# The hills' baked node maps: the TGA files MakeDemoGame wrote become uncompressed DDS files.
for tga in "$game"/Resources/Textures/Hills{Chunk,Node}*.tga; do
    /usr/bin/convert "$tga" -define dds:compression=none -define dds:mipmaps=0 "${tga%.tga}.dds"
    rm "$tga"
done
tone() {  # NAME HERTZ: two seconds, mono, 44100 Hz
    sox -R -D -n -t raw -e signed -b 16 -r 44100 -c 1 - synth 2 sine "$2" |
        oggenc -Q -r -B 16 -C 1 -R 44100 -s 1 -o "$game/Resources/Sounds/$1.snd" -
}
tone Ding 660
tone Dong 440
cp "$here"/../lua50/ai/Hero_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/app/Director_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/object1/Mover_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/shape1/Tailor_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/sfx1/Pyrotechnist_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/sfx2/Stormcaller_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/object2/*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/input/Listener_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/scene/Stagehand_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/camera/Cameraman_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/light/Gaffer_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/shape2/Puppeteer_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/sound/Bellringer_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/sensor/*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/dynamics/Pitcher_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/joints/Rigger_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/anim/Choreographer_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/walk/Walker_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/collider/Mason_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/mesh/Builder_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/shape3/Dyer_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/shape4/Projectionist_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/shape5/Decorator_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/orbit/Orbiter_*.lub "$game/Resources/Scripts/"
cp "$here"/../lua50/menu/Menu_*.lub "$game/Resources/Scripts/"
echo "demo game written to $game"
