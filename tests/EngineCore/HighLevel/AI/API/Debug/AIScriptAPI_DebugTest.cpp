// The "debug" package: its rows, memory figures, the graphics device's last-frame counters (read
// between two presents, they stay the same), the program lists of a device that compiled nothing,
// and the functions that write into the log or do nothing.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPI_Debug.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ScriptHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Runs the package's functions from Lua: the fixture exposes the package, and a test then runs a
// chunk that puts its findings into trace, which Run returns for comparing as text. Figures come
// from outside the scripts: tests write into the device's running statistics or book device
// memory, then look at what the getters give. Counters have to be presented with Swap before they
// show, while memory figures show at once. Functions without a result are judged by their result
// count and by the lines a LogRecorder catches.
class AIScriptAPI_DebugTest : public ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        Expose(AIScriptAPI_Debug::oInstance);
        // Registers the harness's model now, so that its log lines stay out of the tests'.
        ASSERT_EQ(Run(""), "");
    }
};

// A plain TEST with a suite name of its own, since googletest refuses to mix TEST and TEST_F in
// one suite; the rows can be checked without a script state.
TEST(AIScriptAPI_DebugRowsTest, EighteenFunctionsOneHiddenConstant) {
    ExpectPackageShape(AIScriptAPI_Debug::oInstance, "debug",
                       {{"drawLine", "", "x1, y1, z1, x2, y2, z2, r, g, b, a", 0},
                        {"getTotalMemoryUsed", "nBytes", "", 0},
                        {"getGraphicMemoryUsed", "nBytes", "", 0},
                        {"getLastFrameTotalDrawCalls", "nCount", "", 0},
                        {"getLastFrameTotalTriangles", "nCount", "", 0},
                        {"getLastFrameTotalVertices", "nCount", "", 0},
                        {"getLastFrameTotalCompiledShaders", "nCount", "", 0},
                        {"getLastFrameTotalLinkedShaders", "nCount", "", 0},
                        {"getLastFrameTotalShaderCompileTime", "nTime", "", 0},
                        {"getLastFrameTotalShaderLinkTime", "nTime", "", 0},
                        {"getFailedToCompileShaderList", "sList", "", 0},
                        {"getCompiledShaderList", "sList", "", 0},
                        {"getEstimatedShaderVariations", "sList", "sList", 0},
                        {"compileShaderList", "", "sList", 0},
                        {"destroyAllShaders", "", "", 1},
                        {"dumpLoadedResources", "", "", 0},
                        {"dumpLoadedModels", "", "", 0},
                        {"setDisplayFilter", "", "kFilter, bEnable", 1}},
                       {{"kDisplayFilterOcclusionVolumes", 1.0f, 1}});
}

TEST_F(AIScriptAPI_DebugTest, CountersAreTheLastPresentedFrames) {
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    ASSERT_NE(device, nullptr);
    // Joins the seven getters into one line of text, so that one comparison covers them all and a
    // swapped pair shows up as figures in the wrong place.
    const char* const read =
        "trace = debug.getLastFrameTotalDrawCalls ( ) .. ' ' .. debug.getLastFrameTotalTriangles ( ) .. ' ' .. "
        "debug.getLastFrameTotalVertices ( ) .. ' ' .. debug.getLastFrameTotalCompiledShaders ( ) .. ' ' .. "
        "debug.getLastFrameTotalLinkedShaders ( ) .. ' ' .. debug.getLastFrameTotalShaderCompileTime ( ) .. ' ' .. "
        "debug.getLastFrameTotalShaderLinkTime ( )";
    EXPECT_EQ(Run(read), "0 0 0 0 0 0 0");
    // What the device counted during a frame shows once the frame is presented, and stays while
    // the next one is drawn.
    device->oStatistics.iDrawCalls = 12;
    // 2^24 + 1, the first whole number a 32-bit float cannot hold, so the rounding is visible in
    // the result.
    device->oStatistics.iTriangles = 16777217;
    device->oStatistics.iVertices = 3000;
    device->oStatistics.iCompiledPrograms = 2;
    // A power of two, exact in a float, so it prints as 0.25 without stray digits.
    device->oStatistics.fCompileSeconds = 0.25f;
    EXPECT_EQ(Run(read), "0 0 0 0 0 0 0");
    ASSERT_TRUE(device->Swap());
    // Belongs to the frame after the present: the scripts must go on giving 12, not 5.
    device->oStatistics.iDrawCalls = 5;
    // Counts reach scripts as 32-bit floats: 16,777,217 becomes 16,777,216.
    EXPECT_EQ(Run(read), "12 16777216 3000 2 0 0.25 0");
    // A second reading gives the same text, so reading does not use the counters up.
    EXPECT_EQ(Run(read), "12 16777216 3000 2 0 0.25 0");
}

TEST_F(AIScriptAPI_DebugTest, MemoryFigures) {
    Memory::AddDeviceAlloc(0, 4096);
    // Read after the booking, because the figure also holds whatever else is booked on the device
    // at that time.
    const u32 device = Memory::GetDeviceAllocSize();
    EXPECT_EQ(Run("trace = debug.getGraphicMemoryUsed ( )"), std::to_string(device));
    // Balances the booking above; the count is static in Memory and would otherwise carry over
    // into later tests.
    Memory::RemoveDeviceAlloc(0, 4096);
    EXPECT_EQ(Run("trace = debug.getGraphicMemoryUsed ( )"), std::to_string(device - 4096));
    // The total moves with every allocation, so only its sign can be checked.
    EXPECT_EQ(Run("trace = tostring ( debug.getTotalMemoryUsed ( ) > 0 )"), "true");
}

TEST_F(AIScriptAPI_DebugTest, ListsDumpsAndFunctionsWithoutResults) {
    // A device that compiled nothing lists nothing.
    EXPECT_EQ(Run("trace = '[' .. debug.getCompiledShaderList ( ) .. '][' .. debug.getFailedToCompileShaderList ( ) .. "
                  "'][' .. debug.getEstimatedShaderVariations ( '' ) .. ']'"),
              "[][][]");
    LogRecorder log;
    // select ( '#', ... ) counts results: a function that returned nil would give 1, one that
    // returns nothing gives 0, hence three zeros.
    EXPECT_EQ(Run("trace = select ( '#', debug.drawLine ( 0, 0, 0, 1, 1, 1, 1, 0, 0, 1 ) ) .. "
                  "select ( '#', debug.setDisplayFilter ( debug.kDisplayFilterOcclusionVolumes, true ) ) .. "
                  "select ( '#', debug.compileShaderList ( '' ) )"),
              "000");
    EXPECT_TRUE(log.Get().empty());
    EXPECT_EQ(Run("debug.destroyAllShaders ( )"), "");
    EXPECT_TRUE(log.Has("1:Reloading shaders..."));
    // Drops the reload's lines, so that the checks below look only at what the dumps write.
    log.Clear();
    EXPECT_EQ(Run("debug.dumpLoadedResources ( )"), "");
    EXPECT_TRUE(log.Has("1:Dumping Resource Factory :"));
    EXPECT_EQ(Run("debug.dumpLoadedModels ( )"), "");
    EXPECT_TRUE(log.Has("0:Dumping Object Model Factory :"));
}

}  // namespace
