// What a context records of the vertex input its draws leave bound, against Mesa's own answer: any
// array, buffer or pointer changed behind the context's back fails the check that every GL test's
// tear-down makes, a buffer deleted under an enabled array is recorded as the driver holds it, and
// a context made current again or lost sends its whole state again at the next application.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "Platform/Linux/LinuxGL.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/support/GLBindingsCheck.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::DriverHoldsCurrentContextBindings;
typedef GFXDeviceContext::StreamSet Streams;

class VertexBindingsGL : public GFXDeviceGLTest {
protected:
    void SetUp() override {
        GFXDeviceGLTest::SetUp();
        pContext = GFXDeviceContext::GetCurrent();
        ASSERT_NE(pContext, nullptr);
    }
    // A triangle with colours from client memory.
    void DrawTriangle() {
        Streams& streams = pContext->oStreams;
        streams = Streams();
        streams.SetPointer(Streams::Position, aVertices, kStride, 0, false);
        streams.SetPointer(Streams::Color, aVertices, kStride, 12, false);
        pContext->ApplyChanges();
        pContext->DrawPrimitive(GL_TRIANGLES, 0, 3);
    }

    static constexpr u32 kStride = 16;
    u8 aVertices[3 * kStride] = {};
    GFXDeviceContext* pContext = nullptr;
};

TEST_F(VertexBindingsGL, ADrawLeavesWhatTheContextRecordsAndAnythingChangedBehindItsBackFailsTheCheck) {
    DrawTriangle();
    EXPECT_TRUE(DriverHoldsCurrentContextBindings());

    static u8 elsewhere[3 * kStride];
    static GLuint buffer = 0;
    static GLint activeUnit = GL_TEXTURE0;
    glDriver.glGenBuffersARB(1, &buffer);
    const struct {
        const char* szName;
        void (*pLeave)();
        void (*pUndo)(const u8* vertices);
        const char* szReported;
    } cases[] = {
        {"normal array", [] { glDriver.glEnableClientState(GL_NORMAL_ARRAY); },
         [](const u8*) { glDriver.glDisableClientState(GL_NORMAL_ARRAY); }, "normal array enabled"},
        {"second unit's coordinates",
         [] {
             glDriver.glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &activeUnit);
             glDriver.glClientActiveTextureARB(GL_TEXTURE1);
             glDriver.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
             glDriver.glClientActiveTextureARB(GLenum(activeUnit));
         },
         [](const u8*) {
             glDriver.glClientActiveTextureARB(GL_TEXTURE1);
             glDriver.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
             glDriver.glClientActiveTextureARB(GLenum(activeUnit));
         },
         "texture unit 1 array enabled"},
        {"tangent attribute", [] { glDriver.glEnableVertexAttribArrayARB(6); },
         [](const u8*) { glDriver.glDisableVertexAttribArrayARB(6); }, "tangent array enabled"},
        {"array buffer", [] { glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer); },
         [](const u8*) { glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0); }, "array buffer"},
        {"vertex pointer", [] { glDriver.glVertexPointer(3, GL_FLOAT, kStride, elsewhere); },
         [](const u8* vertices) { glDriver.glVertexPointer(3, GL_FLOAT, kStride, vertices); },
         "vertex array reads buffer 0"},
    };
    for (const auto& c : cases) {
        c.pLeave();
        const ::testing::AssertionResult check = DriverHoldsCurrentContextBindings();
        EXPECT_FALSE(check) << c.szName;
        EXPECT_NE(std::string(check.message()).find(c.szReported), std::string::npos)
            << c.szName << ": " << check.message();
        c.pUndo(aVertices);
        EXPECT_TRUE(DriverHoldsCurrentContextBindings()) << c.szName;
    }
    glDriver.glDeleteBuffersARB(1, &buffer);
}

// A buffer deleted under an enabled array leaves the array enabled, reading its offset as a client
// address: the record follows, and the next draw points the array again.
TEST_F(VertexBindingsGL, ABufferDeletedUnderAnEnabledArrayIsRecordedAsTheDriverHoldsIt) {
    GFXDevice::HardwareHandle handle = 0;
    ASSERT_TRUE(oDevice.CreateHardwareVertexBuffer(handle, kStride, sizeof(aVertices), 0, 3, 0));
    ASSERT_TRUE(oDevice.UpdateHardwareVertexBuffer(handle, 0, sizeof(aVertices), aVertices, 0));
    Streams& streams = pContext->oStreams;
    streams = Streams();
    streams.SetBuffer(Streams::Position, GFXDeviceGL_GetHardwareObject(handle)->aGLNames, kStride, 0, false);
    streams.SetBuffer(Streams::Color, GFXDeviceGL_GetHardwareObject(handle)->aGLNames, kStride, 12, false);
    pContext->ApplyChanges();
    pContext->DrawPrimitive(GL_TRIANGLES, 0, 3);
    EXPECT_TRUE(DriverHoldsCurrentContextBindings());

    oDevice.DestroyHardwareVertexBuffer(handle);
    EXPECT_TRUE(DriverHoldsCurrentContextBindings());
    DrawTriangle();
    EXPECT_TRUE(DriverHoldsCurrentContextBindings());
}

// State changed behind the context while it was not current, or by a context loss, is sent again
// at the next application, whether it has dirty bits (blending, the eye planes of a texture unit's
// coordinate generation) or not (the current colour).
TEST_F(VertexBindingsGL, AContextMadeCurrentAgainOrLostSendsItsWholeStateAgain) {
    typedef void (*GetTexGenfv)(GLenum, GLenum, GLfloat*);
    const GetTexGenfv getTexGen = reinterpret_cast<GetTexGenfv>(Platform::Linux::GetGLProcAddress("glGetTexGenfv"));
    ASSERT_NE(getTexGen, nullptr);
    typedef GFXDeviceContext::TextureUnit Unit;
    const GFXColor grey(0x404040FFu);
    const GLfloat plane[4] = {0.25f, 0.5f, 0.0f, 1.0f};
    const GLfloat other[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // A unit generates coordinates only with a texture to read.
    u32 texture[1] = {0};
    glDriver.glGenTextures(1, texture);
    const u8 texel[4] = {255, 255, 255, 255};
    glDriver.glBindTexture(GL_TEXTURE_2D, texture[0]);
    glDriver.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    pContext->ForgetSentTextureUnits();
    pContext->SetUnitTexture(0, texture, 0);
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "lost" : "made current again");
        pContext->SetState(GFXDeviceContext::kBitBlend, &GFXDeviceContext::State::bBlend, 0u);
        pContext->SetState(GFXDeviceContext::kBitCurrentColor, &GFXDeviceContext::State::cCurrentColor, grey);
        pContext->SetUnitState(0, Unit::kBitTexGen, &Unit::eTexGen, u32(GFXDeviceContext::kTexGenEyeLinear));
        for (float(&row)[4] : pContext->aTextureUnits[0].aTexGenPlanes) std::copy(plane, plane + 4, row);
        pContext->ApplyChanges();
        ASSERT_FALSE(glDriver.glIsEnabled(GL_BLEND));

        glDriver.glEnable(GL_BLEND);
        glDriver.glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        glDriver.glActiveTextureARB(GL_TEXTURE0);
        glDriver.glTexGenfv(GL_S, GL_EYE_PLANE, other);
        if (lost) {
            ASSERT_TRUE(oDevice.HandleGraphicContextLoss(0, nullptr, 0, nullptr, 0, nullptr));
        } else {
            ASSERT_TRUE(GFXDeviceContext::SetCurrent(nullptr, false));
            ASSERT_TRUE(GFXDeviceContext::SetCurrent(pContext, false));
        }
        EXPECT_TRUE(pContext->IsDirty(GFXDeviceContext::kBitBlend));
        pContext->ApplyChanges();
        EXPECT_FALSE(glDriver.glIsEnabled(GL_BLEND));
        GLfloat color[4] = {0, 0, 0, 0};
        glDriver.glGetFloatv(GL_CURRENT_COLOR, color);
        EXPECT_NEAR(color[0], 0x40 / 255.0f, 0.002f);
        GLfloat sent[4] = {0, 0, 0, 0};
        glDriver.glActiveTextureARB(GL_TEXTURE0);
        getTexGen(GL_S, GL_EYE_PLANE, sent);
        EXPECT_EQ(std::vector<GLfloat>(sent, sent + 4), std::vector<GLfloat>(plane, plane + 4));
        pContext->SetUnitState(0, Unit::kBitTexGen, &Unit::eTexGen, u32(GFXDeviceContext::kTexGenNone));
        pContext->ApplyChanges();
    }
    pContext->SetUnitTexture(0, nullptr, 0);
    pContext->ApplyChanges();
    glDriver.glDeleteTextures(1, texture);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
