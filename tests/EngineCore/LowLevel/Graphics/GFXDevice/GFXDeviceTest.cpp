/*
 * Starts and stops GFXDevice on the null back end and on an OpenGL context off screen, and checks
 * its return values, log lines and the state it leaves in oCaps, oInput and oInternal. The start
 * tests share a fixture that selects SDL's dummy video driver and records the log; the recorded
 * lines go through Normalised and are compared with those from ExpectedStartLines. One test puts
 * in a GL loader that reports an old version and takes it out again straight after Init. The later
 * tests look at a device without a display, at one that was never started, at the random kernel
 * filled on construction and at the device the kernel owns. The GL loader and the random seeds are
 * shared by the whole process, so tests that need particular values set them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Caps.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "Platform/Linux/LinuxGL.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordingGLDriver.h"
#include "tests/support/ScopedEnvironment.h"

namespace Velmora {
namespace EngineCore {
namespace {

const std::string kDashes = "2:--------------------------------------------";

// The device's log lines with the build text, which changes with every build, blanked.
std::vector<std::string> Normalised(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        // The prefix is exactly 18 characters long, marker and padding included; the count has to
        // change with it. A shorter line is handled too, since compare cuts the range at the end
        // of the string and finds it unequal.
        if (line.compare(0, 18, "2:Engine build    ") == 0)
            out.push_back("2:Engine build    : *");
        else
            out.push_back(line);
    }
    return out;
}

// The lines of a start; with a window source the display's modes are among them.
std::vector<std::string> ExpectedStartLines(bool window) {
    // The list is for a 64-bit x86 build: an 8-byte uintptr, SSE present and the ARM units absent.
    // Another platform needs other values here.
    std::vector<std::string> lines = {kDashes,
            "2:Engine build    : *",
            kDashes,
            "2:Size of bool    : 1",
            "2:Size of float   : 4",
            "2:Size of uint8   : 1",
            "2:Size of uint16  : 2",
            "2:Size of uint32  : 4",
            "2:Size of uint64  : 8",
            "2:Size of uintptr : 8",
            kDashes,
            "2:Support SSE     : 1",
            "2:Support VFP     : 0",
            "2:Support VFPU    : 0",
            "2:Support NEON    : 0",
            kDashes,
            "2:Primary display adapter : Unknown"};
    if (window) lines.push_back("2:Current display mode : 1024 x 768 (72 ppi)");
    // The size and the four taps are fixed, so only a start with 320 x 200 and 4 taps can be
    // compared with this list.
    lines.push_back("2:Desired display mode : 320 x 200");
    lines.push_back("2:Desired multisampling taps : 4");
    // The list of modes comes after the desired settings, while the current mode comes before
    // them; the comparisons are by position, so the two parts cannot be merged.
    if (window) {
        for (const std::string& line : {kDashes, std::string("2:Valid display modes :"), std::string("2:00) 1024 x 768")})
            lines.push_back(line);
    }
    return lines;
}

// SDL's dummy video driver stands for a display of one 1024 x 768 mode.
class GFXDeviceInit : public ::testing::Test {
protected:
    // Set while the fixture is constructed, so the variable is in place before a test body makes a
    // device and asks SDL for the display.
    GFXDeviceInit() : oVideo("SDL_VIDEODRIVER", "dummy") {}
    Velmora::Test::ScopedEnvironment oVideo;
    Velmora::Test::LogRecorder oLog;
};

TEST_F(GFXDeviceInit, NullDeviceStartsAndStopsWithItsLinesInOrder) {
    // Installed before the device exists, so that a GL call at any point from start to stop would
    // be recorded; the last check of the test expects none.
    Velmora::Test::RecordingGLDriver driver;
    GFXDevice device;
    // The null back end makes no window of the source it is given, but the display is asked.
    ASSERT_TRUE(device.Init(10, 20, 320, 200, false, true, 4, true, &Platform::Linux::GetHeadlessWindowSource(), false,
                            false, false, true));
    EXPECT_EQ(device.GetDriver(), GFXDevice::kDriverNULL);
    EXPECT_TRUE(device.IsInitialized());
    std::vector<std::string> expected = ExpectedStartLines(true);
    for (const char* line : {"2:Window created : 320x200", kDashes.c_str(), "2:Using NULL device driver",
                             kDashes.c_str(), "2:Graphic device initialized !"})
        expected.push_back(line);
    EXPECT_EQ(Normalised(oLog.Get()), expected);
    EXPECT_EQ(device.oInternal.iPixelDensity, 72);
    // The checks stop here if the mode list is not the single mode of the dummy driver.
    ASSERT_EQ(device.oInternal.aValidDisplayModes.GetCount(), 1u);

    GFXRenderTarget* target = device.GetMainRenderTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target, device.oInput.pWindowRenderTarget);
    // Held as the window's target, the main one and the current one.
    EXPECT_EQ(target, device.oInput.pCurrentRenderTarget);
    EXPECT_EQ(target->GetRefCount(), 3u);
    EXPECT_EQ(target->iX, 10);
    EXPECT_TRUE(target->bCreationFlag);
    // The context is dereferenced in the lines below, so a null one has to end the test here.
    ASSERT_NE(target->pMainContext, nullptr);
    EXPECT_EQ(target->pMainContext->iWidth, 320);
    EXPECT_EQ(target->pMainContext->pDevice, &device);
    EXPECT_EQ(GFXDeviceContext::eDeviceDriver, GFXDeviceContext::kDriverNULL);
    EXPECT_FALSE(device.GetFullScreenState());

    // The null capabilities: nothing but a few sizes.
    const GFXDeviceCaps& caps = device.oCaps;
    EXPECT_EQ(caps.iDetected, 1u);
    EXPECT_EQ(caps.iMaxTextureSize, 4096u);
    EXPECT_EQ(caps.iMaxTextureUnits, 8u);
    EXPECT_EQ(caps.iVPMaxEnvParameters, 4096u);
    EXPECT_EQ(caps.i32BitColorTextureFormat, 3u);
    // Walks the capability flags as one run of bytes, from bBaseDrawing to bFlag101 inclusive.
    // This holds only while the fields between them are byte-sized and adjacent; a flag added
    // inside the range is covered without a change here, a wider field would be read byte by byte.
    // The index is printed to tell which flag was set.
    const u8* flags = &caps.bBaseDrawing;
    for (u32 i = 0; i <= static_cast<u32>(&caps.bFlag101 - &caps.bBaseDrawing); ++i) EXPECT_EQ(flags[i], 0) << i;

    // A frame on the null back end: the state is recorded as applied and nothing reaches GL.
    GFXDeviceContext* context = target->pMainContext;
    context->SetState(GFXDeviceContext::kBitBlend, &GFXDeviceContext::State::bBlend, 1u);
    // The null back end answers false even for the first BeginScene, whereas the OpenGL test below
    // gets true.
    EXPECT_FALSE(context->BeginScene());
    context->Clear(true, true, false, GFXColor(0xFF0000FFu), true, true, true, true);
    context->ApplyChanges();
    // ApplyChanges still copies the requested state and clears its dirty bits, so state tracking
    // behaves the same with no GL behind it.
    EXPECT_EQ(context->oApplied.bBlend, 1u);
    EXPECT_EQ(context->aDirtyMask[0], 0u);
    context->Flush(true);
    context->Swap();
    // Index 0 is the context the target was made with; index 1 does not exist and is refused.
    EXPECT_TRUE(target->SetCurrentContext(0, true));
    EXPECT_FALSE(target->SetCurrentContext(1, true));

    // Drops the lines of the start, so the comparison below sees the two lines of the stop and
    // nothing else.
    oLog.Clear();
    EXPECT_TRUE(device.Shutdown());
    EXPECT_FALSE(device.IsInitialized());
    EXPECT_EQ(device.GetMainRenderTarget(), nullptr);
    EXPECT_EQ(device.oInput.pWindowRenderTarget, nullptr);
    const std::vector<std::string> stopped = {"2:Graphic device shutting down...", "2:Graphic device shut down..."};
    EXPECT_EQ(oLog.Get(), stopped);
    EXPECT_TRUE(driver.GetCalls().empty());
}

TEST_F(GFXDeviceInit, OpenGLDeviceStartsOnTheHeadlessSurface) {
    GFXDevice device;
    // No window source is given, and the last argument is false where the null start above passes
    // true; the device then reports the OpenGL driver.
    ASSERT_TRUE(device.Init(0, 0, 320, 200, false, true, 4, true, nullptr, false, false, false, false));
    EXPECT_EQ(device.GetDriver(), GFXDevice::kDriverGL);
    std::vector<std::string> lines = Normalised(oLog.Get());
    // Off screen, the display is not asked for its modes (SDL's dummy driver would give one).
    const std::vector<std::string> start = ExpectedStartLines(false);
    // Makes sure the iterator range and the fixed offsets after the start lines stay inside the
    // list.
    ASSERT_GT(lines.size(), start.size() + 4);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + start.size()), start);
    EXPECT_TRUE(device.oInternal.aValidDisplayModes.IsEmpty());
    // The context's extension functions are bound as the window is made, before the back end starts.
    EXPECT_EQ(lines[start.size()], kDashes);
    EXPECT_EQ(lines[start.size() + 1], "2:Binding GL functions for extension : GL_ARB_multitexture");
    // The number of extension lines depends on the GL implementation, so the window line is
    // searched for rather than expected at a fixed place. If it is missing, the result is
    // lines.size() and the assertion below stops the test before the index is used.
    const size_t window =
        std::find(lines.begin(), lines.end(), "2:Created window render target : 320x200") - lines.begin();
    ASSERT_LT(window + 2, lines.size());
    EXPECT_EQ(lines[window + 2], "2:Using OpenGL device driver");
    EXPECT_EQ(lines.back(), "2:Graphic device initialized !");
    EXPECT_TRUE(oLog.Has("2:Surface R bits : 8"));
    EXPECT_EQ(device.oCaps.bHardwareRendering, 1);
    // Vertex programs are compared with the detected capability, so the test holds whether or not
    // they are offered; the fragment side is expected to be on.
    EXPECT_EQ(device.oInput.bProgrammableVertex, device.oCaps.bVertexPrograms);
    EXPECT_EQ(device.oInput.bProgrammableFragment, 1);
    GFXDeviceContext* context = device.GetMainRenderTarget()->pMainContext;
    EXPECT_EQ(GFXDeviceContext::GetCurrent(), context);
    EXPECT_NE(context->pActiveGLContext, nullptr);
    // Scenes do not nest: a second begin is refused while one is open, and so is an end without an
    // open scene.
    EXPECT_TRUE(context->BeginScene());
    EXPECT_FALSE(context->BeginScene());
    EXPECT_TRUE(context->EndScene());
    EXPECT_FALSE(context->EndScene());
    EXPECT_TRUE(device.Shutdown());
    // The stop must also clear the current context, or it would go on pointing to one that
    // belonged to the stopped device.
    EXPECT_EQ(GFXDeviceContext::GetCurrent(), nullptr);
    EXPECT_EQ(oLog.Get().back(), "2:Graphic device shut down...");
}

TEST_F(GFXDeviceInit, LowRenderLevelDropsTheAdvancedCapabilities) {
    GFXDevice device;
    // Differs from the OpenGL start above in the true after the window source. Programmable vertex
    // and fragment work is then off, although the fragment side is on in that other start, while
    // multitexturing stays.
    ASSERT_TRUE(device.Init(0, 0, 64, 64, false, true, 4, true, nullptr, true, false, false, false));
    EXPECT_TRUE(oLog.Has("2:Desired multisampling taps : 4"));
    EXPECT_EQ(device.oCaps.bVertexPrograms, 0);
    EXPECT_EQ(device.oInput.bProgrammableFragment, 0);
    EXPECT_EQ(device.oCaps.bMultitexturing, 1);
}

// glGetString of the context answers "1.0" for the version: detection fails and the window goes.
const GLubyte* OldVersionGetString(GLenum name) {
    // Queries other than the version get a harmless word, so code that reads the vendor or
    // renderer still receives a valid string.
    return reinterpret_cast<const GLubyte*>(name == GL_VERSION ? "1.0 Mesa" : "Old");
}
// Replaces one function and passes every other name on to the real loader, so the context is made
// as usual and only the version it reports is false.
void* OldVersionLoader(const char* name) {
    if (std::strcmp(name, "glGetString") == 0) return reinterpret_cast<void*>(&OldVersionGetString);
    return Platform::Linux::GetGLProcAddress(name);
}

TEST_F(GFXDeviceInit, OpenGLOnePointZeroIsRefusedAndTheWindowReleased) {
    // Has to be in place before Init, which is when the GL functions are looked up.
    GFXDeviceDriverGL_SetProcAddressLoader(OldVersionLoader);
    GFXDevice device;
    const bool started = device.Init(0, 0, 64, 64, false, true, 0, true, nullptr, false, false, false, false);
    // Put back before the first check, with the result of Init held in a variable, so that later
    // tests find the default loader whatever the checks below say.
    GFXDeviceDriverGL_SetProcAddressLoader(nullptr);
    EXPECT_FALSE(started);
    EXPECT_FALSE(device.IsInitialized());
    EXPECT_EQ(device.oInput.pWindowRenderTarget, nullptr);
    EXPECT_EQ(device.GetMainRenderTarget(), nullptr);
    EXPECT_EQ(GFXDeviceContext::GetCurrent(), nullptr);
    // The version line shows that the start got as far as reading the string, so the refusal comes
    // from the version and not from an earlier failure to make the context.
    EXPECT_TRUE(oLog.Has("2:GL Driver : 1.0 Mesa"));
    EXPECT_FALSE(oLog.Has("2:Graphic device initialized !"));
    // Stopping a device whose start failed succeeds as well.
    EXPECT_TRUE(device.Shutdown());
}

TEST(GFXDevice, WithoutADisplayNoModeIsReported) {
    // SDL has no video driver of this name, so asking for the display fails.
    Velmora::Test::ScopedEnvironment video("SDL_VIDEODRIVER", "none-such");
    Velmora::Test::LogRecorder log;
    GFXDevice device;
    // Filled with recognisable values, so the check below can tell that a failed query left the
    // width alone.
    GFXDevice::DisplayMode mode = {1, 2, 3};
    EXPECT_FALSE(device.DetectCurrentDisplayMode(mode));
    EXPECT_EQ(mode.iWidth, 1);
    Array<GFXDevice::DisplayMode, 0> modes;
    EXPECT_FALSE(device.DetectValidDisplayModes(modes));
    // A missing display does not stop the null back end from starting; the list of modes is simply
    // left out and the pixel density stays 0, against 72 with the dummy display.
    ASSERT_TRUE(device.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true));
    EXPECT_FALSE(log.Has("2:Valid display modes :"));
    EXPECT_EQ(device.oInternal.iPixelDensity, 0);
}

TEST(GFXDevice, ConstructionDefaultsAndAnUnstartedShutdown) {
    Velmora::Test::LogRecorder log;
    GFXDevice device;
    EXPECT_EQ(device.GetDriver(), GFXDevice::kDriverNone);
    EXPECT_FALSE(device.IsInitialized());
    EXPECT_EQ(device.oCaps.iDetected, 0u);
    // One entry for each of the eight places in the table; comparing the bytes also fixes their
    // order.
    const u32 lights[8] = {3, 3, 3, 6, 6, 12, 12, 12};
    EXPECT_EQ(std::memcmp(device.oInternal.aLightsPerPass, lights, sizeof(lights)), 0);
    EXPECT_EQ(device.oInput.cShadowColor.iRGBA, 0x888888FFu);
    EXPECT_EQ(device.oInput.iSwapInterval, 1);
    EXPECT_FLOAT_EQ(device.oInput.mView.m[15], 1.0f);
    EXPECT_EQ(device.DetectBestDriver(true, true, true), GFXDevice::kDriverGL);
    // Succeeds on a device that was never started and, as the next check shows, writes no line to
    // the log.
    EXPECT_TRUE(device.Shutdown());
    EXPECT_TRUE(log.Get().empty());
}

TEST(GFXDevice, HemisphereKernelIsFixedAndLeavesTheSeedsAlone) {
    // Unusual seeds for both generators, so that a constructor that moved either one without
    // restoring it would be noticed.
    Math::SetRandomSeed(12345);
    Math::SetGaussianRandomSeed(777);
    GFXDevice first;
    EXPECT_EQ(Math::GetRandomSeed(), 12345);
    EXPECT_EQ(Math::GetGaussianRandomSeed(), 777);
    // The second device is made from a different seed; equal kernels then show that the caller's
    // seed has no influence.
    Math::SetRandomSeed(99);
    GFXDevice second;
    EXPECT_EQ(std::memcmp(first.oInternal.aRandomHemisphereKernel, second.oInternal.aRandomHemisphereKernel,
                          sizeof(first.oInternal.aRandomHemisphereKernel)),
              0);
    bool anyNonZero = false;
    // The fourth component is unused and stays 0, and the third is never negative, which keeps the
    // vectors in one half of space. By the formula further down, a length is |l + 0.25|, so the
    // limit of 4 is passed only if l goes beyond 3.75, five times the 0.75 given to its generator.
    for (const auto& entry : first.oInternal.aRandomHemisphereKernel) {
        EXPECT_EQ(entry[3], 0.0f);
        EXPECT_GE(entry[2], 0.0f);
        const float length = std::sqrt(entry[0] * entry[0] + entry[1] * entry[1] + entry[2] * entry[2]);
        EXPECT_LE(length, 4.0f);
        anyNonZero = anyNonZero || length > 0.0f;
    }
    // A kernel of zeros would meet every limit in the loop, so this is what shows that it was
    // filled.
    EXPECT_TRUE(anyNonZero);

    // The first entry from the generators directly, drawn in the fixed order.
    Math::SetGaussianRandomSeed(1);
    // The two generators have separate seeds, and both must be set before the first draw. The
    // order x, y, z, l matters as well: x, y and l come from the same generator, so swapping draws
    // would give other numbers.
    Math::SetRandomSeed(1);
    const float x = Math::GaussianRand(0.0f, 1.0f);
    const float y = Math::GaussianRand(0.0f, 1.0f);
    const float z = Math::Rand() * 0.5f + 0.5f;
    const float l = Math::GaussianRand(0.0f, 0.75f);
    // Dividing by the vector's length and multiplying by |l + 0.25| leaves a vector of exactly
    // that length. The first entry, (-0.0891, -0.2404, 0.1898), has length 0.319.
    const float s = std::fabs(l + 0.25f) / std::sqrt(x * x + y * y + z * z);
    EXPECT_FLOAT_EQ(first.oInternal.aRandomHemisphereKernel[0][0], x * s);
    EXPECT_FLOAT_EQ(first.oInternal.aRandomHemisphereKernel[0][2], z * s);

    // The same entries worked out apart from the engine, from the two generators' definitions
    // (minimal standard and xorshift sums) with both seeds at 1: every run gives them.
    EXPECT_NEAR(first.oInternal.aRandomHemisphereKernel[0][0], -0.0890711f, 1e-6f);
    EXPECT_NEAR(first.oInternal.aRandomHemisphereKernel[0][1], -0.2403591f, 1e-6f);
    EXPECT_NEAR(first.oInternal.aRandomHemisphereKernel[0][2], 0.1897971f, 1e-6f);
    EXPECT_NEAR(first.oInternal.aRandomHemisphereKernel[1][0], 0.0610063f, 1e-6f);
    EXPECT_NEAR(first.oInternal.aRandomHemisphereKernel[1][2], 0.1262077f, 1e-6f);
}

class GFXDeviceKernel : public KernelTestFixture {};

TEST_F(GFXDeviceKernel, TheKernelMakesAnUnstartedDeviceAndStopsIt) {
    // The pointer belongs to the kernel, so the test does not delete it and must not use it after
    // the shutdown below.
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->IsInitialized());
    // Started on the null back end, so the kernel's shutdown meets a running device and not just
    // an idle one.
    ASSERT_TRUE(device->Init(0, 0, 32, 32, false, true, 0, false, nullptr, false, false, false, true));
    Kernel::GetInstance()->Shutdown();
    EXPECT_EQ(Kernel::GetInstance()->GetGFXDevice(), nullptr);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
