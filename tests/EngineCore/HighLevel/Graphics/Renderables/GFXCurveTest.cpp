// Drawable curves: a new curve's points and colours, the colours kept as set, and the storage of
// the points and their arc-length samples given back when the curve goes.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Graphics/Renderables/GFXCurve.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {
namespace {

TEST(GFXCurveTest, ANewCurveHasNoPointsAndOpaqueWhiteEnds) {
    GFXCurve curve;
    EXPECT_EQ(curve.points.GetCount(), 0u);
    EXPECT_EQ(curve.type, Curve3::kCurveTypePolyLine);
    EXPECT_EQ(curve.GetStartColor().iRGBA, 0xFFFFFFFFu);
    EXPECT_EQ(curve.GetEndColor().iRGBA, 0xFFFFFFFFu);

    curve.SetStartColor(GFXColor(0x11223344u));
    curve.SetEndColor(GFXColor(0xFF000000u));
    EXPECT_EQ(curve.GetStartColor().iRGBA, 0x11223344u);
    EXPECT_EQ(curve.GetEndColor().iRGBA, 0xFF000000u);
}

TEST(GFXCurveTest, DestroyingACurveFreesItsPointsAndTheirSamples) {
    const u32 allocations = Memory::GetAllocCount();
    {
        GFXCurve curve;
        curve.SetType(Curve3::kCurveTypeCatmullRom);
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(curve.AddPoint(Vector3(static_cast<float>(i), i * 0.5f, -1.0f)));
        EXPECT_GT(curve.GetLength(), 0.0f);  // fills the points' arc-length samples
        ASSERT_GT(curve.points[0].samples.GetCount(), 0u);
        EXPECT_GT(Memory::GetAllocCount(), allocations + 1);
    }
    EXPECT_EQ(Memory::GetAllocCount(), allocations);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
