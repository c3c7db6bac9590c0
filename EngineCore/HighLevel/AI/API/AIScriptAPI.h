// The engine's registry of script packages: the 36 packages scripts reach, in their fixed order
// (position 0, "ai", is the one set up whole in every new Lua state). The kernel owns one for the
// whole process and every game's runtime is given it.
#pragma once

#include "EngineCore/HighLevel/AI/ScriptAPI.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI : public ScriptAPI {
public:
    static constexpr u32 kPackageCount = 36;

    // Registers, in position order, every package the engine is built with.
    AIScriptAPI();

    // Offers every native binding of the native API table (AINativeAPI::RegisterCallbacks).
    u32 RegisterNativeAPICallbacks(KVEX::AIEngineAPI* api) const override;

    // The Lua name of the package at a position (below kPackageCount).
    static const char* GetPackageNameAt(u32 position);
};

}  // namespace EngineCore
}  // namespace Velmora
