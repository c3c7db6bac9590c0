// The program identifiers of the graphics device: the generic ones from the stage records, and
// which identifiers fit the device.
#include "EngineCore/LowLevel/Graphics/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXProgramIDs.h"

namespace Velmora {
namespace EngineCore {

u64 GFXDevice::GetGenericVertexProgramID(const VPUConfig& config) const {
    return oCaps.bVertexPrograms ? GFXProgramIDs::PackVertex(config) : 0;
}

u64 GFXDevice::GetGenericFragmentProgramID(const FPUConfig& config) const {
    return oCaps.bFragmentPrograms ? GFXProgramIDs::PackFragment(config) : 0;
}

bool GFXDevice::IsShaderValidForCurrentPlatform(u8 kind, u8 type, u64 id) const {
    if (kind != kProgramGeneric || type != kProgramFragment) return true;
    if ((id & GFXProgramIDs::kFragmentDepthNormalPass) && !oCaps.bMultipleDrawBuffers) return false;
    if ((id & GFXProgramIDs::kFragmentRectangleBase) && !oCaps.bRectangleTextures) return false;
    // The device tests alpha itself wherever it has the program compilation flag.
    if ((id & GFXProgramIDs::kFragmentAlphaTest) && oCaps.bFlag67) return false;
    return true;
}

u64 GFXDevice::GetPlatformValidShaderID(u32, u8 kind, u8 type, u64 id) const {
    if (type != kProgramFragment) return id;
    if (kind == kProgramGeneric) return id & ~GFXProgramIDs::kFragmentRectangleBase;
    if (kind == kProgramSpecial) return id & ~GFXProgramIDs::kSpecialFragmentRectangles;
    return id;
}

}  // namespace EngineCore
}  // namespace Velmora
