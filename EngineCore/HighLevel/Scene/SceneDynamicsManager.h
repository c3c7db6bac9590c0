// A scene's dynamics manager: the process-wide start and stop of the physics library (ODE), whose
// own allocations go through the engine allocator under the Dynamics memory category.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class SceneDynamicsManager {
public:
    // Starts ODE once per process (the kernel's start): the allocation hooks, the library, and
    // its data for the calling (main) thread. True, also when already started.
    static bool Init();
    // Closes ODE after every scene is gone (the kernel's stop); nothing when not started.
    static void Shutdown();
    static bool IsInitialized();
    // Logs ODE's build configuration and the bytes it holds.
    static void PrintODEConfiguration();
    // Bytes of ODE's own blocks still allocated.
    static u64 GetODEAllocSize();
};

}  // namespace EngineCore
}  // namespace Velmora
