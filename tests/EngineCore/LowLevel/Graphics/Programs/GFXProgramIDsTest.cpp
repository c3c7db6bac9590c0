/*
 * Checks how vertex and fragment program configurations become 64-bit identifiers and back, and
 * how a device filters those identifiers. Two tables pair one config member and value with the
 * identifier expected from it; the packing tests set that member in a zeroed record and compare.
 * Full records then go through packing, unpacking and packing again. The last tests ask a
 * GFXDevice, whose capability flags they set by hand, which identifiers it gives out, accepts or
 * rewrites. No graphics context is set up here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXProgramIDs.h"

namespace Velmora {
namespace EngineCore {
namespace {

// One row of the vertex table. The pointer to member lets a single loop write any u8 field of the
// record, so a new field needs a new row and no new code.
struct VertexCase {
    u8 GFXVPUConfig::*pMember;
    u8 iValue;
    u64 iExpected;
};

// The same for the fragment record. Its float factors cannot be listed here, since the pointer
// accepts u8 members only.
struct FragmentCase {
    u8 GFXFPUConfig::*pMember;
    u8 iValue;
    u64 iExpected;
};

// Every field alone at its largest value, as the identifier it gives.
const VertexCase kVertexGolden[] = {
    {&GFXVPUConfig::nSkinningWeights, 4, 0x4ull},
    {&GFXVPUConfig::nSkinningWeights, 7, 0x7ull},
    {&GFXVPUConfig::nDirLights, 3, 0x18ull},
    {&GFXVPUConfig::nPntLights, 3, 0x60ull},
    {&GFXVPUConfig::bPreLitColors, 1, 0x80ull},
    {&GFXVPUConfig::bPerPixelLighting, 1, 0x100ull},
    {&GFXVPUConfig::eTexCoordGen0, 3, 0x600ull},
    {&GFXVPUConfig::bTexMatrix0, 1, 0x800ull},
    {&GFXVPUConfig::eTexCoordGen1, 3, 0x3000ull},
    {&GFXVPUConfig::bTexMatrix1, 1, 0x4000ull},
    {&GFXVPUConfig::eTexCoordGen2, 3, 0x18000ull},
    {&GFXVPUConfig::bTexMatrix2, 1, 0x20000ull},
    {&GFXVPUConfig::eTexCoordGen3, 3, 0xC0000ull},
    {&GFXVPUConfig::bTexMatrix3, 1, 0x100000ull},
    {&GFXVPUConfig::bTangents, 1, 0x200000ull},
    {&GFXVPUConfig::bLightMapCoords, 1, 0x400000ull},
    {&GFXVPUConfig::bVertexColorOpacity, 1, 0x800000ull},
    {&GFXVPUConfig::bHeightFogPlane, 1, 0x1000000ull},
    {&GFXVPUConfig::bHeightFog, 1, 0x2000000ull},
    {&GFXVPUConfig::bTexCoord1, 1, 0x4000000ull},
    {&GFXVPUConfig::bVertexSpecular, 1, 0x8000000ull},
    {&GFXVPUConfig::bViewPosition, 1, 0x10000000ull},
    {&GFXVPUConfig::bViewVector, 1, 0x20000000ull},
    {&GFXVPUConfig::bHeightFogOption, 1, 0x40000000ull},
    {&GFXVPUConfig::bShadowCasterPass, 1, 0x80000000ull},
    {&GFXVPUConfig::nPntLights2, 3, 0x300000000ull},
    {&GFXVPUConfig::nPntLightsFront, 3, 0xC00000000ull},
    {&GFXVPUConfig::nPntLights2Front, 3, 0x3000000000ull},
    // Flags keep their lowest bit, counts their low bits; units 4 to 7 are not packed.
    {&GFXVPUConfig::bTangents, 2, 0},
    {&GFXVPUConfig::bTangents, 0xFF, 0x200000ull},
    {&GFXVPUConfig::nDirLights, 5, 0x8ull},
    {&GFXVPUConfig::eTexCoordGen4, 3, 0},
    {&GFXVPUConfig::bTexMatrix7, 1, 0},
};

// A field's expected value is its largest count shifted to its first bit: 15 for nPntLights at bit
// 35 is 0x7800000000. The last row overflows its field: 9 is 1001 in binary, three bits are kept,
// and the remaining 1 lands at bit 32.
const FragmentCase kFragmentGolden[] = {
    {&GFXFPUConfig::eTextureEffect, 10, 0xAull},
    {&GFXFPUConfig::eTextureEffect, 63, 0x3Full},
    {&GFXFPUConfig::bVertexColorOpacity, 1, 0x40ull},
    {&GFXFPUConfig::bFramebufferRect, 1, 0x80ull},
    {&GFXFPUConfig::bVertexColor, 1, 0x100ull},
    {&GFXFPUConfig::bFog, 1, 0x200ull},
    {&GFXFPUConfig::bEffectMap0AlphaMode3, 1, 0x400ull},
    {&GFXFPUConfig::bDepthNormalPass, 1, 0x800ull},
    {&GFXFPUConfig::bShadowCasterPass, 1, 0x1000ull},
    {&GFXFPUConfig::bNormalAsColor, 1, 0x2000ull},
    {&GFXFPUConfig::bSpecularMap, 1, 0x4000ull},
    {&GFXFPUConfig::bNormalMap, 1, 0x8000ull},
    {&GFXFPUConfig::bSharpLighting, 1, 0x10000ull},
    {&GFXFPUConfig::bPerPixelSpecular, 1, 0x20000ull},
    {&GFXFPUConfig::bNormalMapEM0Coords, 1, 0x40000ull},
    {&GFXFPUConfig::bSpecularMapEM0Coords, 1, 0x80000ull},
    {&GFXFPUConfig::bEffectMap0Modifier5, 1, 0x100000ull},
    {&GFXFPUConfig::bLightMapPreLit, 1, 0x200000ull},
    {&GFXFPUConfig::bNormalMapAlpha, 1, 0x400000ull},
    {&GFXFPUConfig::bEffectMap0AlphaMode2, 1, 0x800000ull},
    {&GFXFPUConfig::bFresnelOpacity, 1, 0x1000000ull},
    {&GFXFPUConfig::bFresnelColor, 1, 0x2000000ull},
    {&GFXFPUConfig::bFresnelInverse, 1, 0x4000000ull},
    {&GFXFPUConfig::bFresnelColor2, 1, 0x8000000ull},
    {&GFXFPUConfig::bEffectMap1Fade, 1, 0x10000000ull},
    {&GFXFPUConfig::bNormalMapFade, 1, 0x20000000ull},
    {&GFXFPUConfig::bAlphaTest, 1, 0x40000000ull},
    {&GFXFPUConfig::bEffectMap1Modifier5, 1, 0x80000000ull},
    {&GFXFPUConfig::nDirLights, 7, 0x700000000ull},
    {&GFXFPUConfig::nPntLights, 15, 0x7800000000ull},
    {&GFXFPUConfig::nPntLights2, 15, 0x78000000000ull},
    {&GFXFPUConfig::nPntLightsFront, 15, 0x780000000000ull},
    {&GFXFPUConfig::nPntLights2Front, 15, 0x7800000000000ull},
    {&GFXFPUConfig::bLightMapEveryPass, 1, 0x8000000000000ull},
    {&GFXFPUConfig::nDirLights, 9, 0x100000000ull},
};

// Formats an identifier as 16 hex digits with leading zeros, so a failed comparison shows directly
// which bits differ. The cast matches the type that %llx expects.
std::string Hex(u64 id) {
    char text[32];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(id));
    return text;
}

TEST(GFXProgramIDs, EachVertexFieldPacksIntoItsBits) {
    for (const VertexCase& c : kVertexGolden) {
        GFXVPUConfig config = {};
        // The other members stay zero, so a stray bit in the result can only come from this field.
        config.*c.pMember = c.iValue;
        EXPECT_EQ(Hex(GFXProgramIDs::PackVertex(config)), Hex(c.iExpected)) << Hex(c.iExpected);
    }
}

TEST(GFXProgramIDs, EachFragmentFieldPacksIntoItsBits) {
    for (const FragmentCase& c : kFragmentGolden) {
        GFXFPUConfig config = {};
        config.*c.pMember = c.iValue;
        // The factor is not part of the identifier. A nonzero value here shows that packing
        // ignores it.
        config.fEffectMap1Factor = 0.25f;
        EXPECT_EQ(Hex(GFXProgramIDs::PackFragment(config)), Hex(c.iExpected)) << Hex(c.iExpected);
    }
}

// Every member at 0xFF fills the layouts without gaps or overlaps, and unpacking gives them back.
TEST(GFXProgramIDs, FullLayoutsCoverTheirBitsAndUnpackToTheSameRecords) {
    GFXVPUConfig vertex;
    // Sets each byte, so flags and counts all hold 0xFF and packing has to cut each one down to
    // its own width.
    std::memset(&vertex, 0xFF, sizeof(vertex));
    const u64 vertexId = GFXProgramIDs::PackVertex(vertex);
    // 38 one bits, from nSkinningWeights at bit 0 to nPntLights2Front at bits 36 and 37. A
    // position without a field would show up as a zero.
    EXPECT_EQ(Hex(vertexId), Hex(0x3FFFFFFFFFull));
    GFXVPUConfig unpacked;
    GFXProgramIDs::UnpackVertex(vertexId, unpacked);
    // The identifiers are compared, not the records: the unpacked members hold the cut values,
    // such as 7 where the source had 0xFF.
    EXPECT_EQ(GFXProgramIDs::PackVertex(unpacked), vertexId);
    EXPECT_EQ(unpacked.nSkinningWeights, 7);
    EXPECT_EQ(unpacked.nPntLights2Front, 3);
    // Texture unit 4 has no bits in the identifier, so it reads back as 0 although the source held
    // 0xFF.
    EXPECT_EQ(unpacked.eTexCoordGen4, 0);

    GFXFPUConfig fragment;
    // This also fills the float factors with a bit pattern that is not a number, which must not
    // affect the identifier.
    std::memset(&fragment, 0xFF, sizeof(fragment));
    const u64 fragmentId = GFXProgramIDs::PackFragment(fragment);
    EXPECT_EQ(Hex(fragmentId), Hex(0xFFFFFFFFFFFFFull));
    GFXFPUConfig back;
    GFXProgramIDs::UnpackFragment(fragmentId, back);
    EXPECT_EQ(GFXProgramIDs::PackFragment(back), fragmentId);
    EXPECT_EQ(back.eTextureEffect, 63);
    EXPECT_EQ(back.nPntLights2Front, 15);
    // The identifier carries no factor, so unpacking supplies 1.
    EXPECT_EQ(back.fNormalMapFactor, 1.0f);
}

// Without the matching capability the device answers 0, whatever the configuration holds. The two
// capabilities are switched on one after the other to show that each governs its own kind of
// program.
TEST(GFXProgramIDs, DeviceIdentifiersNeedTheirProgramCapability) {
    GFXDevice device;
    GFXVPUConfig vertex = {};
    vertex.nDirLights = 3;
    vertex.nPntLights2 = 1;
    GFXFPUConfig fragment = {};
    fragment.eTextureEffect = 1;
    fragment.bVertexColor = 1;
    EXPECT_EQ(device.GetGenericVertexProgramID(vertex), 0u);
    EXPECT_EQ(device.GetGenericFragmentProgramID(fragment), 0u);
    device.oCaps.bVertexPrograms = 1;
    // Three directional lights at bit 3 give 0x18, and one nPntLights2 light gives bit 32.
    EXPECT_EQ(Hex(device.GetGenericVertexProgramID(vertex)), "0000000100000018");
    EXPECT_EQ(device.GetGenericFragmentProgramID(fragment), 0u);
    device.oCaps.bFragmentPrograms = 1;
    EXPECT_EQ(Hex(device.GetGenericFragmentProgramID(fragment)), "0000000000000101");
    // Downgrading returns the identifier as it was, for both kinds.
    EXPECT_EQ(device.GetDowngradedGenericVertexProgramID(0x123456789ull), 0x123456789ull);
    EXPECT_EQ(device.GetDowngradedGenericFragmentProgramID(0xFEDCBA987ull), 0xFEDCBA987ull);
}

TEST(GFXProgramIDs, ValidityFollowsTheDeviceCapabilities) {
    // The same positions as bDepthNormalPass, bFramebufferRect and bAlphaTest in the fragment
    // table.
    const u64 kNormalOutput = 1ull << 11, kRectangle = 1ull << 7, kAlphaTest = 1ull << 30;
    struct Case {
        u8 iKind;
        u8 iType;
        u64 iId;
        u8 bDrawBuffers;
        u8 bRectangles;
        u8 bDeviceAlphaTest;
        bool bValid;
    };
    // The capabilities matter for kind 0 with type 1. There the normal output needs draw buffers,
    // the rectangle bit needs rectangle textures, and the alpha test bit is refused when bFlag67
    // is set. Another kind or type passes with the same bits and nothing supported, and so does an
    // identifier with none of the three bits.
    const Case cases[] = {
        {0, 1, kNormalOutput, 0, 1, 0, false},
        {0, 1, kNormalOutput, 1, 1, 0, true},
        {0, 1, kRectangle, 1, 0, 0, false},
        {0, 1, kRectangle, 1, 1, 0, true},
        {0, 1, kAlphaTest, 1, 1, 1, false},
        {0, 1, kAlphaTest, 1, 1, 0, true},
        {0, 0, kNormalOutput | kRectangle | kAlphaTest, 0, 0, 1, true},
        {1, 1, kNormalOutput | kRectangle | kAlphaTest, 0, 0, 1, true},
        {0, 1, 0x1FFull & ~kRectangle, 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        // A new device for each row, so no capability carries over from the row before.
        GFXDevice device;
        device.oCaps.bMultipleDrawBuffers = c.bDrawBuffers;
        device.oCaps.bRectangleTextures = c.bRectangles;
        device.oCaps.bFlag67 = c.bDeviceAlphaTest;
        EXPECT_EQ(device.IsShaderValidForCurrentPlatform(c.iKind, c.iType, c.iId), c.bValid)
            << int(c.iKind) << int(c.iType) << " " << Hex(c.iId);
    }
}

TEST(GFXProgramIDs, PlatformValidIdentifiersLoseTheirRectangleBits) {
    struct Case {
        u8 iKind;
        u8 iType;
        u64 iId;
        u64 iExpected;
    };
    // For type 1, kind 0 loses bit 7 (0x1FF becomes 0x17F) and kind 1 loses bits 16 and 17
    // (0x30008 becomes 0x8). The rows with 0x30000 under kind 0 and 0x40008 under kind 1 show that
    // the masks are not mixed up or too wide. Type 0 comes back unchanged.
    const Case cases[] = {
        {0, 1, 0x1FFull, 0x17Full},     {1, 1, 0x30008ull, 0x8ull},     {1, 1, 0x10009ull, 0x9ull},
        {0, 0, 0x1FFull, 0x1FFull},     {1, 0, 0x30008ull, 0x30008ull}, {0, 1, 0x30000ull, 0x30000ull},
        {1, 1, 0x40008ull, 0x40008ull},
    };
    GFXDevice device;
    for (const Case& c : cases)
        EXPECT_EQ(Hex(device.GetPlatformValidShaderID(7, c.iKind, c.iType, c.iId)), Hex(c.iExpected));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
