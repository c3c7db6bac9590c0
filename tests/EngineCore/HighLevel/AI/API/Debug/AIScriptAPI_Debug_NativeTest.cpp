// The "debug" package's native twins: the counters of the last presented frame and the memory
// figures as the script functions give them, with or without a game, the display filter's
// argument conversions, and the two bindings no identifier reaches.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPI_Debug.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math/Curve3.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the script twin's tests in a unity build.
namespace DebugNativeTest {

// Holds the native bindings against the script functions by calling them with arguments written as
// Lua text, and calls some bindings directly with a result slot to see the raw number. The tests
// work on the kernel's one graphics device: they write or draw into its running statistics, and
// Swap must come before the counters are read. The order of this list is the order of the figures
// in NativeCounters, so every expected line of counters has to follow it.
const char* const kCounters[] = {"debug.getLastFrameTotalDrawCalls",         "debug.getLastFrameTotalTriangles",
                                 "debug.getLastFrameTotalVertices",          "debug.getLastFrameTotalCompiledShaders",
                                 "debug.getLastFrameTotalLinkedShaders",     "debug.getLastFrameTotalShaderCompileTime",
                                 "debug.getLastFrameTotalShaderLinkTime"};

class AIScriptAPI_Debug_NativeTest : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_Debug::oInstance);
    }
    // Each counter's native result, called directly.
    static std::string NativeCounters() {
        std::string shown;
        for (const char* key : kCounters) {
            // A fresh variable for each call, so that a binding that wrote nothing could not pass
            // with the figure of the one before.
            KVEX::AIVariable result;
            // No arguments and a null argument array are enough for a getter; the return value is
            // the number of results written.
            EXPECT_EQ(FindNative(key)(0, nullptr, &result), 1) << key;
            // std::to_string prints a float with six decimals, so 12 becomes 12.000000 and 0.25
            // becomes 0.250000.
            shown += (shown.empty() ? "" : " ") + std::to_string(result.fNumber);
        }
        return shown;
    }
};

TEST_F(AIScriptAPI_Debug_NativeTest, CountersAndFiguresEqualTheScriptTwins) {
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    device->oStatistics.iDrawCalls = 12;
    device->oStatistics.iTriangles = 16777217;
    device->oStatistics.iVertices = 3000;
    device->oStatistics.iCompiledPrograms = 2;
    device->oStatistics.fCompileSeconds = 0.25f;
    ASSERT_TRUE(device->Swap());
    // Expected results are written as their count, a colon, then each kind and value; "0:" means
    // no result. The odd rows show leniency: a number in place of the shader list still gives an
    // empty string, and drawLine without arguments still returns quietly.
    const struct {
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
    } cases[] = {
        {"debug.getLastFrameTotalDrawCalls", "", "1: number=12"},
        // Counts reach native code as 32-bit floats too.
        {"debug.getLastFrameTotalTriangles", "", "1: number=16777216"},
        {"debug.getLastFrameTotalVertices", "", "1: number=3000"},
        {"debug.getLastFrameTotalCompiledShaders", "", "1: number=2"},
        {"debug.getLastFrameTotalLinkedShaders", "", "1: number=0"},
        {"debug.getLastFrameTotalShaderCompileTime", "", "1: number=0.25"},
        {"debug.getLastFrameTotalShaderLinkTime", "", "1: number=0"},
        {"debug.getCompiledShaderList", "", "1: string="},
        {"debug.getFailedToCompileShaderList", "", "1: string="},
        {"debug.getEstimatedShaderVariations", "2.5", "1: string="},
        {"debug.compileShaderList", "''", "0:"},
        {"debug.drawLine", "0, 0, 0, 1, 1, 1, 1, 0, 0, 1", "0:"},
        {"debug.drawLine", "", "0:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunTwins(c.szFunction, c.szArguments).sResults, c.szResults) << c.szFunction;

    Memory::AddDeviceAlloc(0, 4096);
    KVEX::AIVariable result;
    EXPECT_EQ(KVEX_AIScriptAPI_debug_getGraphicMemoryUsed(0, nullptr, &result), 1);
    // Cast in the same way as the result, so the comparison also holds for sizes a float has to
    // round.
    EXPECT_EQ(result.fNumber, static_cast<float>(Memory::GetDeviceAllocSize()));
    Memory::RemoveDeviceAlloc(0, 4096);
    // Compares just the ten characters of the prefix, one numeric result, because the amount
    // itself can change from one call to the next.
    EXPECT_EQ(RunNative("debug.getTotalMemoryUsed", "").sResults.compare(0, 10, "1: number="), 0);

    // With no game the counters still read the device.
    Kernel::GetInstance()->SetCurrentGame(nullptr);
    // The same counts as in the table above, since no other frame has been presented in between;
    // the two zeros are the linked shaders and the link time.
    EXPECT_EQ(NativeCounters(), "12.000000 16777216.000000 3000.000000 2.000000 0.000000 0.250000 0.000000");
}

TEST_F(AIScriptAPI_Debug_NativeTest, AFrameDrawnOnTheGraphicsDeviceShowsInTheCounters) {
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    ASSERT_TRUE(device->Init(0, 0, 32, 32, false, true, 0, false, nullptr, false, false, false, false));
    Curve3 curve;
    curve.SetType(Curve3::kCurveTypeCatmullRom);
    // Four points are the fewest that define a Catmull-Rom segment, which runs between the middle
    // two.
    for (const Vector3& point : {Vector3(-0.75f, -0.5f, 0), Vector3(-0.25f, 0.5f, 0), Vector3(0.25f, -0.5f, 0),
                                 Vector3(0.75f, 0.5f, 0)})
        ASSERT_TRUE(curve.AddPoint(point));
    ASSERT_TRUE(device->DrawCurveBegin());
    ASSERT_TRUE(device->DrawCurve(curve, GFXColor(0xFF0000FFu), GFXColor(0x0000FFFFu), 16, 1.0f));
    ASSERT_TRUE(device->DrawCurveEnd());
    // A copy taken before the present, so the expected text does not depend on what Swap leaves in
    // the running statistics.
    const GFXDevice::FrameStatistics drawn = device->oStatistics;
    // Without these two checks a drawing that counted nothing would compare zeros with zeros and
    // still pass.
    ASSERT_GT(drawn.iDrawCalls, 0u);
    ASSERT_GT(drawn.iVertices, 0u);
    ASSERT_TRUE(device->Swap());
    // Casts each count to float before printing, as the bindings hand out floats. The linked
    // shaders and their link time are fixed zeros, as in the test above.
    const std::string expected = std::to_string(static_cast<float>(drawn.iDrawCalls)) + " " +
                                 std::to_string(static_cast<float>(drawn.iTriangles)) + " " +
                                 std::to_string(static_cast<float>(drawn.iVertices)) + " " +
                                 std::to_string(static_cast<float>(drawn.iCompiledPrograms)) + " 0.000000 " +
                                 std::to_string(drawn.fCompileSeconds) + " 0.000000";
    EXPECT_EQ(NativeCounters(), expected);
    for (const char* key : kCounters) RunTwins(key, "");
    // The device outlives this drawing, so what the drawing made on it is given back here.
    device->ReleaseDrawResources();
    device->DestroyCurveBuffer();
}

TEST_F(AIScriptAPI_Debug_NativeTest, DumpsAndShaderReloadLogAsTheScriptTwinsDo) {
    // Requires at least one logged line, so two twins that both stay silent do not count as
    // agreeing.
    for (const char* function : {"debug.dumpLoadedResources", "debug.dumpLoadedModels"})
        EXPECT_FALSE(RunTwins(function, "").aLines.empty()) << function;
    // A null result slot is fine here because the binding returns 0 results.
    EXPECT_EQ(KVEX_AIScriptAPI_debug_destroyAllShaders(0, nullptr, nullptr), 0);
}

TEST_F(AIScriptAPI_Debug_NativeTest, DisplayFilterReadsItsArgumentsAsNativeValues) {
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    ASSERT_TRUE(device->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true));
    // The filter number is cut, not rounded: 1.9 acts as 1, while 2 is ignored. The second
    // argument follows Lua's truth: nil or nothing switches off, and 0 switches on. Each starting
    // state is the opposite of what an obeyed call would leave, so for filter 1 a call that did
    // nothing fails, and for 0 and 2 a call that acted fails.
    const struct {
        const char* szArguments;
        bool bBefore;
        bool bAfter;
    } cases[] = {
        {"1.9, true", false, true}, {"'1', true", false, true}, {"0, true", false, false},
        {"2, true", false, false},  {"1, nil", true, false},    {"1, 0", false, true},
        {"1", true, false},
    };
    for (const auto& c : cases) {
        // The first call makes the kernel's renderer, the device being ready.
        Renderer* renderer = Kernel::GetInstance()->GetRenderer();
        ASSERT_NE(renderer, nullptr);
        RendererOcclusionManager* occlusion = renderer->GetOcclusionManager();
        ASSERT_NE(occlusion, nullptr);
        occlusion->EnableDebugDraw(c.bBefore);
        EXPECT_EQ(RunNative("debug.setDisplayFilter", c.szArguments).sResults, "0:") << c.szArguments;
        EXPECT_EQ(occlusion->IsDebugDrawEnabled(), c.bAfter) << c.szArguments;
        // Put back before the script twin runs; otherwise the state left by the native call would
        // let a script function that did nothing pass.
        occlusion->EnableDebugDraw(c.bBefore);
        EXPECT_EQ(RunScript("debug.setDisplayFilter", c.szArguments).sResults, "0:") << c.szArguments;
        EXPECT_EQ(occlusion->IsDebugDrawEnabled(), c.bAfter) << "script twin: " << c.szArguments;
    }
}

}  // namespace DebugNativeTest
