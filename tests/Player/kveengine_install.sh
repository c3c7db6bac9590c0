#!/usr/bin/env bash
# The player's install into a DESTDIR: the program beside its resource folder, the link in bin, the
# desktop entry (checked by desktop-file-validate) and the packs' MIME type (compiled by
# update-mime-database, which must map *.ypk to it). Usage: kveengine_install.sh BUILD_TREE
set -euo pipefail
tree="$1"
destdir="$(mktemp -d /tmp/velmora-install-XXXXXX)"
trap 'rm -rf "$destdir"' EXIT
fail() { echo "$1"; exit 1; }

DESTDIR="$destdir" cmake --install "$tree" --prefix /usr > "$destdir/install.log" || { cat "$destdir/install.log"; fail "the install failed"; }
root="$destdir/usr"
[ -x "$root/lib/velmora/bin/KVEEngine" ] || fail "no lib/velmora/bin/KVEEngine"
[ -d "$root/lib/velmora/Resources" ] || fail "no lib/velmora/Resources beside bin"
[ "$(readlink "$root/bin/KVEEngine")" = "../lib/velmora/bin/KVEEngine" ] || fail "bin/KVEEngine is not the link"
[ -x "$root/bin/KVEEngine" ] || fail "bin/KVEEngine does not lead to the program"
desktop-file-validate "$root/share/applications/KVEEngine.desktop" || fail "the desktop entry is not valid"
grep -qx 'MimeType=application/x-velmora-ypk;' "$root/share/applications/KVEEngine.desktop" || fail "no MIME type in the entry"
update-mime-database "$root/share/mime"
grep -q '^50:application/x-velmora-ypk:\*\.ypk' "$root/share/mime/globs2" || fail "*.ypk is not the packs' type"
echo "install passed"
