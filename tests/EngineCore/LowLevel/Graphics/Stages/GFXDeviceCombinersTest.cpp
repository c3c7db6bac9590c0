// The fixed-function fragment stage: the combiner stages of every texture effect type, and the
// fall-back to the base map alone where the hardware cannot build a mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageFixture.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Runs the device's fixed-function fragment set-up for one texture effect mode at a time and
// compares the combiner stages it writes as short strings. Stages() gives the set-up a fresh
// context, makes it the global current one, calls SetupFPU_FFP() and turns the units in use into
// text with Describe(), then puts the fixture's context back. The mode, the capabilities and the
// material stay on the shared oDevice, and the set-up may replace the requested mode there, so the
// tests set their inputs before a run and read the built mode after it. One test works on the
// fixture's own context to check textures, the opacity constant and the log.
typedef GFXDevice D;

// "map op(args) op(args)" for a unit: its stage map, then its colour and alpha combiners.
std::string Describe(const GFXDevice& device, const GFXDeviceContext& context, u32 unit) {
    // These tables are indexed with the raw values the device and the context hold, so their order
    // has to follow those enumerations.
    static const char* const kMaps[] = {"none", "lightmap", "base", "effect", "normal", "specular", "dummy"};
    static const char* const kOps[] = {"mod", "mod2x", "add", "lerp", "rep", "bump"};
    // Parallel to kOps: lerp prints three arguments, rep one and bump none. Values left in
    // argument fields that an operation does not use therefore never reach the text.
    static const u32 kArgCounts[] = {2, 2, 2, 3, 1, 0};
    static const char* const kArgs[] = {"prim", "prev", "const", "tex", "tex0", "tex1"};
    const GFXDeviceContext::TextureUnit& u = context.aTextureUnits[unit];
    auto combine = [](u32 op, const u32* args) {
        std::string text = kOps[op];
        text += "(";
        // Argument values are numbered from 6, hence the subtraction: 6 prints "prim", 9 prints
        // "tex" and 11 prints "tex1".
        for (u32 i = 0; i < kArgCounts[op]; ++i) text += std::string(i ? "," : "") + kArgs[args[i] - 6];
        return text + ")";
    };
    const u32 colorArgs[3] = {u.eColorArg0, u.eColorArg1, u.eColorArg2};
    const u32 alphaArgs[3] = {u.eAlphaArg0, u.eAlphaArg1, u.eAlphaArg2};
    return std::string(kMaps[device.aStageMaps[unit]]) + " " + combine(u.eColorOp, colorArgs) + " " +
           combine(u.eAlphaOp, alphaArgs);
}

class GFXDeviceCombiners : public GFXDeviceStageTest {
protected:
    void SetUp() override {
        GFXDeviceStageTest::SetUp();
        // Set after the base SetUp(), so that the fixed-function path is chosen for every test of
        // this fixture.
        oDevice.oInput.bProgrammableFragment = 0;
        UseMaterial();
    }
    // The stages the fixed-function set-up writes for the mode into a fresh context, whose units
    // start with their defaults (replace, previous).
    std::vector<std::string> Stages(u8 mode) {
        // A context per call keeps the combiners written for one mode from showing up in the text
        // of the next.
        Context context;
        context.pDevice = &oDevice;
        context.Reset();
        // The set-up finds its context through this global pointer, so the local context has to be
        // installed before the call.
        Context::__pCurrentGFXDeviceContext = &context;
        // Only a request: when the mode cannot be built the set-up overwrites this field, for
        // example with 1 for the base map alone.
        oDevice.oFPUConfig.eTextureEffect = mode;
        EXPECT_TRUE(oDevice.SetupFPU_FFP());
        std::vector<std::string> stages;
        // Stages are packed from unit 0, so the first unit without a map ends the list. A mode
        // that writes no stage, such as 11, gives an empty vector.
        for (u32 unit = 0; unit < D::kStageUnitCount && oDevice.aStageMaps[unit] != D::kStageMapNone; ++unit)
            stages.push_back(Describe(oDevice, context, unit));
        // Copied out because the local context dies with this call. Unit 2 is where distortion
        // puts its effect stage when it runs on three units; after other modes the four values
        // have no meaning for the tests.
        aBumpMatrix.assign(context.aTextureUnits[2].aConstantColor, context.aTextureUnits[2].aConstantColor + 4);
        // The global must not keep pointing at the local context once the function returns.
        Context::__pCurrentGFXDeviceContext = &oContext;
        return stages;
    }

    std::vector<float> aBumpMatrix;
};

// Each row names a mode, the hardware it runs on, the stages expected and the mode left in the
// configuration. A row whose eBuilt differs from eMode is a fall-back to the base map.
TEST_F(GFXDeviceCombiners, EachModeAndItsFallBack) {
    struct Case {
        const char* szName;
        u8 eMode;
        u32 nUnits;
        bool bCrossbar;
        bool bAdd;
        bool bBump;
        bool bLightMapPreLit;
        u8 eBuilt;
        std::vector<std::string> aStages;
    };
    const std::string base1 = "base mod2x(prim,tex) mod(const,tex)";
    // The closing stage of the chains that have no argument free for the vertex colour and the
    // constant: a white dummy unit multiplies both in.
    const std::string final = "dummy mod2x(prev,prim) mod(prev,const)";
    const std::string lightMap = "lightmap add(prim,tex) rep(prim)";
    // The unit count decides many rows. Mode 3 with the crossbar reads tex0 and tex1 in one stage
    // and fits two units; without it the chain is base, effect and the closing dummy, so three
    // units build it and two fall back to mode 1. Mode 2 needs two stages, or three behind the
    // lightmap, so two units with the lightmap leave only lightmap and base.
    const Case cases[] = {
        {"0: white dummy", 0, 4, true, true, true, false, 0, {"dummy mod2x(prim,tex) mod(const,tex)"}},
        {"0 after the lightmap", 0, 4, true, true, true, true, 0, {lightMap, "dummy mod2x(prev,tex) mod(const,tex)"}},
        {"1: base", 1, 4, true, true, true, false, 1, {base1}},
        {"1 after the lightmap", 1, 4, true, true, true, true, 1, {lightMap, "base mod2x(prev,tex) mod(const,tex)"}},
        {"1: no lightmap stage without add", 1, 4, true, false, true, true, 1, {base1}},
        {"2: modulate", 2, 4, true, true, true, false, 2,
         {"base mod(prim,tex) mod(const,tex)", "effect mod2x(prev,tex) rep(prev)"}},
        {"2 after the lightmap", 2, 3, true, true, true, true, 2,
         {lightMap, "base mod(prev,tex) mod(const,tex)", "effect mod2x(prev,tex) rep(prev)"}},
        {"2 with the lightmap on two units falls back", 2, 2, true, true, true, true, 1,
         {lightMap, "base mod2x(prev,tex) mod(const,tex)"}},
        {"2 without the lightmap on two units", 2, 2, true, true, true, false, 2,
         {"base mod(prim,tex) mod(const,tex)", "effect mod2x(prev,tex) rep(prev)"}},
        {"3 with the crossbar", 3, 2, true, true, true, false, 3,
         {"base lerp(tex0,tex1,prim) rep(tex0)", "effect mod2x(prev,prim) mod(prev,const)"}},
        {"3 without the crossbar", 3, 3, false, true, true, false, 3,
         {"base rep(tex) rep(tex)", "effect lerp(prev,tex,prim) rep(prev)", final}},
        {"3 without the crossbar on two units falls back", 3, 2, false, true, true, false, 1, {base1}},
        {"3 pre-lit by the lightmap falls back", 3, 4, true, true, true, true, 1,
         {lightMap, "base mod2x(prev,tex) mod(const,tex)"}},
        {"4 with the crossbar", 4, 2, true, true, true, false, 4,
         {"base lerp(tex1,tex0,tex1) rep(tex0)", "effect mod2x(prev,prim) mod(prev,const)"}},
        {"4 without the crossbar", 4, 3, false, true, true, false, 4,
         {"base rep(tex) rep(tex)", "effect lerp(tex,prev,tex) rep(prev)", final}},
        {"4 pre-lit by the lightmap falls back", 4, 4, true, false, true, true, 1, {base1}},
        {"5: distortion", 5, 3, true, true, true, false, 5,
         {"dummy rep(prim) rep(const)", "base mod2x(prev,tex) mod(tex,prev)", "effect bump() rep(prev)"}},
        {"5 after the lightmap", 5, 3, true, true, true, true, 5,
         {lightMap, "base mod2x(prev,tex) mod(tex,prev)", "effect bump() rep(prev)"}},
        {"5 without bump environment falls back", 5, 4, true, true, false, false, 1, {base1}},
        {"5 on two units falls back", 5, 2, true, true, true, false, 1, {base1}},
        {"6 with the crossbar", 6, 2, true, true, true, false, 6,
         {"base add(tex0,tex1) rep(tex0)", "effect mod2x(prev,prim) mod(prev,const)"}},
        {"7 without the crossbar", 7, 3, false, true, true, false, 7,
         {"base rep(tex) rep(tex)", "effect add(tex,prev) rep(prev)", final}},
        {"6 without add falls back", 6, 4, true, false, true, false, 1, {base1}},
        {"7 pre-lit by the lightmap falls back", 7, 4, true, true, true, true, 1,
         {lightMap, "base mod2x(prev,tex) mod(const,tex)"}},
        {"6 without the crossbar on two units falls back", 6, 2, false, true, true, false, 1, {base1}},
        {"8: alpha mask", 8, 2, true, true, true, false, 8,
         {"base mod2x(prim,tex) mod(const,tex)", "effect rep(prev) mod(prev,tex)"}},
        {"8 with the lightmap on two units falls back", 8, 2, true, true, true, true, 1,
         {lightMap, "base mod2x(prev,tex) mod(const,tex)"}},
        {"9: overlay after the lightmap", 9, 3, true, true, true, true, 9,
         {lightMap, "base mod2x(prev,tex) mod(const,tex)", "effect lerp(prev,tex,prev) mod(prev,tex)"}},
        {"10 always falls back", 10, 8, true, true, true, false, 1, {base1}},
        {"11: not supported", 11, 8, true, true, true, false, 11, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // Every row writes all the capabilities and the pre-lit flag, because oDevice is shared
        // and would otherwise carry them over from the row before.
        oDevice.oCaps.iMaxTextureUnits = c.nUnits;
        oDevice.oCaps.bTextureEnvCrossbar = c.bCrossbar;
        oDevice.oCaps.bTextureEnvAdd = c.bAdd;
        oDevice.oCaps.bBumpEnvironment = c.bBump;
        oDevice.oFPUConfig.bLightMapPreLit = c.bLightMapPreLit;
        EXPECT_EQ(Stages(c.eMode), c.aStages);
        // Has to follow the Stages() call, which first stores the requested mode in this same
        // field.
        EXPECT_EQ(oDevice.oFPUConfig.eTextureEffect, c.eBuilt);
    }
}

// The material's factor of 0.25 lands on the diagonal and its negative beside it. The matrix is
// read from the constant colour of unit 2, after the dummy and base stages.
TEST_F(GFXDeviceCombiners, DistortionWritesTheBumpMatrix) {
    oMaterial.fEffectMap1Factor = 0.25f;
    Stages(5);
    EXPECT_EQ(aBumpMatrix, (std::vector<float>{0.25f, -0.25f, -0.25f, 0.25f}));
}

// With vertex opacity the alpha may have three factors: constant, texture and vertex. One modulate
// takes two, so a translucent pass needs a second stage for the vertex alpha, and on a single unit
// that factor is dropped. At opacity 1 the constant is left out and one stage is enough.
TEST_F(GFXDeviceCombiners, BaseMapWithVertexOpacity) {
    struct Case {
        const char* szName;
        bool bAlphaInUse;
        float fOpacity;
        u32 nUnits;
        std::vector<std::string> aStages;
    };
    const Case cases[] = {
        {"opaque with texture alpha", true, 1.0f, 4, {"base mod2x(prim,tex) mod(prim,tex)"}},
        {"translucent with texture alpha", true, 0.5f, 4,
         {"base mod2x(prim,tex) mod(const,tex)", "dummy rep(prev) mod(prev,prim)"}},
        {"translucent with texture alpha on one unit", true, 0.5f, 1, {"base mod2x(prim,tex) mod(const,tex)"}},
        {"without texture alpha", false, 1.0f, 4, {"base mod2x(prim,tex) mod(const,prim)"}},
    };
    // Set once for all rows, as Stages() changes nothing in the configuration before the set-up
    // except the mode.
    oDevice.oFPUConfig.bVertexColorOpacity = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        oDevice.bBaseTextureAlpha = c.bAlphaInUse;
        oDevice.fPassOpacity = c.fOpacity;
        oDevice.oCaps.iMaxTextureUnits = c.nUnits;
        EXPECT_EQ(Stages(1), c.aStages);
    }
    // The white dummy of mode 0 takes its alpha from the vertex colour.
    EXPECT_EQ(Stages(0), (std::vector<std::string>{"dummy mod2x(prim,tex) mod(const,prim)"}));
}

TEST_F(GFXDeviceCombiners, OpacityConstantUnsupportedModesAndUnusedUnits) {
    const u32 names = 3;
    // Every unit starts with a texture, so a null pointer afterwards proves that the set-up
    // cleared the unit.
    for (u32 unit = 0; unit < 8; ++unit) oContext.SetUnitTexture(unit, &names, 0);
    // The base and effect maps' textures land on the two units the mode uses.
    GFXHardwareObject objects[2] = {{{4}, 0}, {{5}, 0}};
    GFXRenderTexture textures[2] = {};
    for (u32 map = 0; map < 2; ++map) {
        textures[map].hHardware = reinterpret_cast<GFXHardwareHandle>(&objects[map]);
        oDevice.oDraw.aMapTextures[map] = &textures[map];
    }
    // Half opacity becomes alpha 127, since 0.5 * 255 = 127.5 is cut to a whole number.
    oDevice.fPassOpacity = 0.5f;
    oDevice.oFPUConfig.eTextureEffect = 2;
    ASSERT_TRUE(oDevice.SetupFPU_FFP());
    EXPECT_EQ(oContext.oDesired.cTextureConstant, GFXColor(0, 0, 0, 127));
    EXPECT_TRUE(oContext.IsDirty(Context::kBitTextureConstant));
    for (u32 unit = 0; unit < 8; ++unit)
        EXPECT_EQ(oContext.aTextureUnits[unit].pTextureNames, unit < 2 ? objects[unit].aGLNames : nullptr) << unit;
    // Drops the pointers to the local textures, and leaves unit 0 without a texture for the second
    // half of the test.
    oDevice.oDraw.aMapTextures[0] = oDevice.oDraw.aMapTextures[1] = nullptr;

    // The recorder has to exist before the set-up call whose message it is asked for.
    Velmora::Test::LogRecorder log;
    // An opacity above 1 is clamped, so the constant's alpha ends at 255. Mode 12 is only logged:
    // the set-up still returns true.
    oDevice.fPassOpacity = 3.0f;
    oDevice.oFPUConfig.eTextureEffect = 12;
    ASSERT_TRUE(oDevice.SetupFPU_FFP());
    EXPECT_TRUE(log.Has("2:FFP : Material texture combinaison not currently supported"));
    EXPECT_EQ(oContext.oDesired.cTextureConstant, GFXColor(0, 0, 0, 255));
    EXPECT_EQ(oContext.aTextureUnits[0].pTextureNames, nullptr);
}

// Without combine, mode 9 shrinks to the base map on unit 0. The "prev" arguments and the rep
// alpha are the fresh context's defaults; only the colour operation is written, and without
// modulate2x not even that.
TEST_F(GFXDeviceCombiners, WithoutCombineTheBaseMapModulatesOnUnitZero) {
    oDevice.oCaps.bTextureEnvCombine = 0;
    EXPECT_EQ(Stages(9), (std::vector<std::string>{"base mod2x(prev,prev) rep(prev)"}));
    oDevice.oCaps.bTextureEnvModulate2x = 0;
    EXPECT_EQ(Stages(1), (std::vector<std::string>{"base rep(prev) rep(prev)"}));
    // Mode 0 has no base map, so no unit is used here, not even for the white dummy.
    EXPECT_EQ(Stages(0), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
