// One run of a pack's game as the player starts it, without a window: the kernel started, the
// null graphics device, the pack opened and handed to the file manager, the game made by the game
// factory from the pack's game file and started (with its native plug-ins when a trust store is
// given), kernel frames, then the game stopped and the kernel shut down.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace Tools {

class PackRun {
public:
    struct Result {
        EngineCore::u32 iFrames = 0;
        // Functions of the game's scripts that the engine called.
        EngineCore::u32 iScriptCalls = 0;
        // Calls that raised a Lua error, and chunks that did not load or run.
        EngineCore::u32 iScriptErrors = 0;
    };

    // Runs the game of the pack at path for frames frames, fewer when it stops itself. The folder of
    // the pack is the work path. With a trust store (a PEM file of authorities, null for none) the
    // game's native plug-ins load as the player loads them, from a temporary folder the pack's
    // verified plug-ins are extracted into. False, after saying why on standard error, when the
    // pack or its game does not load.
    static bool Run(const char* path, EngineCore::u32 frames, const char* trustStore, Result& result);
};

}  // namespace Tools
}  // namespace Velmora
