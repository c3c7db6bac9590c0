#!/usr/bin/env bash
# The plug-in authors' guide (docs/plugins.md) step by step: `cmake --install` lays the plug-in
# headers out below include/velmora, the guide's plug-in compiles into a shared library with nothing
# but them on the include path (every engine symbol it needs is one the player exports), its folder
# is signed with tools/sign-plugin.py, packed with a game that references it, and runpack loads it
# with a trust store; without one, or unsigned, it says why in one line.
# Usage: plugin_guide.sh BUILD_TREE PLUGIN_SOURCE PLAYER RUNPACK YPKTOOL CERTIFICATES
set -euo pipefail
tree="$1"
source="$2"
player="$3"
runpack="$4"
ypktool="$5"
certificates="$6"
checkout="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d /tmp/velmora-plugin-guide-XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() { echo "$1" >&2; [ -f "$work/out" ] && cat "$work/out" >&2; exit 1; }

# 1. The headers.
DESTDIR="$work/root" cmake --install "$tree" --prefix /usr --component PluginSDK > "$work/out" ||
    fail "the install failed"
include="$work/root/usr/include/velmora"
for header in EngineCore/KVEX/KVEXPlugin.h EngineCore/KVEX/KVEXAIEngineAPI.h EngineCore/KVEX/KVEXAIFunction.h \
              EngineCore/KVEX/KVEXAIVariable.h EngineCore/LowLevel/Core/Types.h KVEX/KVEXAIEngineAPIIdentifiers.h; do
    [ -f "$include/$header" ] || fail "no include/velmora/$header"
done

# 2. The plug-in, from its source alone away from the checkout, so that only the installed headers
# can serve it.
game="$work/MyGame"
library="$game/Plugins/Words/Contents/Linux/libWords.so"
mkdir -p "$(dirname "$library")" "$game/Games"
cp "$source" "$work/Words.cpp"
c++ -std=c++17 -shared -fPIC -O2 -I "$include" "$work/Words.cpp" -o "$library" > "$work/out" 2>&1 ||
    fail "the guide's plug-in does not compile from the installed headers"
exported="$(nm -D --defined-only "$player" | awk '{print $3}')"
for symbol in $(nm -D --undefined-only "$library" | awk '{print $2}' | grep -E '^_ZN4KVEX|^RegisterAIEngine' || true); do
    grep -qxF "$symbol" <<<"$exported" || fail "the plug-in needs $symbol, which $player does not export"
done

# 3. The folder's manifest, and 4. its signature.
cat > "$game/Plugins/Words/Manifest.xml" <<'END'
<manifest>
  <plugin name="Words">
    <files>
      <platform type="Linux">
        <arch type="x86_64">libWords.so</arch>
      </platform>
    </files>
  </plugin>
</manifest>
END
cp -r "$game" "$work/Unsigned"
python3 "$checkout/tools/sign-plugin.py" "$game/Plugins/Words" "$certificates/leaf.pem" "$certificates/leaf.key" \
    > "$work/out" 2>&1 || fail "the signing script failed"

# 5. The game: a game file of identifier 0x51 that references the plug-in (what the editor writes:
# format version 18 with no scene, model or resource), then the pack.
python3 - "$game/Games/Words.gam" <<'END'
import struct, sys
def text(value): return struct.pack("<I", len(value)) + value.encode()
def section(body): return struct.pack("<I", len(body)) + body
body = struct.pack("<I", 0x51) + text("Words") + b"\0"        # identifier, name, flags
body += struct.pack("<I", 0) + text("") + text("")            # models of the user, main object, camera
body += struct.pack("<III", 0, 0, 0)                          # scenes, resources, models
options = [0] * 15
options[8] = 1024                                             # a 1024 shadow buffer
body += section(struct.pack("<I", 0)) + section(struct.pack("<15I", *options))  # environment, options
body += section(b"") + section(struct.pack("<I", 1) + text("Words")) + section(struct.pack("<II", 0, 0))
open(sys.argv[1], "wb").write(text("WbX") + bytes([18]) + body)
END
"$ypktool" create "$work/MyGame.ypk" "$game" > "$work/out" 2>&1 || fail "ypktool create failed"
cp "$game/Games/Words.gam" "$work/Unsigned/Games/"
"$ypktool" create "$work/Unsigned.ypk" "$work/Unsigned" > "$work/out" 2>&1 || fail "ypktool create failed"

# 6. The player's trust store: runpack takes it as the player reads "PluginTrustStore".
"$runpack" "$work/MyGame.ypk" --frames 2 --log --trust-store "$certificates/store.pem" > "$work/out" 2>&1 ||
    fail "runpack does not run the game"
grep -qx '\.\.\. Registered native plugin : Words' "$work/out" || fail "the plug-in is not registered"
! grep -q '^!!!' "$work/out" || fail "a good load warns"
# A refused plug-in is refused in one line that says why.
once() { [ "$(grep -cxF "$1" "$work/out")" = 1 ] || fail "not once: $1"; }
"$runpack" "$work/MyGame.ypk" --frames 2 > "$work/out" 2>&1 || fail "runpack does not run the game"
once '!!! PluginTrustStore is not set: native plug-ins are not loaded (Words)'
"$runpack" "$work/Unsigned.ypk" --frames 2 --trust-store "$certificates/store.pem" > "$work/out" 2>&1 ||
    fail "runpack does not run the game"
once '!!! Native plug-in Plugins/Words is not signed: its files are not extracted'
! grep -q 'native plugin manifest' "$work/out" || fail "the game adds a reason of its own"
echo "the guide's plug-in loads"
