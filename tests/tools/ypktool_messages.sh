#!/usr/bin/env bash
# What ypktool tells its user: help for every command, and for every fault a message that names the
# file, the entry and the reason, with exit status 1 (a fault) or 2 (a wrong command line). The
# engine's own log lines never reach the output.
set -euo pipefail
tool="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d /tmp/velmora-ypktool-XXXXXX)"
trap 'rm -rf "$work"' EXIT
src="$work/src"
mkdir -p "$src/Games" "$src/Scripts"
printf 'game' > "$src/Games/Demo.gam"
python3 -c "import sys; sys.stdout.write('print(1)\n' * 500)" > "$src/Scripts/main.lua"
head -c 3000 /dev/urandom > "$src/Scripts/noise.raw"
"$tool" create "$work/good.ypk" "$src" > /dev/null

# expect STATUS PATTERN COMMAND...: the command exits with STATUS and its output (both streams)
# matches the extended regular expression PATTERN; no engine log line appears.
expect() {
    local status="$1" pattern="$2" actual=0; shift 2
    "$@" > "$work/out" 2>&1 || actual=$?
    if [ "$actual" -ne "$status" ]; then echo "exit $actual instead of $status: $*"; cat "$work/out"; exit 1; fi
    if ! grep -Eq -- "$pattern" "$work/out"; then echo "no '$pattern' from: $*"; cat "$work/out"; exit 1; fi
    if grep -Eq 'PakFile::|!!!|XXX|warning:' "$work/out"; then echo "engine log line from: $*"; cat "$work/out"; exit 1; fi
}

# Help, in every spelling, explains the commands, the options and the columns.
expect 0 '--variant' "$tool" --help
expect 0 '--base N' "$tool" -h
expect 0 'Exit status' "$tool" help
expect 0 'flags +0004: the CRC-32 identifies' "$tool" help list
expect 0 'stored +bytes the entry takes' "$tool" list --help
expect 0 '--deep +also reads every entry' "$tool" help verify
expect 0 '--store S' "$tool" create -h
expect 0 'standard output' "$tool" help cat
expect 0 'FOLDER/Games/Demo.gam' "$tool" help extract
expect 0 'usage: ypktool help \[COMMAND\]' "$tool" help help
expect 0 'With COMMAND' "$tool" help --help
expect 2 "no command 'frob' to explain" "$tool" help frob
expect 2 "unknown command 'frob'" "$tool" frob
expect 2 'no command given' "$tool"

# Every wrong command line exits with 2, options that no pack can have together among them.
expect 2 'list needs PACK' "$tool" list
expect 2 'extract needs PACK and FOLDER' "$tool" extract "$work/good.ypk"
expect 2 'too many arguments for list' "$tool" list "$work/good.ypk" extra
expect 2 'too many arguments for verify' "$tool" verify --deep "$work/good.ypk" extra
expect 2 "list takes no option '--deep'" "$tool" list --deep "$work/good.ypk"
expect 2 'version 2 packs compress with UCL only' "$tool" create --version 2 --compression lzma "$work/x.ypk" "$src"
expect 2 'version 3 packs cannot store raw entries' "$tool" create --version 3 --store raw "$work/x.ypk" "$src"
expect 2 '--version needs a number from 0 to 6' "$tool" create --version 99 "$work/x.ypk" "$src"
expect 2 '--version needs a number from 0 to 6' "$tool" create --version 7 "$work/x.ypk" "$src"
if [ -e "$work/x.ypk" ]; then echo "a wrong command line made a pack"; exit 1; fi

# Files that are missing or are no pack.
expect 1 "'$work/missing.ypk': no such file" "$tool" list "$work/missing.ypk"
expect 1 "'$work/missing.ypk': no such file" "$tool" verify --deep "$work/missing.ypk"
expect 1 "'$work/missing.ypk': no such file" "$tool" cat "$work/missing.ypk" Games/Demo.gam
expect 1 "'$work/nothing': no such folder" "$tool" create "$work/x.ypk" "$work/nothing"
printf 'short' > "$work/short.txt"
expect 1 "not a pack: it holds 5 bytes" "$tool" verify "$work/short.txt"
head -c 400 /dev/urandom > "$work/noise.bin"
expect 1 "'$work/noise.bin': not a pack: it does not start with a pack header" "$tool" list "$work/noise.bin"
expect 1 "no pack header at offset 7" "$tool" verify --base 7 "$work/good.ypk"
expect 1 "it is a folder" "$tool" verify "$src"

# Symbolic links met by create: packed as what they point to inside the folder, named otherwise.
links="$work/links"
mkdir -p "$links/Games" "$links/Shared"
printf 'shared' > "$links/Shared/common.txt"
ln -s ../Shared/common.txt "$links/Games/common.txt"
ln -s Shared "$links/Alias"
expect 0 '3 entries' "$tool" create "$work/links.ypk" "$links"
expect 0 ' Alias/common.txt' "$tool" list "$work/links.ypk"
expect 0 '^shared$' "$tool" cat "$work/links.ypk" Games/common.txt
printf 'outside' > "$work/outside.txt"
ln -s "$work/outside.txt" "$links/Games/outside.txt"
expect 1 "'$links/Games/outside.txt' is a symbolic link to '$work/outside.txt', outside the folder packed" \
    "$tool" create "$work/x.ypk" "$links"
rm "$links/Games/outside.txt"
ln -s missing.txt "$links/Games/dangling.txt"
expect 1 "'$links/Games/dangling.txt' is a symbolic link to nothing" "$tool" create "$work/x.ypk" "$links"
rm "$links/Games/dangling.txt"
ln -s .. "$links/Games/up"
expect 1 "'$links/Games/up' is a symbolic link to a folder that holds it" "$tool" create "$work/x.ypk" "$links"
rm "$links/Games/up"
mkfifo "$links/Games/pipe"
expect 1 "'$links/Games/pipe' is neither a file nor a folder" "$tool" create "$work/x.ypk" "$links"
rm "$links/Games/pipe"

# A sound pack: plain verify says what it left out, --deep reads every entry.
expect 0 'OK.*version 6 pack, zlib compression, 3 entries' "$tool" verify "$work/good.ypk"
expect 0 'not checked: entry contents \(use --deep\)' "$tool" verify "$work/good.ypk"
expect 0 "every entry's CRC-32 and decoding" "$tool" verify --deep "$work/good.ypk"
expect 0 'size +stored +crc-32 +flags +name' "$tool" list "$work/good.ypk"

# One damaged entry: named, with the reason, by verify --deep and by cat.
cp "$work/good.ypk" "$work/damaged.ypk"
python3 - "$work/damaged.ypk" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[-20] ^= 0x55  # inside the last entry's stored bytes
open(sys.argv[1], "wb").write(data)
EOF
expect 0 'not checked: entry contents' "$tool" verify "$work/damaged.ypk"
expect 1 "entry 'Scripts/noise.raw' is damaged: its stored bytes have CRC-32 [0-9a-f]{8} where the directory says" \
    "$tool" verify --deep "$work/damaged.ypk"
expect 1 'not a valid pack: 1 of 3 entries damaged' "$tool" verify --deep "$work/damaged.ypk"
expect 1 "entry 'Scripts/noise.raw' is damaged" "$tool" cat "$work/damaged.ypk" Scripts/noise.raw
expect 1 "no entry 'Games/Other.gam'" "$tool" cat "$work/good.ypk" Games/Other.gam

# Every entry extracted below a folder, as the files it was made of.
expect 0 'good.ypk: 3 of 3 entries written below' "$tool" extract "$work/good.ypk" "$work/extracted"
diff -r "$src" "$work/extracted" || { echo "extract differs from the folder packed"; exit 1; }
expect 1 "entry 'Scripts/noise.raw' is damaged: .*; not written" "$tool" extract "$work/damaged.ypk" "$work/extracted2"
expect 1 '2 of 3 entries written' "$tool" extract "$work/damaged.ypk" "$work/extracted2"
cmp -s "$src/Games/Demo.gam" "$work/extracted2/Games/Demo.gam" || { echo "the sound entries of a damaged pack are missing"; exit 1; }

# The version byte changed from 6 to 3, as a number and as the character '3'.
cp "$work/good.ypk" "$work/v3.ypk"
printf '\003' | dd of="$work/v3.ypk" bs=1 conv=notrunc status=none
expect 1 'entries carry flag 0004.*version 3 pack: was the version byte changed' "$tool" verify "$work/v3.ypk"
cp "$work/good.ypk" "$work/char3.ypk"
printf '3' | dd of="$work/char3.ypk" bs=1 conv=notrunc status=none
expect 1 'compression code 3 is unknown' "$tool" verify "$work/char3.ypk"

# A version the reader does not know: it reads the pack as version 6, but verify refuses it.
cp "$work/good.ypk" "$work/v15.ypk"
printf '\017' | dd of="$work/v15.ypk" bs=1 conv=notrunc status=none
expect 1 'header: version 15 is not one the reader knows \(0 to 6\)' "$tool" verify "$work/v15.ypk"
expect 0 'version 15 pack, zlib compression, 3 entries' "$tool" list "$work/v15.ypk"

# A cut file: the last entry's bytes run past its end; list explains why the reader refuses it.
head -c -100 "$work/good.ypk" > "$work/cut.ypk"
expect 1 "entry 'Scripts/noise.raw': its [0-9]+ stored bytes .* run 100 bytes past the end of the file" \
    "$tool" list "$work/cut.ypk"
expect 1 'not a valid pack \(1 fault\)' "$tool" verify "$work/cut.ypk"

# The directory and its check.
cp "$work/good.ypk" "$work/directory.ypk"
printf 'x' | dd of="$work/directory.ypk" bs=1 seek=30 conv=notrunc status=none
expect 1 'directory check failed: the header.s key is [0-9a-f]{8} but the directory gives' "$tool" verify "$work/directory.ypk"
"$tool" create --variant "$work/variant.ypk" "$src" > /dev/null
expect 1 'the key is that of a variant pack \(add --variant\)' "$tool" verify "$work/variant.ypk"
expect 0 'OK' "$tool" verify --deep --variant "$work/variant.ypk"
"$tool" create --version 1 "$work/v1.ypk" "$src" > /dev/null
expect 0 'note: version 1 packs carry no directory check' "$tool" verify "$work/v1.ypk"

# Records a writer would never make, each with a directory check that still passes.
rewrite() {  # pack, python statement over the list of records "r" (dicts: name, offset, stored, size, crc, flags)
    python3 "$here/ypk_rewrite.py" "$1" "$2"
}
for case in \
    "r[1]['name'] = r[0]['name'] => is in the directory twice \(records 1 and 2\)" \
    "r[0]['name'] = b'Games/../Demo.gam' => its name has an empty, '.' or '..' part" \
    "r[0]['name'] = b'Games\\\\Demo.gam' => its name uses '.' where packs use '/'" \
    "r[0]['name'] = b'/Games/Demo.gam' => its name starts with '/'" \
    "r[0]['name'] = b'' => entry '' \(record 1\): its name is empty" \
    "r[0]['name'] = b'Games/Demo\\0gam' => its name holds a zero byte" \
    "r[0]['flags'] |= 0x0100 => flags 0104 set reserved bits \(0100\)" \
    "r[0]['flags'] |= 0x0010 => flag 0010 is set" \
    "r[2]['crc'] = r[1]['crc'] => flag 0004 says its CRC-32 identifies its content" \
    "r[2]['offset'] = 1 << 20 => its [0-9]+ stored bytes at offset 1048576 of the data area run" \
    "r.pop() => record 3 of 3 runs past the end of the directory"; do
    cp "$work/good.ypk" "$work/record.ypk"
    rewrite "$work/record.ypk" "${case%% => *}"
    expect 1 "${case#* => }" "$tool" verify "$work/record.ypk"
done
# Names are shown as list shows them: UTF-8 as it is, control characters as '?'.
utf="$work/utf"
mkdir -p "$utf/Scènes"
printf 'forest' > "$utf/Scènes/Forêt.scn"
printf 'game' > "$utf/Demo.gam"
"$tool" create "$utf.ypk" "$utf" > /dev/null
expect 0 ' Scènes/Forêt.scn$' "$tool" list "$utf.ypk"
cp "$utf.ypk" "$work/twice.ypk"
rewrite "$work/twice.ypk" "r[0]['name'] = r[1]['name']"
expect 1 "entry 'Scènes/Forêt.scn' is in the directory twice" "$tool" verify "$work/twice.ypk"
cp "$utf.ypk" "$work/escape.ypk"
rewrite "$work/escape.ypk" "r[0]['name'] = b'Games/\\x1b[2JDemo\\xff.gam'"
expect 0 ' Games/\?\[2JDemo\?\.gam$' "$tool" list "$work/escape.ypk"
expect 1 "no entry 'x\?y'" "$tool" cat "$work/escape.ypk" "$(printf 'x\033y')"

# extract keeps every name below its folder, as the engine does with the plug-ins it extracts.
cp "$utf.ypk" "$work/leave.ypk"
rewrite "$work/leave.ypk" "r[0]['name'] = b'../left.gam'"
expect 1 "entry '../left.gam': its name is no path below '$work/inside'" "$tool" extract "$work/leave.ypk" "$work/inside"
if [ -e "$work/left.gam" ]; then echo "extract wrote outside its folder"; exit 1; fi
cmp -s "$utf/Scènes/Forêt.scn" "$work/inside/Scènes/Forêt.scn" || { echo "extract left out a sound entry"; exit 1; }
echo "ypktool messages passed"
