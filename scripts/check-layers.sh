#!/usr/bin/env bash
# Layers depend only downwards: nothing under Platform or EngineCore/LowLevel may include a header
# of the Kernel or of HighLevel. Prints each offending file and include; fails when there is one.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"

status=0
while IFS=: read -r file number include; do
    echo "layer violation: $file:$number includes ${include#"${include%%[![:space:]]*}"}" >&2
    status=1
done < <(grep -rnHE --include='*.h' --include='*.hpp' --include='*.c' --include='*.cc' --include='*.cpp' \
             -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]EngineCore/(Kernel|HighLevel)/[^">]*[">]' \
             Platform EngineCore/LowLevel || true)
exit "$status"
