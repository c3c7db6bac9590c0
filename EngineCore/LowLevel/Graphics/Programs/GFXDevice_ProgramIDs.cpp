// The program identifiers of the graphics device: the generic ones from the stage records, which
// identifiers fit the device, the generic texts made from them and the built-in special texts.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXFragmentProgramText.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXProgramIDs.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXVertexProgramText.h"

namespace Velmora {
namespace EngineCore {

// Turns stage records into program identifiers and identifiers into program text, with the
// capabilities in oCaps deciding at several points what the device gets. A generic identifier is 0
// when the device lacks that program stage. Both generic generators write into the shared
// sProgramText and return its characters, so the text of one call must be used before the next
// call generates another.
u64 GFXDevice::GetGenericVertexProgramID(const VPUConfig& config) const {
    return oCaps.bVertexPrograms ? GFXProgramIDs::PackVertex(config) : 0;
}

u64 GFXDevice::GetGenericFragmentProgramID(const FPUConfig& config) const {
    return oCaps.bFragmentPrograms ? GFXProgramIDs::PackFragment(config) : 0;
}

bool GFXDevice::IsShaderValidForCurrentPlatform(u8 kind, u8 type, u64 id) const {
    // The flags tested below belong to generic fragment identifiers, so every other kind and type
    // passes without a look at its bits.
    if (kind != kProgramGeneric || type != kProgramFragment) return true;
    if ((id & GFXProgramIDs::kFragmentDepthNormalPass) && !oCaps.bMultipleDrawBuffers) return false;
    if ((id & GFXProgramIDs::kFragmentRectangleBase) && !oCaps.bRectangleTextures) return false;
    // The device tests alpha itself wherever it has the program compilation flag.
    if ((id & GFXProgramIDs::kFragmentAlphaTest) && oCaps.bFlag67) return false;
    return true;
}

u64 GFXDevice::GetPlatformValidShaderID(u32, u8 kind, u8 type, u64 id) const {
    if (type != kProgramFragment) return id;
    // The rectangle bit sits at a different place in generic and special identifiers, hence one
    // mask each; it is cleared whatever oCaps says.
    if (kind == kProgramGeneric) return id & ~GFXProgramIDs::kFragmentRectangleBase;
    if (kind == kProgramSpecial) return id & ~GFXProgramIDs::kSpecialFragmentRectangles;
    return id;
}

const char* GFXDevice::GenGenericVertexProgramString_ARBVP(u64 id, u16* skinMatrixCount) {
    const u16 matrices =
        GFXVertexProgramText::Generate(id, oCaps.iMaxTextureUnits, oCaps.iVPMaxLocalParameters, sProgramText);
    if (skinMatrixCount) *skinMatrixCount = matrices;
    return sProgramText.GetText();
}

const char* GFXDevice::GenSpecialVertexProgramString_ARBVP(u64 id) const {
    return GFXSpecialProgramTexts::GetVertexText(id);
}

const char* GFXDevice::GenSpecialFragmentProgramString_ARBFP(u64 id) const {
    u8 needs = 0;
    const char* text = GFXSpecialProgramTexts::GetFragmentText(id, &needs);
    if ((needs & GFXSpecialProgramTexts::kNeedsRectangleTextures) && !oCaps.bRectangleTextures) return nullptr;
    // All three limits must hold: 16 texture and 128 ALU instructions at iVersion 14 pass, while
    // 127 ALU instructions give null.
    if ((needs & GFXSpecialProgramTexts::kNeedsLargeFragmentLimits) &&
        (oCaps.iFPMaxTexInstructions < 16 || oCaps.iFPMaxALUInstructions < 128 || oCaps.iVersion < 14))
        return nullptr;
    return text;
}

const char* GFXDevice::GenGenericFragmentProgramString_ARBFP(u64 id) {
    GFXFragmentProgramText::Generate(id, sProgramText);
    return sProgramText.GetText();
}

}  // namespace EngineCore
}  // namespace Velmora
