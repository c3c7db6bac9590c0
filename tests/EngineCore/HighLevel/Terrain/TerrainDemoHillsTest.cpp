// The demo game's "Hills" scene, loaded from the demo pack: its terrain's heights are those of the
// height map it was sampled from (interpolated here, bilinearly, at the map's own spacing), its
// normals those of that surface; its nodes' baked maps are in the pack; a box dropped into the bowl comes to rest on the ground; and the
// particles of an emitter colliding with the terrain, updated on the particle updater thread,
// never go below it, also while the terrain is destroyed and loaded again between two frames (the
// test runs under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemUpdater.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/data/DemoGame/DemoHills.h"
#include "tests/support/DemoPack.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/SceneDynamicsFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Hills = Velmora::Test::DemoHills;

// Checks the terrain of a packed scene against an independent reading of its source height map.
// SetUp swaps the base fixture's scene for the one in the demo pack and also loads the map, so the
// tests share pScene and pMap. MapHeight and MapNormal compute reference values from the raw
// samples, and the tests hold the terrain's height queries, a resting box and moving particles
// against the terrain or that reference. One further test resolves the texture names stored in the
// chunk tree. The graphics device has to be initialised before the scene loads, and TearDown
// releases both objects before it unmounts the pack.
class TerrainDemoHillsTest : public SceneDynamicsFixture {
protected:
    void SetUp() override {
        SceneDynamicsFixture::SetUp();
        // The base fixture's scene goes first, and the pointer is cleared so that a fatal failure
        // further down leaves TearDown nothing stale to release.
        pScene->Release();
        pScene = nullptr;
        String gameName;
        ASSERT_TRUE(MountDemoPack(gameName, "TerrainDemoHills")) << "the demo pack does not load";
        pScene = Kernel::GetInstance()->GetSceneFactory()->GetScene(String(Hills::SceneName()), String());
        ASSERT_NE(pScene, nullptr);
        // Textures take their sizes from the device (the null back end's): the loaded tree's roots
        // get theirs as the scene loads.
        ASSERT_TRUE(Kernel::GetInstance()->GetGFXDevice()->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false,
                                                                false, false, true));
        ASSERT_TRUE(pScene->Load(false));
        ASSERT_NE(pScene->GetTerrain(), nullptr);
        // This reference belongs to the fixture and is given back in TearDown.
        pMap = static_cast<TerrainHeightMap*>(Kernel::GetInstance()->GetResourceFactory()->GetResource(
            Resource::kTypeHeightMap, String(Hills::HeightMapName()), String(), false));
        ASSERT_NE(pMap, nullptr);
        // Sample() indexes with kMapSamples and has no bounds check of its own, so the map's real
        // dimensions are confirmed here before a test reads it.
        ASSERT_EQ(pMap->GetWidth(), Hills::kMapSamples);
        ASSERT_EQ(pMap->GetValueCount(), Hills::kMapSamples * Hills::kMapSamples);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so either pointer can
        // still be null here.
        if (pMap) pMap->Release();
        if (pScene) pScene->Release();
        pScene = nullptr;
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        SceneDynamicsFixture::TearDown();
    }
    // Samples are stored row by row: i counts along x, j along z.
    float Sample(u32 i, u32 j) const { return pMap->GetValues()[i + Hills::kMapSamples * j]; }
    // The map's surface: bilinear between its samples, one spacing apart from the origin.
    float MapHeight(float x, float z) const {
        const float u = x / Hills::kMapSpacing, v = z / Hills::kMapSpacing;
        const u32 last = Hills::kMapSamples - 1;
        // The cell index stops at last - 1 so that i + 1 and j + 1 stay inside the map. At x =
        // Extent(), u equals last, i becomes last - 1 and fu becomes 1, which yields exactly the
        // last sample. A coordinate slightly below zero truncates to cell 0 with a negative
        // fraction and so extends that cell's slope.
        const u32 i = std::min(u32(u), last - 1), j = std::min(u32(v), last - 1);
        const float fu = u - float(i), fv = v - float(j);
        return (Sample(i, j) * (1 - fu) + Sample(i + 1, j) * fu) * (1 - fv) +
               (Sample(i, j + 1) * (1 - fu) + Sample(i + 1, j + 1) * fu) * fv;
    }
    Vector3 MapNormal(float x, float z) const {
        const float e = 0.05f;
        // The normal of a surface y = h(x, z) is (-dh/dx, 1, -dh/dz); both slopes are central
        // differences over 2 * e. If the height rises by 0.1 across that 0.1, the slope is 1 and
        // the unnormalised normal is (-1, 1, 0).
        const Vector3 n(-(MapHeight(x + e, z) - MapHeight(x - e, z)) / (2 * e), 1.0f,
                        -(MapHeight(x, z + e) - MapHeight(x, z - e)) / (2 * e));
        return n * (1.0f / n.GetLength());
    }
    // N samples span N - 1 intervals, hence the minus one.
    float Extent() const { return float(Hills::kMapSamples - 1) * Hills::kMapSpacing; }

    TerrainHeightMap* pMap = nullptr;
};

TEST_F(TerrainDemoHillsTest, HeightsAndNormalsAreThoseOfTheHeightMap) {
    const Terrain& terrain = *pScene->GetTerrain();
    EXPECT_EQ(terrain.GetChunkCount(), Hills::kChunksPerSide * Hills::kChunksPerSide);
    EXPECT_EQ(terrain.GetFlags(), Hills::kTerrainFlags);
    EXPECT_EQ(terrain.GetBoundingBox().max.x, Extent());
    // The fixed seed makes a failure repeatable: the same points are drawn on each run with the
    // same standard library.
    std::mt19937 random(181);
    std::uniform_real_distribution<float> along(0.0f, Extent());
    float worstHeight = 0.0f, worstDegrees = 0.0f;
    for (int n = 0; n < 1000; ++n) {
        const float x = along(random), z = along(random);
        float height = 0.0f;
        Vector3 normal;
        ASSERT_TRUE(terrain.GetHeightAndNormal(x, z, height, normal)) << x << ", " << z;
        worstHeight = std::max(worstHeight, std::fabs(height - MapHeight(x, z)));
        // Rounding can push the cosine of two nearly equal directions above 1, where acos returns
        // NaN. std::max would then keep the old worst value and the sample would go unnoticed, so
        // the cosine is capped. Only the terrain's normal is divided by its length, as MapNormal
        // already returns a unit vector.
        const float cosine = std::min(1.0f, normal.Dot(MapNormal(x, z)) / normal.GetLength());
        worstDegrees = std::max(worstDegrees, std::acos(cosine) * 57.29578f);
    }
    EXPECT_LT(worstHeight, 0.01f);
    EXPECT_LT(worstDegrees, 1.0f);
    RecordProperty("worst height difference", std::to_string(worstHeight));
    RecordProperty("worst normal angle", std::to_string(worstDegrees));
}

// Every node names its three baked maps, each a 32 x 32 DDS texture of the pack; a frame under the
// scene's camera gives the root its textures.
TEST_F(TerrainDemoHillsTest, EveryNodeHasItsBakedMapsInThePack) {
    Terrain& terrain = *pScene->GetTerrain();
    const TerrainChunkTree& tree = terrain.GetChunkTree();
    ASSERT_EQ(tree.GetNodeCount(), 21u);
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    for (u32 node = 0; node < tree.GetNodeCount(); ++node) {
        const TerrainChunkTree::Node& n = tree.GetNodeAt(node);
        // The position of a letter is the tree's map index, so this string must keep the order in
        // which GetMapName numbers the maps.
        const char* const maps = "ANL";
        for (u32 map = 0; map < TerrainChunkTree::kMapCount; ++map) {
            // A leaf's maps are named after the chunk it covers, an inner node's after its own
            // index in the tree.
            const std::string expected = n.IsLeaf() ? Hills::ChunkMapName(maps[map], u32(n.iChunk))
                                                    : Hills::NodeMapName(maps[map], node);
            ASSERT_EQ(std::string(n.GetMapName(map).GetText()), expected) << node;
            Resource* texture = factory->GetResource(Resource::kTypeTexture, String(expected.c_str()), String(), false);
            ASSERT_NE(texture, nullptr) << expected;
            EXPECT_EQ(static_cast<GFXTexture*>(texture)->GetWidth(), Hills::kNodeMapSize) << expected;
            texture->Release();
        }
    }
    Array<Object*, 0> viewers;
    viewers.Add(pScene->GetActiveCamera());
    ASSERT_NE(viewers[0], nullptr);
    // The root's textures are checked after this update, with the scene's active camera as the
    // sole viewer.
    terrain.Update(viewers);
    const TerrainChunkTree::Node& root = tree.GetNodeAt(tree.GetRootAt(0));
    for (u32 map = 0; map < TerrainChunkTree::kMapCount; ++map) EXPECT_NE(root.aTextures[map], nullptr) << map;
}

TEST_F(TerrainDemoHillsTest, ABoxDroppedIntoTheBowlRestsOnTheGround) {
    pScene->Reinit();
    EXPECT_EQ(Dynamics().GetTerrainStaticGeoms().GetCount(), Hills::kChunksPerSide * Hills::kChunksPerSide);
    const Vector3 bottom = Hills::BowlBottom();
    DYNController* box = AddBox(bottom + Vector3(0.0f, 4.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    // 240 steps of 1/60 s give the box 4 seconds to fall and settle.
    for (int frame = 0; frame < 240; ++frame) Dynamics().RunOneFrame(1.0f / 60.0f);
    ASSERT_NE(box->GetODEBody(), nullptr);
    const Vector3 rest = BodyPosition(box);
    EXPECT_NEAR(rest.x, bottom.x, 0.1f);
    EXPECT_NEAR(rest.z, bottom.z, 0.1f);
    // The body's position is its centre, so a unit box at rest sits half an edge above the ground.
    // The height is taken under the place where it stopped, not under the bowl's nominal bottom.
    EXPECT_NEAR(rest.y, MapHeight(rest.x, rest.z) + 0.5f, 0.05f);
    EXPECT_LT(BodyLinearVelocity(box).GetLength(), 0.05f);
}

TEST_F(TerrainDemoHillsTest, ParticlesStayAboveTheGroundWhileTheTerrainIsReloaded) {
    Velmora::Test::MemoryRecordFile section;
    ASSERT_TRUE(pScene->SaveTerrainData(section.Get()));
    // The saved bytes are kept apart from the record file, so that each reload can fill a new one
    // with the same contents.
    const std::vector<u8> bytes = section.Contents();

    GFXParticleSystem* system = nullptr;
    ASSERT_TRUE(GFXParticleSystem::Create(&system));
    system->SetSystemUseCollisionsWithTerrain(true);
    system->SetEmitterType(GFXParticleSystem::kEmitterTypeSphere);
    system->SetEmitterParam(0, 1.0f);
    system->SetEmitterParam(1, 6.0f);
    system->SetParticleMaxCount(200);
    system->SetParticleInitialyAlive(0.5f);
    system->SetParticleGenerationRate(0.5f);
    system->SetParticleGenerationInitialDelay(0.0f);
    system->SetParticleInitialSpeed(1.0f);
    system->SetParticleLifeTime(1.0f);
    system->SetParticleGravity(1.0f);
    GFXParticleSystemInstance emitter;
    emitter.SetParticleSystem(system);
    emitter.SetPosition(Hills::BowlBottom() + Vector3(0.0f, 3.0f, 0.0f));

    // seen counts all particles visited, checked those with terrain beneath them, and onGround
    // those within a millimetre-sized band (1e-3) of the surface or lower.
    u32 seen = 0, checked = 0, onGround = 0;
    for (int frame = 0; frame < 120; ++frame) {
        emitter.RunOneFrame(1.0f / 60.0f, true, pScene);
        // True at frames 15, 45, 75 and 105: four reloads, each with particles already in flight.
        if (frame % 30 == 15) {
            // The updater may still be moving the particles over the old terrain: both waits
            // for it.
            pScene->DestroyTerrain();
            Velmora::Test::MemoryRecordFile again;
            again.Load(bytes);
            ASSERT_TRUE(pScene->LoadTerrainData(again.Get(), Scene::kFileVersion));
            ASSERT_NE(pScene->GetTerrain(), nullptr);
        }
        // Fetched anew in each frame, because a reload replaces the terrain and a reference kept
        // from before would dangle.
        const Terrain& terrain = *pScene->GetTerrain();
        for (u16 i = 0; i < emitter.GetParticleCount(); ++i) {
            const Vector3& p = emitter.GetParticles()[i].vPosition;
            float ground = 0.0f;
            ++seen;
            if (!terrain.GetHeight(p.x, p.z, ground)) continue;
            ++checked;
            EXPECT_GE(p.y, ground - 1e-3f) << "frame " << frame << " at " << p.x << ", " << p.z;
            onGround += p.y < ground + 1e-3f;
        }
    }
    // The flush comes before the emitter lets go of its system and the system is released, so that
    // queued updates are dealt with first.
    if (GFXParticleSystemUpdater* updater = Kernel::GetInstance()->GetParticleSystemUpdater()) updater->Flush();
    // The comparison in the loop would pass trivially without particles. More than 1000 checks
    // over 120 frames means above eight per frame on average.
    EXPECT_GT(checked, 1000u);
    EXPECT_GT(onGround, 100u) << "the particles came down to the ground and slid along it";
    EXPECT_EQ(checked, seen) << "every particle stays over the bowl, so each one is held to the ground";
    // The emitter lives until the end of the scope, so it is detached before the test gives up its
    // own reference to the system.
    emitter.SetParticleSystem(nullptr);
    system->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
