#!/bin/bash
# Compiles the model's sources into their Lua 5.0 chunks, in this folder so that each chunk's name
# is the plain file name. Usage: make_chunks.sh PATH_TO_luac50
set -euo pipefail
cd "$(dirname "$0")"
luac="${1:?usage: make_chunks.sh PATH_TO_luac50}"
for f in Walker_Handler_onInit Walker_Handler_onEnterFrame; do "$luac" -o "$f.lub" "$f.lua"; done
