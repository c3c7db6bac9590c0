// The "math" package: its rows and constants; the scalar, curve and vector functions over tables
// of cases with their edge values; the ray segment tests; the two random generators; NaN and
// infinities through every function.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <lua.hpp>
#include <optional>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPI_Math.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/support/LuaTestState.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Calls the package's C functions directly on a small Lua state and compares what they leave on
// its stack with tables of expected numbers. A case travels from its table through ExpectCases to
// Call, which pushes the arguments, runs the function and turns the results into optionals, where
// an empty one stands for nil. Random draws work on a seed that the whole process shares, so the
// fixture saves it before each test and puts it back afterwards. The last test walks the package's
// own table, so a function added there is called with odd values without being listed here.
typedef std::vector<std::optional<double>> Results;

const double kNaN = std::nan("");
const double kInf = HUGE_VAL;
// Named and typed so that expected lists and the conditional in Call can mix it with numbers.
const std::optional<double> kNil = std::nullopt;

// One call and its outcome. The number of expected entries matters too: a ray that misses must
// give three nils, not one and not none.
struct MathCase {
    const char* szName;
    lua_CFunction pFunction;
    std::vector<double> aArguments;
    Results aExpected;
    // 0 asks for exact equality, which suits results that 32-bit floats hold exactly; a row whose
    // result is rounded must give its own tolerance.
    double fTolerance = 0.0;
};

// GoogleTest builds a new fixture object for each test, so each one gets its own Lua state; the
// random seed is the part that would otherwise leak from one test to the next.
class AIScriptAPI_MathTest : public ::testing::Test {
protected:
    // Must run before a test reseeds or draws, as both change the shared seed.
    void SetUp() override { iSeed = Math::GetRandomSeed(); }
    void TearDown() override { Math::SetRandomSeed(iSeed); }

    // Calls the binding with the numbers; nil results come back empty.
    Results Call(lua_CFunction function, const std::vector<double>& arguments) {
        lua_State* state = oLua.Get();
        // Empties the stack so that the results of this call are exactly the entries from index 1
        // to the top.
        lua_settop(state, 0);
        lua_pushcfunction(state, function);
        for (double argument : arguments) lua_pushnumber(state, argument);
        // LUA_MULTRET keeps as many results as the function returned. A fixed count would pad with
        // nils or drop extras, and the size checks of the callers would prove nothing.
        lua_call(state, static_cast<int>(arguments.size()), LUA_MULTRET);
        Results results;
        for (int i = 1; i <= lua_gettop(state); ++i) {
            // The nil test must come before the conversion, because lua_tonumber gives 0 for nil
            // and a missed ray would look like a hit at the origin.
            results.push_back(lua_isnil(state, i) ? kNil : std::optional<double>(lua_tonumber(state, i)));
        }
        lua_settop(state, 0);
        return results;
    }

    // The ASSERT checks leave this function at the first mismatch, so the remaining rows of that
    // table are not run; the EXPECT checks report and go on.
    void ExpectCases(const std::vector<MathCase>& cases) {
        for (const MathCase& c : cases) {
            const Results results = Call(c.pFunction, c.aArguments);
            // Has to hold before the loop, which indexes both lists with the same i.
            ASSERT_EQ(results.size(), c.aExpected.size()) << c.szName;
            for (size_t i = 0; i < results.size(); ++i) {
                const std::optional<double>& expected = c.aExpected[i];
                const std::optional<double>& result = results[i];
                // Nil against a number is a failure of its own; once this passes, both are empty
                // or both hold a value.
                ASSERT_EQ(result.has_value(), expected.has_value()) << c.szName << " result " << i;
                // Both are nil here, so there is nothing to compare, and the code below may
                // dereference the two.
                if (!expected) continue;
                // NaN is not equal to itself, so neither the exact nor the tolerant comparison
                // could ever accept an expected NaN.
                if (std::isnan(*expected)) {
                    EXPECT_TRUE(std::isnan(*result)) << c.szName << " result " << i << ": " << *result;
                } else if (c.fTolerance == 0.0 || std::isinf(*expected)) {
                    // Infinities come here even when a tolerance is given: infinity minus infinity
                    // is NaN, which lies within no tolerance. Equality also accepts -0 where 0 is
                    // expected.
                    EXPECT_EQ(*result, *expected) << c.szName << " result " << i;
                } else {
                    EXPECT_NEAR(*result, *expected, c.fTolerance) << c.szName << " result " << i;
                }
            }
        }
    }

    // Bare state for the direct calls; the functions are pushed as C functions, so the package
    // need not be registered in it.
    LuaTestState oLua;
    int iSeed = 1;
};

// The argument texts are put together from shared pieces, as many functions take the same vectors
// or the same ray. The strings are locals of the test, so the pointers from c_str() stay valid
// during the check.
TEST(AIScriptAPI_MathRowsTest, FortyOneFunctionsAndThreeConstants) {
    const char* v1 = "nV1x, nV1y, nV1z";
    const std::string v1v2 = std::string(v1) + ", nV2x, nV2y, nV2z";
    // The seven ray arguments begin the lists of all three intersection functions, and the shape's
    // numbers follow: four for a plane or a sphere, six for a box, which makes 13 the longest
    // list.
    const std::string ray = "nRayPntX, nRayPntY, nRayPntZ, nRayDirX, nRayDirY, nRayDirZ, nRayLength";
    const std::string plane = ray + ", nPlaneA, nPlaneB, nPlaneC, nPlaneD";
    const std::string sphere = ray + ", nSphereX, nSphereY, nSphereZ, nSphereR";
    const std::string box = ray + ", nBoxMinX, nBoxMinY, nBoxMinZ, nBoxMaxX, nBoxMaxY, nBoxMaxZ";
    const std::string scale = std::string(v1) + ", nScale";
    const std::string factor = v1v2 + ", nFactor";
    const std::string length = std::string(v1) + ", nLength";
    const char* curve = "nValue1, nValue2, nValue3, nValue4, nFactor";
    ExpectPackageShape(AIScriptAPI_Math::oInstance, "math",
                       {{"clamp", "nResult", "nNumber, nMin, nMax", 0},
                        {"interpolate", "nResult", "nSrc, nDst, nFactor", 0},
                        {"sin", "nResult", "nAngle", 0},
                        {"cos", "nResult", "nAngle", 0},
                        {"tan", "nResult", "nAngle", 0},
                        {"asin", "nResult", "nValue", 0},
                        {"acos", "nResult", "nValue", 0},
                        {"atan", "nResult", "nValue", 0},
                        {"atan2", "nResult", "nValue1, nValue2", 0},
                        {"min", "nResult", "nValue1, nValue2", 0},
                        {"max", "nResult", "nValue1, nValue2", 0},
                        {"sqrt", "nResult", "nValue", 0},
                        {"resetRandomSeed", "", "nValue", 0},
                        {"random", "nValue", "nMin, nMax", 0},
                        {"gaussianRandom", "nValue", "nCenter, nRadius", 0},
                        {"pow", "nResult", "nValue, nPower", 0},
                        {"floor", "nResult", "nValue", 0},
                        {"ceil", "nResult", "nValue", 0},
                        {"trunc", "nResult", "nValue, nDecimals", 0},
                        {"roundToNearestInteger", "nResult", "nValue", 0},
                        {"roundToNearestPowerOfTwo", "nResult", "nValue", 0},
                        {"abs", "nResult", "nValue", 0},
                        {"mod", "nResult", "nValue1, nValue2", 0},
                        {"log", "nResult", "nValue", 0},
                        {"log10", "nResult", "nValue", 0},
                        {"evaluateBSpline", "nResult", curve, 0},
                        {"evaluateBezier", "nResult", curve, 0},
                        {"evaluateCatmullRom", "nResult", curve, 0},
                        {"computeRayPlaneIntersection", "x, y, z", plane.c_str(), 0},
                        {"computeRaySphereIntersection", "x, y, z", sphere.c_str(), 0},
                        {"computeRayAABoxIntersection", "x, y, z", box.c_str(), 0},
                        {"vectorAdd", "x, y, z", v1v2.c_str(), 0},
                        {"vectorSubtract", "x, y, z", v1v2.c_str(), 0},
                        {"vectorDotProduct", "nResult", v1v2.c_str(), 0},
                        {"vectorCrossProduct", "x, y, z", v1v2.c_str(), 0},
                        {"vectorNormalize", "x, y, z", v1, 0},
                        {"vectorLength", "nResult", v1, 0},
                        {"vectorScale", "x, y, z", scale.c_str(), 0},
                        {"vectorInterpolate", "x, y, z", factor.c_str(), 0},
                        {"vectorReflect", "x, y, z", v1v2.c_str(), 0},
                        {"vectorSetLength", "x, y, z", length.c_str(), 0}},
                       {{"kInfinity", FLT_MAX, 0}, {"kEpsilon", 9.999999974752427e-07f, 0}, {"kPi", 3.1415927410125732f, 0}});
    // The values themselves, as scripts read them.
    EXPECT_EQ(AIScriptAPI_Math::oInstance.GetConstantAt(0)->fNumber, 3.4028234663852886e+38);
    // This is the 32-bit float nearest to 0.000001, written out as a double; the literal 1e-6
    // would not compare equal to it.
    EXPECT_EQ(AIScriptAPI_Math::oInstance.GetConstantAt(1)->fNumber, 9.999999974752427e-07);
    // Pi as a 32-bit float, which differs from the double value from the eighth significant digit
    // on.
    EXPECT_EQ(AIScriptAPI_Math::oInstance.GetConstantAt(2)->fNumber, 3.1415927410125732);
}

// Angles are in degrees both ways: sin takes 90 and gives 1, asin takes 1 and gives 90. Arguments
// outside a function's domain give NaN for asin, acos and sqrt, but minus infinity for log and
// log10.
TEST_F(AIScriptAPI_MathTest, ScalarFunctions) {
    // For results that a 32-bit float cannot hold exactly, such as 1.23, or that trigonometry
    // rounds. The inverse functions get 1e-4, since their results in degrees are larger.
    const double e = 1e-5;
    // With crossed bounds the upper one wins: 5 between 10 and 0 gives 0. Exact halves round
    // downwards, 2.5 to 2 and -2.5 to -3, while 2.51 gives 3. trunc cuts towards zero, so -1.239
    // with 2 decimals is -1.23. mod keeps the sign of its first argument, -5 by 3 being -2, and a
    // divisor as small as 0.0000005 gives 0 like 0 itself. The scalar interpolate limits its
    // factor to 0 to 1, so a factor of 2 stops at 10.
    ExpectCases({
        {"clamp inside", AIScriptAPI_math_clamp, {5, 0, 10}, {5}},
        {"clamp below", AIScriptAPI_math_clamp, {-3, 0, 10}, {0}},
        {"clamp bounds crossed", AIScriptAPI_math_clamp, {5, 10, 0}, {0}},
        {"clamp NaN", AIScriptAPI_math_clamp, {kNaN, 1, 10}, {1}},
        {"interpolate", AIScriptAPI_math_interpolate, {0, 10, 0.25}, {2.5}},
        {"interpolate above", AIScriptAPI_math_interpolate, {0, 10, 2}, {10}},
        {"interpolate below", AIScriptAPI_math_interpolate, {0, 10, -1}, {0}},
        {"sin", AIScriptAPI_math_sin, {90}, {1}, e},
        {"cos", AIScriptAPI_math_cos, {180}, {-1}, e},
        {"tan", AIScriptAPI_math_tan, {45}, {1}, e},
        {"asin", AIScriptAPI_math_asin, {1}, {90}, 1e-4},
        {"asin outside", AIScriptAPI_math_asin, {2}, {kNaN}},
        {"acos outside", AIScriptAPI_math_acos, {2}, {kNaN}},
        {"acos", AIScriptAPI_math_acos, {0}, {90}, 1e-4},
        {"atan", AIScriptAPI_math_atan, {1}, {45}, 1e-4},
        {"atan2 y first", AIScriptAPI_math_atan2, {1, 0}, {90}, 1e-4},
        {"atan2 behind", AIScriptAPI_math_atan2, {0, -1}, {180}, 1e-4},
        {"min", AIScriptAPI_math_min, {1, 2}, {1}},
        {"max", AIScriptAPI_math_max, {1, 2}, {2}},
        {"min NaN", AIScriptAPI_math_min, {kNaN, 2}, {2}},
        {"sqrt", AIScriptAPI_math_sqrt, {16}, {4}},
        {"sqrt negative", AIScriptAPI_math_sqrt, {-1}, {kNaN}},
        {"pow", AIScriptAPI_math_pow, {2, 10}, {1024}},
        {"floor", AIScriptAPI_math_floor, {-1.5}, {-2}},
        {"ceil", AIScriptAPI_math_ceil, {-1.5}, {-1}},
        {"abs", AIScriptAPI_math_abs, {-3.5}, {3.5}},
        {"trunc 2 decimals", AIScriptAPI_math_trunc, {1.239, 2}, {1.23}, e},
        {"trunc negative", AIScriptAPI_math_trunc, {-1.239, 2}, {-1.23}, e},
        {"trunc 0 decimals", AIScriptAPI_math_trunc, {3.79, 0}, {3}},
        {"trunc negative 1 decimal", AIScriptAPI_math_trunc, {-3.79, 1}, {-3.7}, e},
        {"trunc exact", AIScriptAPI_math_trunc, {2.5, 2}, {2.5}},
        {"round half", AIScriptAPI_math_roundToNearestInteger, {2.5}, {2}},
        {"round above half", AIScriptAPI_math_roundToNearestInteger, {2.51}, {3}},
        {"round negative half", AIScriptAPI_math_roundToNearestInteger, {-2.5}, {-3}},
        {"mod by 0", AIScriptAPI_math_mod, {5, 0}, {0}},
        {"mod by almost 0", AIScriptAPI_math_mod, {7, 0.0000005}, {0}},
        {"mod negative", AIScriptAPI_math_mod, {-5, 3}, {-2}},
        {"mod negative 7", AIScriptAPI_math_mod, {-7, 3}, {-1}},
        {"log negative", AIScriptAPI_math_log, {-1}, {-kInf}},
        {"log 0", AIScriptAPI_math_log, {0}, {-kInf}},
        {"log10", AIScriptAPI_math_log10, {100}, {2}},
        {"log10 negative", AIScriptAPI_math_log10, {-5}, {-kInf}},
    });
}

// A value halfway between two powers goes to the lower one: 3 gives 2, 6 gives 4 and 12 gives 8,
// while 7 is nearer to 8. The fraction is dropped first, so 0.9 counts as 0, and 0 gives 2 and not
// 1.
TEST_F(AIScriptAPI_MathTest, PowersOfTwo) {
    struct Case {
        double fValue;
        double fExpected;
    };
    // 2^31, the highest power of two an unsigned 32-bit word can hold, and so the largest result
    // expected.
    const double top = 2147483648.0;
    // Floats near 2^30 are 128 apart, so 1.5 x 2^30 + 128 is the first one above the halfway point
    // and goes up to 2^31, while 1.5 x 2^30 itself goes down to 2^30. 4294967040 is the last float
    // below 2^32 and still gives 2^31; 2^32 gives 2, just as 0 does. -1 and -3 give 2^31, as the
    // unsigned words 4294967295 and 4294967293 would.
    for (const Case& c : std::vector<Case>{{0, 2},
                                           {0.9, 2},
                                           {1, 1},
                                           {3, 2},
                                           {5, 4},
                                           {6, 4},
                                           {7, 8},
                                           {12, 8},
                                           {1000, 1024},
                                           // Numbers reach the package as 32-bit floats: these are exact ones.
                                           {1073741824.0 + 536870912.0 + 128.0, top},
                                           {1073741824.0 + 536870912.0, 1073741824.0},
                                           {top - 1, top},
                                           {top, top},
                                           {top + 1, top},
                                           {4294967040.0, top},
                                           {4294967296.0, 2},
                                           {1e30, top},
                                           {-1, top},
                                           {-3, top}}) {
        const Results results = Call(AIScriptAPI_math_roundToNearestPowerOfTwo, {c.fValue});
        // Guards the access to the first result below.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(*results[0], c.fExpected) << c.fValue;
    }
}

// A factor outside 0 to 1 must give the same point as the nearer end: 1.5 gives the end of the
// curve and -1 its start.
TEST_F(AIScriptAPI_MathTest, CurvesClampTheirFactor) {
    const double e = 1e-5;
    // The B-spline does not pass through its control values: at 0 it gives (0 + 4 x 6 + 12) / 6 =
    // 6, and at 0.5 the weights are 1, 23, 23 and 1 over 48, so 6 x 23 / 48 = 2.875. Bezier starts
    // at the first value and ends at the fourth; its middle is 3/8 x 8 + 3/8 x 8 = 6. Catmull-Rom
    // runs from the second value to the third, with the middle (-0 + 9 x 0 + 9 x 8 - 8) / 16 = 4.
    ExpectCases({
        {"B-spline start", AIScriptAPI_math_evaluateBSpline, {0, 6, 12, 18, 0}, {6}, e},
        {"B-spline end", AIScriptAPI_math_evaluateBSpline, {0, 6, 12, 18, 1}, {12}, e},
        {"B-spline past the end", AIScriptAPI_math_evaluateBSpline, {0, 6, 12, 18, 1.5}, {12}, e},
        {"B-spline middle", AIScriptAPI_math_evaluateBSpline, {0, 0, 6, 0, 0.5}, {2.875}, e},
        {"Bezier start", AIScriptAPI_math_evaluateBezier, {1, 2, 3, 4, 0}, {1}},
        {"Bezier past the end", AIScriptAPI_math_evaluateBezier, {1, 5, -3, 4, 1.5}, {4}, e},
        {"Bezier middle", AIScriptAPI_math_evaluateBezier, {0, 8, 8, 0, 0.5}, {6}, e},
        {"Catmull-Rom start", AIScriptAPI_math_evaluateCatmullRom, {1, 2, 3, 4, -1}, {2}},
        {"Catmull-Rom end", AIScriptAPI_math_evaluateCatmullRom, {1, 2, 7, 4, 1}, {7}, e},
        {"Catmull-Rom middle", AIScriptAPI_math_evaluateCatmullRom, {0, 0, 8, 8, 0.5}, {4}, e},
    });
}

// Vectors too short to have a direction give zero from normalize and setLength, so scripts get no
// NaN from dividing by a length of 0.
TEST_F(AIScriptAPI_MathTest, Vectors) {
    const double e = 1e-6;
    // Unlike the scalar interpolate, the vector one does not limit its factor: from 1, 1, 1 to 2,
    // 3, 4 with factor 2 gives 3, 5, 7. reflect computes v - 2 (v . n) n and does not normalise n:
    // with n = 0, 2, 0 the dot product is -2, so y becomes -1 + 4 x 2 = 7, where a unit normal
    // gives 1.
    ExpectCases({
        {"add", AIScriptAPI_math_vectorAdd, {1, 2, 3, 10, 20, 30}, {11, 22, 33}},
        {"subtract", AIScriptAPI_math_vectorSubtract, {1, 2, 3, 10, 20, 30}, {-9, -18, -27}},
        {"dot", AIScriptAPI_math_vectorDotProduct, {1, 2, 3, 4, -5, 6}, {12}},
        {"cross", AIScriptAPI_math_vectorCrossProduct, {1, 0, 0, 0, 1, 0}, {0, 0, 1}},
        {"cross reversed", AIScriptAPI_math_vectorCrossProduct, {0, 1, 0, 1, 0, 0}, {0, 0, -1}},
        {"normalize", AIScriptAPI_math_vectorNormalize, {3, 0, 4}, {0.6, 0, 0.8}, e},
        {"normalize zero", AIScriptAPI_math_vectorNormalize, {0, 0, 0}, {0, 0, 0}},
        {"normalize tiny", AIScriptAPI_math_vectorNormalize, {1e-6, 0, 0}, {0, 0, 0}},
        {"length", AIScriptAPI_math_vectorLength, {3, 4, 0}, {5}},
        {"scale", AIScriptAPI_math_vectorScale, {1, -2, 3, 2}, {2, -4, 6}},
        {"interpolate extrapolates", AIScriptAPI_math_vectorInterpolate, {1, 1, 1, 2, 3, 4, 2}, {3, 5, 7}},
        {"interpolate half", AIScriptAPI_math_vectorInterpolate, {0, 0, 0, 2, 4, 6, 0.5}, {1, 2, 3}},
        {"reflect", AIScriptAPI_math_vectorReflect, {1, -1, 0, 0, 1, 0}, {1, 1, 0}},
        {"reflect unnormalised", AIScriptAPI_math_vectorReflect, {1, -1, 0, 0, 2, 0}, {1, 7, 0}},
        {"set length", AIScriptAPI_math_vectorSetLength, {0, 3, 0, 5}, {0, 5, 0}, e},
        {"set length of zero", AIScriptAPI_math_vectorSetLength, {0, 0, 0, 5}, {0, 0, 0}},
    });
}

// Each function returns the first point of the segment that touches the shape, or three nils. A
// segment that starts inside a sphere or a box gives its own start point.
TEST_F(AIScriptAPI_MathTest, RaySegments) {
    const double e = 1e-5;
    const std::vector<double> box = {2, -1, -1, 4, 1, 1};
    // The same box with minimum and maximum exchanged on all three axes, which must not change the
    // hit.
    const std::vector<double> swapped = {4, 1, 1, 2, -1, -1};
    // Takes the ray by value, so the shape's numbers are appended to a copy and the shared box
    // lists stay as they are.
    auto with = [](std::vector<double> ray, const std::vector<double>& shape) {
        ray.insert(ray.end(), shape.begin(), shape.end());
        return ray;
    };
    // A plane is a x + b y + c z + d = 0, so 0, 2, 0, -4 is the plane y = 2. In "plane long
    // direction" the segment reaches 2 x 1.5 = 3 and hits y = 2; with the direction normalised it
    // would end at 1.5 and miss. The sphere at x = 5 with radius 1 is entered at x = 4, which a
    // segment of length 3 does not reach.
    ExpectCases({
        // Plane: normalised first, hit from either side, the direction's length scales the segment.
        {"plane", AIScriptAPI_math_computeRayPlaneIntersection, {0, 0, 0, 0, 1, 0, 10, 0, 2, 0, -4}, {0, 2, 0}, e},
        {"plane from behind", AIScriptAPI_math_computeRayPlaneIntersection, {0, 5, 0, 0, -1, 0, 10, 0, 1, 0, -2}, {0, 2, 0}, e},
        {"plane long direction", AIScriptAPI_math_computeRayPlaneIntersection, {0, 0, 0, 0, 2, 0, 1.5, 0, 1, 0, -2}, {0, 2, 0}, e},
        {"plane slanted", AIScriptAPI_math_computeRayPlaneIntersection, {0, 0, 0, 1, 1, 0, 10, 0, 1, 0, -2}, {2, 2, 0}, e},
        {"plane parallel", AIScriptAPI_math_computeRayPlaneIntersection, {0, 0, 0, 1, 0, 0, 10, 0, 1, 0, -2}, {kNil, kNil, kNil}},
        {"plane behind", AIScriptAPI_math_computeRayPlaneIntersection, {0, 0, 0, 0, 1, 0, 10, 0, 1, 0, 2}, {kNil, kNil, kNil}},
        {"plane beyond the end", AIScriptAPI_math_computeRayPlaneIntersection, {0, 0, 0, 0, 1, 0, 1, 0, 1, 0, -2}, {kNil, kNil, kNil}},
        {"plane without normal", AIScriptAPI_math_computeRayPlaneIntersection, {0, 0, 0, 0, 1, 0, 10, 0, 0, 0, 1}, {kNil, kNil, kNil}},
        // Sphere.
        {"sphere", AIScriptAPI_math_computeRaySphereIntersection, {0, 0, 0, 1, 0, 0, 10, 5, 0, 0, 1}, {4, 0, 0}, e},
        {"sphere inside", AIScriptAPI_math_computeRaySphereIntersection, {5, 0.5, 0, 1, 0, 0, 10, 5, 0, 0, 1}, {5, 0.5, 0}},
        {"sphere behind", AIScriptAPI_math_computeRaySphereIntersection, {10, 0, 0, 1, 0, 0, 10, 5, 0, 0, 1}, {kNil, kNil, kNil}},
        {"sphere missed", AIScriptAPI_math_computeRaySphereIntersection, {0, 3, 0, 1, 0, 0, 10, 5, 0, 0, 1}, {kNil, kNil, kNil}},
        {"sphere beyond the end", AIScriptAPI_math_computeRaySphereIntersection, {0, 0, 0, 1, 0, 0, 3, 5, 0, 0, 1}, {kNil, kNil, kNil}},
        // Axis-aligned box, corners in either order.
        {"box", AIScriptAPI_math_computeRayAABoxIntersection, with({0, 0, 0, 1, 0, 0, 10}, box), {2, 0, 0}, e},
        {"box swapped corners", AIScriptAPI_math_computeRayAABoxIntersection, with({0, 0, 0, 1, 0, 0, 10}, swapped), {2, 0, 0}, e},
        {"box inside", AIScriptAPI_math_computeRayAABoxIntersection, with({3, 0.5, 0, 1, 0, 0, 10}, box), {3, 0.5, 0}},
        {"box beyond the end", AIScriptAPI_math_computeRayAABoxIntersection, with({0, 0, 0, 1, 0, 0, 1}, box), {kNil, kNil, kNil}},
        {"box missed", AIScriptAPI_math_computeRayAABoxIntersection, with({0, 5, 0, 1, 0, 0, 10}, box), {kNil, kNil, kNil}},
        {"box behind", AIScriptAPI_math_computeRayAABoxIntersection, with({10, 0, 0, 1, 0, 0, 10}, box), {kNil, kNil, kNil}},
    });
}

// The seed is the generator's whole state as far as this test is concerned: the same seed must
// repeat the same draws, and an unchanged seed shows that nothing was drawn.
TEST_F(AIScriptAPI_MathTest, UniformGenerator) {
    // Each draw goes through the binding and moves the shared seed on, so the sequence depends on
    // the reset made just before.
    auto draw = [this](int count) {
        std::vector<double> values;
        for (int i = 0; i < count; ++i) values.push_back(*Call(AIScriptAPI_math_random, {10, 20})[0]);
        return values;
    };
    // The fraction is dropped, so this must start the same sequence as the reset to 42 further
    // down.
    Call(AIScriptAPI_math_resetRandomSeed, {42.9});
    EXPECT_EQ(Math::GetRandomSeed(), 42);
    // Has to follow the reset directly; a draw in between would shift the sequence compared below.
    const std::vector<double> first = draw(8);
    Call(AIScriptAPI_math_resetRandomSeed, {42});
    EXPECT_EQ(draw(8), first);
    for (double value : first) {
        EXPECT_GE(value, 10.0);
        EXPECT_LT(value, 20.0);
    }
    // 0 behaves as 1.
    Call(AIScriptAPI_math_resetRandomSeed, {0});
    // Drawn before the next reset, since both sequences come from the same shared state.
    const std::vector<double> fromZero = draw(4);
    Call(AIScriptAPI_math_resetRandomSeed, {1});
    EXPECT_EQ(draw(4), fromZero);
    // Equal bounds (or nearly) give the lower one without drawing.
    const int seed = Math::GetRandomSeed();
    EXPECT_EQ(*Call(AIScriptAPI_math_random, {5, 5})[0], 5.0);
    // The gap of about 0.0000005 is below the package's kEpsilon of 0.000001, so the bounds count
    // as equal.
    EXPECT_EQ(*Call(AIScriptAPI_math_random, {3, 3.0000005})[0], 3.0);
    // A draw would have changed the seed, and with it the numbers every later call receives.
    EXPECT_EQ(Math::GetRandomSeed(), seed);
    // Bounds given the other way round.
    for (int i = 0; i < 50; ++i) {
        const double value = *Call(AIScriptAPI_math_random, {20, 10})[0];
        // The closed end moves with the first argument: 10, 20 can give 10 but not 20, whereas 20,
        // 10 can give 20 but not 10.
        EXPECT_GT(value, 10.0);
        EXPECT_LE(value, 20.0);
    }
    // Every seed lands in the generator's states, so that draws stay within their bounds.
    for (double seed : {-1.0, -5.0, -2147483648.0, 2147483647.0, 2147483646.0, 1e20, -1e20, kNaN, kInf, -kInf}) {
        Call(AIScriptAPI_math_resetRandomSeed, {seed});
        // The valid states run from 1 to 2147483646, that is, from 1 to 2^31 - 2. NaN, infinities
        // and numbers beyond 32 bits must be brought into that range too.
        EXPECT_GE(Math::GetRandomSeed(), 1) << seed;
        EXPECT_LE(Math::GetRandomSeed(), 2147483646) << seed;
        for (int i = 0; i < 20; ++i) {
            // Several draws are made, as a state outside the range might show only after some
            // steps.
            const double value = *Call(AIScriptAPI_math_random, {0, 1})[0];
            EXPECT_TRUE(value >= 0.0 && value <= 1.0) << seed << ": " << value;
        }
    }
    Call(AIScriptAPI_math_resetRandomSeed, {-5});
    // Negative seeds wrap by 2^31 - 1: 2147483647 - 5 = 2147483642.
    EXPECT_EQ(Math::GetRandomSeed(), 2147483642);
    // 2^31 - 1 reads as the float 2^31, whose low 32 bits are -2^31.
    Call(AIScriptAPI_math_resetRandomSeed, {2147483647.0});
    // One wrap leaves -2^31 + (2^31 - 1) = -1, and a second one gives 2147483646.
    EXPECT_EQ(Math::GetRandomSeed(), 2147483646);
    // Only the low 32 bits of the integer count.
    Call(AIScriptAPI_math_resetRandomSeed, {-4294967040.0});
    // -4294967040 is 256 - 2^32, so its low 32 bits are 256, already a valid state.
    EXPECT_EQ(Math::GetRandomSeed(), 256);
}

// The radius is a hard limit and not a spread: with centre 10 and radius 2, no draw may leave 8 to
// 12.
TEST_F(AIScriptAPI_MathTest, GaussianGeneratorStaysWithinItsRadius) {
    double sum = 0.0;
    const int count = 2000;
    for (int i = 0; i < count; ++i) {
        const double value = *Call(AIScriptAPI_math_gaussianRandom, {10, 2})[0];
        // ASSERT ends the test at the first stray value, which would otherwise be reported up to
        // 2000 times and distort the mean.
        ASSERT_GE(value, 8.0);
        ASSERT_LE(value, 12.0);
        sum += value;
    }
    // Values between 8 and 12 deviate by 2 at most, so the mean of 2000 independent draws has a
    // standard deviation of at most 2 / sqrt(2000), about 0.045; 0.1 leaves more than twice that.
    EXPECT_NEAR(sum / count, 10.0, 0.1);
}

// Every function takes NaN, infinities and arguments of other types without failing, and returns
// as many results as its row names.
TEST_F(AIScriptAPI_MathTest, NaNAndInfinitiesThroughEveryFunction) {
    // Read from the package and not from a list here, so the loop follows the table as rows are
    // added or removed.
    const ScriptAPIPackage& package = AIScriptAPI_Math::oInstance;
    for (u32 i = 0; i < package.GetFunctionsCount(); ++i) {
        const ScriptAPIFunction& row = *package.GetFunctionAt(i);
        // The expected count comes from the row's result text: none for an empty text, three for
        // "x, y, z", otherwise one. A row that names several results in other words would need its
        // own branch here.
        const size_t expected = row.szReturns[0] == 0 ? 0 : std::string(row.szReturns) == "x, y, z" ? 3 : 1;
        for (double value : {kNaN, kInf, -kInf, -0.0}) {
            // 13 arguments fill the longest list, that of the box test; shorter functions get more
            // than they name and must still return their usual count. The seed reset is among the
            // rows, so TearDown matters for this test as well.
            EXPECT_EQ(Call(row.pFunction, std::vector<double>(13, value)).size(), expected) << row.szName << " " << value;
        }
        // With no arguments at all the count must stay the same, so a script that assigns x, y, z
        // gets the usual number of values.
        EXPECT_EQ(Call(row.pFunction, {}).size(), expected) << row.szName;
    }
    // Comparisons with NaN are false, and the rows fix which way each function then goes: log
    // gives minus infinity, the scalar interpolate behaves as with factor 0, trunc as with 0
    // decimals (3.7 gives 3), and the plane test reports a miss. mod follows fmod: an infinite
    // first argument gives NaN, and an infinite divisor returns the 5 unchanged. normalize of NaN,
    // 1, 0 keeps the NaN in x only and gives 0 for the rest.
    ExpectCases({
        {"sin NaN", AIScriptAPI_math_sin, {kNaN}, {kNaN}},
        {"sin infinity", AIScriptAPI_math_sin, {kInf}, {kNaN}},
        {"sqrt infinity", AIScriptAPI_math_sqrt, {kInf}, {kInf}},
        {"floor infinity", AIScriptAPI_math_floor, {-kInf}, {-kInf}},
        {"abs NaN", AIScriptAPI_math_abs, {kNaN}, {kNaN}},
        {"trunc NaN", AIScriptAPI_math_trunc, {kNaN, 2}, {kNaN}},
        {"trunc NaN decimals", AIScriptAPI_math_trunc, {3.7, kNaN}, {3}},
        {"round infinity", AIScriptAPI_math_roundToNearestInteger, {kInf}, {kInf}},
        {"power of two of NaN", AIScriptAPI_math_roundToNearestPowerOfTwo, {kNaN}, {2}},
        {"mod infinity", AIScriptAPI_math_mod, {kInf, 3}, {kNaN}},
        {"mod by infinity", AIScriptAPI_math_mod, {5, kInf}, {5}},
        {"log infinity", AIScriptAPI_math_log, {kInf}, {kInf}},
        {"log NaN", AIScriptAPI_math_log, {kNaN}, {-kInf}},
        {"interpolate NaN factor", AIScriptAPI_math_interpolate, {0, 10, kNaN}, {0}},
        {"clamp infinity", AIScriptAPI_math_clamp, {kInf, 0, 10}, {10}},
        {"length infinity", AIScriptAPI_math_vectorLength, {kInf, 0, 0}, {kInf}},
        {"normalize NaN", AIScriptAPI_math_vectorNormalize, {kNaN, 1, 0}, {kNaN, 0, 0}},
        {"plane NaN", AIScriptAPI_math_computeRayPlaneIntersection, {kNaN, 0, 0, 0, 1, 0, 10, 0, 1, 0, -2}, {kNil, kNil, kNil}},
    });
}

}  // namespace
