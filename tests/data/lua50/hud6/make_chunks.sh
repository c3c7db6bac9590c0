#!/bin/bash
# Compiles the "Player" model's source into the Lua 5.0 chunk beside it (4-byte float numbers,
# chunk name the plain file name). Usage: make_chunks.sh PATH_TO_luac50
set -euo pipefail
cd "$(dirname "$0")"
luac=${1:?usage: make_chunks.sh PATH_TO_luac50}
for source in Player_*.lua; do "$luac" -o "${source%.lua}.lub" "$source"; done
