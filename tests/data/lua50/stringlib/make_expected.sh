#!/bin/bash
# Writes probe.expected: what the reference Lua 5.0 interpreter prints when it runs probe.lua, in
# this folder. Usage: make_expected.sh PATH_TO_lua50
set -euo pipefail
cd "$(dirname "$0")"
lua50=${1:?usage: make_expected.sh PATH_TO_lua50}
"$lua50" probe.lua > probe.expected
