// The bit layouts of the generic program identifiers and their packing.
#include "EngineCore/LowLevel/Graphics/Programs/GFXProgramIDs.h"

#include <cstring>

namespace Velmora {
namespace EngineCore {

namespace {

// Builds the identifier by walking the layout table and copying each listed member into its own
// bits. Members outside the table leave no trace, so records that differ only there get the same
// identifier. Table order doesn't affect the result as long as the bit ranges stay disjoint.
template <typename Config, u32 Count>
u64 Pack(const GFXProgramIDs::Field<Config> (&fields)[Count], const Config& config) {
    u64 id = 0;
    // SetField masks the value to the field's width, so an oversized count wraps instead of
    // spilling into its neighbour: 5 in a two-bit field is stored as 1.
    for (const GFXProgramIDs::Field<Config>& field : fields)
        id = GFXProgramIDs::SetField(id, field.iShift, field.iWidth, config.*field.pMember);
    return id;
}

// The inverse of Pack over the same table. A count that was cut to its width on packing comes back
// cut.
template <typename Config, u32 Count>
void Unpack(const GFXProgramIDs::Field<Config> (&fields)[Count], u64 id, Config& config) {
    // Clears the members that have no field, which the loop never writes. The byte fill requires
    // Config to stay a plain record without virtual functions or owning members.
    std::memset(&config, 0, sizeof(config));
    for (const GFXProgramIDs::Field<Config>& field : fields)
        config.*field.pMember = static_cast<u8>(GFXProgramIDs::GetField(id, field.iShift, field.iWidth));
}

}  // namespace

// Bits 0 to 37 are used without gaps. With nSkinningWeights 4, nDirLights 2 and nPntLights 1 the
// identifier is 4 + (2 << 3) + (1 << 5) = 52. Too few entries for the declared count would leave
// null member pointers for Pack to follow.
const GFXProgramIDs::Field<GFXVPUConfig> GFXProgramIDs::aVertexFields[kVertexFieldCount] = {
    {&GFXVPUConfig::nSkinningWeights, 0, 3},  {&GFXVPUConfig::nDirLights, 3, 2},
    {&GFXVPUConfig::nPntLights, 5, 2},        {&GFXVPUConfig::bPreLitColors, 7, 1},
    {&GFXVPUConfig::bPerPixelLighting, 8, 1}, {&GFXVPUConfig::eTexCoordGen0, 9, 2},
    {&GFXVPUConfig::bTexMatrix0, 11, 1},      {&GFXVPUConfig::eTexCoordGen1, 12, 2},
    {&GFXVPUConfig::bTexMatrix1, 14, 1},      {&GFXVPUConfig::eTexCoordGen2, 15, 2},
    {&GFXVPUConfig::bTexMatrix2, 17, 1},      {&GFXVPUConfig::eTexCoordGen3, 18, 2},
    {&GFXVPUConfig::bTexMatrix3, 20, 1},      {&GFXVPUConfig::bTangents, 21, 1},
    {&GFXVPUConfig::bLightMapCoords, 22, 1},  {&GFXVPUConfig::bVertexColorOpacity, 23, 1},
    {&GFXVPUConfig::bHeightFogPlane, 24, 1},  {&GFXVPUConfig::bHeightFog, 25, 1},
    {&GFXVPUConfig::bTexCoord1, 26, 1},       {&GFXVPUConfig::bVertexSpecular, 27, 1},
    {&GFXVPUConfig::bViewPosition, 28, 1},    {&GFXVPUConfig::bViewVector, 29, 1},
    {&GFXVPUConfig::bHeightFogOption, 30, 1}, {&GFXVPUConfig::bShadowCasterPass, 31, 1},
    {&GFXVPUConfig::nPntLights2, 32, 2},      {&GFXVPUConfig::nPntLightsFront, 34, 2},
    {&GFXVPUConfig::nPntLights2Front, 36, 2}};

// Bits 0 to 51 are used; eTextureEffect 5 with bFog gives 5 + 512 = 517. The header's kFragment
// masks repeat bits 7, 11 and 30, so moving those fields means changing the masks too.
const GFXProgramIDs::Field<GFXFPUConfig> GFXProgramIDs::aFragmentFields[kFragmentFieldCount] = {
    {&GFXFPUConfig::eTextureEffect, 0, 6},
    {&GFXFPUConfig::bVertexColorOpacity, 6, 1},
    {&GFXFPUConfig::bFramebufferRect, 7, 1},
    {&GFXFPUConfig::bVertexColor, 8, 1},
    {&GFXFPUConfig::bFog, 9, 1},
    {&GFXFPUConfig::bEffectMap0AlphaMode3, 10, 1},
    {&GFXFPUConfig::bDepthNormalPass, 11, 1},
    {&GFXFPUConfig::bShadowCasterPass, 12, 1},
    {&GFXFPUConfig::bNormalAsColor, 13, 1},
    {&GFXFPUConfig::bSpecularMap, 14, 1},
    {&GFXFPUConfig::bNormalMap, 15, 1},
    {&GFXFPUConfig::bSharpLighting, 16, 1},
    {&GFXFPUConfig::bPerPixelSpecular, 17, 1},
    {&GFXFPUConfig::bNormalMapEM0Coords, 18, 1},
    {&GFXFPUConfig::bSpecularMapEM0Coords, 19, 1},
    {&GFXFPUConfig::bEffectMap0Modifier5, 20, 1},
    {&GFXFPUConfig::bLightMapPreLit, 21, 1},
    {&GFXFPUConfig::bNormalMapAlpha, 22, 1},
    {&GFXFPUConfig::bEffectMap0AlphaMode2, 23, 1},
    {&GFXFPUConfig::bFresnelOpacity, 24, 1},
    {&GFXFPUConfig::bFresnelColor, 25, 1},
    {&GFXFPUConfig::bFresnelInverse, 26, 1},
    {&GFXFPUConfig::bFresnelColor2, 27, 1},
    {&GFXFPUConfig::bEffectMap1Fade, 28, 1},
    {&GFXFPUConfig::bNormalMapFade, 29, 1},
    {&GFXFPUConfig::bAlphaTest, 30, 1},
    {&GFXFPUConfig::bEffectMap1Modifier5, 31, 1},
    {&GFXFPUConfig::nDirLights, 32, 3},
    {&GFXFPUConfig::nPntLights, 35, 4},
    {&GFXFPUConfig::nPntLights2, 39, 4},
    {&GFXFPUConfig::nPntLightsFront, 43, 4},
    {&GFXFPUConfig::nPntLights2Front, 47, 4},
    {&GFXFPUConfig::bLightMapEveryPass, 51, 1}};

// Repeats the shifts and widths of the light counts in aVertexFields, and must change with them.
// Two bits hold at most 3 lights per count.
const GFXProgramIDs::LightFields GFXProgramIDs::oVertexLightFields = {{3, 5, 32, 34, 36}, {2, 2, 2, 2, 2}};
// The same copy for aFragmentFields: up to 7 directional lights, and up to 15 for each other
// count.
const GFXProgramIDs::LightFields GFXProgramIDs::oFragmentLightFields = {{32, 35, 39, 43, 47}, {3, 4, 4, 4, 4}};

u64 GFXProgramIDs::PackVertex(const GFXVPUConfig& config) { return Pack(aVertexFields, config); }

u64 GFXProgramIDs::PackFragment(const GFXFPUConfig& config) { return Pack(aFragmentFields, config); }

void GFXProgramIDs::UnpackVertex(u64 id, GFXVPUConfig& config) { Unpack(aVertexFields, id, config); }

void GFXProgramIDs::UnpackFragment(u64 id, GFXFPUConfig& config) {
    Unpack(aFragmentFields, id, config);
    // The factors have no bits in the identifier, so Unpack leaves them 0. They must be set after
    // it, since it clears the whole record.
    config.fEffectMap1Factor = 1.0f;
    config.fNormalMapFactor = 1.0f;
}

}  // namespace EngineCore
}  // namespace Velmora
