/*
 * Checks which OpenGL calls a GFXDeviceContext issues, by comparing the recorded calls, as text,
 * with lists written out by hand. Writers such as SetState change a desired record and raise dirty
 * bits; ApplyChanges turns those into GL calls and brings the applied record up to date. State
 * without dirty bits, such as matrices and lights, is compared with what was last sent instead.
 * The fixture resets the context for each test, which leaves everything dirty, so a test of a
 * single change applies once before making it. The back end choice and the current context are
 * static, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::RecordingGLDriver;
typedef GFXDeviceContext Context;
typedef std::vector<float> Floats;

// Sixteen floats in the order glLoadMatrixf reads them, column after column, so a translation sits
// at indexes 12 to 14.
const Floats kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Calls are compared as whole strings, so a wrong argument fails a test just as a wrong function
// does. Expectations pass plain integers for float parameters, as in glLineWidth with 1, and so
// count on a number's text not depending on its C++ type.
template <typename... Args>
std::string GLCall(const char* function, Args... args) {
    return RecordingGLDriver::Call(function, args...);
}

// A context of a device with two texture units and combiners, on the OpenGL back end, with every
// GL call recorded.
class ContextState : public ::testing::Test {
protected:
    // The device's abilities must be set before the reset, which prepares only as many texture
    // units as the device reports, here two.
    void SetUp() override {
        // The back end choice is static and shared by all contexts. It is saved here and put back
        // in TearDown, which also covers the test that sets it to 5.
        iSavedDriver = Context::eDeviceDriver;
        Context::eDeviceDriver = Context::kDriverGL;
        GFXDeviceCaps& caps = oDevice.oCaps;
        caps.bMultitexturing = caps.bTextureEnvCombine = 1;
        caps.iMaxTextureUnits = 2;
        caps.iMaxHardwareLights = 8;
        oContext.pDevice = &oDevice;
        oContext.Reset();
    }
    void TearDown() override { Context::eDeviceDriver = iSavedDriver; }

    // The calls of one application.
    std::vector<std::string> Apply() {
        // Dropping the earlier calls makes the result hold this application alone, so an empty
        // list means that nothing was sent.
        oDriver.ClearCalls();
        oContext.ApplyChanges();
        return oDriver.GetCalls();
    }
    // The calls of the first application after a reset: the dirty state in middle, then what has
    // no dirty bits with its defaults, the texture units' calls in after.
    static std::vector<std::string> FirstTime(std::vector<std::string> middle, std::vector<std::string> after = {}) {
        // The model-view matrix takes two calls, a load of the view and a multiplication by the
        // model. Both are the identity after a reset.
        std::vector<std::string> calls = {GLCall("glMatrixMode", GL_PROJECTION), GLCall("glLoadMatrixf", kIdentity),
                                          GLCall("glMatrixMode", GL_MODELVIEW), GLCall("glLoadMatrixf", kIdentity),
                                          GLCall("glMultMatrixf", kIdentity)};
        calls.insert(calls.end(), middle.begin(), middle.end());
        calls.push_back(GLCall("glColor4ub", 0, 0, 0, 0));
        calls.push_back(GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_AMBIENT, Floats{0, 0, 0, 0}));
        // The diffuse material is sent as white rather than as the desired cDiffuse. That colour
        // reaches GL through the lights, as the light test shows.
        calls.push_back(GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_DIFFUSE, Floats{1, 1, 1, 1}));
        calls.insert(calls.end(), after.begin(), after.end());
        // Visiting the texture units leaves the last one active, so the first is made active again
        // at the end. Code that follows can then count on unit 0.
        calls.push_back(GLCall("glActiveTextureARB", GL_TEXTURE0));
        return calls;
    }

    u32 iSavedDriver;
    // Members are destroyed in reverse order, so the recorder, declared before the device and the
    // context, is in place for as long as both exist.
    RecordingGLDriver oDriver;
    GFXDevice oDevice;
    Context oContext;
};

// The codes checked here are the context's own, not GL enums. The first application shows what
// they turn into: the source blend 0x100 becomes GL_SRC_ALPHA and the depth function 0x800 becomes
// GL_LEQUAL.
TEST_F(ContextState, ResetWritesTheDefaultsAndMarksEverythingDirty) {
    const Context::State& s = oContext.oDesired;
    EXPECT_EQ(s.eBlendSrc, 0x100u);
    EXPECT_EQ(s.eBlendDst, 0x200u);
    EXPECT_EQ(s.eAlphaFunc, 0x1000u);
    // One bit for each colour channel, so 15 writes all four. A mask of 5 has bits 0 and 2 set and
    // is sent as glColorMask(1, 0, 1, 0).
    EXPECT_EQ(s.iColorWriteMask, 15u);
    // Colours hold red in the top byte and alpha in the lowest, so this is opaque black. In the
    // same way 0x10203040 is sent as 16, 32, 48, 64.
    EXPECT_EQ(s.cFogColor.iRGBA, 0x000000FFu);
    EXPECT_EQ(s.iStencilWriteMask, 0xFFFFFFFFu);
    EXPECT_EQ(s.eStencilFunc, 0x8000u);
    EXPECT_EQ(s.eStencilDepthFail, 0x40000u);
    EXPECT_EQ(s.eShadeModel, 0x4000000u);
    EXPECT_EQ(s.eCullMode, 0x2000000u);
    EXPECT_EQ(s.eFillMode, 0x100u);
    EXPECT_EQ(s.eDepthFunc, 0x800u);
    EXPECT_FLOAT_EQ(s.fLineWidth, 1.0f);
    EXPECT_EQ(s.cDiffuse.iRGBA, 0x000000FFu);
    EXPECT_EQ(s.iShininess, 64);
    EXPECT_EQ(s.eAlphaBlendSrc, 0x20u);
    EXPECT_EQ(s.eAlphaBlendDst, 0x10u);
    EXPECT_EQ(s.bPolygonOffsetSlope, 1u);
    // State bits fill two 32-bit words: bits 0 to 31 are in the first, and higher bits are in the
    // second at their number less 32.
    EXPECT_EQ(oContext.aDirtyMask[0], 0xFFFFFFFFu);
    EXPECT_EQ(oContext.aDirtyMask[1], 0xFFFFFFFFu);
    // This is a count of units to visit, not an index: 2 means that units 0 and 1 are looked at by
    // the next application.
    EXPECT_EQ(oContext.iTextureUnitsToApply, 2u);
    EXPECT_EQ(oContext.aTextureUnits[1].iUnitDirty, 0xFFFFFFFFu);
    EXPECT_EQ(oContext.aTextureUnits[1].eColorOp, 4u);
    EXPECT_EQ(oContext.aTextureUnits[1].eMinFilter, 23u);
    EXPECT_EQ(oContext.aTextureUnits[1].eMagFilter, 29u);
    // Units beyond the device's count keep what they had.
    EXPECT_EQ(oContext.aTextureUnits[2].iUnitDirty, 0u);
    // The lowest dirty slot starts at the largest value, which stands for an empty range: the
    // first write of a slot then lowers it without a special case.
    EXPECT_EQ(oContext.iVPFirstDirtySlot, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(oContext.mModel.m[0], 1.0f);

    // The applied record keeps the last application through a reset.
    oContext.SetState(Context::kBitBlend, &Context::State::bBlend, 1u);
    oContext.ApplyChanges();
    // An application clears the bits, so the full masks seen after the next reset can only come
    // from that reset.
    EXPECT_EQ(oContext.aDirtyMask[0], 0u);
    oContext.Reset();
    // After the reset the two records disagree on blending, 1 applied against 0 desired. The
    // raised bits make the next application send the state whatever the applied record says.
    EXPECT_EQ(oContext.oApplied.bBlend, 1u);
    EXPECT_EQ(oContext.oDesired.bBlend, 0u);
    EXPECT_EQ(oContext.aDirtyMask[1], 0xFFFFFFFFu);
}

// A writer compares the new value with the applied one, and raises the bit if they differ. It
// never lowers a bit, which only an application does, so a change that is undone before the
// application still costs a call.
TEST_F(ContextState, WritersKeepTheBitOnlyForARealDifferenceOrAnEarlierChange) {
    // Clears the bits left by the reset; with all of them raised, no writer could be seen to leave
    // one alone.
    oContext.ApplyChanges();
    oContext.SetState(Context::kBitBlendSrc, &Context::State::eBlendSrc, 0x100u);
    EXPECT_FALSE(oContext.IsDirty(Context::kBitBlendSrc));
    oContext.SetState(Context::kBitBlendSrc, &Context::State::eBlendSrc, 0x20u);
    EXPECT_TRUE(oContext.IsDirty(Context::kBitBlendSrc));
    // Back to the applied value while the bit is set: it stays set.
    oContext.SetState(Context::kBitBlendSrc, &Context::State::eBlendSrc, 0x100u);
    EXPECT_TRUE(oContext.IsDirty(Context::kBitBlendSrc));
    oContext.SetState(Context::kBitScissorHeight, &Context::State::iScissorHeight, 5);
    // The whole word is compared, so this also proves that no other bit of the second word was
    // raised.
    EXPECT_EQ(oContext.aDirtyMask[1], 1u << (Context::kBitScissorHeight - 32));

    // A unit without a texture keeps its bits through an application, so they are cleared by hand
    // to show what the writer alone does.
    oContext.aTextureUnits[1].iUnitDirty = 0;
    // 19 is the wrap mode the unit already has, so the write raises no bit and asks for no visit.
    oContext.SetUnitState(1, Context::TextureUnit::kBitWrapU, &Context::TextureUnit::eWrapU, 19u);
    EXPECT_EQ(oContext.iTextureUnitsToApply, 0u);
    oContext.SetUnitState(1, Context::TextureUnit::kBitWrapU, &Context::TextureUnit::eWrapU, 21u);
    // The writer raises the count to the unit's index plus one: a change in unit 1 gives 2, which
    // makes the application visit unit 0 as well.
    EXPECT_EQ(oContext.iTextureUnitsToApply, 2u);
    EXPECT_EQ(oContext.aTextureUnits[1].iUnitDirty, 1u << 13);

    const float value[4] = {1, 2, 3, 4};
    // Writes widen a pending range whose end is one past the last entry. Slots 40 and 3 give 3 to
    // 41, and semantics 9 and 2 give 2 to 10, although nothing between them was written.
    oContext.SetVertexProgramConstant(40, value, 9);
    oContext.SetVertexProgramConstant(3, value, 2);
    EXPECT_EQ(oContext.iVPFirstDirtySlot, 3u);
    EXPECT_EQ(oContext.iVPEndDirtySlot, 41u);
    EXPECT_EQ(oContext.iVPFirstSemantic, 2u);
    EXPECT_EQ(oContext.iVPEndSemantic, 10u);
    // The range alone cannot tell which slots inside it changed, so each slot also has a bit, 32
    // to a word. Slot 40 is bit 8 of word 1, as 40 - 32 = 8; slot 3 belongs to word 0 and does not
    // show here.
    EXPECT_EQ(oContext.aVPDirtySlots[1], 1u << 8);
    // A write to fragment slot 256 leaves the pending range empty. Had it been taken, the end
    // would be 257.
    oContext.SetFragmentProgramConstant(256, value, 1);
    EXPECT_EQ(oContext.iFPEndDirtySlot, 0u);
}

TEST_F(ContextState, FirstApplicationAfterResetIssuesEveryTrackedState) {
    // Some dirty bits share a call: the three stencil operations give one glStencilOp, and the two
    // blend factors one glBlendFunc. Viewport and scissor are dirty too but send nothing while
    // their sizes are zero, and no light call appears as lighting is off. Units without a texture
    // are bound to name 0 and disabled.
    const std::vector<std::string> expected =
        FirstTime({GLCall("glDisable", GL_BLEND),
                   GLCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
                   GLCall("glDisable", GL_ALPHA_TEST),
                   GLCall("glAlphaFunc", GL_GREATER, 0),
                   GLCall("glDisable", GL_COLOR_MATERIAL),
                   GLCall("glColorMask", 1, 1, 1, 1),
                   GLCall("glDisable", GL_CULL_FACE),
                   GLCall("glCullFace", GL_BACK),
                   GLCall("glDisable", GL_DEPTH_TEST),
                   GLCall("glDepthFunc", GL_LEQUAL),
                   GLCall("glDepthMask", 0),
                   GLCall("glDisable", GL_FOG),
                   GLCall("glFogf", GL_FOG_DENSITY, 0),
                   GLCall("glFogfv", GL_FOG_COLOR, Floats{0, 0, 0, 1}),
                   GLCall("glDisable", GL_LIGHTING),
                   GLCall("glDisable", GL_NORMALIZE),
                   GLCall("glDisable", GL_STENCIL_TEST),
                   GLCall("glStencilMask", 0xFFFFFFFFu),
                   GLCall("glStencilFunc", GL_ALWAYS, 0, 0xFFFFFFFFu),
                   GLCall("glStencilOp", GL_KEEP, GL_KEEP, GL_KEEP),
                   GLCall("glDisable", GL_POLYGON_OFFSET_LINE),
                   GLCall("glDisable", GL_POLYGON_OFFSET_FILL),
                   GLCall("glDisable", GL_POLYGON_OFFSET_POINT),
                   GLCall("glPolygonOffset", 0, 0),
                   GLCall("glLineWidth", 1),
                   GLCall("glDisable", GL_LINE_SMOOTH),
                   GLCall("glShadeModel", GL_FLAT),
                   GLCall("glPolygonMode", GL_FRONT_AND_BACK, GL_FILL)},
                  {GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_SPECULAR, Floats{0, 0, 0, 0}),
                   GLCall("glMateriali", GL_FRONT_AND_BACK, GL_SHININESS, 64),
                   GLCall("glActiveTextureARB", GL_TEXTURE0), GLCall("glBindTexture", GL_TEXTURE_2D, 0),
                   GLCall("glDisable", GL_TEXTURE_2D), GLCall("glActiveTextureARB", GL_TEXTURE1),
                   GLCall("glBindTexture", GL_TEXTURE_2D, 0), GLCall("glDisable", GL_TEXTURE_2D)});
    std::vector<std::string> calls = Apply();
    // The emission sits between the colour and the ambient material.
    ASSERT_GT(calls.size(), 36u);
    // Five matrix calls and 28 calls for state with dirty bits come first, at indexes 0 to 32,
    // which puts the colour at 33. A new tracked state that sends a call of its own moves these
    // indexes.
    EXPECT_EQ(calls[33], GLCall("glColor4ub", 0, 0, 0, 0));
    EXPECT_EQ(calls[34], GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_EMISSION, Floats{0, 0, 0, 0}));
    // The list built by FirstTime has no emission, so that call is taken out once it is checked.
    // The rest must then match exactly.
    calls.erase(calls.begin() + 34);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(oContext.iTextureUnitsToApply, 0u);

    // Nothing changed: nothing is sent.
    EXPECT_TRUE(Apply().empty());
}

TEST_F(ContextState, OnlyDirtyStateIsIssuedWithTheEnumsOfItsCode) {
    Apply();
    // The rows run in order on one context, and each expects what earlier rows left. The source
    // factor stays GL_ZERO after the row with 0x10, so later blend calls show it. An empty list
    // marks a change that sends nothing: a code with no GL counterpart, or separate alpha
    // blending, which shows only at the next blend change. In the last row 0x400 counts as a
    // change again because 0x3 was set in between.
    const struct {
        Context::StateBit eBit;
        // A pointer to member lets one loop drive every row, but only for u32 fields. The colour
        // and the float are therefore tested after the loop.
        u32 Context::State::*pField;
        u32 iValue;
        std::vector<std::string> aCalls;
    } cases[] = {
        {Context::kBitBlend, &Context::State::bBlend, 1, {GLCall("glEnable", GL_BLEND)}},
        {Context::kBitBlendSrc,
         &Context::State::eBlendSrc,
         0x40,
         {GLCall("glBlendFunc", GL_ONE, GL_ONE_MINUS_SRC_ALPHA)}},
        {Context::kBitBlendSrc,
         &Context::State::eBlendSrc,
         0x80,
         {GLCall("glBlendFunc", GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA)}},
        {Context::kBitBlendSrc,
         &Context::State::eBlendSrc,
         0x10,
         {GLCall("glBlendFunc", GL_ZERO, GL_ONE_MINUS_SRC_ALPHA)}},
        {Context::kBitBlendDst, &Context::State::eBlendDst, 0x80, {GLCall("glBlendFunc", GL_ZERO, GL_ZERO)}},
        {Context::kBitBlendDst,
         &Context::State::eBlendDst,
         0x400,
         {GLCall("glBlendFunc", GL_ZERO, GL_ONE_MINUS_SRC_COLOR)}},
        {Context::kBitBlendDst, &Context::State::eBlendDst, 0x3, {}},
        {Context::kBitAlphaFunc, &Context::State::eAlphaFunc, 0x800, {GLCall("glAlphaFunc", GL_LEQUAL, 0)}},
        {Context::kBitAlphaFunc, &Context::State::eAlphaFunc, 0x2000, {}},
        {Context::kBitDepthFunc, &Context::State::eDepthFunc, 0x400, {}},
        {Context::kBitDepthFunc, &Context::State::eDepthFunc, 0x1000, {GLCall("glDepthFunc", GL_GREATER)}},
        {Context::kBitDepthFunc, &Context::State::eDepthFunc, 0x4000, {GLCall("glDepthFunc", GL_NEVER)}},
        {Context::kBitDepthFunc, &Context::State::eDepthFunc, 0x8000, {GLCall("glDepthFunc", GL_ALWAYS)}},
        {Context::kBitStencilFunc,
         &Context::State::eStencilFunc,
         0x400,
         {GLCall("glStencilFunc", GL_LESS, 0, 0xFFFFFFFFu)}},
        {Context::kBitStencilFunc,
         &Context::State::eStencilFunc,
         0x2000,
         {GLCall("glStencilFunc", GL_GEQUAL, 0, 0xFFFFFFFFu)}},
        {Context::kBitStencilFunc,
         &Context::State::eStencilFunc,
         0x10000,
         {GLCall("glStencilFunc", GL_EQUAL, 0, 0xFFFFFFFFu)}},
        {Context::kBitStencilFunc,
         &Context::State::eStencilFunc,
         0x20000,
         {GLCall("glStencilFunc", GL_NOTEQUAL, 0, 0xFFFFFFFFu)}},
        {Context::kBitStencilFunc, &Context::State::eStencilFunc, 0x7, {}},
        {Context::kBitStencilFail,
         &Context::State::eStencilFail,
         0x80000,
         {GLCall("glStencilOp", GL_ZERO, GL_KEEP, GL_KEEP)}},
        {Context::kBitStencilDepthFail,
         &Context::State::eStencilDepthFail,
         0x200000,
         {GLCall("glStencilOp", GL_ZERO, GL_INCR, GL_KEEP)}},
        {Context::kBitStencilPass,
         &Context::State::eStencilPass,
         0x800000,
         {GLCall("glStencilOp", GL_ZERO, GL_INCR, GL_INVERT)}},
        {Context::kBitStencilPass,
         &Context::State::eStencilPass,
         0x100000,
         {GLCall("glStencilOp", GL_ZERO, GL_INCR, GL_REPLACE)}},
        {Context::kBitStencilPass,
         &Context::State::eStencilPass,
         0x400000,
         {GLCall("glStencilOp", GL_ZERO, GL_INCR, GL_DECR)}},
        {Context::kBitStencilPass, &Context::State::eStencilPass, 0x1, {}},
        {Context::kBitCullMode, &Context::State::eCullMode, 0x1000000, {GLCall("glCullFace", GL_FRONT)}},
        {Context::kBitShadeModel, &Context::State::eShadeModel, 0x8000000, {GLCall("glShadeModel", GL_SMOOTH)}},
        {Context::kBitFillMode,
         &Context::State::eFillMode,
         0x200,
         {GLCall("glPolygonMode", GL_FRONT_AND_BACK, GL_LINE)}},
        {Context::kBitFillMode,
         &Context::State::eFillMode,
         0x800,
         {GLCall("glPolygonMode", GL_FRONT_AND_BACK, GL_POINT)}},
        {Context::kBitFillMode, &Context::State::eFillMode, 0x400, {}},
        {Context::kBitColorWriteMask, &Context::State::iColorWriteMask, 5, {GLCall("glColorMask", 1, 0, 1, 0)}},
        {Context::kBitDepthWrite, &Context::State::bDepthWrite, 1, {GLCall("glDepthMask", 1)}},
        {Context::kBitStencilWriteMask, &Context::State::iStencilWriteMask, 0xF0, {GLCall("glStencilMask", 0xF0)}},
        {Context::kBitPolygonOffsetSlope, &Context::State::bPolygonOffsetSlope, 0, {GLCall("glPolygonOffset", 0, 0)}},
        {Context::kBitLineSmooth, &Context::State::bLineSmooth, 1, {GLCall("glEnable", GL_LINE_SMOOTH)}},
        {Context::kBitSeparateAlphaBlend, &Context::State::bSeparateAlphaBlend, 1, {}},
        {Context::kBitBlendDst,
         &Context::State::eBlendDst,
         0x400,
         {GLCall("glBlendFuncSeparateEXT", GL_ZERO, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ZERO)}},
    };
    for (const auto& c : cases) {
        oContext.SetState(c.eBit, c.pField, c.iValue);
        // Apply returns only what this row caused, so a row also fails when unrelated state goes
        // out. The bit and value name the row in the failure text.
        EXPECT_EQ(Apply(), c.aCalls) << "bit " << c.eBit << " value " << c.iValue;
    }
    // Fog goes out with alpha 1 although the colour's own alpha is 0x40. The bytes 0xFF, 0x80 and
    // 0x00 become 1, 128/255 and 0.
    oContext.SetState(Context::kBitFogColor, &Context::State::cFogColor, GFXColor(0xFF800040u));
    // The table switched the slope part off, so the offset of 2 appears as the second argument and
    // the first stays 0.
    oContext.SetState(Context::kBitPolygonOffsetValue, &Context::State::fPolygonOffset, 2.0f);
    EXPECT_EQ(Apply(), (std::vector<std::string>{GLCall("glFogfv", GL_FOG_COLOR, Floats{1, 128 / 255.0f, 0, 1}),
                                                 GLCall("glPolygonOffset", 0, 2)}));
}

TEST_F(ContextState, ViewportAndScissorNeedASizeAndTheScissorStaysOn) {
    Apply();
    // With the height still 0 no viewport is sent, yet the width is recorded as applied. When the
    // height comes later, its bit alone must be enough to send the full 320 by 200 rectangle.
    oContext.SetState(Context::kBitViewportWidth, &Context::State::iViewportWidth, 320);
    EXPECT_TRUE(Apply().empty());
    EXPECT_EQ(oContext.oApplied.iViewportWidth, 320);
    oContext.SetState(Context::kBitViewportHeight, &Context::State::iViewportHeight, 200);
    oContext.SetState(Context::kBitScissorWidth, &Context::State::iScissorWidth, 10);
    std::vector<std::string> calls = Apply();
    // Unlike the viewport, the scissor needs only one side that is not zero: 10 by 0 is sent and
    // the test enabled.
    EXPECT_EQ(calls, (std::vector<std::string>{GLCall("glViewport", 0, 0, 320, 200), GLCall("glScissor", 0, 0, 10, 0),
                                               GLCall("glEnable", GL_SCISSOR_TEST)}));
    // Once on, the scissor is still sent and enabled at zero size, so nothing is drawn. The zero
    // size of the first application sent no scissor call at all.
    oContext.SetState(Context::kBitScissorWidth, &Context::State::iScissorWidth, 0);
    EXPECT_EQ(Apply(),
              (std::vector<std::string>{GLCall("glScissor", 0, 0, 0, 0), GLCall("glEnable", GL_SCISSOR_TEST)}));
}

// Directional lights take the hardware lights from GL_LIGHT0 on, point lights follow, and those
// left over are disabled so that none keeps shining from an earlier application.
TEST_F(ContextState, LightsFillTheEightHardwareLightsInListOrder) {
    Apply();
    oContext.SetState(Context::kBitLighting, &Context::State::bLighting, 1u);
    // The material's colour is multiplied into each light's diffuse term, as the GL material stays
    // white. White light gives 1, 128/255, 0 and green light gives 0, 128/255, 0. No glMaterialfv
    // call is expected for this change.
    oContext.SetState(Context::kBitDiffuse, &Context::State::cDiffuse, GFXColor(0xFF8000FFu));
    Context::DirLight dir;
    dir.cColor = GFXColor(0xFFFFFFFFu);
    dir.vDirection = Vector3(0, 0, 1);
    Context::PntLight point;
    point.cColor = GFXColor(0x00FF00FFu);
    point.vPosition = Vector3(1, 2, 3);
    point.fAttenuation = 0.5f;
    oContext.aDirLights.Add(dir);
    oContext.aPntLights.Add(point);
    std::vector<std::string> calls = Apply();
    // The fourth value of a position tells GL the kind of light: 0 is a direction, 1 a point in
    // space. The point light's attenuation of 0.5 is used for both the linear and the quadratic
    // factor, with the constant one left at 1, while the directional light does not fade.
    const std::vector<std::string> lights = {
        GLCall("glLightModeli", GL_LIGHT_MODEL_LOCAL_VIEWER, 0),
        GLCall("glLightModelfv", GL_LIGHT_MODEL_AMBIENT, Floats{1, 1, 1, 0}),
        GLCall("glEnable", GL_LIGHT0),
        GLCall("glLightfv", GL_LIGHT0, GL_DIFFUSE, Floats{1, 128 / 255.0f, 0, 0}),
        GLCall("glLightfv", GL_LIGHT0, GL_POSITION, Floats{0, 0, 1, 0}),
        GLCall("glLightfv", GL_LIGHT0, GL_AMBIENT, Floats{0, 0, 0, 0}),
        GLCall("glLightfv", GL_LIGHT0, GL_SPECULAR, Floats{1, 1, 1, 0}),
        GLCall("glLightf", GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1),
        GLCall("glLightf", GL_LIGHT0, GL_LINEAR_ATTENUATION, 0),
        GLCall("glLightf", GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0),
        GLCall("glEnable", GL_LIGHT1),
        GLCall("glLightfv", GL_LIGHT1, GL_DIFFUSE, Floats{0, 128 / 255.0f, 0, 0.5f}),
        GLCall("glLightfv", GL_LIGHT1, GL_POSITION, Floats{1, 2, 3, 1}),
        GLCall("glLightfv", GL_LIGHT1, GL_AMBIENT, Floats{0, 0, 0, 0}),
        GLCall("glLightfv", GL_LIGHT1, GL_SPECULAR, Floats{1, 1, 1, 0}),
        GLCall("glLightf", GL_LIGHT1, GL_CONSTANT_ATTENUATION, 1),
        GLCall("glLightf", GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.5),
        GLCall("glLightf", GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.5),
        GLCall("glDisable", GL_LIGHT2),
        GLCall("glDisable", GL_LIGHT3),
        GLCall("glDisable", GL_LIGHT4),
        GLCall("glDisable", GL_LIGHT5),
        GLCall("glDisable", GL_LIGHT6),
        GLCall("glDisable", GL_LIGHT7)};
    // Lighting has a dirty bit and so goes out with the tracked state, ahead of the light terms.
    std::vector<std::string> expected = {GLCall("glEnable", GL_LIGHTING)};
    expected.insert(expected.end(), lights.begin(), lights.end());
    EXPECT_EQ(calls, expected);

    // Five directional and four point lights: eight are set, none disabled, and a bound vertex
    // program leaves the fixed-function terms alone.
    const u32 programNames[1] = {7};
    oContext.pVertexProgram = programNames;
    // With the two lights added earlier this makes 5 + 4 = 9, one more than the hardware has, so
    // the last point light gets none.
    for (int i = 0; i < 4; ++i) oContext.aDirLights.Add(dir);
    for (int i = 0; i < 3; ++i) oContext.aPntLights.Add(point);
    // Light terms are sent only where they differ from those last sent, so the record of these
    // must be dropped to see all of them again.
    oContext.ForgetSentState();
    calls = Apply();
    // All eight are lights: GL_LIGHTING is not among them, since forgetting the sent state does
    // not raise the dirty bits.
    EXPECT_EQ(oDriver.GetCalls("glEnable").size(), 8u);
    EXPECT_EQ(oDriver.GetCalls("glEnable").back(), GLCall("glEnable", GL_LIGHT7));
    EXPECT_TRUE(oDriver.GetCalls("glDisable").empty());
    EXPECT_TRUE(oDriver.GetCalls("glLightf").empty());

    // A driver with fewer lights bounds the lists further.
    oDevice.oCaps.iMaxHardwareLights = 2;
    oContext.ForgetSentState();
    Apply();
    // Nine lights are listed but only the first two are enabled, so the smaller of the list length
    // and the device's limit counts.
    EXPECT_EQ(oDriver.GetCalls("glEnable").size(), 2u);

    // Lighting off: no light or light-model call, whatever the lists hold.
    oContext.SetState(Context::kBitLighting, &Context::State::bLighting, 0u);
    EXPECT_EQ(Apply(), std::vector<std::string>{GLCall("glDisable", GL_LIGHTING)});
}

// A unit can be given a texture before GL has a name for it. Until the name is there, the unit
// keeps its dirty bits and its place in the count, so nothing set in the meantime is lost.
TEST_F(ContextState, TextureUnitsIssueTheirDirtyStateAndWaitForAMissingName) {
    Apply();
    u32 names[1] = {0};
    // The unit keeps the pointer and reads the name at each application. That is why the change of
    // names[0] below takes effect without another call, and why the array must live as long as the
    // unit uses it.
    oContext.SetUnitTexture(0, names, 0);
    oContext.SetUnitState(0, Context::TextureUnit::kBitColorOp, &Context::TextureUnit::eColorOp, 1u);
    oContext.SetUnitState(0, Context::TextureUnit::kBitMinFilter, &Context::TextureUnit::eMinFilter, 25u);
    const u32 dirtyBefore = oContext.aTextureUnits[0].iUnitDirty;
    // The unit was left unbound and disabled by the first application.
    std::vector<std::string> calls = Apply();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(oContext.aTextureUnits[0].iUnitDirty, dirtyBefore);
    EXPECT_EQ(oContext.iTextureUnitsToApply, 1u);

    // The texture got its name: the unit is examined again and its dirty state goes out.
    names[0] = 12;
    calls = Apply();
    // The bind must come before the glTexParameteri calls, which act on the bound texture. All
    // unit state goes out, not just the two modes set here, because the bits from the reset were
    // still waiting. Colour operation 1 is a modulation with a scale of 2, and filter 25 falls
    // back to GL_LINEAR as the device reports no mipmaps. Unit 0 is active already, so no
    // glActiveTextureARB is needed.
    const std::vector<std::string> unit = {
        GLCall("glBindTexture", GL_TEXTURE_2D, 12),
        GLCall("glDisable", GL_TEXTURE_2D),
        GLCall("glEnable", GL_TEXTURE_2D),
        GLCall("glMatrixMode", GL_TEXTURE),
        GLCall("glLoadIdentity"),
        GLCall("glTexEnvi", GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB),
        GLCall("glTexEnvfv", GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, Floats{0, 0, 0, 1}),
        GLCall("glTexEnvi", GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE),
        GLCall("glTexEnvi", GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 2),
        GLCall("glTexEnvi", GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB),
        GLCall("glTexEnvi", GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB),
        GLCall("glTexEnvi", GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_PREVIOUS_ARB),
        GLCall("glTexEnvi", GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE),
        GLCall("glTexEnvi", GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB),
        GLCall("glTexEnvi", GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PREVIOUS_ARB),
        GLCall("glTexEnvi", GL_TEXTURE_ENV, GL_SOURCE2_ALPHA_ARB, GL_PREVIOUS_ARB),
        GLCall("glDisable", GL_TEXTURE_GEN_S),
        GLCall("glDisable", GL_TEXTURE_GEN_T),
        GLCall("glDisable", GL_TEXTURE_GEN_R),
        GLCall("glDisable", GL_TEXTURE_GEN_Q),
        GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT),
        GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT),
        GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR),
        GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST)};
    EXPECT_EQ(calls, unit);
    EXPECT_EQ(oContext.iTextureUnitsToApply, 0u);

    // Later applications leave the unit alone until a writer touches it; then only the parameters
    // whose driver values changed go out (mirrored repeat falls back to the repeat already sent).
    EXPECT_TRUE(Apply().empty());
    // Three writes give two calls. Filter 24 becomes GL_NEAREST and wrap mode 22, a border clamp,
    // becomes GL_CLAMP on this device.
    oContext.SetUnitState(0, Context::TextureUnit::kBitMinFilter, &Context::TextureUnit::eMinFilter, 24u);
    oContext.SetUnitState(0, Context::TextureUnit::kBitWrapU, &Context::TextureUnit::eWrapU, 20u);
    oContext.SetUnitState(0, Context::TextureUnit::kBitWrapV, &Context::TextureUnit::eWrapV, 22u);
    EXPECT_EQ(Apply(),
              (std::vector<std::string>{GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP),
                                        GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST)}));
}

TEST_F(ContextState, SupportedFeaturesChooseTargetsFallbacksAndDepthComparison) {
    GFXDeviceCaps& caps = oDevice.oCaps;
    // These switches change both the targets that have to be disabled and the enums that codes map
    // to. With them on, filter 25 is sent as GL_NEAREST_MIPMAP_LINEAR and wrap mode 22 as
    // GL_CLAMP_TO_BORDER_ARB, where the plain device falls back.
    caps.bMipmapGeneration = caps.bMirroredRepeat = caps.bBorderClamping = 1;
    caps.bRectangleTextures = caps.bVolumeTextures = caps.bCubeMaps = 1;
    caps.bDepthTextures = caps.bAnisotropicFiltering = caps.bMipmapBias = 1;
    Apply();
    const u32 names[1] = {5};
    oContext.SetUnitTexture(1, names, Context::TextureUnit::kTargetCubeMap);
    oContext.SetUnitState(1, Context::TextureUnit::kBitMinFilter, &Context::TextureUnit::eMinFilter, 25u);
    oContext.SetUnitState(1, Context::TextureUnit::kBitWrapU, &Context::TextureUnit::eWrapU, 22u);
    oContext.SetUnitState(1, Context::TextureUnit::kBitLodBias, &Context::TextureUnit::fLodBias, 0.5f);
    oContext.SetUnitState(1, Context::TextureUnit::kBitDepthCompare, &Context::TextureUnit::bDepthCompare, 1u);
    oContext.SetUnitState(1, Context::TextureUnit::kBitTexGen, &Context::TextureUnit::eTexGen, 32u);
    const float fragmentProgram[1] = {0};
    // A bound fragment program takes the place of the texture combiner, so no combiner call is
    // expected below.
    oContext.pFragmentProgram = reinterpret_cast<const u32*>(fragmentProgram);
    Apply();
    // Unit 0 stays as the first application left it.
    const std::vector<std::string> expected = {
        GLCall("glActiveTextureARB", GL_TEXTURE1),
        GLCall("glBindTexture", GL_TEXTURE_CUBE_MAP, 5),
        GLCall("glDisable", GL_TEXTURE_2D),
        GLCall("glDisable", GL_TEXTURE_RECTANGLE_ARB),
        GLCall("glDisable", GL_TEXTURE_3D),
        GLCall("glDisable", GL_TEXTURE_CUBE_MAP),
        GLCall("glEnable", GL_TEXTURE_CUBE_MAP),
        GLCall("glMatrixMode", GL_TEXTURE),
        GLCall("glLoadIdentity"),
        GLCall("glEnable", GL_TEXTURE_GEN_S),
        GLCall("glTexGeni", GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP),
        GLCall("glEnable", GL_TEXTURE_GEN_T),
        GLCall("glTexGeni", GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP),
        GLCall("glDisable", GL_TEXTURE_GEN_R),
        GLCall("glDisable", GL_TEXTURE_GEN_Q),
        GLCall("glTexParameteri", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER_ARB),
        GLCall("glTexParameteri", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_REPEAT),
        GLCall("glTexParameteri", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR),
        GLCall("glTexParameteri", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST),
        GLCall("glTexParameteri", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1),
        GLCall("glTexEnvf", GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, 0.5),
        GLCall("glTexParameteri", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB),
        GLCall("glTexParameteri", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL),
        GLCall("glTexParameteri", GL_TEXTURE_CUBE_MAP, GL_DEPTH_TEXTURE_MODE_ARB, GL_INTENSITY),
        GLCall("glActiveTextureARB", GL_TEXTURE0)};
    EXPECT_EQ(oDriver.GetCalls(), expected);
    // Issued state lost its bits; the combiner's wait, as a fragment program is bound.
    EXPECT_EQ((oContext.aTextureUnits[1].iUnitDirty >> 12) & 0x1FFu, 0u);
    EXPECT_EQ((oContext.aTextureUnits[1].iUnitDirty >> 1) & 1u, 1u);
}

// A rectangle texture cannot repeat: the repeating modes clamp it to its edge (GL would refuse
// them); the clamping modes pass as they are.
TEST_F(ContextState, RectangleTexturesClampWhereOthersWouldRepeat) {
    GFXDeviceCaps& caps = oDevice.oCaps;
    caps.bRectangleTextures = caps.bMirroredRepeat = caps.bBorderClamping = caps.bEdgeClamping = 1;
    Apply();
    const u32 names[1] = {7};
    oContext.SetUnitTexture(0, names, Context::TextureUnit::kTargetRectangle);
    oContext.SetUnitState(0, Context::TextureUnit::kBitWrapU, &Context::TextureUnit::eWrapU, u32(Context::kWrapRepeat));
    oContext.SetUnitState(0, Context::TextureUnit::kBitWrapV, &Context::TextureUnit::eWrapV,
                          u32(Context::kWrapMirroredRepeat));
    const std::vector<std::string> calls = Apply();
    // Counts exact matches of one parameter and value on the rectangle target. Expecting 1 catches
    // a parameter sent twice as well as one not sent.
    const auto sent = [&](GLenum name, GLenum value) {
        return std::count(calls.begin(), calls.end(), GLCall("glTexParameteri", GL_TEXTURE_RECTANGLE_ARB, name, value));
    };
    EXPECT_EQ(sent(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE), 1);
    EXPECT_EQ(sent(GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE), 1);

    // Only the S mode changes, from a repeat replaced by an edge clamp to a border clamp that is
    // sent as asked.
    oContext.SetUnitState(0, Context::TextureUnit::kBitWrapU, &Context::TextureUnit::eWrapU,
                          u32(Context::kWrapClampToBorder));
    const std::vector<std::string> border = Apply();
    EXPECT_EQ(
        std::count(border.begin(), border.end(),
                   GLCall("glTexParameteri", GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER_ARB)),
        1);
}

TEST_F(ContextState, StateWithoutDirtyBitsIsSentOnlyWhereItDiffers) {
    const u32 names[1] = {5};
    const u32 otherNames[1] = {6};
    // With a name from the start, unit 0 is applied in full by the first application, so later
    // rows see only their own change.
    oContext.SetUnitTexture(0, names, 0);
    Apply();
    const Floats white = {1, 1, 1, 1};
    // Each change on top of the ones before.
    const struct {
        const char* sName;
        std::function<void()> fChange;
        std::vector<std::string> aCalls;
    } cases[] = {
        {"the same values again",
         [&] {
             // Colour 0 and an identity projection are what the first application sent. Writing
             // them again must cause no call, since the comparison is with the values sent and not
             // with whether a write took place.
             oContext.SetState(Context::kBitCurrentColor, &Context::State::cCurrentColor, GFXColor(0u));
             oContext.mProjection.CreateIdentity();
         },
         {}},
        {"projection",
         [&] { oContext.mProjection.m[0] = 2.0f; },
         {GLCall("glMatrixMode", GL_PROJECTION),
          GLCall("glLoadMatrixf", Floats{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})}},
        {"view",
         [&] { oContext.mView.m[12] = 3.0f; },
         {GLCall("glMatrixMode", GL_MODELVIEW),
          GLCall("glLoadMatrixf", Floats{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1}),
          GLCall("glMultMatrixf", kIdentity)}},
        // The matrix mode is still the model-view's: it is not chosen again.
        {"model",
         [&] { oContext.mModel.m[13] = 4.0f; },
         {GLCall("glLoadMatrixf", Floats{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1}),
          GLCall("glMultMatrixf", Floats{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 4, 0, 1})}},
        {"current colour",
         [&] { oContext.SetState(Context::kBitCurrentColor, &Context::State::cCurrentColor, GFXColor(0x10203040u)); },
         {GLCall("glColor4ub", 16, 32, 48, 64)}},
        {"ambient material",
         [&] { oContext.SetState(Context::kBitAmbient, &Context::State::cAmbient, GFXColor(0xFF000000u)); },
         {GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_AMBIENT, Floats{1, 0, 0, 0}),
          GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_DIFFUSE, white)}},
        {"the unit visited with nothing changed", [&] { oContext.iTextureUnitsToApply = 1; }, {}},
        {"texture constant colour",
         [&] {
             // The colour belongs to the context, but GL keeps it in the texture unit's
             // environment, so it goes out as a glTexEnvfv call. All bits set gives 1 in each of
             // the four channels.
             oContext.SetState(Context::kBitTextureConstant, &Context::State::cTextureConstant, GFXColor(~0u));
         },
         {GLCall("glTexEnvfv", GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white)}},
        {"another texture: its parameters are its own",
         [&] {
             // Wrap modes and filters live in the GL texture object, so what was sent for texture
             // 5 says nothing about texture 6. All four go out again although the unit's modes are
             // unchanged; the target is the same, so no enable is needed.
             oContext.SetUnitTexture(0, otherNames, 0);
             oContext.iTextureUnitsToApply = 1;
         },
         {GLCall("glBindTexture", GL_TEXTURE_2D, 6),
          GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT),
          GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT),
          GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST),
          GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST)}},
    };
    // The model-view matrix is one GL matrix made from two of the context's, so a change in the
    // view or the model sends both again. The ambient and diffuse materials go out as a pair in
    // the same way: a new ambient colour repeats the white diffuse one.
    for (const auto& c : cases) {
        c.fChange();
        EXPECT_EQ(Apply(), c.aCalls) << c.sName;
    }
}

// Whether expected appear in calls in their order, others between them.
bool SentInOrder(const std::vector<std::string>& calls, const std::vector<std::string>& expected) {
    // Marks where the search for the next expected call starts. It only moves forward, which is
    // what enforces the order.
    auto at = calls.begin();
    for (const std::string& call : expected) {
        at = std::find(at, calls.end(), call);
        // Also reached when the call is present but only before an earlier match. An empty
        // expected list never gets here and counts as found.
        if (at == calls.end()) return false;
        // Stepping past the match stops two equal expected calls from being satisfied by one sent
        // call.
        ++at;
    }
    return true;
}

// Each row brings the context to a state where nothing is left to send, lets one event happen and
// applies again. The event must bring back the calls whose GL state it may have changed, and leave
// out the ones it cannot have touched.
TEST_F(ContextState, AfterTheDriverStateMayHaveChangedTheNextApplicationSendsItAgain) {
    const u32 names[1] = {5};
    const Floats direction = {0, 0, 1, 0};
    Context::DirLight dir;
    dir.cColor = GFXColor(0xFFFFFFFFu);
    dir.vDirection = Vector3(0, 0, 1);
    // One zeroed element of four 16-bit values serves as position and as colour for the single
    // points drawn below.
    const u16 colors[4] = {};
    Matrix44 instance;
    instance.CreateIdentity();
    // A second context on the same device, used only to be current for a moment.
    Context other;
    other.pDevice = &oDevice;
    const std::string projection = GLCall("glMatrixMode", GL_PROJECTION);
    // GL leaves the current colour undefined after a draw that reads colours from an array, so it
    // has to be sent again after such a draw.
    const std::string color = GLCall("glColor4ub", 0, 0, 0, 0);
    // While colour tracking is on, GL overwrites the ambient and diffuse material with the current
    // colour. What was last sent then says nothing about what GL holds, and both must go out at
    // each application.
    const std::string ambient = GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_AMBIENT, Floats{0, 0, 0, 0});
    const std::string diffuse = GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_DIFFUSE, Floats{1, 1, 1, 1});
    const std::string lightModel = GLCall("glLightModeli", GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
    // GL transforms a light's position by the model-view matrix in force at the time of the call.
    // Each new load of that matrix therefore makes the position stale, even if the light itself
    // did not move.
    const std::string position = GLCall("glLightfv", GL_LIGHT0, GL_POSITION, direction);
    const std::string bind = GLCall("glBindTexture", GL_TEXTURE_2D, 5);
    // The model-view matrix's load ends with the (identity) model matrix.
    const std::string modelView = GLCall("glMultMatrixf", kIdentity);
    // The strings above each stand for one group of state. The reset row lists no light call, as a
    // reset switches lighting off, but it does list the bind: the unit keeps its texture through a
    // reset.
    const struct {
        const char* sName;
        std::function<void()> fEvent;
        // Sent again in this order, and not sent.
        std::vector<std::string> aAgain;
        // A call found here would show that the event dropped more of the sent record than it had
        // to.
        std::vector<std::string> aNotAgain;
    } cases[] = {
        {"reset", [&] { oContext.Reset(); }, {projection, color, ambient, diffuse, bind}, {}},
        {"context loss",
         [&] { oDevice.HandleGraphicContextLoss(0, nullptr, 0, nullptr, 0, nullptr); },
         {projection, color, ambient, diffuse, lightModel, position, bind},
         {}},
        {"another context current meanwhile",
         [&] {
             // A failed ASSERT inside a lambda leaves only the lambda, so the rest of the row
             // still runs.
             ASSERT_TRUE(Context::SetCurrent(&other, false));
             ASSERT_TRUE(Context::SetCurrent(&oContext, false));
         },
         {projection, color, ambient, diffuse, lightModel, position, bind},
         {}},
        {"texture work", [&] { oContext.ForgetSentTextureUnits(); }, {bind}, {projection, color, ambient}},
        {"instanced draw",
         [&] {
             // Drawing instances loads a model-view matrix for each, so afterwards both that
             // matrix and the light position are out of date. Colour, projection and texture are
             // not touched.
             ASSERT_TRUE(oContext.BeginInstancedDraw(1, &instance, nullptr));
             oContext.oStreams.SetPointer(Context::StreamSet::Position, colors, 8, 0, false);
             oContext.DrawPrimitive(GL_POINTS, 0, 1);
             oContext.EndInstancedDraw();
         },
         {modelView, position},
         {projection, color, bind}},
        {"draw from a colour array",
         [&] {
             oContext.oStreams.SetPointer(Context::StreamSet::Position, colors, 8, 0, false);
             // The colour array is what sets this row apart from the instanced draw, where the
             // current colour stays valid.
             oContext.oStreams.SetPointer(Context::StreamSet::Color, colors, 8, 0, false);
             oContext.DrawPrimitive(GL_POINTS, 0, 1);
         },
         {color},
         {projection, modelView, ambient, bind}},
        {"colour tracking on, at each application",
         [&] {
             oContext.SetState(Context::kBitColorMaterial, &Context::State::bColorMaterial, 1u);
             // Sends the switch itself and clears its bit, so the materials seen in the final
             // application come from tracking being on, not from it having just changed.
             Apply();
         },
         {ambient, diffuse},
         {color, bind}},
        {"model-view loaded while lighting was off",
         [&] {
             oContext.SetState(Context::kBitLighting, &Context::State::bLighting, 0u);
             // The matrix is loaded while no light call goes out, so the position kept in GL
             // belongs to the old matrix. Switching lighting on again must send the position but
             // not the light's other terms. Its diffuse term is all zeros here, since white light
             // times the default black material gives black.
             oContext.mModel.m[12] = 1.0f;
             Apply();
             oContext.SetState(Context::kBitLighting, &Context::State::bLighting, 1u);
         },
         {position},
         {lightModel, GLCall("glLightfv", GL_LIGHT0, GL_DIFFUSE, Floats{0, 0, 0, 0})}},
        {"a second unit sets other parameters on the same texture",
         [&] {
             // Both units share texture 5, and with it a single set of filter modes. After the
             // inner application the texture holds unit 1's GL_LINEAR, so unit 0 has to set
             // GL_NEAREST again and unit 1 then GL_LINEAR, without a new bind.
             oContext.SetUnitTexture(1, names, 0);
             oContext.SetUnitState(1, Context::TextureUnit::kBitMinFilter, &Context::TextureUnit::eMinFilter,
                                   u32(Context::kMinLinear));
             Apply();
             // Asks for both units; the line after the event only raises the count to 1, which
             // would leave unit 1 out.
             oContext.iTextureUnitsToApply = 2;
         },
         {GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST),
          GLCall("glActiveTextureARB", GL_TEXTURE1),
          GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR)},
         {bind}},
    };
    // The pointer is static and would outlive the fixture's context, so the earlier value is put
    // back after the loop.
    Context* const saved = Context::__pCurrentGFXDeviceContext;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        // Set for each row, as one of the events switches contexts.
        Context::__pCurrentGFXDeviceContext = &oContext;
        oContext.Reset();
        oContext.SetUnitTexture(0, names, 0);
        oContext.SetState(Context::kBitLighting, &Context::State::bLighting, 1u);
        oContext.aDirLights.Add(dir);
        Apply();
        oContext.iTextureUnitsToApply = 1;
        // The unit is visited again and still sends nothing. This shows that whatever follows the
        // event was caused by it.
        ASSERT_TRUE(Apply().empty());

        c.fEvent();
        // Drops the arrays that a draw event set, so the final application does not depend on
        // them.
        oContext.oStreams = Context::StreamSet();
        // As the texture stage does for every textured draw.
        if (oContext.iTextureUnitsToApply < 1) oContext.iTextureUnitsToApply = 1;
        // The whole list is kept so that a failure can print it. Order matters for the calls in
        // aAgain, while those in aNotAgain must be missing everywhere.
        const std::vector<std::string> calls = Apply();
        EXPECT_TRUE(SentInOrder(calls, c.aAgain)) << ::testing::PrintToString(calls);
        for (const std::string& call : c.aNotAgain)
            EXPECT_EQ(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
    }
    Context::__pCurrentGFXDeviceContext = saved;
}

// No application runs first, so all state is still dirty from the reset. That lets the end of the
// test show which bits a clear uses up.
TEST_F(ContextState, ClearSetsViewportScissorAndMasksInsideAnAttributeBlock) {
    oContext.SetState(Context::kBitViewportWidth, &Context::State::iViewportWidth, 64);
    oContext.SetState(Context::kBitViewportHeight, &Context::State::iViewportHeight, 32);
    oContext.SetState(Context::kBitScissorWidth, &Context::State::iScissorWidth, 64);
    oContext.SetState(Context::kBitScissorHeight, &Context::State::iScissorHeight, 32);
    oDriver.ClearCalls();
    // The first three flags match the buffers in glClear, colour and stencil without depth; the
    // last four match glColorMask(1, 0, 1, 1).
    oContext.Clear(true, false, true, GFXColor(0xFF000080u), true, false, true, true);
    // glClear obeys the scissor and the write masks, so both are set before it. The pushed groups
    // hold the masks and clear values, and the pop brings these back, so the applied record stays
    // true without an update. Viewport and scissor lie outside those groups and are sent before
    // the push, as they are meant to last.
    const std::vector<std::string> expected = {
        GLCall("glViewport", 0, 0, 64, 32),
        GLCall("glScissor", 0, 0, 64, 32),
        GLCall("glEnable", GL_SCISSOR_TEST),
        GLCall("glPushAttrib", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT),
        GLCall("glColorMask", 1, 0, 1, 1),
        GLCall("glDepthMask", 0),
        GLCall("glStencilMask", 0xFFFFFFFFu),
        GLCall("glClearColor", 1, 0, 0, 128 / 255.0f),
        GLCall("glClearDepth", 1),
        GLCall("glClearStencil", 0),
        GLCall("glClear", GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT),
        GLCall("glPopAttrib")};
    EXPECT_EQ(oDriver.GetCalls(), expected);
    EXPECT_FALSE(oContext.IsDirty(Context::kBitViewportX));
    EXPECT_FALSE(oContext.IsDirty(Context::kBitScissorHeight));
    // The clear sends what it needs and no more: blending still waits for the next application.
    EXPECT_TRUE(oContext.IsDirty(Context::kBitBlend));

    oDriver.ClearCalls();
    // Waiting for GL to complete its work takes glFinish; without the wait glFlush only starts it.
    oContext.Flush(true);
    oContext.Flush(false);
    EXPECT_EQ(oDriver.GetCalls(), (std::vector<std::string>{GLCall("glFinish"), GLCall("glFlush")}));
}

TEST_F(ContextState, MakingTheCurrentContextCurrentAgainDoesNothing) {
    Context* saved = Context::__pCurrentGFXDeviceContext;
    Context::__pCurrentGFXDeviceContext = &oContext;
    oDriver.ClearCalls();
    // The early way out returns success without a GL call, so a caller may ask for its context
    // before each piece of work at no cost in driver calls.
    EXPECT_TRUE(Context::SetCurrent(&oContext, true));
    EXPECT_TRUE(oDriver.GetCalls().empty());
    // With this value for the back end, making no context current and beginning a scene both
    // report failure. TearDown restores the value.
    Context::eDeviceDriver = 5;
    EXPECT_FALSE(Context::SetCurrent(nullptr, true));
    EXPECT_FALSE(oContext.BeginScene());
    Context::__pCurrentGFXDeviceContext = saved;
}

TEST_F(ContextState, AContextWithoutADeviceAppliesNothingButRecordsTheState) {
    // The writer still works without a device, and the application still copies the state. The
    // applied record thus tells what was processed, not that GL received it.
    oContext.pDevice = nullptr;
    oContext.SetState(Context::kBitBlend, &Context::State::bBlend, 1u);
    EXPECT_TRUE(Apply().empty());
    EXPECT_EQ(oContext.oApplied.bBlend, 1u);
}

// The lookups are static and need neither a device nor a context, so this is a plain test without
// the fixture.
TEST(ContextSemantics, NamesMapToTheirSemantics) {
    EXPECT_EQ(Context::GetVertexProgramConstantSemanticFromName("uVPModelViewRow0"), 0);
    EXPECT_EQ(Context::GetVertexProgramConstantSemanticFromName("uVPModelMatrixRow1"), 11);
    EXPECT_EQ(Context::GetVertexProgramConstantSemanticFromName("uVPTexGen1Row0"), 13);
    EXPECT_EQ(Context::GetVertexProgramConstantSemanticFromName("uVPTexMod0Row1"), 32);
    EXPECT_EQ(Context::GetVertexProgramConstantSemanticFromName("uVPLight0Dir"), 40);
    EXPECT_EQ(Context::GetVertexProgramConstantSemanticFromName("uVPSkinMatrices"), 72);
    // Vertex and fragment names are looked up apart: a fragment constant's name is unknown to the
    // vertex lookup and gives -1.
    EXPECT_EQ(Context::GetVertexProgramConstantSemanticFromName("uFPFogParams"), -1);
    EXPECT_EQ(Context::GetFragmentProgramConstantSemanticFromName("uFPFresnel"), 4);
    EXPECT_EQ(Context::GetFragmentProgramConstantSemanticFromName("uFPLight2Color"), 15 + 8 + 2);
    EXPECT_EQ(Context::GetFragmentProgramConstantSemanticFromName("uFPLight31Pos"), 142);
    // A null name is accepted and treated as an unknown one.
    EXPECT_EQ(Context::GetFragmentProgramConstantSemanticFromName(nullptr), -1);
    EXPECT_EQ(Context::GetFragmentProgramSamplerSemanticFromName("uFPTexture0"), 0);
    EXPECT_EQ(Context::GetFragmentProgramSamplerSemanticFromName("uFPTexture7"), 7);
    // An unknown sampler name gives 0, the same result as uFPTexture0, while the constant lookups
    // answer -1.
    EXPECT_EQ(Context::GetFragmentProgramSamplerSemanticFromName("unknown"), 0);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
