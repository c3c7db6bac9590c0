#!/usr/bin/env bash
# Checks that a program exports the engine's plug-in entries in its dynamic symbol table, where the
# native plug-ins it loads find them by name. Usage: exported_entries.sh PROGRAM
set -euo pipefail
program="$1"
symbols="$(nm -D --defined-only "$program")"
status=0
for entry in RegisterAIEngineAPICallbacks; do
    if ! grep -qE "^[0-9a-f]+ T ${entry}\$" <<<"$symbols"; then
        echo "$program does not export $entry" >&2
        status=1
    fi
done
exit "$status"
