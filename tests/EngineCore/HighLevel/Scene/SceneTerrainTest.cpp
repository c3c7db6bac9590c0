// Scene: the terrain it creates, replaces, destroys and loses when cleared, with the chunks'
// objects given back to the factory; its section of the scene file, its copy and its part in the
// scene's reference searches.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/SceneTestFixture.h"
#include "tests/support/TerrainGrid.h"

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

TEST_F(SceneTerrainTest, TheTerrainSectionCarriesTheTerrainAndAnEmptyOneNone) {
    Velmora::Test::MemoryRecordFile empty;
    ASSERT_TRUE(pScene->SaveTerrainData(empty.Get()));
    EXPECT_EQ(empty.Contents(), std::vector<u8>(4, 0));

    ASSERT_TRUE(pScene->CreateTerrain());
    Velmora::Test::BuildTerrainGrid(*pScene->GetTerrain(), 2, 2);
    pScene->GetTerrain()->SetChunkAlbedoMapNameAt(1, String("Chunks/east"));
    ASSERT_TRUE(pScene->GetTerrain()->RebuildChunkTree());
    Velmora::Test::MemoryRecordFile saved;
    ASSERT_TRUE(pScene->SaveTerrainData(saved.Get()));
    const std::vector<u8> bytes = saved.Contents();
    pScene->DestroyTerrain();

    // An empty section leaves the scene without a terrain; a full one brings it back.
    empty.Get().SetPosition(0);
    ASSERT_TRUE(pScene->LoadTerrainData(empty.Get(), Scene::kFileVersion));
    EXPECT_EQ(pScene->GetTerrain(), nullptr);
    Velmora::Test::MemoryRecordFile full;
    full.Load(bytes);
    ASSERT_TRUE(pScene->LoadTerrainData(full.Get(), Scene::kFileVersion));
    EXPECT_EQ(full.Get().GetPosition(), bytes.size());
    Terrain* loaded = pScene->GetTerrain();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetScene(), pScene);
    EXPECT_EQ(loaded->GetChunkCount(), 4u);
    EXPECT_EQ(loaded->GetChunkTree().GetNodeCount(), 5u);

    // The scene's searches take the terrain's names unless told to leave the terrain out.
    ResourceRefList withTerrain, withoutTerrain;
    EXPECT_TRUE(
        pScene->SearchReferencedResources(Object::kTypeAll, Resource::kTypeAll, withTerrain, false, false, false));
    EXPECT_TRUE(withTerrain.Contains(ResourceRef(Resource::kTypeTexture, String("Chunks/east"))));
    pScene->SearchReferencedResources(Object::kTypeAll, Resource::kTypeAll, withoutTerrain, false, false, true);
    EXPECT_FALSE(withoutTerrain.Contains(ResourceRef(Resource::kTypeTexture, String("Chunks/east"))));

    // A copy of the scene has a terrain of its own.
    Scene* other = NewScene();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->Copy(*pScene));
    ASSERT_NE(other->GetTerrain(), nullptr);
    EXPECT_NE(other->GetTerrain(), loaded);
    EXPECT_EQ(other->GetTerrain()->GetScene(), other);
    EXPECT_EQ(other->GetTerrain()->GetChunkCount(), 4u);
    other->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
