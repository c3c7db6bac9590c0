#!/bin/bash
# Compiles the models' sources into their Lua 5.0 chunks, in this folder so that each chunk's name
# is the plain file name. Usage: make_chunks.sh PATH_TO_luac50
set -euo pipefail
cd "$(dirname "$0")"
luac50=${1:?usage: make_chunks.sh PATH_TO_luac50}
for source in Tripwire_Handler_*.lua Runner_Handler_*.lua; do
    "$luac50" -o "${source%.lua}.lub" "$source"
done
