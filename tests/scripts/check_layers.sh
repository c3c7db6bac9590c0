#!/usr/bin/env bash
# The layer check passes on the tree as it is and fails, naming the file, on each kind of include
# that goes the wrong way, planted in a copy of the sources.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d /tmp/velmora-layers-XXXXXX)"
trap 'rm -rf "$work"' EXIT

bash "$top/scripts/check-layers.sh"

# plant FILE INCLUDE: a copy of the tree with the include added to FILE fails the check, naming FILE.
plant() {
    local file="$1" include="$2" copy="$work/tree"
    rm -rf "$copy"
    mkdir -p "$copy/scripts"
    cp "$top/scripts/check-layers.sh" "$copy/scripts/"
    cp -r "$top/EngineCore" "$top/Platform" "$top/Player" "$copy/"
    echo "#include \"$include\"" >> "$copy/$file"
    if bash "$copy/scripts/check-layers.sh" > "$work/out" 2>&1; then
        echo "not caught: $file including $include"; exit 1
    fi
    grep -q "$file" "$work/out" || { echo "no file named for $file:"; cat "$work/out"; exit 1; }
}

plant EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceStereo.cpp EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h
plant EngineCore/HighLevel/Scene/Scene.cpp EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.h
plant EngineCore/HighLevel/AI/AIInstance.cpp EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.h
plant EngineCore/LowLevel/Core/Files/File.cpp EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h
plant EngineCore/LowLevel/Core/Files/File.cpp EngineCore/Kernel/Kernel.h
plant Platform/Linux/LinuxGL.cpp EngineCore/HighLevel/Scene/Scene.h
plant EngineCore/LowLevel/Sound/SNDDevice.cpp AL/al.h
plant EngineCore/Kernel/Kernel.cpp ClientCore/Engine/Config.h
plant Platform/Linux/LinuxFolders.cpp ClientCore/Engine/SystemInfo.h
plant Player/Linux/PlayerShell.cpp ClientCore/API/KVEClientInstance.h
plant Player/Linux/PlayerLoop.cpp EngineCore/LowLevel/Input/INPDevice.h
echo "layer check: every planted include caught"
