// Frame control of the device on Mesa's llvmpipe: scenes with their clears, the state reset at
// scene begin and end and at each swap, the frame statistics, suspension, render target
// switching, the content dump and the stencil rows of interleaved stereo output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXDeviceContext Context;
using Velmora::Test::RecordingGLDriver;

u32 ReadPixel(int x, int y) {
    GLubyte rgba[4] = {0, 0, 0, 0};
    glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (u32(rgba[0]) << 24) | (u32(rgba[1]) << 16) | (u32(rgba[2]) << 8) | rgba[3];
}

u8 ReadStencil(int x, int y) {
    GLubyte value = 0x55;
    glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDriver.glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
    return value;
}

bool HasCall(const RecordingGLDriver& driver, const char* function) { return !driver.GetCalls(function).empty(); }

class DeviceFrame : public GFXDeviceGLTest {
protected:
    void SetUp() override {
        GFXDeviceGLTest::SetUp();
        pTarget = oDevice.GetMainRenderTarget();
        pContext = pTarget->pMainContext;
        ASSERT_TRUE(oDevice.SetRenderTarget(pTarget));
    }

    GFXRenderTarget* pTarget = nullptr;
    Context* pContext = nullptr;
};

TEST_F(DeviceFrame, ScenesOpenOnceAndClearWithTheClearColour) {
    oDevice.oInput.cClearColor = GFXColor(0x336699FFu);
    ASSERT_TRUE(oDevice.BeginScene(true, true, true));
    EXPECT_TRUE(oDevice.oInput.bInScene);
    EXPECT_EQ(ReadPixel(5, 5), 0x336699FFu);
    EXPECT_FALSE(oDevice.BeginScene(true, false, false));
    EXPECT_TRUE(oDevice.EndScene());
    EXPECT_FALSE(oDevice.oInput.bInScene);
    EXPECT_FALSE(oDevice.EndScene());

    // Without a clear flag nothing is cleared, and the reset leaves no viewport to emit.
    {
        RecordingGLDriver driver;
        ASSERT_TRUE(oDevice.BeginScene(false, false, false));
        EXPECT_FALSE(HasCall(driver, "glClear"));
        EXPECT_FALSE(HasCall(driver, "glViewport"));
        EXPECT_TRUE(oDevice.EndScene());
        driver.ClearCalls();
        ASSERT_TRUE(oDevice.BeginScene(false, true, false));
        EXPECT_EQ(driver.GetCalls("glClear"), std::vector<std::string>{RecordingGLDriver::Call("glClear", 256)});
        EXPECT_TRUE(oDevice.EndScene());
    }

    // The device's clear writes only the channels asked for.
    oDevice.Clear(true, false, false, false, GFXColor(0xFFFFFFFFu), true, false, true, true);
    EXPECT_EQ(ReadPixel(5, 5), 0xFF66FFFFu);
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

// A clear sets its own write masks and gives GL back those the state record holds, so that the
// stencil stays writable after a clear that leaves the stencil alone.
TEST_F(DeviceFrame, AClearLeavesTheWriteMasksAsTheStateRecordHoldsThem) {
    for (const bool stencil : {false, true}) {
        oDevice.Clear(true, true, stencil, false, GFXColor(0x000000FFu), true, true, true, true);
        GLint mask = 0;
        glDriver.glGetIntegerv(GL_STENCIL_WRITEMASK, &mask);
        EXPECT_EQ(u32(mask) & 0xFFu, pContext->oApplied.iStencilWriteMask & 0xFFu) << stencil;
        GLboolean depth = GL_FALSE;
        glDriver.glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
        EXPECT_EQ(u32(depth), pContext->oApplied.bDepthWrite) << stencil;
    }
    // The stencil of the stereo rows is written after a colour-only clear.
    oDevice.Clear(true, false, false, false, GFXColor(0x000000FFu), true, true, true, true);
    ASSERT_TRUE(oDevice.PrepareStencilForStereoRendering(true));
    EXPECT_NE(ReadStencil(3, 0), ReadStencil(3, 1));
}

TEST_F(DeviceFrame, SceneBeginAndEndAndSwapResetAndApplyTheState) {
    const u32 program[1] = {1};
    const std::vector<std::pair<const char*, bool (*)(GFXDevice&)>> operations = {
        {"BeginScene", [](GFXDevice& device) { return device.BeginScene(false, false, false); }},
        {"EndScene", [](GFXDevice& device) { return device.EndScene(); }},
        {"Swap", [](GFXDevice& device) { return device.Swap(); }},
    };
    for (const auto& operation : operations) {
        pContext->SetState(Context::kBitBlend, &Context::State::bBlend, 1u);
        pContext->SetState(Context::kBitColorWriteMask, &Context::State::iColorWriteMask, 1u);
        pContext->ApplyChanges();
        ASSERT_TRUE(glDriver.glIsEnabled(GL_BLEND));
        pContext->pVertexProgram = program;
        pContext->aVertexProgramDescriptor[0] = pContext->aVertexProgramDescriptor[1] = 7;
        pContext->pFragmentProgram = program;
        pContext->iFragmentProgramDescriptor = 7;

        EXPECT_TRUE(operation.second(oDevice)) << operation.first;
        EXPECT_FALSE(glDriver.glIsEnabled(GL_BLEND)) << operation.first;
        GLboolean mask[4] = {};
        glDriver.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_TRUE(mask[1] && mask[2] && mask[3]) << operation.first;
        EXPECT_EQ(pContext->oApplied.bBlend, 0u);
        EXPECT_EQ(pContext->aDirtyMask[0] | pContext->aDirtyMask[1], 0u) << operation.first;
        EXPECT_EQ(pContext->pVertexProgram, nullptr) << operation.first;
        EXPECT_EQ(pContext->pFragmentProgram, nullptr) << operation.first;
    }
    // Only the end of a scene forgets the programs' descriptors.
    EXPECT_EQ(pContext->aVertexProgramDescriptor[0], 7u);
    ASSERT_TRUE(oDevice.BeginScene(false, false, false));
    ASSERT_TRUE(oDevice.EndScene());
    EXPECT_EQ(pContext->aVertexProgramDescriptor[0] | pContext->aVertexProgramDescriptor[1], 0u);
    EXPECT_EQ(pContext->iFragmentProgramDescriptor, 0u);
}

TEST_F(DeviceFrame, SwapRollsTheStatisticsOverUnlessSuspended) {
    oDevice.oStatistics = {7, 21, 9, {2, 1}, 3, 0.5f};
    ASSERT_TRUE(oDevice.Swap());
    const GFXDevice::FrameStatistics& last = oDevice.oLastFrameStatistics;
    EXPECT_EQ(last.iDrawCalls, 7u);
    EXPECT_EQ(last.iTriangles, 21u);
    EXPECT_EQ(last.iVertices, 9u);
    EXPECT_EQ(last.aLightPasses[0], 2u);
    EXPECT_EQ(last.aLightPasses[1], 1u);
    EXPECT_EQ(last.iCompiledPrograms, 3u);
    EXPECT_EQ(last.fCompileSeconds, 0.5f);
    EXPECT_EQ(oDevice.oStatistics.iDrawCalls, 0u);
    EXPECT_EQ(oDevice.oStatistics.fCompileSeconds, 0.0f);
    const float time = oDevice.GetTime();
    EXPECT_GT(time, 0.0f);

    // Without the capability the device cannot be suspended.
    oDevice.Suspend(true);
    EXPECT_FALSE(oDevice.IsSuspended());

    oDevice.oCaps.bSuspendSupport = 1;
    oDevice.Suspend(true);
    ASSERT_TRUE(oDevice.IsSuspended());
    oDevice.oStatistics.iDrawCalls = 4;
    {
        RecordingGLDriver driver;
        EXPECT_TRUE(oDevice.Swap());
        oDevice.Flush(true);
        EXPECT_TRUE(driver.GetCalls().empty());
    }
    EXPECT_EQ(oDevice.oStatistics.iDrawCalls, 4u);
    EXPECT_EQ(oDevice.oLastFrameStatistics.iDrawCalls, 7u);
    EXPECT_EQ(oDevice.GetTime(), time);

    oDevice.Suspend(false);
    RecordingGLDriver driver;
    oDevice.Flush(true);
    oDevice.Flush(false);
    EXPECT_EQ(driver.GetCalls(), (std::vector<std::string>{"glFinish()", "glFlush()"}));
}

TEST_F(DeviceFrame, RenderTargetsSwitchTheCurrentContext) {
    {
        RecordingGLDriver driver;
        EXPECT_TRUE(oDevice.SetRenderTarget(pTarget));
        EXPECT_TRUE(driver.GetCalls().empty());
    }
    EXPECT_TRUE(oDevice.SetRenderTarget(nullptr));
    EXPECT_EQ(Context::GetCurrent(), nullptr);
    EXPECT_EQ(oDevice.oInput.pCurrentRenderTarget, nullptr);
    // Without a current context there is nothing to begin, flush or present on.
    EXPECT_FALSE(oDevice.BeginScene(true, true, true));
    EXPECT_FALSE(oDevice.EndScene());
    EXPECT_TRUE(oDevice.Swap());
    EXPECT_TRUE(oDevice.Clear(true, true, true, false, GFXColor(0u), true, true, true, true));
    oDevice.Flush(true);

    EXPECT_TRUE(oDevice.SetRenderTarget(pTarget));
    EXPECT_EQ(Context::GetCurrent(), pContext);
    EXPECT_EQ(oDevice.oInput.pCurrentRenderTarget, pTarget);
    // The device's reference keeps the target alive; shutdown releases it.
    EXPECT_EQ(pTarget->GetRefCount(), 3u);

    EXPECT_TRUE(oDevice.SetOutputRoute(GFXDevice::kOutputRouteSecondView));
    EXPECT_EQ(oDevice.oInput.iOutputRoute, 2u);
}

TEST_F(DeviceFrame, DumpContentCountsTheLiveObjects) {
    Handle vertexBuffer = 0, texture = 0, pixelBuffer = 0;
    ASSERT_TRUE(oDevice.CreateHardwareVertexBuffer(vertexBuffer, 16, 64, 0, 4, 0));
    const std::vector<u8> pixels = Pattern(4 * 4 * 4, 1);
    ASSERT_TRUE(
        oDevice.CreateHardwareTexture2D(texture, 3, 4, 4, 1, 0, 0, pixels.data(), 3, pixelBuffer, 0, GFXColor(0u)));
    oDevice.DumpContent();
    const std::string line = "1:========================================================";
    EXPECT_EQ(oLog.Get(), (std::vector<std::string>{line, "1:Dumping Graphic Device Content :", line,
                                                    "1:Active vertex buffers: 1", "1:Active index  buffers: 0",
                                                    "1:Active render buffers: 0", "1:Active textures:       1", line}));
    oDevice.DestroyHardwareVertexBuffer(vertexBuffer);
    oDevice.DestroyHardwareTexture2D(texture, pixelBuffer, 0);
}

// The stencil of every pixel of an 8 x 5 window after the stereo mask was written, one string per
// row from the bottom, '#' for an inverted value and '.' for an untouched one.
std::vector<std::string> StencilRows() {
    std::vector<std::string> rows;
    for (int y = 0; y < 5; ++y) {
        std::string row;
        for (int x = 0; x < 8; ++x) {
            const u8 value = ReadStencil(x, y);
            row += value == 0xFF ? '#' : value == 0 ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(DeviceStereoStencil, EvenRowsOrColumnsGetTheirStencilInverted) {
    GFXDevice device;
    ASSERT_TRUE(device.Init(0, 0, 8, 5, false, true, 0, false, nullptr, false, false, false, false));
    // The started device keeps its main target current; without a current target nothing is prepared.
    ASSERT_EQ(device.oInput.pCurrentRenderTarget, device.GetMainRenderTarget());
    ASSERT_TRUE(device.SetRenderTarget(nullptr));
    EXPECT_FALSE(device.PrepareStencilForStereoRendering(true));
    ASSERT_TRUE(device.SetRenderTarget(device.GetMainRenderTarget()));

    for (const bool rows : {true, false}) {
        device.Clear(true, false, true, false, GFXColor(0x204060FFu), true, true, true, true);
        ASSERT_TRUE(device.PrepareStencilForStereoRendering(rows));
        EXPECT_EQ(StencilRows(),
                  rows ? (std::vector<std::string>{"########", "........", "########", "........", "........"})
                       : std::vector<std::string>(5, "#.#.#.#."));
        // Nothing but the stencil is written.
        EXPECT_EQ(ReadPixel(1, 1), 0x204060FFu);
        EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
        // No stream is left pointing at the vertices of the mask.
        Context* context = Context::GetCurrent();
        EXPECT_EQ(context->oStreams.aPointers[Context::StreamSet::Position], nullptr);
        EXPECT_EQ(context->oDesired.eStencilFail, u32(Context::kStencilInvert));
    }
}

TEST(DeviceNullFrame, TheNullBackEndPresentsButHasNoScenesOrStereoMask) {
    GFXDevice device;
    ASSERT_TRUE(device.Init(0, 0, 8, 8, false, true, 0, false, nullptr, false, false, false, true));
    ASSERT_TRUE(device.SetRenderTarget(device.GetMainRenderTarget()));
    EXPECT_FALSE(device.BeginScene(true, true, true));
    EXPECT_TRUE(device.Swap());
    EXPECT_FALSE(device.PrepareStencilForStereoRendering(true));
    EXPECT_TRUE(device.Shutdown());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
