#!/usr/bin/env bash
# Layers depend only downwards. Checks four rules and prints each offending file and include:
# - nothing under Platform or EngineCore/LowLevel includes a header of the Kernel or of HighLevel,
#   and nothing in the core (EngineCore/LowLevel/Core) one of the graphics device;
# - only the OpenGL back end (EngineCore/LowLevel/Graphics/GFXDevice/GL) includes its own headers,
#   and only the OpenAL back end (EngineCore/LowLevel/Sound/OpenAL) OpenAL's and its state's;
# - the script packages (EngineCore/HighLevel/AI/API) sit on top of the script runtime: nothing in
#   AI outside API, Scripting, Object, Scene or Game includes them;
# - the client (ClientCore) sits on top of the engine: nothing in EngineCore or Platform includes it;
# - only the dynamics classes (EngineCore/HighLevel/Dynamics) and the scene's dynamics manager
#   (EngineCore/HighLevel/Scene/SceneDynamicsManager*) include ODE's headers;
# - the player (Player) reaches the engine only through the client's C interface.
# Fails when any rule is broken. Tests and tools are outside these rules.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"

status=0
# check RULE PATTERN FOLDER... [-- EXCLUDED...]: the includes matching PATTERN in FOLDERs; an
# EXCLUDED entry is a folder or a pattern of file paths.
check() {
    local rule="$1" pattern="$2"
    shift 2
    local folders=() excluded=()
    while [[ $# -gt 0 && "$1" != "--" ]]; do folders+=("$1"); shift; done
    [[ $# -gt 0 ]] && shift
    excluded=("$@")
    local file number include skip
    while IFS=: read -r file number include; do
        skip=0
        for folder in "${excluded[@]}"; do [[ "$file" == "$folder"/* || "$file" == $folder ]] && skip=1; done
        [[ $skip -eq 1 ]] && continue
        echo "layer violation ($rule): $file:$number includes ${include#"${include%%[![:space:]]*}"}" >&2
        status=1
    done < <(grep -rnHE --include='*.h' --include='*.hpp' --include='*.c' --include='*.cc' --include='*.cpp' \
                 -o "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$pattern[^\">]*[\">]" "${folders[@]}" || true)
}

check "lower layer reaches up" 'EngineCore/(Kernel|HighLevel)/' Platform EngineCore/LowLevel
check "core reaches the graphics device" 'EngineCore/LowLevel/Graphics/' EngineCore/LowLevel/Core
check "OpenGL header outside the back end" 'EngineCore/LowLevel/Graphics/GFXDevice/GL/' \
    Platform EngineCore -- EngineCore/LowLevel/Graphics/GFXDevice/GL
check "OpenAL header outside its back end" '(AL/|EngineCore/LowLevel/Sound/OpenAL/ALData)' \
    Platform EngineCore -- EngineCore/LowLevel/Sound/OpenAL
check "runtime includes a script package" 'EngineCore/HighLevel/AI/API/' \
    EngineCore/HighLevel/AI EngineCore/HighLevel/Scripting EngineCore/HighLevel/Object \
    EngineCore/HighLevel/Scene EngineCore/HighLevel/Game -- EngineCore/HighLevel/AI/API
check "engine reaches the client" 'ClientCore/' Platform EngineCore
check "ODE header outside the dynamics classes" 'ode/' Platform EngineCore ClientCore -- \
    EngineCore/HighLevel/Dynamics 'EngineCore/HighLevel/Scene/SceneDynamicsManager*'
check "player past the C interface" '(EngineCore/|ClientCore/[^A]|ClientCore/API/[^K]|ClientCore/API/KVEClient[^.])' Player
exit "$status"
