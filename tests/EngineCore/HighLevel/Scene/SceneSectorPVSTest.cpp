#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Scene/Octree.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "tests/EngineCore/HighLevel/Scene/SceneSectorPVSTestSupport.h"
#include "tests/EngineCore/HighLevel/Scene/SceneSectorTestSupport.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/SceneTestFixture.h"
#include "tests/support/TerrainGrid.h"

using namespace Velmora::EngineCore;
typedef SceneSectorPVSTestAccess Access;

namespace {

typedef SceneSectorManager::Sector Sector;

// The step texts and progress seen by the hooks, in order.
struct ProgressLog {
    static const SceneSectorManager*& Manager() {
        static const SceneSectorManager* manager = nullptr;
        return manager;
    }
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }
    static std::vector<u32>& Steps() {
        static std::vector<u32> steps;
        return steps;
    }
    static void OnProgress() {
        Texts().push_back(Manager()->GetStepText().GetText());
        Steps().push_back(Manager()->GetCurrentStep());
    }
    static u32& DataCalls() {
        static u32 calls = 0;
        return calls;
    }
    static void OnProgressData(u32 userData) { DataCalls() += userData; }
};

class SceneSectorPVSTest : public SceneTestFixture {
protected:
    void SetUp() override {
        SceneTestFixture::SetUp();
        pCorridor = new CorridorLevel(pScene);
        pSectors = pScene->GetSectorManager();
    }
    void TearDown() override {
        delete pCorridor;
        SceneTestFixture::TearDown();
    }
    // The leaf whose box starts at x = left.
    u32 LeafAt(float left) const {
        for (u32 i = 0; i < pSectors->GetSectorCount(); ++i) {
            const Sector& s = pSectors->GetSector(i);
            if (s.IsLeaf() && s.oBox.min.x == left) return i;
        }
        return kInvalidIndex;
    }
    // The wall at x = 175 hides the leaves wholly left of x = 150 from those right of x = 200:
    // the part of a leaf beyond its neighbour's face never hides that neighbour.
    static bool Hidden(const Box& a, const Box& b) {
        return (a.max.x <= 150.0f && b.min.x >= 200.0f) || (b.max.x <= 150.0f && a.min.x >= 200.0f);
    }
    // Every inner sector's bit is the or of its children's, in every set.
    void ExpectInnerBitsFollowChildren() const {
        for (u32 i = 0; i < pSectors->GetSectorCount(); ++i) {
            const SceneSectorPVS& set = pSectors->GetSector(i).oPVS;
            if (!set.HasBits()) continue;
            for (u32 k = 0; k < pSectors->GetSectorCount(); ++k) {
                const Sector& s = pSectors->GetSector(k);
                if (s.IsLeaf()) continue;
                EXPECT_EQ(set.IsSectorVisible(k),
                          set.IsSectorVisible(s.iUpperChild) || set.IsSectorVisible(s.iLowerChild))
                    << "set " << i << ", sector " << k;
            }
        }
    }

    CorridorLevel* pCorridor = nullptr;
    SceneSectorManager* pSectors = nullptr;
};

TEST_F(SceneSectorPVSTest, AWallHidesTheFarSideAndInnerSectorsFollowTheirChildren) {
    ProgressLog::Manager() = pSectors;
    ProgressLog::Texts().clear();
    ProgressLog::Steps().clear();
    ProgressLog::DataCalls() = 0;
    pSectors->SetProgressCallbacks(ProgressLog::OnProgress, ProgressLog::OnProgressData, 1);
    ASSERT_TRUE(Access::RebuildPVS(*pSectors));
    pSectors->SetProgressCallbacks(nullptr, nullptr, 0);

    const u32 count = pSectors->GetSectorCount();
    ASSERT_EQ(count, 15u);
    ASSERT_NO_FATAL_FAILURE(ExpectWellFormedTree(*pSectors));
    EXPECT_EQ(pSectors->GetOctree(), nullptr);
    EXPECT_TRUE(pSectors->GetFlags() & SceneSectorManager::kFlagPVSComputed);
    u32 leaves = 0;
    for (u32 i = 0; i < count; ++i) {
        const Sector& from = pSectors->GetSector(i);
        ASSERT_EQ(from.oPVS.HasBits(), from.IsLeaf()) << i;
        if (!from.IsLeaf()) continue;
        ++leaves;
        EXPECT_TRUE(from.oPVS.IsSectorVisible(0));
        for (u32 j = 0; j < count; ++j) {
            const Sector& to = pSectors->GetSector(j);
            if (!to.IsLeaf()) continue;
            EXPECT_EQ(from.oPVS.IsSectorVisible(j), !Hidden(from.oBox, to.oBox)) << i << " to " << j;
        }
    }
    EXPECT_EQ(leaves, 8u);
    ExpectInnerBitsFollowChildren();
    // 3 leaves on one side, 4 on the other, both ways, out of 8 x 7 ordered pairs.
    EXPECT_FLOAT_EQ(pSectors->ComputePVSAverageGain(), 24.0f / 56.0f);

    // The total first, then each sector's step and text, then the end.
    const std::vector<std::string>& texts = ProgressLog::Texts();
    ASSERT_EQ(texts.size(), 2 * count + 3);
    EXPECT_EQ(texts[1], "");
    EXPECT_EQ(texts[2], "Sector 0 of 15");
    EXPECT_EQ(texts[2 * count], "Sector 14 of 15");
    EXPECT_EQ(texts.back(), "Complete");
    EXPECT_EQ(ProgressLog::Steps()[2 * count + 1], 15u);
    EXPECT_EQ(pSectors->GetStepCount(), 15u);
    EXPECT_EQ(ProgressLog::DataCalls(), 2 * count + 3);

    // Clearing drops the sets but not the flag.
    pSectors->ClearPVS();
    for (u32 i = 0; i < count; ++i) EXPECT_FALSE(pSectors->GetSector(i).oPVS.HasBits());
    EXPECT_TRUE(pSectors->GetFlags() & SceneSectorManager::kFlagPVSComputed);
    EXPECT_EQ(pSectors->ComputePVSAverageGain(), 0.0f);
}

// A flat terrain under the corridor, in chunks of 40 along it: at its floor every line of sight
// passes above the ground and is taken without the triangles; at its ceiling every one meets the
// ground, so the triangles decide as without a terrain.
TEST_F(SceneSectorPVSTest, LinesOfSightOverTheTerrainNeedNoTriangles) {
    for (const float ground : {0.0f, 40.0f}) {
        SCOPED_TRACE(testing::Message() << "ground at " << ground);
        ASSERT_TRUE(pScene->CreateTerrain());
        Terrain* terrain = pScene->GetTerrain();
        for (u32 i = 0; i < 10; ++i) {
            const Box box(Vector3(40.0f * float(i), ground, 0.0f), Vector3(40.0f * float(i + 1), ground, 40.0f));
            ASSERT_NE(Velmora::Test::AddFlatTerrainChunk(*terrain, box, 2, ground), nullptr);
            terrain->SetChunkPositionAt(i, Vector3(40.0f * float(i) + 20.0f, 0.0f, 20.0f));
        }
        ASSERT_TRUE(terrain->RebuildChunkTree());
        ASSERT_TRUE(Access::RebuildPVS(*pSectors));
        ASSERT_EQ(pSectors->GetSectorCount(), 15u);
        EXPECT_EQ(pSectors->GetSector(0).oBox.min.y, 0.0f);
        EXPECT_EQ(pSectors->GetSector(0).oBox.max.y, 40.0f);
        EXPECT_FLOAT_EQ(pSectors->ComputePVSAverageGain(), ground == 0.0f ? 0.0f : 24.0f / 56.0f);
        pScene->DestroyTerrain();
    }
}

// A leaf outside the computation area samples nothing: it sees itself and, through it, its
// ancestors; the others still decide whether they see it.
TEST_F(SceneSectorPVSTest, ALeafOutsideTheComputationAreaSeesOnlyItselfAndItsAncestors) {
    pSectors->SetPVSComputationArea(Box(Vector3(-10, -10, -10), Vector3(349, 50, 50)));
    ASSERT_TRUE(Access::RebuildPVS(*pSectors));
    const u32 outside = LeafAt(350.0f), left = LeafAt(0.0f);
    ASSERT_NE(outside, kInvalidIndex);
    const SceneSectorPVS& set = pSectors->GetSector(outside).oPVS;
    for (u32 k = 0; k < pSectors->GetSectorCount(); ++k) {
        const bool ancestor = pSectors->AreSectorsOverlapping(k, outside) &&
                              pSectors->GetSector(k).iDepth <= pSectors->GetSector(outside).iDepth;
        EXPECT_EQ(set.IsSectorVisible(k), ancestor) << k;
    }
    EXPECT_FALSE(pSectors->GetSector(left).oPVS.IsSectorVisible(outside));
    EXPECT_TRUE(pSectors->GetSector(LeafAt(300.0f)).oPVS.IsSectorVisible(outside));
}

TEST_F(SceneSectorPVSTest, ATreeOfSevenSectorsGetsNoSets) {
    pSectors->SetMaxDepth(2);
    EXPECT_FALSE(Access::RebuildPVS(*pSectors));
    ASSERT_EQ(pSectors->GetSectorCount(), 7u);
    for (u32 i = 0; i < 7; ++i) EXPECT_FALSE(pSectors->GetSector(i).oPVS.HasBits());
    EXPECT_FALSE(pSectors->GetFlags() & SceneSectorManager::kFlagPVSComputed);
}

// Without a triangle to sample against (no shape offers a mesh, or the only one is hidden, itself
// or through a parent) the computation completes at once, with a fresh tree and no sets.
TEST_F(SceneSectorPVSTest, WithoutTrianglesTheComputationCompletesWithoutSets) {
    ASSERT_TRUE(Access::RebuildPVS(*pSectors));
    Object* parent = pScene->CreateObject(Object::kTypeGroup);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        if (run == 1) pCorridor->pShape->SetFlags(pCorridor->pShape->GetFlags() & ~Object::kFlagVisible);
        if (run == 2) {
            pCorridor->pShape->SetFlags(pCorridor->pShape->GetFlags() | Object::kFlagVisible);
            parent->SetFlags(parent->GetFlags() & ~Object::kFlagVisible);
            ASSERT_TRUE(parent->GetGroupAttributes()->AddSubObject(pCorridor->pShape, true, kInvalidIndex));
        }
        EXPECT_TRUE(run == 0 ? pSectors->RebuildPVS() : Access::RebuildPVS(*pSectors));
        EXPECT_STREQ(pSectors->GetStepText().GetText(), "Complete");
        EXPECT_EQ(pSectors->GetCurrentStep(), 15u);
        EXPECT_EQ(pSectors->GetSectorCount(), 15u);
        for (u32 i = 0; i < pSectors->GetSectorCount(); ++i) EXPECT_FALSE(pSectors->GetSector(i).oPVS.HasBits());
        EXPECT_FALSE(pSectors->GetFlags() & SceneSectorManager::kFlagPVSComputed);
        EXPECT_EQ(pSectors->GetOctree(), nullptr);
    }
}

// Neighbours see each other through the bounding-sphere test alone, wall or not: no sample is
// drawn. A hidden pair at resolution 8 is sampled 7 x 7 x 7 times, three draws each; a visible
// far pair stops at its first free line of sight.
TEST_F(SceneSectorPVSTest, SamplingDrawsOnlyWhereTheSpheresAreApart) {
    ASSERT_TRUE(pSectors->Sectorize());
    ASSERT_TRUE(Access::CreateOctree(*pSectors));
    const u32 a = LeafAt(100.0f), b = LeafAt(150.0f), c = LeafAt(200.0f), d = LeafAt(0.0f);
    auto drawsFor = [&](u32 from, u32 to, bool expected) {
        const int before = Math::GetRandomSeed();
        EXPECT_EQ(pSectors->ComputeIfSectorIsVisible(from, to), expected) << from << " to " << to;
        u32 draws = 0;
        for (int state = before; state != Math::GetRandomSeed() && draws < 100000; ++draws)
            state = Math::NextRandomState(state);
        return draws;
    };
    EXPECT_EQ(drawsFor(b, c, true), 0u);
    EXPECT_EQ(drawsFor(c, b, true), 0u);
    EXPECT_EQ(pSectors->GetPVSComputationResolution(), 8u);
    EXPECT_EQ(drawsFor(a, c, false), 3u * 343u);
    EXPECT_EQ(drawsFor(c, a, false), 3u * 343u);
    EXPECT_EQ(drawsFor(d, b, true), 3u);
    pSectors->DestroyOctree();
    EXPECT_EQ(pSectors->GetOctree(), nullptr);
}

// The triangle tree takes every visible shape's triangles in world space, from plain and indexed
// meshes of either index size, leaving out triangles without area and corners beyond the
// vertices.
TEST_F(SceneSectorPVSTest, TheTriangleTreeHoldsTheVisibleShapesTrianglesInWorldSpace) {
    TestShapeMesh wall;
    wall.aPositions = WallAcrossX(0.0f, 0.0f, 2.0f);
    Object* moved = AddMeshShape(pScene, Box(Vector3(0, 0, 0), Vector3(10, 10, 10)));
    moved->GetTransform().SetTranslation(Vector3(5, 0, 0), kGlobalSpace);
    moved->GetTransform().SetScale(Vector3(2, 3, 4));
    moved->Update(true);
    SetTestShapeMesh(moved, wall);

    TestShapeMesh indexed;
    indexed.aPositions = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(2, 0, 0)};
    // One triangle, then a flat one (all on a line), then one naming a vertex that does not exist.
    indexed.aIndices16 = {0, 1, 2, 0, 1, 3, 0, 1, 9};
    Object* small = AddMeshShape(pScene, Box(Vector3(0, 0, 0), Vector3(2, 2, 2)));
    SetTestShapeMesh(small, indexed);
    indexed.aIndices16.clear();
    indexed.aIndices32 = {2, 1, 0, 7};
    Object* wide = AddMeshShape(pScene, Box(Vector3(0, 0, 0), Vector3(2, 2, 2)));
    SetTestShapeMesh(wide, indexed);

    ASSERT_TRUE(Access::CreateOctree(*pSectors));
    const Octree* tree = pSectors->GetOctree();
    ASSERT_NE(tree, nullptr);
    // The corridor's wall, the moved wall, one triangle of each indexed mesh.
    ASSERT_EQ(tree->GetTriangleCount(), 6u);
    std::vector<Vector3> corners;
    for (u32 i = 0; i < tree->GetTriangleCount(); ++i) {
        for (const Vector3& v : {tree->GetTriangle(i).a, tree->GetTriangle(i).b, tree->GetTriangle(i).c})
            corners.push_back(v);
    }
    auto has = [&](const Vector3& v) {
        for (const Vector3& c : corners) {
            if ((c - v).GetLength() < 1e-4f) return true;
        }
        return false;
    };
    EXPECT_TRUE(has(Vector3(5, 6, 8)));
    EXPECT_TRUE(has(Vector3(5, 0, 0)));
    EXPECT_FALSE(has(Vector3(2, 0, 0)));

    small->SetFlags(small->GetFlags() & ~Object::kFlagVisible);
    ASSERT_TRUE(Access::CreateOctree(*pSectors));
    EXPECT_EQ(pSectors->GetOctree()->GetTriangleCount(), 5u);
    pSectors->DestroyOctree();
}

// The sets travel in the scene file: a saved scene reloads them bit for bit, with the flag.
TEST_F(SceneSectorPVSTest, ASavedSceneReloadsItsSets) {
    ASSERT_TRUE(Access::RebuildPVS(*pSectors));
    Velmora::Test::MemoryRecordFile file;
    ASSERT_TRUE(file.IsOpened());
    ASSERT_TRUE(pScene->Save(file.Get()));
    Scene* loaded = NewScene();
    file.Rewind();
    ASSERT_TRUE(loaded->Load(file.Get(), Scene::kFileVersion));
    const SceneSectorManager* copy = loaded->GetSectorManager();
    ASSERT_EQ(copy->GetSectorCount(), pSectors->GetSectorCount());
    EXPECT_TRUE(copy->GetFlags() & SceneSectorManager::kFlagPVSComputed);
    u32 sets = 0;
    for (u32 i = 0; i < copy->GetSectorCount(); ++i) {
        const SceneSectorPVS& saved = pSectors->GetSector(i).oPVS;
        const SceneSectorPVS& read = copy->GetSector(i).oPVS;
        ASSERT_EQ(read.GetByteCount(), saved.GetByteCount()) << i;
        for (u32 k = 0; k < read.GetByteCount(); ++k) EXPECT_EQ(read.GetBytes()[k], saved.GetBytes()[k]) << i;
        sets += read.HasBits() ? 1 : 0;
    }
    EXPECT_EQ(sets, 8u);
    EXPECT_FLOAT_EQ(copy->ComputePVSAverageGain(), 24.0f / 56.0f);
    loaded->Release();
}

}  // namespace
