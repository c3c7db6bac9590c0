// The generic fragment program text: the plain program as a token stream, texture units, light
// parameters, light kinds, lightmaps, normal maps and outputs, and a table of identifiers covering
// every field compiled on llvmpipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Programs/GFXFragmentProgramText.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/EngineCore/LowLevel/Graphics/Programs/ProgramTextTokens.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Runs the generator into a local String and returns a std::string, so the result stays valid
// after that String is destroyed.
std::string Generate(u64 id) {
    String text;
    GFXFragmentProgramText::Generate(id, text);
    return text.GetText();
}

bool Has(const std::string& text, const std::string& lines) { return HasTokens(text, lines); }

// Single bits of the fragment identifier, at the positions PackFragment gives bLightMapEveryPass
// (51), bLightMapPreLit (21), bVertexColor (8), bPerPixelSpecular (17) and bNormalMap (15). They
// are written out here, so a change of the layout has to be repeated in these constants.
const u64 kLightMapModulate = 1ull << 51, kLightMapPreLit = 1ull << 21, kVertexColor = 1ull << 8;
const u64 kSpecular = 1ull << 17, kNormalMap = 1ull << 15;
// Places the three light counts at bits 32, 35 and 39. Nothing is masked: a directional count
// above 7 or a point light count above 15 would run into the next field. Lights(1, 1, 0) gives
// 0x100000000 | 0x800000000 = 0x900000000.
u64 Lights(u64 directional, u64 diffuse, u64 plain) { return directional << 32 | diffuse << 35 | plain << 39; }

// With no bit set, rOut0 starts at 1.0 from uFPConstant1.w, its alpha is scaled by
// uFPAlphaParams.w and its colour is doubled by uFPConstant1.x. vColor is declared although no
// instruction here reads it.
TEST(GFXFragmentProgramText, TheIdentifierZeroGivesThePlainProgram) {
    const char* expected =
        "!!ARBfp1.0\n"
        "OPTION ARB_precision_hint_fastest;\n"
        "PARAM  uFPConstant1 = { 2.0, 0.5, 0.01, 1.0 };\n"
        "PARAM  uFPAlphaParams  = program.local[0];\n"
        "PARAM  uFPEffectParams = program.local[1];\n"
        "TEMP rOut0;\n"
        "TEMP rTmp0;\n"
        "ATTRIB vColor = fragment.color;\n"
        "MOV rOut0, uFPConstant1.w;\n"
        "MUL rOut0.w, rOut0.w, uFPAlphaParams.w;\n"
        "MUL rOut0.xyz, rOut0, uFPConstant1.x;\n"
        "MOV result.color, rOut0;\n"
        "END\n";
    EXPECT_EQ(Tokens(Generate(0)), Tokens(expected));
    // Combine modes past the last read as white.
    for (const u64 mode : {11, 12, 40, 63}) {
        // The mode fills the low six bits, 63 being the largest, so these values leave the two
        // flags alone and the text must equal the one for mode 0 with the same flags.
        EXPECT_EQ(Generate(mode | kVertexColor | kLightMapModulate), Generate(kVertexColor | kLightMapModulate))
            << mode;
    }
}

TEST(GFXFragmentProgramText, ALightMapMovesTheMaterialTexturesUpOneUnit) {
    // Mode 2 samples two textures, at units 0 and 1 when there is no lightmap. Here the lightmap
    // takes unit 0 and texture coordinate 0, so the base moves to 1 and the second texture to 2.
    // Code that binds the textures has to shift them in the same way.
    const std::string text = Generate(2 | kLightMapModulate);
    EXPECT_TRUE(Has(text,
                    "TEMP rLightMap;\n"
                    "TEX  rLightMap, fragment.texcoord[0], texture[0], 2D;\n"
                    "MOV rBaseUV, fragment.texcoord[1];\n"
                    "TEX  rOut0, rBaseUV, texture[1], 2D;\n"
                    "TEX  rTmp0.xyz, fragment.texcoord[2], texture[2], 2D;\n"
                    "MUL  rOut0.xyz, rOut0, rTmp0;\n"
                    "MUL rOut0.xyz, rOut0, rLightMap;"))
        << text;
}

// Units are handed out in order to the textures a program really reads. With no combine mode the
// normal map gets unit 0, after the one texture of mode 1 it gets unit 1, and the specular map of
// mode 3 comes after two textures at unit 2. The rectangle and projective bits change the target
// and the instruction of one texture, not its unit.
TEST(GFXFragmentProgramText, SamplingVariantsFollowTheirBits) {
    const u64 kRectangle = 1ull << 7, kProjectiveBase = 1ull << 20, kProjectiveSecond = 1ull << 31;
    const struct {
        u64 iId;
        const char* szLines;
    } cases[] = {
        {1 | kRectangle | kProjectiveBase, "TXP  rOut0, fragment.texcoord[0], texture[0], RECT;"},
        {2 | kProjectiveSecond,
         "TEX rOut0, fragment.texcoord[0], texture[0], 2D;\n"
         "TXP rTmp0.xyz, fragment.texcoord[1], texture[1], 2D;"},
        // The offset mode reads the first texture as the second, then the base at the offset.
        {5 | kRectangle | kProjectiveSecond,
         "TXP rOut0, fragment.texcoord[0], texture[0], 2D;\n"
         "SUB rBaseUV, rOut0.xyzw, rOut0.yxzw;\n"
         "MAD rBaseUV, rBaseUV, uFPEffectParams.xyzz, fragment.texcoord[1];\n"
         "TEX rOut0, rBaseUV, texture[1], RECT;"},
        // The normal map read with the base coordinates, sampled like the base at the next unit.
        {1 | kProjectiveBase | kNormalMap | (1ull << 18) | Lights(1, 0, 0),
         "TEMP rNormalMap;\nTXP rNormalMap, fragment.texcoord[0], texture[1], 2D;"},
        {kNormalMap | (1ull << 14) | Lights(1, 0, 0), "TEX rNormalMap, fragment.texcoord[0], texture[0], 2D;"},
        {3 | (1ull << 14) | Lights(1, 0, 0),
         "TEMP rSpecularMap;\nTEX rSpecularMap, fragment.texcoord[2], "
         "texture[2], 2D;"},
    };
    for (const auto& c : cases) EXPECT_TRUE(Has(Generate(c.iId), c.szLines)) << std::hex << c.iId;
}

// Light parameters start at local 5. A directional light takes three locals (direction, half
// vector, colour) and a point light two (position, colour), so after one directional light the
// first point light is at 5 + 3 = 8. The half vector keeps its place without specular too: the
// second program below has none and still starts its point lights at 8.
TEST(GFXFragmentProgramText, LightParametersFollowTheLightsBeforeThem) {
    // One directional and one diffuse point light with specular.
    const std::string both = Generate(kSpecular | Lights(1, 1, 0));
    for (const char* declaration :
         {"PARAM uFPLight0Dir = program.local[5];", "PARAM uFPLight0Half = program.local[6];",
          "PARAM uFPLight0Color = program.local[7];", "PARAM uFPLight1Pos = program.local[8];",
          "PARAM uFPLight1Color = program.local[9];", "PARAM uFPSpecular = program.local[3];"})
        EXPECT_TRUE(Has(both, declaration)) << declaration;
    // A point light has no half vector parameter, so the program builds it per pixel from the
    // light direction and the eye direction.
    EXPECT_TRUE(Has(both, "SUB rHalf.xyz, rTmp1, rNormalizedEyePos;"));
    // The falloff left in rTmp4.w must scale this term as well, or it would not fade with the
    // distance to the light.
    EXPECT_TRUE(Has(both, "MUL rTmp0.z, rTmp0.z, rTmp4.w;"));

    // Two plain point lights after a directional one: only their falloff counts.
    const std::string plain = Generate(Lights(1, 0, 2));
    // The falloff is 1 - (d * Pos.w)^2, with the product clamped to 0..1. DP3 gives the squared
    // distance, RSQ then RCP turn it into the distance. With d = 5 and Pos.w = 0.1: 25, 0.2, 5,
    // then 0.5, and 1 - 0.25 = 0.75.
    EXPECT_TRUE(Has(plain,
                    "PARAM uFPLight1Pos = program.local[8];\n"
                    "SUB rTmp4.xyz, uFPLight1Pos, vEyePos;\n"
                    "DP3 rTmp4.w, rTmp4, rTmp4;\n"
                    "RSQ rTmp4.w, rTmp4.w;\n"
                    "RCP rTmp4.w, rTmp4.w;\n"
                    "MUL_SAT rTmp4.w, rTmp4.w, uFPLight1Pos.w;\n"
                    "MAD rTmp4.w, -rTmp4.w, rTmp4.w, uFPConstant1.w;\n"
                    "MOV rTmp0.y, rTmp4.w;\n"
                    "PARAM uFPLight1Color = program.local[9];\n"
                    "MUL rTmp1, uFPLight1Color, rTmp0.y;\n"
                    "ADD rTmp2.xyz, rTmp1, rTmp2;"))
        << plain;
    EXPECT_TRUE(Has(plain, "PARAM uFPLight2Pos = program.local[10];"));
    EXPECT_TRUE(Has(plain, "PARAM uFPLight2Color = program.local[11];"));
    // A plain light takes no dot product with the normal and no half vector, so neither
    // instruction may appear.
    EXPECT_FALSE(Has(plain, "rEyeSpaceNormal, rTmp1"));
    EXPECT_FALSE(Has(plain, "SUB rHalf"));
}

TEST(GFXFragmentProgramText, FalloffKindsFollowTheFrontCounts) {
    // Two diffuse and two plain point lights, the first of each with the clamped squared falloff.
    const u64 id = Lights(0, 2, 2) | 1ull << 43 | 1ull << 47;
    const std::string text = Generate(id);
    // This form subtracts an unclamped product from 1, which goes below zero beyond the light's
    // range, so a MAX has to follow.
    for (const char* light : {"0", "2"})
        EXPECT_TRUE(Has(text, std::string("MAD rTmp4.w, -rTmp4.w, uFPLight") + light +
                                  "Pos.w, uFPConstant1.w;\nMAX rTmp4.w, rTmp4.w, uFPAlphaParams.z;"))
            << light;
    // The other lights clamp the product before it is squared and subtracted, so their result
    // cannot drop below zero and needs no MAX.
    for (const char* light : {"1", "3"})
        EXPECT_TRUE(Has(text, std::string("MUL_SAT rTmp4.w, rTmp4.w, uFPLight") + light + "Pos.w;")) << light;
}

TEST(GFXFragmentProgramText, TheLightSumStartsFromTheVertexColourAndTakesTheLightMap) {
    const struct {
        u64 iId;
        const char* szStart;
        const char* szLightMap;
    } cases[] = {
        {kVertexColor | kLightMapModulate, "MOV rTmp2.xyz, vColor;", "MUL rTmp2.xyz, rTmp2, rLightMap;"},
        {kVertexColor | kLightMapPreLit, "MOV rTmp2.xyz, vColor;", "ADD rTmp2.xyz, rTmp2, rLightMap;"},
        {kLightMapPreLit, "MOV rTmp2.xyz, uFPAlphaParams.z;", "ADD rTmp2.xyz, rTmp2, rLightMap;"},
    };
    for (const auto& c : cases) {
        // One directional light makes the program keep a light sum in rTmp2. It starts from the
        // vertex colour if that bit is set, otherwise from uFPAlphaParams.z.
        const std::string text = Generate(1 | c.iId | Lights(1, 0, 0));
        EXPECT_TRUE(Has(text, c.szStart)) << std::hex << c.iId;
        // The lightmap enters the finished sum, multiplied for kLightMapModulate and added for
        // kLightMapPreLit. The sum is limited to 1 before it scales the colour, so added light
        // cannot brighten the texture.
        EXPECT_TRUE(Has(text, std::string(c.szLightMap) +
                                  "MIN rTmp2.xyz, rTmp2, uFPConstant1.w;\nMUL_SAT rOut0.xyz, rOut0, rTmp2;"))
            << std::hex << c.iId;
        // Used in the sum, the lightmap must not also reach the output colour or the vertex
        // colour, or it would count twice.
        EXPECT_FALSE(Has(text, "rOut0, rLightMap;"));
        EXPECT_FALSE(Has(text, "vColor, rLightMap;"));
    }
    // Unlit, the lightmap goes to the colour instead.
    EXPECT_TRUE(Has(Generate(1 | kVertexColor | kLightMapPreLit),
                    "ADD_SAT rTmp0.xyz, vColor, rLightMap;\nMUL rOut0.xyz, rOut0, rTmp0;"));
    EXPECT_TRUE(Has(Generate(1 | kVertexColor), "MUL rOut0.xyz, rOut0, vColor;"));
}

TEST(GFXFragmentProgramText, ANormalMapNeedsALightWithANormalTerm) {
    // The single plain light reads no normal, so the normal map bit alone must not cost a texture
    // read. Bit 25, bFresnelColor, is set as well, and the program still works out an eye space
    // normal, from the vertex normal.
    const std::string unlit = Generate(1 | kNormalMap | (1ull << 25) | Lights(0, 0, 1));
    EXPECT_FALSE(Has(unlit, "rNormalMap"));
    // The tangent frame is applied as tangent * x + bitangent * y + normal * z. The z term comes
    // first and goes to rTmp0, since rEyeSpaceNormal is both source and destination of the last
    // step.
    EXPECT_TRUE(Has(unlit,
                    "MOV rEyeSpaceNormal, vNormal;\n"
                    "MUL rTmp0.xyz, rNormal, rEyeSpaceNormal.z;\n"
                    "MAD rTmp0.xyz, rBitangent, rEyeSpaceNormal.y, rTmp0;\n"
                    "MAD rEyeSpaceNormal.xyz, rTangent, rEyeSpaceNormal.x, rTmp0;"));
    // The vertex normal is declared once, by the tangent frame.
    EXPECT_EQ(Tokens(unlit).find("ATTRIBvNormal="), Tokens(unlit).rfind("ATTRIBvNormal="));

    const std::string lit = Generate(1 | kNormalMap | (1ull << 22) | (1ull << 29) | Lights(1, 0, 0));
    // The swizzle takes x from the alpha channel. Multiplying by 2 and subtracting 1 maps the
    // stored 0..1 to -1..1, so 0.5 becomes 0.
    EXPECT_TRUE(Has(lit,
                    "TEMP rNormalMapHD;\n"
                    "TEX rNormalMapHD, fragment.texcoord[1], texture[1], 2D;\n"
                    "MAD rEyeSpaceNormal, rNormalMapHD.wyzx, uFPConstant1.x, -uFPConstant1.w;"));
    // The fade must come before the tangent frame, while the normal is still in the map's space.
    // At uFPEffectParams.w = 1 the map's normal stays, at 0 uFPConstant0 replaces it.
    EXPECT_TRUE(Has(lit,
                    "LRP rEyeSpaceNormal, uFPEffectParams.w, rEyeSpaceNormal, uFPConstant0;\n"
                    "MUL rTmp0.xyz, rNormal, rEyeSpaceNormal.z;"));
}

TEST(GFXFragmentProgramText, SpecialPassesChooseTheOutputs) {
    const u64 kDepthNormal = 1ull << 11, kShadowCaster = 1ull << 12;
    const std::string both = Generate(1 | kDepthNormal | kShadowCaster);
    EXPECT_FALSE(Has(both, "result.color"));
    // With both pass bits the program still computes rOut0 but ends without writing it.
    EXPECT_TRUE(Has(both, "MUL rOut0.xyz, rOut0, uFPConstant1.x;\nEND"));
    const std::string normal = Generate(1 | kDepthNormal);
    EXPECT_TRUE(Has(normal, "OPTION ARB_draw_buffers;"));
    // The second output stores the normal as n * 0.5 + 0.5, so -1..1 becomes 0..1. Writing
    // result.color[1] is what needs the draw buffers option.
    EXPECT_TRUE(Has(normal,
                    "MOV result.color[0], rOut0;\n"
                    "MAD rEyeSpaceNormal, rEyeSpaceNormal, uFPConstant1.y, uFPConstant1.y;\n"
                    "MOV result.color[1], rEyeSpaceNormal;\nEND"));
    const std::string depth = Generate(1 | kShadowCaster);
    EXPECT_TRUE(Has(depth, "ATTRIB vEyePos = fragment.texcoord[7];"));
    EXPECT_TRUE(Has(depth, "SUB rOut0, rOut0, rTmp0;\nMOV result.color, rOut0;\nEND"));
    EXPECT_TRUE(Has(Generate(1 | (1ull << 13)), "MOV result.color, rEyeSpaceNormal;\nEND"));
}

// Identifiers that together set every field, alone and at their largest values.
std::vector<u64> RepresentativeIdentifiers() {
    std::vector<u64> ids = {0};
    // The layout has 52 bits. This also yields odd identifiers, such as a front count with no
    // lights, which must compile too.
    for (u32 bit = 0; bit < 52; ++bit) ids.push_back(1ull << bit);
    // Mode 11 lies one past the last real mode, so the fallback is compiled as well.
    for (u64 mode = 0; mode <= 11; ++mode) {
        // Each mode with a lightmap and masked, faded second texture, and with a lit normal map.
        ids.push_back(mode | kLightMapModulate | kVertexColor | 1ull << 23 | 1ull << 28 | 1ull << 31);
        ids.push_back(mode | kNormalMap | kSpecular | 1ull << 14 | 1ull << 24 | 1ull << 25 | Lights(1, 1, 1));
        ids.push_back(mode | 1ull << 7 | 1ull << 20 | 1ull << 18 | 1ull << 19 | kNormalMap | 1ull << 14 |
                      kLightMapPreLit | Lights(2, 0, 0));
    }
    // Every light at its largest count, with every falloff kind, sharp and specular.
    ids.push_back(10 | Lights(7, 15, 15) | 15ull << 43 | 15ull << 47 | kSpecular | 1ull << 16 | 1ull << 14 |
                  kNormalMap | 1ull << 22 | 1ull << 29 | kLightMapPreLit);
    // Front counts below the light counts put both falloff kinds into one program.
    ids.push_back(Lights(2, 3, 3) | 2ull << 43 | 1ull << 47 | kSpecular | 1ull << 16 | kVertexColor);
    // Fresnel opacity with the material alpha, inverted, with vertex alpha and fog.
    ids.push_back(9 | 1ull << 10 | 1ull << 24 | 1ull << 26 | 1ull << 6 | 1ull << 9 | 1ull << 27);
    ids.push_back(7 | 1ull << 23 | 1ull << 28 | 1ull << 24 | 1ull << 30);
    // Every bit at once but the pair of passes that writes no colour.
    ids.push_back(0x000FFFFFFFFFFFFFull & ~(1ull << 12));
    ids.push_back(0x000FFFFFFFFFFFFFull);
    return ids;
}

class FragmentProgramTextGL : public GFXDeviceGLTest {};

TEST_F(FragmentProgramTextGL, RepresentativeIdentifiersCompileWithinTheNativeLimits) {
    ASSERT_TRUE(oDevice.oCaps.bFragmentPrograms);
    for (const u64 id : RepresentativeIdentifiers()) {
        // Emptied for each identifier, so that a message found below belongs to this program.
        oLog.Clear();
        const char* text = oDevice.GenGenericFragmentProgramString_ARBFP(id);
        GFXDevice::FragmentProgram program = {};
        ASSERT_TRUE(oDevice.CompileFragmentProgram(program, text, nullptr))
            << std::hex << id << "\n"
            << (oLog.Get().empty() ? std::string() : oLog.Get().front()) << "\n"
            << text;
        GLint position = 0;
        // OpenGL reports -1 here when the last program string loaded without an error.
        glDriver.glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        EXPECT_EQ(position, -1);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // log.
        EXPECT_TRUE(oLog.Get().empty()) << std::hex << id << " " << oLog.Get().front();
        EXPECT_GT(program.nALUInstructions, 0);
        oDevice.DestroyFragmentProgram(program.hHandle);
    }
}

// Without other texts the device makes its generic fragment programs itself.
TEST_F(FragmentProgramTextGL, TheDeviceMakesItsGenericFragmentProgramsFromTheirIdentifiers) {
    const u64 id = 2 | kVertexColor | Lights(1, 1, 0);
    ASSERT_TRUE(oDevice.CreateGenericFragmentProgram(id, nullptr));
    const GFXDevice::FragmentProgram& program = oDevice.oGenericFragmentPrograms.GetValueAt(0);
    // Mode 2 reads two textures, so a count of 1 or less means one was dropped.
    EXPECT_GT(program.nTexInstructions, 1);
    // The identifier is 0x2 | 0x100 | 0x900000000. The counts come from the program itself, so the
    // message is checked against the record, not against fixed numbers.
    EXPECT_TRUE(oLog.Has(
        "2:Created generic fragment program : 0x0000000900000102 (ALUIns:" + std::to_string(program.nALUInstructions) +
        ", TEXIns:" + std::to_string(program.nTexInstructions) +
        ", TEXInd:" + std::to_string(program.nTexIndirections) + ", Par:" + std::to_string(program.nParameters) +
        ", Att:" + std::to_string(program.nAttributes) + ", Tmp:" + std::to_string(program.nTemporaries) + ")"));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
