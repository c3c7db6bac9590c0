// A drawable instance's time since it was last drawn, with the clock set by the test.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"

namespace Velmora {
namespace EngineCore {
namespace {

float sNow;

struct SetClock {
    SetClock() { GFXRenderable::SetClock([] { return sNow; }); }
    ~SetClock() { GFXRenderable::SetClock(nullptr); }
};

TEST(GFXRenderable, DeltaIsTheTimeSinceLastDrawnOrMade) {
    SetClock clock;
    sNow = 10.0f;
    GFXRenderable renderable;
    EXPECT_EQ(renderable.GetLastRenderingTime(), 10.0f);
    EXPECT_EQ(renderable.GetLastRenderingTimeDelta(), 0.0f);
    // Never drawn: the time since it was made.
    sNow = 12.5f;
    EXPECT_EQ(renderable.GetLastRenderingTimeDelta(), 2.5f);
    renderable.UpdateRenderingTime();
    EXPECT_EQ(renderable.GetLastRenderingTimeDelta(), 0.0f);
    sNow = 13.25f;
    EXPECT_EQ(renderable.GetLastRenderingTimeDelta(), 0.75f);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
