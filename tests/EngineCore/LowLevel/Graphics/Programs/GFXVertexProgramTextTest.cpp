// The generic vertex program text: the examples as token streams, the palette budget, skinning,
// lighting, fog and texture unit cases, and a table of identifiers covering every field compiled
// on llvmpipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Programs/GFXVertexProgramText.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/EngineCore/LowLevel/Graphics/Programs/ProgramTextTokens.h"

namespace Velmora {
namespace EngineCore {
namespace {

std::string GenerateVertexText(u64 id, u32 units = 4, u32 locals = 96, u16* matrices = nullptr) {
    String text;
    const u16 declared = GFXVertexProgramText::Generate(id, units, locals, text);
    if (matrices) *matrices = declared;
    return text.GetText();
}

bool HasVertexLine(const std::string& text, const std::string& line) { return HasTokens(text, line); }

TEST(GFXVertexProgramText, TheIdentifierZeroGivesThePlainProgram) {
    const char* expected =
        "!!ARBvp1.0\n"
        "ATTRIB aPosition = vertex.position;\n"
        "ATTRIB aNormal = vertex.normal;\n"
        "ATTRIB aTexCoord0 = vertex.texcoord[0];\n"
        "PARAM uVPModelViewProjRow0 = state.matrix.mvp.row[0];\n"
        "PARAM uVPModelViewProjRow1 = state.matrix.mvp.row[1];\n"
        "PARAM uVPModelViewProjRow2 = state.matrix.mvp.row[2];\n"
        "PARAM uVPModelViewProjRow3 = state.matrix.mvp.row[3];\n"
        "PARAM uVPConstant0 = { 3.0, 2.0, 1.0, 0.0 };\n"
        "PARAM uVPEmissive = state.material.emission;\n"
        "OUTPUT vColor = result.color;\n"
        "OUTPUT vTexCoord0 = result.texcoord[0];\n"
        "OUTPUT vTexCoord1 = result.texcoord[1];\n"
        "OUTPUT vTexCoord2 = result.texcoord[2];\n"
        "OUTPUT vTexCoord3 = result.texcoord[3];\n"
        "TEMP rTmp1;\nTEMP rTmp2;\nTEMP rTmp3;\nTEMP rTmp4;\nTEMP rObjPos;\n"
        "MOV rObjPos, aPosition;\n"
        "MOV rTmp4, aNormal;\n"
        "DP4 rTmp1.x, uVPModelViewProjRow0, rObjPos;\n"
        "DP4 rTmp1.y, uVPModelViewProjRow1, rObjPos;\n"
        "DP4 rTmp1.z, uVPModelViewProjRow2, rObjPos;\n"
        "DP4 rTmp1.w, uVPModelViewProjRow3, rObjPos;\n"
        "MOV result.position, rTmp1;\n"
        "MOV vColor, uVPEmissive;\n"
        "MOV vColor.w, uVPConstant0.z;\n"
        "MOV vTexCoord0, aTexCoord0;\n"
        "MOV vTexCoord1, aTexCoord0;\n"
        "MOV vTexCoord2, aTexCoord0;\n"
        "MOV vTexCoord3, aTexCoord0;\n"
        "END\n";
    EXPECT_EQ(Tokens(GenerateVertexText(0)), Tokens(expected));
    // Only the first four of eight units are written.
    EXPECT_EQ(Tokens(GenerateVertexText(0, 8)), Tokens(expected));
}

TEST(GFXVertexProgramText, ThePaletteTakesWhatTheOtherParametersLeave) {
    const struct {
        u64 iId;
        u32 iLocals;
        u16 iMatrices;
        const char* szPalette;
    } cases[] = {
        {0x1, 96, 30, "PARAM uVPSkinMatrices[] = { program.local[2..91] };"},
        {0x1, 256, 64, "PARAM uVPSkinMatrices[] = { program.local[2..193] };"},
        // One directional light: the inverse-transpose rows and two light parameters less.
        {0x9, 96, 28, "PARAM uVPSkinMatrices[] = { program.local[2..85] };"},
        {0x1, 8, 0, nullptr},
        {0x0, 256, 0, nullptr},
    };
    for (const auto& c : cases) {
        u16 matrices = 99;
        const std::string text = GenerateVertexText(c.iId, 4, c.iLocals, &matrices);
        EXPECT_EQ(matrices, c.iMatrices) << c.iId << " " << c.iLocals;
        EXPECT_EQ(HasVertexLine(text, "uVPSkinMatrices[]"), c.szPalette != nullptr);
        if (c.szPalette) {
            EXPECT_TRUE(HasVertexLine(text, c.szPalette)) << text;
        }
    }
}

TEST(GFXVertexProgramText, BonesUseOneWeightComponentEach) {
    const std::string one = GenerateVertexText(0x1);
    EXPECT_FALSE(HasVertexLine(one, "aWeight.x"));
    EXPECT_TRUE(HasVertexLine(one, "ARL a0.x, rTmp1.x;"));
    EXPECT_FALSE(HasVertexLine(one, "rTmp1.y;"));
    const std::string four = GenerateVertexText(0x4);
    EXPECT_TRUE(HasVertexLine(four, "MUL rObjPos, rObjPos, aWeight.x;"));
    for (const char* component : {"y", "z", "w"}) {
        EXPECT_TRUE(HasVertexLine(four, std::string("ARL a0.x, rTmp1.") + component + ";"));
        EXPECT_TRUE(HasVertexLine(four, std::string("MAD rObjPos, rTmp3, aWeight.") + component + ", rObjPos;"));
    }
}

TEST(GFXVertexProgramText, PerPixelLightingRoutesTheEmissiveColourAndOutputsTheNormal) {
    // Two directional lights, lit per pixel.
    const std::string text = GenerateVertexText(0x110);
    EXPECT_FALSE(HasVertexLine(text, "uVPLight"));
    EXPECT_TRUE(HasVertexLine(text, "MOV rTmp1, uVPEmissive;\nMOV rTmp1.w, uVPConstant0.z;\nMOV vColor, rTmp1;"));
    EXPECT_TRUE(HasVertexLine(text, "OUTPUT vNormal = result.texcoord[4];"));
    EXPECT_TRUE(HasVertexLine(text, "MOV vNormal, rTmp3;"));
}

TEST(GFXVertexProgramText, FogTermsCombineAsAsked) {
    const u64 kDistance = 1ull << 24, kHeight = 1ull << 25, kMinimum = 1ull << 30;
    EXPECT_EQ(GenerateVertexText(kHeight | kMinimum), GenerateVertexText(kHeight));
    EXPECT_TRUE(HasVertexLine(GenerateVertexText(kDistance), "MAX vFogCoord.x, rTmp1.x, uVPConstant0.w;"));
    EXPECT_FALSE(HasVertexLine(GenerateVertexText(kDistance), "uVPModelMatrixRow1"));
    EXPECT_TRUE(HasVertexLine(GenerateVertexText(kDistance | kHeight), "MAX vFogCoord.x, rTmp1.x, rTmp1.y;"));
    EXPECT_TRUE(
        HasVertexLine(GenerateVertexText(kDistance | kHeight | kMinimum), "MIN vFogCoord.x, rTmp1.x, rTmp1.y;"));
}

TEST(GFXVertexProgramText, SphereMappingWithAMatrixTransformsTheReflection) {
    // Unit 1: sphere map and texture matrix.
    const std::string text = GenerateVertexText((1ull << 12) | (1ull << 14));
    EXPECT_TRUE(HasVertexLine(text,
                              "MOV rTmp4.zw, uVPConstant0.wzwz;\nMOV vTexCoord1, rTmp4;\n"
                              "DP4 vTexCoord1.x, rTmp4, uVPTexMod1Row0;\nDP4 vTexCoord1.y, rTmp4, uVPTexMod1Row1;"));
    EXPECT_TRUE(HasVertexLine(text, "TEMP rEyePos;"));
}

// Identifiers that together set every field, alone and at its largest values.
std::vector<u64> RepresentativeVertexIdentifiers() {
    // Everything at once, lit per pixel, then per vertex with the eight lights GL numbers (three
    // of each kind would ask for a ninth).
    const u64 all = 0x3FFFFFFFFFull;
    std::vector<u64> ids = {0, all, all & ~(1ull << 8) & ~(1ull << 32), all & ~0x7ull};
    for (u32 bit = 0; bit < 38; ++bit) ids.push_back(1ull << bit);
    // Each light kind with specular, front falloffs and skinning with tangents.
    ids.push_back(0x8000000ull | 0x18 | 0x60 | 0x200000000ull | 0xC00000000ull | 0x3000000000ull);
    ids.push_back(0x4ull | (1ull << 21) | 0x8 | 0x20 | (1ull << 29));
    ids.push_back((3ull << 9) | (2ull << 12) | (1ull << 15) | (3ull << 18) | (1ull << 11) | (1ull << 20));
    ids.push_back((1ull << 22) | (1ull << 26) | (1ull << 7) | (1ull << 23));
    // The tangent frame beside every palette size and every kind of coordinate generation, lit per
    // vertex by eight lights with specular (a ninth, three of each kind, has no GL light to bind:
    // the light set-up never passes more than eight) and per pixel; the two together set every
    // other flag.
    const u64 tangents = 1ull << 21;
    const u64 eightLights = 0x18 | 0x60 | (2ull << 32) | (3ull << 34) | (1ull << 36) | (1ull << 27) | (1ull << 7) |
                            (1ull << 23) | (1ull << 24) | (1ull << 31);
    const u64 perPixel = (1ull << 8) | (1ull << 28) | (1ull << 29) | (1ull << 22) | (1ull << 26) | (1ull << 24) |
                         (1ull << 25) | (1ull << 30);
    for (u64 bones = 0; bones <= 4; ++bones) {
        for (u64 generation = 0; generation < 4; ++generation) {
            // Matrices on units 0 and 2 only, so both forms of each generation are written.
            u64 units = (1ull << 11) | (1ull << 17);
            for (u32 n = 0; n < 4; ++n) units |= generation << (9 + 3 * n);
            ids.push_back(bones | tangents | units | eightLights);
            ids.push_back(bones | tangents | units | perPixel);
        }
    }
    return ids;
}

class VertexProgramTextGL : public GFXDeviceGLTest {};

TEST_F(VertexProgramTextGL, RepresentativeIdentifiersCompileWithinTheNativeLimits) {
    ASSERT_TRUE(oDevice.oCaps.bVertexPrograms);
    for (const u64 id : RepresentativeVertexIdentifiers()) {
        oLog.Clear();
        u16 matrices = 0;
        const char* text = oDevice.GenGenericVertexProgramString_ARBVP(id, &matrices);
        GFXDevice::VertexProgram program = {};
        ASSERT_TRUE(oDevice.CompileVertexProgram(program, text, nullptr)) << std::hex << id << "\n"
                                                                          << oLog.Get().front() << "\n"
                                                                          << text;
        GLint position = 0;
        glDriver.glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        EXPECT_EQ(position, -1);
        EXPECT_TRUE(oLog.Get().empty()) << std::hex << id << " " << oLog.Get().front();
        EXPECT_GT(program.nInstructions, 0);
        EXPECT_EQ((id & 7) != 0, matrices > 0) << std::hex << id;
        oDevice.DestroyVertexProgram(program.hHandle);
    }
}

// Without other texts the device makes its generic vertex programs itself.
TEST_F(VertexProgramTextGL, TheDeviceMakesItsGenericVertexProgramsFromTheirIdentifiers) {
    ASSERT_TRUE(oDevice.CreateGenericVertexProgram(0x4ull | 0x8, nullptr));
    const GFXDevice::VertexProgram& program = oDevice.oGenericVertexPrograms.GetValueAt(0);
    EXPECT_GT(program.nSkinMatrices, 0);
    EXPECT_TRUE(oLog.Has("2:Created generic vertex program " + std::to_string(GFXDeviceGL_GetGLName(program.hHandle)) +
                         " : 0x000000000000000c (Ins:" + std::to_string(program.nInstructions) + ", Par:" +
                         std::to_string(program.nParameters) + ", Tmp:" + std::to_string(program.nTemporaries) +
                         ", Mat:" + std::to_string(program.nSkinMatrices) + ")"));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
