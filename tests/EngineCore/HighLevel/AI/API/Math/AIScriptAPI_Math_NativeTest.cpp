// The "math" package's native twins: the package's edge cases through both twins, the uniform
// generator's state after the native slot stepped it, and arguments a plug-in leaves out.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPI_Math.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the script twin's tests in a unity build.
namespace MathNativeTest {

// Checks the "math" package by exposing it to the harness and calling its functions by name with
// arguments written as text, then comparing the results as text. One table covers the edge cases
// through both twins, while the generator tests also call the native function directly and read
// the seed afterwards. The seed belongs to Math and not to the fixture, so it is saved before each
// test and put back after it.
class AIScriptAPI_Math_NativeTest : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        // The base SetUp has to run first. The tests then look the package's functions up by names
        // such as "math.random".
        Expose(AIScriptAPI_Math::oInstance);
        iSeed = Math::GetRandomSeed();
    }
    void TearDown() override {
        // The tests reseed or step the shared generator, so without this later tests in the same
        // process would draw different numbers.
        Math::SetRandomSeed(iSeed);
        NativeTwinHarness::TearDown();
    }
    int iSeed = 1;
};

TEST_F(AIScriptAPI_Math_NativeTest, EdgeCasesThroughBothTwins) {
    // Rules the rows pin down: rounding ties go down (2.5 to 2, -2.5 to -3, and 6 to 4 between 4
    // and 8). With swapped bounds clamp ends at the upper one: max(5, 10) = 10, then min(10, 0) =
    // 0. interpolate limits its factor to 1, while vectorInterpolate runs on: 1 + 2 * (4 - 1) = 7.
    // vectorReflect uses the normal at the length given: for (0, 2, 0) the dot product is -2, so y
    // = -1 + 2 * 2 * 2 = 7. A ray starting inside a sphere or box hits at its own origin.
    const struct {
        const char* szFunction;
        const char* szArguments;
        // The number of results, a colon, then type=value for each one. "0:" means that nothing
        // was returned, which differs from three nils. Numbers show their float rounding, so -3.7
        // appears as -3.7000000476837.
        const char* szResults;
    } cases[] = {
        {"math.mod", "7, 0", "1: number=0"},
        {"math.mod", "7, 0.0000005", "1: number=0"},
        {"math.mod", "-7, 3", "1: number=-1"},
        {"math.log", "0", "1: number=-inf"},
        {"math.log", "-1", "1: number=-inf"},
        {"math.log10", "100", "1: number=2"},
        {"math.roundToNearestInteger", "2.5", "1: number=2"},
        {"math.roundToNearestInteger", "2.51", "1: number=3"},
        {"math.roundToNearestInteger", "-2.5", "1: number=-3"},
        {"math.roundToNearestPowerOfTwo", "0", "1: number=2"},
        {"math.roundToNearestPowerOfTwo", "0.9", "1: number=2"},
        {"math.roundToNearestPowerOfTwo", "1", "1: number=1"},
        {"math.roundToNearestPowerOfTwo", "3", "1: number=2"},
        {"math.roundToNearestPowerOfTwo", "6", "1: number=4"},
        {"math.roundToNearestPowerOfTwo", "7", "1: number=8"},
        {"math.roundToNearestPowerOfTwo", "1000", "1: number=1024"},
        // From 2^31 on, and every negative value (read as unsigned), the highest power.
        {"math.roundToNearestPowerOfTwo", "3000000000", "1: number=2147483648"},
        {"math.roundToNearestPowerOfTwo", "-5", "1: number=2147483648"},
        {"math.trunc", "3.79, 0", "1: number=3"},
        {"math.trunc", "-3.79, 1", "1: number=-3.7000000476837"},
        {"math.trunc", "2.5, 2", "1: number=2.5"},
        // A negative count of decimals makes the scale infinite.
        {"math.trunc", "1.5, -1", "1: number=-nan"},
        {"math.clamp", "5, 10, 0", "1: number=0"},
        {"math.interpolate", "0, 10, 2", "1: number=10"},
        {"math.vectorInterpolate", "1, 2, 3, 4, 6, 8, 2", "3: number=7 number=10 number=13"},
        {"math.vectorNormalize", "0, 0, 0", "3: number=0 number=0 number=0"},
        {"math.vectorSetLength", "0, 0, 0, 5", "3: number=0 number=0 number=0"},
        {"math.vectorSetLength", "0, 3, 4, 10", "3: number=0 number=6 number=8"},
        {"math.vectorReflect", "1, -1, 0, 0, 1, 0", "3: number=1 number=1 number=0"},
        {"math.vectorReflect", "1, -1, 0, 0, 2, 0", "3: number=1 number=7 number=0"},
        {"math.vectorCrossProduct", "1, 0, 0, 0, 1, 0", "3: number=0 number=0 number=1"},
        {"math.vectorDotProduct", "1, 2, 3, 4, 5, 6", "1: number=32"},
        {"math.computeRayPlaneIntersection", "0, 0, 0, 0, 1, 0, 10, 0, 2, 0, -4", "3: number=0 number=2 number=0"},
        // Parallel to the plane, and a plane beyond the segment's end.
        {"math.computeRayPlaneIntersection", "0, 0, 0, 1, 0, 0, 10, 0, 1, 0, -2", "3: nil=nil nil=nil nil=nil"},
        {"math.computeRayPlaneIntersection", "0, 0, 0, 0, 1, 0, 1, 0, 1, 0, -5", "3: nil=nil nil=nil nil=nil"},
        {"math.computeRaySphereIntersection", "1, 1, 1, 1, 0, 0, 5, 0, 0, 0, 10", "3: number=1 number=1 number=1"},
        {"math.computeRaySphereIntersection", "-10, 0, 0, 1, 0, 0, 20, 0, 0, 0, 2", "3: number=-2 number=0 number=0"},
        {"math.computeRayAABoxIntersection", "1, 1, 1, 1, 0, 0, 5, 0, 0, 0, 2, 2, 2", "3: number=1 number=1 number=1"},
        {"math.computeRayAABoxIntersection", "-5, 1, 1, 1, 0, 0, 10, 0, 0, 0, 2, 2, 2",
         "3: number=0 number=1 number=1"},
        {"math.computeRayAABoxIntersection", "-5, 1, 1, 1, 0, 0, 10, 2, 2, 2, 0, 0, 0",
         "3: number=0 number=1 number=1"},
        {"math.computeRayAABoxIntersection", "-5, 5, 1, 1, 0, 0, 10, 0, 0, 0, 2, 2, 2", "3: nil=nil nil=nil nil=nil"},
        {"math.asin", "2", "1: number=nan"},
        {"math.sin", "90", "1: number=1"},
        {"math.atan2", "1, 0", "1: number=90"},
        {"math.evaluateBezier", "1, 2, 3, 4, 1", "1: number=4"},
        {"math.evaluateCatmullRom", "1, 2, 3, 4, -1", "1: number=2"},
        {"math.abs", "-0", "1: number=0"},
        // Arguments the caller left out read as 0; texts as the numbers they write.
        {"math.vectorAdd", "1, 2, 3", "3: number=1 number=2 number=3"},
        {"math.vectorAdd", "'1.5', true, nil, 1, 1, 1", "3: number=2.5 number=1 number=1"},
        {"math.max", "", "1: number=0"},
        {"math.resetRandomSeed", "7", "0:"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the streamed call text tells which
    // row failed.
    for (const auto& c : cases)
        EXPECT_EQ(RunTwins(c.szFunction, c.szArguments).sResults, c.szResults)
            << c.szFunction << " ( " << c.szArguments << " )";
}

TEST_F(AIScriptAPI_Math_NativeTest, RandomStepsTheMinimalStandardGenerator) {
    // random ( 5, 5 ) gives 5 without a step, in both twins.
    Math::SetRandomSeed(1234);
    EXPECT_EQ(RunTwins("math.random", "5, 5").sResults, "1: number=5");
    // 5.0000001 lies closer to 5 than to the next float, so as a float the range has no width,
    // just as in the call before.
    EXPECT_EQ(RunTwins("math.random", "5, 5.0000001").sResults, "1: number=5");
    EXPECT_EQ(Math::GetRandomSeed(), 1234);
    // The minimal-standard generator's 10,000th state from seed 1 (Park and Miller).
    EXPECT_EQ(RunNative("math.resetRandomSeed", "1").sResults, "0:");
    // The function is fetched once and called with hand-made arguments, which gives the raw float
    // result instead of its text. Calling a null pointer would crash, hence the ASSERT.
    const KVEX::AINativeFunction random = FindNative("math.random");
    ASSERT_NE(random, nullptr);
    KVEX::AIVariable args[2];
    args[0].SetNumberValue(0.0f);
    args[1].SetNumberValue(1.0f);
    for (int i = 0; i < 10000; ++i) {
        // A fresh variable for each draw, so that a value left from the previous draw cannot
        // satisfy the checks below.
        KVEX::AIVariable result;
        ASSERT_EQ(random(2, args, &result), 1);
        // The generator's state is never 0, so 0 itself is excluded. The upper end is included
        // because a state just below 2^31 - 1, divided by that modulus, rounds to 1 as a float.
        ASSERT_GT(result.fNumber, 0.0f);
        ASSERT_LE(result.fNumber, 1.0f);
    }
    // This matches only if each draw steps the generator exactly once; one step too many or too
    // few ends in another state.
    EXPECT_EQ(Math::GetRandomSeed(), 1043618065);
    // Seeds outside the generator's states are brought into them.
    for (const char* seed : {"0", "-1", "2147483647"}) {
        // The generator multiplies its state modulo 2147483647, so 0 and 2147483647 would both
        // stay at 0 for good, and -1 lies outside the range. The valid states are 1 to 2147483646.
        RunNative("math.resetRandomSeed", seed);
        EXPECT_GE(Math::GetRandomSeed(), 1) << seed;
        EXPECT_LT(Math::GetRandomSeed(), 2147483647) << seed;
    }
}

TEST_F(AIScriptAPI_Math_NativeTest, GaussianRandomStaysWithinItsRadius) {
    // No seed is set here, so the bounds have to hold from whatever state the generator is in.
    // With centre 10 and radius 2 they are 8 and 12.
    for (int i = 0; i < 200; ++i) {
        const std::string shown = RunNative("math.gaussianRandom", "10, 2").sResults;
        // The prefix is ten characters long, so the number starts at index 10. Checking it first
        // keeps std::stod from throwing on a result of another shape.
        ASSERT_EQ(shown.compare(0, 10, "1: number="), 0);
        const double value = std::stod(shown.substr(10));
        ASSERT_GE(value, 8.0);
        ASSERT_LE(value, 12.0);
    }
}

}  // namespace MathNativeTest
