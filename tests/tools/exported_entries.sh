#!/usr/bin/env bash
# Checks that a program exports the engine's plug-in entries in its dynamic symbol table, where the
# native plug-ins it loads find them by name: the engine API table's registration and the string
# pool behind KVEX::AIVariable's string helpers. Usage: exported_entries.sh PROGRAM
set -euo pipefail
program="$1"
symbols="$(nm -D --defined-only "$program")"
status=0
# Name and the symbol types that serve (T code, B or D data).
for entry in "RegisterAIEngineAPICallbacks T" \
             "_ZN4KVEX10AIVariable19GetStringPoolBufferEj T" \
             "_ZN4KVEX10AIVariable26GetStringPoolBufferAndCopyEPKc T" \
             "_ZN4KVEX10AIVariable26GetStringPoolBufferAndCopyEjPKc T" \
             "_ZN4KVEX10AIVariable14GrowStringPoolEj T" \
             "_ZN4KVEX10AIVariable14FreeStringPoolEv T" \
             "_ZN4KVEX10AIVariable11pStringPoolE [BD]" \
             "_ZN4KVEX10AIVariable15iStringPoolSizeE [BD]" \
             "_ZN4KVEX10AIVariable17iStringPoolCursorE [BD]"; do
    read -r name types <<<"$entry"
    if ! grep -qE "^[0-9a-f]+ ${types} ${name}\$" <<<"$symbols"; then
        echo "$program does not export $name" >&2
        status=1
    fi
done
exit "$status"
