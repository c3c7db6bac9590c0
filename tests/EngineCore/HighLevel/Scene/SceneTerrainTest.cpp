// Scene: the terrain it creates, replaces, destroys and loses when cleared, with the chunks'
// objects given back to the factory.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "tests/support/SceneTestFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

class SceneTerrainTest : public SceneTestFixture {
protected:
    static u32 PoolUsed() { return Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(); }
    static void AddChunks(Terrain* terrain, u32 count) {
        for (u32 i = 0; i < count; ++i) {
            u32 index = 0;
            ASSERT_TRUE(terrain->AddChunk(index));
        }
    }
};

TEST_F(SceneTerrainTest, CreateReplacesAndDestroyRemovesTheTerrain) {
    EXPECT_EQ(pScene->GetTerrain(), nullptr);
    const u32 before = PoolUsed();
    ASSERT_TRUE(pScene->CreateTerrain());
    Terrain* first = pScene->GetTerrain();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetScene(), pScene);
    AddChunks(first, 3);
    EXPECT_EQ(PoolUsed(), before + 3);

    ASSERT_TRUE(pScene->CreateTerrain());
    ASSERT_NE(pScene->GetTerrain(), nullptr);
    EXPECT_EQ(pScene->GetTerrain()->GetChunkCount(), 0u);
    EXPECT_EQ(pScene->GetTerrain()->GetScene(), pScene);
    EXPECT_EQ(PoolUsed(), before);

    pScene->DestroyTerrain();
    EXPECT_EQ(pScene->GetTerrain(), nullptr);
    pScene->DestroyTerrain();
    EXPECT_EQ(pScene->GetTerrain(), nullptr);
}

TEST_F(SceneTerrainTest, ClearDestroysTheTerrainAndItsChunkObjects) {
    const u32 before = PoolUsed();
    ASSERT_TRUE(pScene->CreateTerrain());
    AddChunks(pScene->GetTerrain(), 2);
    pScene->Clear();
    EXPECT_EQ(pScene->GetTerrain(), nullptr);
    EXPECT_EQ(PoolUsed(), before);
    // A scene released with its terrain gives it back as well (checked on tear-down).
    ASSERT_TRUE(pScene->CreateTerrain());
    AddChunks(pScene->GetTerrain(), 2);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
