#!/bin/bash
# Compiles the "Keeper" model's sources into the Lua 5.0 chunks beside them (4-byte float
# numbers, chunk names the plain file names). Usage: make_chunks.sh PATH_TO_luac50
set -euo pipefail
cd "$(dirname "$0")"
luac=${1:?usage: make_chunks.sh PATH_TO_luac50}
for source in Keeper_*.lua; do "$luac" -o "${source%.lua}.lub" "$source"; done
