#!/usr/bin/env bash
# ypktool create, list, cat and verify --deep over a folder, for one format version and each
# compression kind and storage it allows; every file comes back byte-exact and an independent
# python reader agrees. Usage: ypktool_roundtrip.sh TOOL VERSION
set -euo pipefail
tool="$1"
version="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d /tmp/velmora-ypktool-XXXXXX)"
trap 'rm -rf "$work"' EXIT
src="$work/src"
mkdir -p "$src/Games" "$src/Sounds/deep/er"
printf 'game' > "$src/Games/Demo.gam"
head -c 20000 /dev/urandom > "$src/Sounds/noise.raw"
head -c 100 /dev/urandom > "$src/Sounds/short.raw"
python3 -c "import sys; sys.stdout.write('line of text\n' * 40000)" > "$src/Sounds/deep/er/text.txt"
: > "$src/empty.txt"

check() {  # pack, base, extra create options...
    local pack="$1" base="$2"; shift 2
    "$tool" create --base "$base" "$@" "$pack" "$src" > /dev/null
    "$tool" verify --deep --base "$base" "$pack" > /dev/null
    "$tool" list --base "$base" "$pack" | grep -q "Sounds/deep/er/text.txt"
    (cd "$src" && find . -type f | sed 's|^\./||') | while read -r name; do
        "$tool" cat --base "$base" "$pack" "$name" | cmp -s - "$src/$name" || { echo "differs: $name ($*)"; exit 1; }
    done
    python3 "$here/ypk_check.py" "$pack" "$src" "$base" > /dev/null
}

if [ "$version" -ge 4 ]; then
    check "$work/p.ypk" 0 --version "$version" --compression lzma
    check "$work/p.ypk" 3 --version "$version" --store raw
    check "$work/p.ypk" 0 --version "$version" --store compressed
fi
if [ "$version" -eq 3 ]; then
    mv "$src/empty.txt" "$work/"  # an LZMA pack of version 3 cannot hold it
    check "$work/p.ypk" 0 --version 3 --compression lzma
    mv "$work/empty.txt" "$src/"
fi
check "$work/p.ypk" 5 --version "$version"

# A damaged entry (one byte inverted, so it always changes) passes the plain check, which leaves contents alone, and fails the deep one.
cp "$work/p.ypk" "$work/flipped.ypk"
python3 -c "import sys; d = bytearray(open(sys.argv[1], 'rb').read()); d[-10] ^= 0xFF; open(sys.argv[1], 'wb').write(d)" "$work/flipped.ypk"
"$tool" verify "$work/flipped.ypk" --base 5 > /dev/null
if "$tool" verify --deep --base 5 "$work/flipped.ypk" > /dev/null 2>&1; then echo "damage not found"; exit 1; fi
echo "ypktool round trips of version $version passed"
