// The lit mesh draw on a device that sends nothing to a driver: which draws are visible, the
// recorded line width, the pass plans of the light sets, what the light passes give back, the
// screen rectangles of boxes and their scissors, the per-draw reset, and the projector planes
// and blend modes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "tests/EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXDevice::MaterialOverrides Overrides;
typedef GFXDevice::DrawMaterial Material;

// Lights of a pass: directional, first point list, second point list.
struct PassLights {
    // Counts rather than the lights themselves, so a plan can be compared as a list: {{2, 3, 0},
    // {0, 2, 0}} stands for two passes, the second holding only two lights of the first point
    // list.
    u32 d, a, b;
    bool operator==(const PassLights& o) const { return d == o.d && a == o.a && b == o.b; }
};
// GoogleTest finds this operator through the type's namespace and uses it to print readable
// triples when two pass lists differ.
std::ostream& operator<<(std::ostream& out, const PassLights& p) {
    return out << "(" << p.d << ", " << p.a << ", " << p.b << ")";
}

class GFXDeviceDrawMesh : public GFXDeviceStageTest {
protected:
    void SetUp() override {
        // The base fixture is set up first because Restart already works on its device, context
        // and buffers.
        GFXDeviceStageTest::SetUp();
        Restart();
    }
    // A fixed-function device drawing a grey opaque material from three vertices, without lights.
    void Restart() {
        ResetDraw();
        // AddLights hands the device addresses of elements of oLights, so the device's lists are
        // emptied before clear() ends the lives of those elements.
        oDevice.EmptyLightLists();
        oLights.clear();
        oDevice.oInput.bProgrammableVertex = 0;
        oDevice.oInput.bProgrammableFragment = 0;
        // These limits are what TheDrawRecordsItsArguments counts on: a width of 10 comes back as
        // 8 and one of 0.25 as 1.
        oDevice.oCaps.fMinLineWidth = 1.0f;
        oDevice.oCaps.fMaxLineWidth = 8.0f;
        oContext.Reset();
        Material& material = oDevice.oDraw.oMaterial;
        material.iOpacity = 255;
        // Grey rather than black, because lights are left out of the plan when diffuse and
        // specular are both black, and the tests need them to count by default.
        material.cDiffuse = material.cSpecular = GFXColor(0x808080FFu);
        UseMaterial();
        oDevice.SetCurrentVertexBuffer(MakeBuffer(VB::kFormatPositionNormalTex, 3));
    }
    // A light of the set, kind by type and flags, sorted by the device.
    void AddLights(u32 count, u16 type, u16 flags) {
        for (u32 i = 0; i < count; ++i) {
            // The light is stored first so that the device receives the address of an element of
            // oLights and not of a temporary.
            oLights.push_back(GFXLight{type, flags, Vector3(0, 0, 1), 0.5f, GFXColor(0x404040FFu)});
            oDevice.AddLight(&oLights.back());
        }
    }
    // The lights each pass of the plan gets, as the light passes hand them out.
    std::vector<PassLights> Passes(const GFXDevice::LightPassPlan& plan, u32 set) {
        std::vector<PassLights> passes;
        // One cursor for each light list, declared outside the loop so that a pass goes on where
        // the one before stopped: of five point lights the first pass takes three, and the second
        // starts at index 3 and gets the remaining two.
        u32 starts[3] = {0, 0, 0};
        for (u32 pass = 0; pass < plan.nPasses; ++pass) {
            // The third argument says whether this pass is lit. It is false for pass 0 when that
            // is the pre-lit pass, and for every pass of an unlit plan, which is how the {0, 0, 0}
            // entries arise.
            oDevice.FillPassLights(plan, set, plan.bLit && (pass > 0 || !plan.bPreLitPass), starts);
            const GFXDevice::InputDatas& in = oDevice.oInput;
            passes.push_back({in.aPassDirectionalLights.GetCount(), in.aPassPointLights.GetCount(),
                              in.aPassSecondPointLights.GetCount()});
        }
        return passes;
    }
};

// Each case starts from Restart, adds its lights and switches, then compares both the plan and the
// lights its passes really receive. Per vertex, 2 directional and 5 point lights split into 2 + 3
// and then 2; per pixel, 20 point lights split into 12 and 8.
TEST_F(GFXDeviceDrawMesh, LightPassPlans) {
    // Bits, so that one case can combine them, as kPerPixel | kSet1 does.
    enum Setup : u32 { kPerPixel = 1, kBlack = 2, kPreLit = 4, kVertexPrograms = 8, kSet1 = 16, kTotalZero = 32 };
    const struct {
        const char* sName;
        u32 iSetup;
        u32 d, a, b;
        bool bPerPixel;
        // The length of this list also checks the number of passes, since Passes adds one entry
        // for each pass of the plan.
        std::vector<PassLights> aPasses;
    } kCases[] = {
        {"2 directional and 5 point lights per vertex", 0, 2, 5, 0, false, {{2, 3, 0}, {0, 2, 0}}},
        {"20 point lights per pixel", kPerPixel, 0, 20, 0, true, {{0, 12, 0}, {0, 8, 0}}},
        {"second point list within the pass total", 0, 2, 0, 4, false, {{2, 0, 3}, {0, 0, 1}}},
        {"no light draws one unlit pass", 0, 0, 0, 0, false, {{0, 0, 0}}},
        {"black diffuse and specular leave the lights out", kBlack, 3, 2, 0, false, {{0, 0, 0}}},
        {"the pre-lit pass comes first, without lights", kPreLit, 1, 0, 0, false, {{0, 0, 0}, {1, 0, 0}}},
        {"vertex programs draw the pre-lighting in the lit pass",
         kPreLit | kVertexPrograms,
         1,
         0,
         0,
         false,
         {{1, 0, 0}}},
        {"set 1 is lit per vertex", kPerPixel | kSet1, 0, 7, 0, false, {{0, 3, 0}, {0, 3, 0}, {0, 1, 0}}},
        {"a pass total of 0 counts as 1", kTotalZero, 2, 1, 0, false, {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        Restart();
        const u32 set = (c.iSetup & kSet1) ? 1 : 0;
        const u16 setFlag = set ? u16(GFXLight::kFlagLightSet1) : u16(0);
        AddLights(c.d, GFXLight::kTypeDirectional, setFlag);
        AddLights(c.a, GFXLight::kTypePoint, setFlag);
        AddLights(c.b, GFXLight::kTypePoint, setFlag | GFXLight::kFlagSecondPointList);
        // Per-pixel lighting is asked for in three places: the device's fragment stage, the
        // permission of the draw and the material's flag. Even with all three, set 1 is expected
        // to stay per vertex, so its 7 point lights take passes of 3, 3 and 1 instead of a single
        // one.
        if (c.iSetup & kPerPixel) {
            oDevice.oInput.bProgrammableFragment = 1;
            oDevice.oDraw.bPerPixelLightingAllowed = 1;
            SetMaterialFlag(Material::kFlagPerPixelDynLighting);
        }
        // The low byte is alpha, so 0xFF is opaque black. Both colours have to be black, as either
        // one could still show a light.
        if (c.iSetup & kBlack) oDevice.oDraw.oMaterial.cDiffuse = oDevice.oDraw.oMaterial.cSpecular = GFXColor(0xFFu);
        // Pre-lighting is set up from a colour buffer, a material flag and a pre-lighting type.
        // Without vertex programs it costs a pass of its own, {0, 0, 0} before {1, 0, 0}; with
        // them the plan is the single pass {1, 0, 0}.
        if (c.iSetup & kPreLit) {
            oDevice.SetCurrentColorBuffer(MakeBuffer(VB::kFormatColor, 3));
            SetMaterialFlag(Material::kFlagPreLightingReceiver);
            oMaterial.iPreLightingType = 1;
        }
        oDevice.oInput.bProgrammableVertex = (c.iSetup & kVertexPrograms) ? 1 : 0;
        // Entry 3 is the limit on all lights of a pass together. Taken as 1 when it is 0, it
        // spreads 2 directional lights and 1 point light over three passes. The loop does not put
        // the entry back itself, and the case that clears it is the last.
        if (c.iSetup & kTotalZero) oDevice.oInternal.aLightsPerPass[3] = 0;

        GFXDevice::LightPassPlan plan;
        ASSERT_TRUE(oDevice.PlanLightPasses(set, false, plan));
        EXPECT_EQ(plan.bPerPixel, c.bPerPixel);
        EXPECT_EQ(Passes(plan, set), c.aPasses);
    }
}

TEST_F(GFXDeviceDrawMesh, TheOverridesDecideWhetherLightsContribute) {
    AddLights(1, GFXLight::kTypeDirectional, 0);
    Material& material = oDevice.oDraw.oMaterial;
    // With both material colours black, only the override can make the lights contribute.
    material.cDiffuse = material.cSpecular = GFXColor(0xFFu);
    // A reference to the override slot itself, so each assignment in the loop changes what the
    // next PlanLightPasses call sees.
    GFXColor& diffuse = oDevice.oInput.oOverrides.aColors[2];
    GFXDevice::LightPassPlan plan;
    // A full-weight white override replaces the black diffuse colour; a weightless one is ignored.
    for (const auto& c : {std::make_pair(0xFFFFFFFFu, true), std::make_pair(0xFFFFFF00u, false),
                          std::make_pair(0x80808080u, true), std::make_pair(0x01010080u, false)}) {
        // The low byte is the weight of the override against the material's black. 0x80 at weight
        // 0x80 gives about 128 * 128 / 255 = 64, which is lit; 0x01 at the same weight gives about
        // 0.5, less than one colour step, and is expected to count as black.
        diffuse = GFXColor(c.first);
        ASSERT_TRUE(oDevice.PlanLightPasses(0, false, plan));
        EXPECT_EQ(plan.bLit, c.second) << std::hex << c.first;
    }
}

TEST_F(GFXDeviceDrawMesh, AnEmptySetAfterAnotherDrawsNothing) {
    GFXDevice::LightPassPlan plan;
    // The second argument tells the plan that another set was drawn before this one. The surface
    // is then already covered, so an empty set needs no unlit pass and false means there is
    // nothing to draw.
    EXPECT_FALSE(oDevice.PlanLightPasses(1, true, plan));
    EXPECT_FALSE(oDevice.Draw_Lights(&oContext, 0.0f, 1, true));
    // Alone, the empty set draws its unlit pass.
    EXPECT_TRUE(oDevice.Draw_Lights(&oContext, 0.0f, 0, false));
    // The statistic counts lights and not passes, so the unlit pass that was just drawn leaves it
    // at 0.
    EXPECT_EQ(oDevice.oStatistics.aLightPasses[0], 0u);
}

// Two directional and five point lights need two passes in set 1, so the draw goes through the
// change from one pass to the next before the state is compared with what was set here.
TEST_F(GFXDeviceDrawMesh, TheLightPassesGiveBackWhatTheyChange) {
    AddLights(2, GFXLight::kTypeDirectional, GFXLight::kFlagLightSet1);
    AddLights(5, GFXLight::kTypePoint, GFXLight::kFlagLightSet1);
    Overrides& overrides = oDevice.oInput.oOverrides;
    overrides.aColors[0] = GFXColor(0x10203080u);
    overrides.aColors[1] = GFXColor(0x40506070u);
    oDevice.oDraw.bPerPixelLightingAllowed = 1;
    oContext.SetState(Context::kBitScissorX, &Context::State::iScissorX, 3);
    oContext.SetState(Context::kBitScissorWidth, &Context::State::iScissorWidth, 9);
    // Read after the SetState calls and before the draw, so that the later comparison shows only
    // what the light passes did to the dirty bits.
    const bool xDirty = oContext.IsDirty(Context::kBitScissorX);
    const bool yDirty = oContext.IsDirty(Context::kBitScissorY);
    // A starting value other than 0 shows how the entry is updated: adding the 7 lights would give
    // 10, while 7 is expected.
    oDevice.oStatistics.aLightPasses[1] = 3;

    ASSERT_TRUE(oDevice.Draw_Lights(&oContext, 4.0f, 1, true));
    EXPECT_EQ(oDevice.oDraw.bExtraLightPass, 0);
    EXPECT_EQ(overrides.aColors[0].iRGBA, 0x10203080u);
    EXPECT_EQ(overrides.aColors[1].iRGBA, 0x40506070u);
    EXPECT_EQ(oDevice.oDraw.bPerPixelLightingAllowed, 1);
    EXPECT_EQ(oContext.oDesired.iScissorX, 3);
    EXPECT_EQ(oContext.oDesired.iScissorWidth, 9);
    EXPECT_EQ(oContext.IsDirty(Context::kBitScissorX), xDirty);
    EXPECT_EQ(oContext.IsDirty(Context::kBitScissorY), yDirty);
    // The last pass's lights and depth bias stay; the lights count in the statistics.
    EXPECT_EQ(oDevice.oInput.aPassDirectionalLights.GetCount(), 0u);
    EXPECT_EQ(oDevice.oInput.aPassPointLights.GetCount(), 2u);
    // A bias of 4 is stored negated, with one more because this set is drawn over another: -(4 +
    // 1). The extra step does not grow with the pass number, or the second pass would have left
    // -6.
    EXPECT_FLOAT_EQ(oDevice.oDraw.fDepthBias, -5.0f);
    EXPECT_EQ(oDevice.oStatistics.aLightPasses[0], 7u);
    EXPECT_EQ(oDevice.oStatistics.aLightPasses[1], 7u);
}

TEST_F(GFXDeviceDrawMesh, OnlyVisibleDrawsReachTheLightPasses) {
    AddLights(1, GFXLight::kTypeDirectional, 0);
    // The override replaces the material's opacity by its weight. At weight 1 an override of 0
    // hides an opaque material, while at weight 0.5 an override of 1 makes a material of opacity 0
    // half visible. The pair 0.0000005 and 0.000002 encloses the limit below which a draw is
    // skipped.
    const struct {
        u8 iMaterialOpacity;
        float fOverride, fWeight, fOpacity;
        bool bDrawn;
    } kCases[] = {
        {255, 0.0f, 1.0f, 1.0f, false}, {255, 0.0f, 0.0f, 0.0000005f, false}, {255, 0.0f, 0.0f, 0.000002f, true},
        {0, 1.0f, 0.5f, 1.0f, true},    {0, 0.0f, 0.0f, 1.0f, false},         {128, 0.0f, 0.0f, 1.0f, true},
    };
    for (const auto& c : kCases) {
        // The count adds up over draws, so it is cleared to make the single light read as exactly
        // 1 or 0 in each case.
        oDevice.oStatistics.aLightPasses[0] = 0;
        oDevice.oDraw.oMaterial.iOpacity = c.iMaterialOpacity;
        float* opacity = oDevice.oInput.oOverrides.aValues[Overrides::kValueOpacity];
        opacity[0] = c.fOverride;
        opacity[1] = c.fWeight;
        // Draw returns true for an invisible draw as well, which is why visibility is read from
        // the statistics and not from the result.
        EXPECT_TRUE(oDevice.Draw(false, false, false, c.fOpacity, 0.0f, 1.0f));
        EXPECT_EQ(oDevice.oStatistics.aLightPasses[0], c.bDrawn ? 1u : 0u)
            << int(c.iMaterialOpacity) << " " << c.fWeight << " " << c.fOpacity;
        // Checked for the skipped cases too: the multiplier is recorded whether or not anything is
        // drawn.
        EXPECT_FLOAT_EQ(oDevice.oDraw.fOpacityMultiplier, c.fOpacity);
    }
    // Without a vertex buffer or a material there is nothing to draw.
    oDevice.oStatistics.aLightPasses[0] = 0;
    oDevice.SetCurrentVertexBuffer(nullptr);
    EXPECT_TRUE(oDevice.Draw(false, false, false, 1.0f, 0.0f, 1.0f));
    // The buffer is put back so that the second draw lacks only the material.
    oDevice.SetCurrentVertexBuffer(MakeBuffer(VB::kFormatPositionNormalTex, 3));
    oDevice.SetCurrentMaterial(nullptr, nullptr);
    EXPECT_TRUE(oDevice.Draw(false, false, false, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(oDevice.oStatistics.aLightPasses[0], 0u);
}

TEST_F(GFXDeviceDrawMesh, TheDrawRecordsItsArguments) {
    const float kWidths[][2] = {{10.0f, 8.0f}, {0.25f, 1.0f}, {3.5f, 3.5f}};
    for (const auto& w : kWidths) {
        EXPECT_TRUE(oDevice.Draw(true, true, false, 1.0f, 0.0f, w[0]));
        EXPECT_FLOAT_EQ(oDevice.oDraw.fLineWidth, w[1]);
        // The set-up reads it for the line passes.
        EXPECT_FLOAT_EQ(oContext.oDesired.fLineWidth, w[1]);
    }
    EXPECT_EQ(oDevice.oDraw.bWireframe, 1);
    EXPECT_EQ(oDevice.oDraw.bInvertedCulling, 1);
    // A material depth bias of 3: the first pass is offset by -3, the passes over it by one more.
    AddLights(1, GFXLight::kTypeDirectional, GFXLight::kFlagLightSet1);
    // Set 0 is empty and draws its unlit pass at -3; the light of set 1 is then drawn over it at
    // -4, and that last value is the one left in fDepthBias.
    EXPECT_TRUE(oDevice.Draw(false, false, false, 1.0f, 3.0f, 1.0f));
    EXPECT_EQ(oDevice.oDraw.bWireframe, 0);
    EXPECT_FLOAT_EQ(oDevice.oDraw.fDepthBias, -4.0f);
}

// Every field is first given a value other than its cleared one, so a field that PostDrawCleanup
// passes over fails its check.
TEST_F(GFXDeviceDrawMesh, ThePerDrawResetForgetsWhatTheSetUpDerived) {
    oDevice.oInput.bProgrammableVertex = oDevice.oInput.bProgrammableFragment = 1;
    // The array only provides a non-null address for the program pointers and the position stream.
    static const u32 kNames[1] = {7};
    oContext.pVertexProgram = kNames;
    oContext.aVertexProgramDescriptor[0] = oContext.aVertexProgramDescriptor[1] = 5;
    oContext.pFragmentProgram = kNames;
    oContext.iFragmentProgramDescriptor = 6;
    oContext.oStreams.SetPointer(Context::StreamSet::Position, kNames, 12, 0, false);
    oDevice.oVPUConfig.nDirLights = 2;
    oDevice.oFPUConfig.bFog = 1;
    oDevice.fPassOpacity = 0.5f;
    oDevice.bVertexColorStream = oDevice.bSkinning = oDevice.bSkinningInVP = true;
    oDevice.bPassBlending = oDevice.bBaseTextureAlpha = oDevice.bScaledModel = true;
    oDevice.PostDrawCleanup();
    EXPECT_EQ(oContext.pVertexProgram, nullptr);
    // The OR of the two words is 0 only if both are.
    EXPECT_EQ(oContext.aVertexProgramDescriptor[0] | oContext.aVertexProgramDescriptor[1], 0u);
    EXPECT_EQ(oContext.pFragmentProgram, nullptr);
    EXPECT_EQ(oContext.iFragmentProgramDescriptor, 0u);
    EXPECT_FALSE(oContext.oStreams.IsPresent(Context::StreamSet::Position));
    EXPECT_EQ(oDevice.oVPUConfig.nDirLights, 0);
    EXPECT_EQ(oDevice.oFPUConfig.bFog, 0);
    EXPECT_EQ(oDevice.fPassOpacity, 0.0f);
    EXPECT_FALSE(oDevice.bVertexColorStream || oDevice.bSkinning || oDevice.bSkinningInVP);
    EXPECT_FALSE(oDevice.bPassBlending || oDevice.bBaseTextureAlpha || oDevice.bScaledModel);
}

TEST_F(GFXDeviceDrawMesh, BoxesOnScreenAndTheirScissors) {
    // World to screen: x and y halved, z = (z + 1) / 2 in front of a far plane at z = 1.
    Matrix44 m;
    // For the first box, x runs from -0.2 to 0.6 and is halved to -0.1 and 0.3, y runs from -0.6
    // to -0.2 and becomes -0.3 and -0.1, and z stays between 0.25 and 0.75. The second box reaches
    // z = (1 + 1) / 2 = 1, so the whole screen is expected.
    m.CreateIdentity();
    m.m[0] = m.m[5] = 0.5f;
    m.m[10] = 0.5f;
    m.m[14] = 0.5f;
    const struct {
        Vector3 vCentre, vHalf;
        Vector4 vRectangle;
    } kBoxes[] = {
        {Vector3(0.2f, -0.4f, 0.0f), Vector3(0.4f, 0.2f, 0.5f), Vector4(-0.1f, -0.3f, 0.3f, -0.1f)},
        // One corner reaches z = 1.
        {Vector3(0.2f, -0.4f, 0.5f), Vector3(0.4f, 0.2f, 0.5f), Vector4(-1.0f, -1.0f, 1.0f, 1.0f)},
    };
    for (const auto& box : kBoxes) {
        const Vector4 r = GFXDevice::ComputeAABoxScreenClipRect(m, box.vCentre, box.vHalf);
        EXPECT_NEAR(r.x, box.vRectangle.x, 1e-6f);
        EXPECT_NEAR(r.y, box.vRectangle.y, 1e-6f);
        EXPECT_NEAR(r.z, box.vRectangle.z, 1e-6f);
        EXPECT_NEAR(r.w, box.vRectangle.w, 1e-6f);
    }
    // A perspective corner beyond the far plane, and one that is not a number.
    Matrix44 persp;
    persp.CreatePersp(1.0f, 0.8f, 1.0f, 10.0f, false);
    // The box spans z from -11.5 to -9.5 with the far plane at a distance of 10, so only some of
    // its corners lie beyond it, and that is enough for the full rectangle.
    const Vector4 far = GFXDevice::ComputeAABoxScreenClipRect(persp, Vector3(0, 0, -10.5f), Vector3(1, 1, 1));
    EXPECT_EQ(far.x, -1.0f);
    EXPECT_EQ(far.w, 1.0f);
    // Every ordered comparison with NaN is false, so the depth test has to be worded in a way that
    // sends such a corner to the full screen too.
    const Vector4 nan = GFXDevice::ComputeAABoxScreenClipRect(m, Vector3(0, 0, NAN), Vector3(1, 1, 1));
    EXPECT_EQ(nan.z, 1.0f);

    // A 100 x 50 viewport at (10, 20) of a 200-pixel high surface; the rectangle is clamped.
    oDevice.nViewportX = 10;
    oDevice.nViewportY = 20;
    oDevice.nViewportWidth = 100;
    oDevice.nViewportHeight = 50;
    oDevice.nViewportTargetHeight = 200;
    // In the first case x starts at 10 + 0.25 * 100 = 35 and is 0.375 * 100 = 37.5 wide, cut to
    // 37. The y of -2 is clamped to -1, so the scissor starts at 20 and is 0.75 * 50 = 37.5 high,
    // again cut to 37. In the last case a left edge of 10.5 becomes 10 and a width of 99.5 becomes
    // 99.
    const struct {
        bool bFromTop;
        Vector4 vRectangle;
        s32 aScissor[4];
    } kScissors[] = {
        {false, Vector4(-0.5f, -2.0f, 0.25f, 0.5f), {35, 20, 37, 37}},
        {true, Vector4(-0.5f, -2.0f, 0.25f, 0.5f), {35, 142, 37, 37}},
        {false, Vector4(-0.99f, 0.0f, 1.0f, 1.0f), {10, 45, 99, 25}},
    };
    for (const auto& s : kScissors) {
        oDevice.oCaps.bOriginAtTop = s.bFromTop;
        // Measured from the top, the viewport starts at 200 - 20 - 50 = 130. The rectangle's upper
        // edge lies 12.5 pixels below that, so 142.5 is cut to the expected 142.
        const s32 viewportY = s.bFromTop ? 200 - 20 - 50 : 20;
        oContext.SetState(Context::kBitViewportX, &Context::State::iViewportX, 10);
        oContext.SetState(Context::kBitViewportY, &Context::State::iViewportY, viewportY);
        oDevice.SetScissorFromScreenRect(s.vRectangle);
        const Context::State& d = oContext.oDesired;
        // The extra parentheses keep the commas inside the braces from being read as separators of
        // the macro's arguments.
        EXPECT_EQ((std::vector<s32>{d.iScissorX, d.iScissorY, d.iScissorWidth, d.iScissorHeight}),
                  (std::vector<s32>(s.aScissor, s.aScissor + 4)));
        EXPECT_TRUE(oContext.IsDirty(Context::kBitScissorY));
    }
}

// The projector planes as written for row vectors: M x V x P x B and M x V x R x D, whose
// columns are the planes, each applied to (x, y, z, 1) on its left.
struct RowMatrix {
    float e[4][4];
    static RowMatrix Identity() {
        RowMatrix r = {};
        for (int i = 0; i < 4; ++i) r.e[i][i] = 1.0f;
        return r;
    }
    // Our matrices act on column vectors: their transpose acts on row vectors.
    static RowMatrix Of(const Matrix44& m) {
        // Left uninitialised because the loops write all 16 elements. Reading the column-major
        // array row by row gives the transpose: a translation in m[12] to m[14] lands in the
        // bottom row, e[3][0] to e[3][2].
        RowMatrix r;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) r.e[row][col] = m.m[4 * row + col];
        return r;
    }
    // With row vectors the left factor acts first, so the products in the test read in the order
    // in which a point passes through them. The result starts at zero because the loops add into
    // it.
    RowMatrix operator*(const RowMatrix& o) const {
        RowMatrix r = {};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) r.e[i][j] += e[i][k] * o.e[k][j];
        return r;
    }
};

// The expected planes are built independently with RowMatrix and compared with
// ComputeProjectorPlanes, once for a normal clip range and once for an empty one, where the
// division by the range has to be avoided.
TEST_F(GFXDeviceDrawMesh, ProjectorPlanesFollowTheProjectorsMatrices) {
    Quaternion q;
    q.SetAngles(0.3f, -0.2f, 0.7f);
    Matrix44 model, view, projection;
    model.CreateTransfo(Vector3(1.0f, 2.0f, -3.0f), q);
    view.CreateLookAt(Vector3(0.0f, 5.0f, 5.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    projection.CreatePersp(1.0f, 0.8f, 0.5f, 20.0f, false);
    GFXDevice::GFXProjector projector = {};
    projector.mWorld = view;
    projector.mProjection = projection;

    const float kClips[][2] = {{2.0f, 12.0f}, {4.0f, 4.0f}};
    for (const auto& clip : kClips) {
        projector.fMinClip = clip[0];
        projector.fMaxClip = clip[1];
        float planes0[4][4], planes1[4][4];
        GFXDevice::ComputeProjectorPlanes(model, projector, 32, planes0, planes1);

        // Takes x and y from -1..1 to 0..1. The 0.5 in the bottom row is multiplied by w, so the
        // shift still holds after the division by w.
        RowMatrix bias = RowMatrix::Identity();
        bias.e[0][0] = bias.e[1][1] = 0.5f;
        bias.e[3][0] = bias.e[3][1] = 0.5f;
        const RowMatrix first = RowMatrix::Of(model) * RowMatrix::Of(view) * RowMatrix::Of(projection) * bias;
        Quaternion turn;
        // A quarter turn (pi / 2) brings the depth axis into y, the only column that the distance
        // matrix scales.
        turn.SetAngles(1.5707964f, 0.0f, 0.0f);
        Matrix44 rotation;
        rotation.CreateRotation(turn);
        const float span = clip[1] - clip[0];
        // The range is widened by 1/32 of itself at each end. For clips 2 and 12 the divisor is 10
        // * 1.0625 = 10.625 and the start is 2 - 0.3125 = 1.6875, so depth 2 maps to 0.3125 /
        // 10.625 = 1/34 and depth 12 to 33/34.
        const float denominator = span * (1.0f + 2.0f / 32.0f);
        // For clips 4 and 4 the divisor is 0. Taking k as 0 clears both entries of the distance
        // matrix, and with them the whole falloff plane.
        const float k = std::fabs(denominator) < 1e-6f ? 0.0f : 1.0f / denominator;
        RowMatrix distance = RowMatrix::Identity();
        distance.e[1][1] = -k;
        distance.e[3][1] = -(clip[0] - span / 32.0f) * k;
        const RowMatrix second = RowMatrix::Of(model) * RowMatrix::Of(view) * RowMatrix::Of(rotation) * distance;
        for (int plane = 0; plane < 4; ++plane) {
            for (int c = 0; c < 4; ++c) {
                // The indices are swapped because a plane is a column of the row-vector product.
                EXPECT_NEAR(planes0[plane][c], first.e[c][plane], 1e-4f) << plane << " " << c;
                EXPECT_NEAR(planes1[plane][c], second.e[c][plane], 1e-4f) << plane << " " << c;
            }
        }
        if (span == 0.0f) {
            // Near = far: every position gives the falloff coordinate 0.
            for (float v : planes1[1]) EXPECT_EQ(v, 0.0f);
        }
    }
}

TEST_F(GFXDeviceDrawMesh, ProjectorBlendModes) {
    typedef Context C;
    // One row for each mode. Where fog is replaced, its colour leaves the frame as it was: white
    // when the frame is multiplied by the source, black when the source is added, and 0x7F in the
    // last mode, where source * frame is added twice and 2 * 127 / 255 is nearly 1.
    const struct {
        u8 iEffect;
        bool bOpaque, bDrawFog;
        u32 iFog, iSrc, iDst;
        u8 iFalloff;
    } kModes[] = {{8, true, true, 0u, C::kBlendSrcAlpha, C::kBlendInvSrcAlpha, 0},
                  {9, false, false, 0xFFFFFFFFu, C::kBlendZero, C::kBlendSrcColor, 0},
                  {2, true, false, 0x000000FFu, C::kBlendSrcAlpha, C::kBlendOne, 0},
                  {9, false, false, 0x7F7F7FFFu, C::kBlendDstColor, C::kBlendSrcColor, 1}};
    for (u8 mode = 0; mode < 4; ++mode) {
        GFXDevice::ProjectorBlend blend = {};
        ASSERT_TRUE(GFXDevice::GetProjectorBlend(mode, blend));
        const auto& e = kModes[mode];
        EXPECT_EQ(blend.iEffectType, e.iEffect) << int(mode);
        EXPECT_EQ(blend.bOpaqueColor, e.bOpaque) << int(mode);
        EXPECT_EQ(blend.bDrawFogColor, e.bDrawFog) << int(mode);
        // The colour is compared only where it replaces the fog; the 0 in the row of mode 0 is
        // never checked.
        if (!e.bDrawFog) {
            EXPECT_EQ(blend.cFogColor.iRGBA, e.iFog) << int(mode);
        }
        EXPECT_EQ(blend.eBlendSrc, e.iSrc) << int(mode);
        EXPECT_EQ(blend.eBlendDst, e.iDst) << int(mode);
        EXPECT_EQ(blend.iFalloffTexture, e.iFalloff) << int(mode);
    }
    // Mode 4 is the first one past the table. The value 77 would be lost if the function wrote to
    // its output before refusing the mode.
    GFXDevice::ProjectorBlend untouched = {};
    untouched.iEffectType = 77;
    EXPECT_FALSE(GFXDevice::GetProjectorBlend(4, untouched));
    EXPECT_EQ(untouched.iEffectType, 77);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
