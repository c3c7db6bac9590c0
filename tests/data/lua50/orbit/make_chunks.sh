#!/bin/bash
# Compiles the model's source into its Lua 5.0 chunk, in this folder so that the chunk's name is the
# plain file name. Usage: make_chunks.sh PATH_TO_luac50
set -euo pipefail
cd "$(dirname "$0")"
"${1:?usage: make_chunks.sh PATH_TO_luac50}" -o Orbiter_Handler_onEnterFrame.lub Orbiter_Handler_onEnterFrame.lua
