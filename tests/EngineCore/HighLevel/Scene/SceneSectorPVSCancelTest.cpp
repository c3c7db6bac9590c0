// Stopping the visibility-set computation from another thread; also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/EngineCore/HighLevel/Scene/SceneSectorPVSTestSupport.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;

namespace {

class SceneSectorPVSCancelTest : public SceneTestFixture {};

std::vector<u8> SetBytes(const SceneSectorManager& manager) {
    std::vector<u8> bytes;
    for (u32 i = 0; i < manager.GetSectorCount(); ++i) {
        const SceneSectorPVS& set = manager.GetSector(i).oPVS;
        bytes.push_back(set.HasBits() ? 1 : 0);
        bytes.insert(bytes.end(), set.GetBytes(), set.GetBytes() + set.GetByteCount());
    }
    return bytes;
}

// A computation stopped from another thread while it samples ends "Cancelled" with the tree and
// the sets it started from; the next one starts afresh and completes.
TEST_F(SceneSectorPVSCancelTest, AStopFromAnotherThreadLeavesThePreviousSets) {
    CorridorLevel corridor(pScene);
    SceneSectorManager& sectors = *pScene->GetSectorManager();
    ASSERT_TRUE(SceneSectorPVSTestAccess::RebuildPVS(sectors));
    const std::vector<u8> before = SetBytes(sectors);
    const u32 count = sectors.GetSectorCount();

    // Hidden pairs now take 511^3 samples each, far longer than the stop takes to come.
    sectors.SetPVSComputationResolution(512);
    // The stop is sent once the next computation has moved past its first sector.
    sectors.ResetProgress();
    std::atomic<bool> stopped(false);
    std::thread stopper([&] {
        while (sectors.GetCurrentStep() < 1) std::this_thread::yield();
        sectors.StopProgress();
        stopped = true;
    });
    EXPECT_FALSE(SceneSectorPVSTestAccess::RebuildPVS(sectors));
    stopper.join();
    ASSERT_TRUE(stopped);
    EXPECT_STREQ(sectors.GetStepText().GetText(), "Cancelled");
    EXPECT_LT(sectors.GetCurrentStep(), count);
    ASSERT_EQ(sectors.GetSectorCount(), count);
    EXPECT_EQ(SetBytes(sectors), before);
    EXPECT_TRUE(sectors.GetFlags() & SceneSectorManager::kFlagPVSComputed);
    EXPECT_EQ(sectors.GetOctree(), nullptr);

    sectors.SetPVSComputationResolution(8);
    EXPECT_TRUE(SceneSectorPVSTestAccess::RebuildPVS(sectors));
    EXPECT_STREQ(sectors.GetStepText().GetText(), "Complete");
    EXPECT_EQ(SetBytes(sectors), before);
}

}  // namespace
