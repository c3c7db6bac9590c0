// Terrain queries and frame update: heights and normals over a sloped grid (corners, edges,
// outside), the circle points, the ray on the active node meshes, the chunk height ranges that move
// the terrain box, and the vegetation instance lists (view distance and fade, the frustum and its
// 2R margin, the sectors' visibility sets, the first viewer alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"
#include "tests/EngineCore/HighLevel/Scene/SceneSectorPVSTestSupport.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TerrainGrid.h"

namespace Velmora {
namespace EngineCore {
namespace {

// One sample a unit, as the node meshes take them.
constexpr u8 kSamples = 33;
constexpr float kChunk = 32.0f;

// The sloped plane every chunk samples: exact under bilinear interpolation.
float Slope(float x, float z) { return 0.25f * x - 0.5f * z + 3.0f; }
Vector3 SlopeNormal() {
    const Vector3 n(-0.25f, 1.0f, 0.5f);
    return n * (1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
}

class TerrainQueriesTest : public KernelTestFixture {
protected:
    void TearDown() override {
        for (Object* camera : aCameras) camera->Release();
        aCameras.clear();
        pTerrain.reset();
        KernelTestFixture::TearDown();
    }
    // width x depth chunks of 32 units, each map sampling the slope at its chunk's box, and the tree.
    Terrain& MakeTerrain(u32 width, u32 depth) {
        pTerrain.reset(new Terrain());
        Velmora::Test::BuildTerrainGrid(*pTerrain, width, depth);
        for (u32 c = 0; c < pTerrain->GetChunkCount(); ++c) {
            const Box& box = pTerrain->GetChunkAt(c).GetBoundingBox();
            TerrainGeometryMap& map = pTerrain->GetChunkAt(c).GetGeometryMap();
            EXPECT_TRUE(map.SetSize(kSamples));
            for (u8 column = 0; column < kSamples; ++column)
                for (u8 row = 0; row < kSamples; ++row) {
                    const float step = kChunk / float(kSamples - 1);
                    map.SetHeight(column, row, Slope(box.min.x + row * step, box.min.z + column * step));
                    map.SetNormal(column, row, SlopeNormal());
                }
            pTerrain->UpdateChunkBoundingBoxAt(c);
        }
        EXPECT_TRUE(pTerrain->RebuildChunkTree());
        return *pTerrain;
    }
    // A camera at the position looking along -z.
    Object* Camera(const Vector3& position) {
        aCameras.push_back(Velmora::Test::NewTerrainViewer(position));
        return aCameras.back();
    }
    static ObjectCameraAttributes* CameraOf(Object* object) {
        return static_cast<ObjectCameraAttributes*>(object->GetAttributes(Object::kTypeCamera));
    }
    // A grass layer of the view distance and instance size on chunk 0.
    u32 GrassLayer(float viewDistance, const Vector2& size) { return GrassLayerOn(*pTerrain, viewDistance, size, 1); }
    static u32 GrassLayerOn(Terrain& terrain, float viewDistance, const Vector2& size, u32 chunks) {
        u32 layer = kInvalidIndex;
        EXPECT_TRUE(terrain.AddVegetationLayer(layer));
        terrain.SetVegetationLayerTypeAt(layer, TerrainVegetationLayer::kTypeGrass);
        terrain.SetVegetationLayerGrassViewDistanceAt(layer, viewDistance);
        terrain.SetVegetationLayerGrassSizeAt(layer, size);
        for (u32 chunk = 0; chunk < chunks; ++chunk)
            EXPECT_TRUE(terrain.AddChunkVegetationLayerInfluence(chunk, layer));
        return layer;
    }
    // An upright anchor at a world position over chunk 0 (centred at the origin), tagged by its red byte.
    void Anchor(u32 layer, const Vector3& world, u8 tag) { AnchorOn(*pTerrain, 0, layer, world, tag); }
    static void AnchorOn(Terrain& terrain, u32 chunk, u32 layer, const Vector3& offset, u8 tag) {
        EXPECT_TRUE(terrain.AddChunkVegetationAnchor(chunk, layer, offset, Vector3(1, 0, 0), Vector3(0, 1, 0),
                                                     Vector3(0, 0, 1), 1.0f, GFXColor(tag, 10, 20, 255)));
    }
    // The instances of the layer by tag: their alpha bytes.
    std::map<u8, u8> Instances(u32 layer) const { return InstancesOn(*pTerrain, layer); }
    static std::map<u8, u8> InstancesOn(const Terrain& terrain, u32 layer) {
        std::map<u8, u8> found;
        for (const GFXEntityAnchor& a : terrain.GetVegetationLayerAt(layer).aInstances)
            found[u8(a.cColor.iRGBA >> 24)] = a.cColor.GetAlpha();
        return found;
    }
    static Array<Object*, 0> Viewers(std::initializer_list<Object*> cameras) {
        Array<Object*, 0> viewers;
        for (Object* camera : cameras) viewers.Add(camera);
        return viewers;
    }

    std::unique_ptr<Terrain> pTerrain;
    std::vector<Object*> aCameras;
};

TEST_F(TerrainQueriesTest, HeightsAndNormalsFollowTheGridToItsCornersAndEdges) {
    Terrain& terrain = MakeTerrain(2, 2);
    const Box& box = terrain.GetBoundingBox();
    ASSERT_FLOAT_EQ(box.min.x, -16.0f);
    ASSERT_FLOAT_EQ(box.max.z, 48.0f);
    const float points[][2] = {{box.min.x, box.min.z}, {box.max.x, box.min.z}, {box.min.x, box.max.z},
                               {box.max.x, box.max.z}, {16.0f, 3.0f},          {5.0f, 16.0f},
                               {box.max.x, 20.0f},     {-7.5f, box.max.z},     {1.25f, -13.0f}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
        float height = -1.0f, both = -1.0f;
        Vector3 normal, normalToo;
        ASSERT_TRUE(terrain.GetHeight(p[0], p[1], height));
        EXPECT_NEAR(height, Slope(p[0], p[1]), 1e-3f);
        ASSERT_TRUE(terrain.GetNormal(p[0], p[1], normal));
        EXPECT_NEAR(normal.x, SlopeNormal().x, 0.01f);
        EXPECT_NEAR(normal.y, SlopeNormal().y, 0.01f);
        EXPECT_NEAR(normal.z, SlopeNormal().z, 0.01f);
        ASSERT_TRUE(terrain.GetHeightAndNormal(p[0], p[1], both, normalToo));
        EXPECT_EQ(both, height);
        EXPECT_EQ(normalToo.y, normal.y);
    }
    // Outside the box, by a hair on either axis: false and the outputs untouched.
    const float outside[][2] = {{box.min.x - 0.001f, 0.0f}, {box.max.x + 0.001f, 0.0f}, {0.0f, box.max.z + 0.001f}};
    for (const auto& p : outside) {
        float height = 123.0f;
        Vector3 normal(7.0f, 8.0f, 9.0f);
        EXPECT_FALSE(terrain.GetHeight(p[0], p[1], height));
        EXPECT_FALSE(terrain.GetNormal(p[0], p[1], normal));
        EXPECT_FALSE(terrain.GetHeightAndNormal(p[0], p[1], height, normal));
        EXPECT_EQ(height, 123.0f);
        EXPECT_EQ(normal.x, 7.0f);
        EXPECT_EQ(normal.z, 9.0f);
    }
}

TEST_F(TerrainQueriesTest, CirclePointsTakeTheGroundOrTheCentreHeight) {
    Terrain& terrain = MakeTerrain(2, 2);
    Array<Vector3> points;
    points.Add(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(terrain.SearchActiveNodeProjectedCirclePoints(Vector3(0, 0, 0), 4.0f, 2, points));
    EXPECT_EQ(points.GetCount(), 1u);

    // Centred on the west edge: the points with x < -16 leave the terrain.
    const Vector3 centre(-16.0f, 77.0f, 10.0f);
    ASSERT_TRUE(terrain.SearchActiveNodeProjectedCirclePoints(centre, 8.0f, 8, points));
    ASSERT_EQ(points.GetCount(), 9u);
    EXPECT_EQ(points[0].x, 1.0f);
    u32 outside = 0;
    for (u32 i = 1; i < points.GetCount(); ++i) {
        const Vector3& p = points[i];
        const float angle = float(i - 1) * 6.28318548f / 8.0f;
        EXPECT_NEAR(p.x, centre.x + std::cos(angle) * 8.0f, 1e-4f);
        EXPECT_NEAR(p.z, centre.z + std::sin(angle) * 8.0f, 1e-4f);
        if (p.x < -16.0f) {
            ++outside;
            EXPECT_EQ(p.y, centre.y);
        } else {
            EXPECT_NEAR(p.y, Slope(p.x, p.z), 1e-3f);
        }
    }
    EXPECT_EQ(outside, 3u);
}

TEST_F(TerrainQueriesTest, TheRayMeetsTheActiveNodesNearestFirst) {
    Terrain& terrain = MakeTerrain(2, 2);
    terrain.Update(Viewers({Camera(Vector3(16.0f, 40.0f, 200.0f))}));
    ASSERT_GT(terrain.GetChunkTree().GetActiveNodeCount(), 0u);

    // Straight down off the mesh's vertices: the only hit, at squared distance (50 - h)^2.
    float distance = -1.0f;
    const Ray3 down(Vector3(5.3f, 50.0f, 20.7f), Vector3(5.3f, -50.0f, 20.7f));
    ASSERT_TRUE(terrain.SearchNearestActiveNodeIntersection(down, &distance));
    EXPECT_NEAR(std::sqrt(distance), 50.0f - Slope(5.3f, 20.7f), 1e-3f);
    EXPECT_TRUE(terrain.SearchNearestActiveNodeIntersection(down, nullptr));

    // A slanted ray from above the north edge: y = 20 - 50/64 t and z = -16 + t come down to the
    // slope (11 - t / 2 there) at t = 32, the point (0, -5, 16).
    ASSERT_TRUE(terrain.SearchNearestActiveNodeIntersection(
        Ray3(Vector3(0.0f, 20.0f, -16.0f), Vector3(0.0f, -30.0f, 48.0f)), &distance));
    EXPECT_NEAR(distance, 25.0f * 25.0f + 32.0f * 32.0f, 0.5f);

    // A ray above the ground hits nothing and leaves the distance alone.
    distance = 42.0f;
    EXPECT_FALSE(terrain.SearchNearestActiveNodeIntersection(Ray3(Vector3(0, 60, 0), Vector3(30, 60, 30)), &distance));
    EXPECT_EQ(distance, 42.0f);
}

// Two flat chunks, at heights 0 and 10, the nearer to the viewer first in the active list; then
// the second chunk's object is moved over the first, so that its mesh lies above the first one's.
// A nearly vertical ray stops at the first node it meets; a steeper slant takes the nearest hit.
TEST_F(TerrainQueriesTest, ANearlyVerticalRayStopsAtTheFirstActiveNodeItMeets) {
    pTerrain.reset(new Terrain());
    Velmora::Test::BuildTerrainGrid(*pTerrain, 2, 1);
    for (u32 chunk = 0; chunk < 2; ++chunk) {
        ASSERT_TRUE(pTerrain->GetChunkAt(chunk).GetGeometryMap().SetSize(kSamples));
        pTerrain->GetChunkAt(chunk).GetGeometryMap().Clear(10.0f * float(chunk), Vector3(0, 1, 0));
    }
    ASSERT_TRUE(pTerrain->RebuildChunkTree());
    pTerrain->Update(Viewers({Camera(Vector3(0.0f, 20.0f, 100.0f))}));
    const TerrainChunkTree& tree = pTerrain->GetChunkTree();
    ASSERT_EQ(tree.GetActiveNodeCount(), 2u);
    ASSERT_EQ(tree.GetNodeAt(tree.GetActiveNodeAt(0).iNode).iChunk, 0);
    pTerrain->SetChunkPositionAt(1, Vector3(0.0f, 0.0f, 0.0f));

    float distance = 0.0f;
    ASSERT_TRUE(pTerrain->SearchNearestActiveNodeIntersection(
        Ray3(Vector3(5.3f, 50.0f, 3.7f), Vector3(5.5f, -50.0f, 3.7f)), &distance));
    EXPECT_NEAR(distance, 50.0f * 50.0f, 1.0f) << "the first node's ground, 50 below";
    // Down 100 over 20 along x (|y| = 0.98): both meshes are met, the upper one at x = 8.
    ASSERT_TRUE(pTerrain->SearchNearestActiveNodeIntersection(
        Ray3(Vector3(0.0f, 50.0f, 3.7f), Vector3(20.0f, -50.0f, 3.7f)), &distance));
    EXPECT_NEAR(distance, 8.0f * 8.0f + 40.0f * 40.0f, 1.0f);
}

TEST_F(TerrainQueriesTest, ChunkHeightRangesMoveTheTerrainBoxOnlyAtItsBounds) {
    // Two chunks along x on the slope: chunk 0 spans -9 to 15 and holds the bottom, chunk 1 spans
    // -1 to 23 and holds the top. Chunk 1's heights change.
    const struct {
        const char* sName;
        float fLow, fHigh, fBottom, fTop;
    } cases[] = {
        {"within the range, the top kept", 0.0f, 23.0f, -9.0f, 23.0f},
        {"below the bottom", -12.0f, 23.0f, -12.0f, 23.0f},
        {"above the top", 0.0f, 30.0f, -9.0f, 30.0f},
        {"the top given up", 0.0f, 20.0f, -9.0f, 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        MakeTerrain(2, 1);
        ASSERT_EQ(pTerrain->GetBoundingBox().min.y, -9.0f);
        ASSERT_EQ(pTerrain->GetBoundingBox().max.y, 23.0f);
        TerrainGeometryMap& map = pTerrain->GetChunkAt(1).GetGeometryMap();
        map.Clear(c.fLow, Vector3(0, 1, 0));
        map.SetHeight(0, 0, c.fHigh);
        pTerrain->UpdateChunkBoundingBoxAt(1);
        const Box& chunk = pTerrain->GetChunkAt(1).GetBoundingBox();
        EXPECT_EQ(chunk.min.y, c.fLow);
        EXPECT_EQ(chunk.max.y, c.fHigh);
        EXPECT_EQ(chunk.min.x, 16.0f);
        EXPECT_EQ(chunk.max.z, 16.0f);
        EXPECT_EQ(pTerrain->GetBoundingBox().min.y, c.fBottom);
        EXPECT_EQ(pTerrain->GetBoundingBox().max.y, c.fTop);
        EXPECT_EQ(pTerrain->GetChunkTree().GetTerrainBoundingBox().max.y, c.fTop);
    }
    // An index past the chunks changes nothing.
    pTerrain->UpdateChunkBoundingBoxAt(2);
    EXPECT_EQ(pTerrain->GetBoundingBox().max.y, 20.0f);
}

TEST_F(TerrainQueriesTest, VegetationFadesOutToTheViewDistance) {
    MakeTerrain(1, 1);
    // Big instances: the frustum's margin keeps every anchor here.
    const u32 layer = GrassLayer(10.0f, Vector2(4.0f, 4.0f));
    const Vector3 eye(0.0f, 0.0f, 12.0f);
    Anchor(layer, Vector3(0.0f, 1.0f, 5.0f), 1);                      // 50 = V^2 / 2: still whole
    Anchor(layer, Vector3(0.0f, 0.0f, 2.0f), 2);                      // exactly V: present, faded to 0
    Anchor(layer, Vector3(0.0f, 0.0f, 1.98f), 3);                     // past V: dropped
    Anchor(layer, Vector3(0.0f, 5.0f, 7.0f), 4);                      // 50 again, the other way
    Anchor(layer, Vector3(5.0f, 0.0f, 12.0f - std::sqrt(50.0f)), 5);  // 75: half faded
    pTerrain->Update(Viewers({Camera(eye)}));
    const std::map<u8, u8> found = Instances(layer);
    EXPECT_EQ(found.size(), 4u);
    EXPECT_EQ(found.at(1), 255);
    EXPECT_EQ(found.at(2), 0);
    EXPECT_EQ(found.count(3), 0u);
    EXPECT_EQ(found.at(4), 255);
    EXPECT_EQ(found.at(5), 127);
    // The placement: axes scaled by the size factor and the quad size, at the anchor's world point.
    for (const GFXEntityAnchor& a : pTerrain->GetVegetationLayerAt(layer).aInstances) {
        if ((a.cColor.iRGBA >> 24) != 1) continue;
        EXPECT_NEAR(a.mPlacement.m[0], 4.0f, 1e-5f);
        EXPECT_NEAR(a.mPlacement.m[5], 4.0f, 1e-5f);
        EXPECT_NEAR(a.mPlacement.m[10], 4.0f, 1e-5f);
        EXPECT_EQ(a.mPlacement.m[13], 1.0f);
        EXPECT_EQ(a.mPlacement.m[14], 5.0f);
        EXPECT_EQ(a.mPlacement.m[15], 1.0f);
        EXPECT_EQ(a.cColor.iRGBA & 0xFFFFFF00u, 0x010A1400u);
    }
    // A second frame rebuilds the list instead of adding to it.
    pTerrain->Update(Viewers({aCameras[0]}));
    EXPECT_EQ(pTerrain->GetVegetationLayerAt(layer).aInstances.GetCount(), 4u);
    // A view distance that is no number keeps every anchor, faded out.
    pTerrain->SetVegetationLayerGrassViewDistanceAt(layer, std::nanf(""));
    pTerrain->Update(Viewers({aCameras[0]}));
    const std::map<u8, u8> faded = Instances(layer);
    EXPECT_EQ(faded.size(), 5u);
    for (const auto& instance : faded) EXPECT_EQ(instance.second, 0) << int(instance.first);
}

TEST_F(TerrainQueriesTest, AnchorsOutsideTheFrustumStayWithinTwiceTheirRadius) {
    MakeTerrain(1, 1);
    const Vector2 size(1.0f, 2.0f);
    const float radius = std::sqrt(5.0f);
    const u32 layer = GrassLayer(100.0f, size);
    Object* camera = Camera(Vector3(0.0f, 0.0f, 14.0f));
    const Frustum& frustum = CameraOf(camera)->GetFrustum();
    // From a point on the view axis, straight out through the right plane by R and by 3R.
    const Vector3 centre(0.0f, 0.0f, 4.0f);
    const Plane& right = frustum.GetPlane(Frustum::kPlaneRight);
    const float inside = right.GetDistance(centre);
    ASSERT_GT(inside, 0.0f);
    Anchor(layer, centre - right.GetNormal() * (inside + radius), 1);
    Anchor(layer, centre - right.GetNormal() * (inside + 3.0f * radius), 2);
    Anchor(layer, Vector3(0.0f, 0.0f, 20.0f), 3);  // behind the camera by more than 2R
    Anchor(layer, centre, 4);
    pTerrain->Update(Viewers({camera}));
    const std::map<u8, u8> found = Instances(layer);
    EXPECT_EQ(found.count(1), 1u);
    EXPECT_EQ(found.count(2), 0u);
    EXPECT_EQ(found.count(3), 0u);
    EXPECT_EQ(found.count(4), 1u);
}

// Two chunks along x in a scene whose sector tree files chunk 1 in a leaf whose visibility set
// hides the viewer's leaf: chunk 1's vegetation is left out, and comes back without the set or
// outside the tree.
TEST_F(TerrainQueriesTest, VegetationOfChunksHiddenFromTheViewersSectorIsLeftOut) {
    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->CreateTerrain());
    Terrain& terrain = *scene->GetTerrain();
    Velmora::Test::BuildTerrainGrid(terrain, 2, 1);
    ASSERT_TRUE(terrain.RebuildChunkTree());
    SceneSectorManager& sectors = *scene->GetSectorManager();
    sectors.SetMaxDepth(3);
    sectors.SetMinLeafObjects(0);
    sectors.SetMinLeafSize(Vector3(1, 1, 1));
    ASSERT_TRUE(sectors.Sectorize());
    ASSERT_EQ(sectors.GetSectorCount(), 15u);

    const u32 layer = GrassLayerOn(terrain, 30.0f, Vector2(1.0f, 1.0f), 2);
    AnchorOn(terrain, 0, layer, Vector3(12.0f, 0.0f, 5.0f), 1);
    AnchorOn(terrain, 1, layer, Vector3(-12.0f, 0.0f, 5.0f), 2);
    const Vector3 eye(14.0f, 2.0f, 14.0f);
    Object* camera = Camera(eye);
    const u32 seen = sectors.FindSector(eye);
    const u32 hidden = sectors.FindSector(Vector3(40.0f, 0.0f, 0.0f));
    ASSERT_TRUE(sectors.GetSector(seen).IsLeaf());
    ASSERT_TRUE(sectors.GetSector(hidden).IsLeaf());
    ASSERT_NE(seen, hidden);
    terrain.GetChunkAt(1).GetObject()->SetSectorIndex(s32(hidden));

    terrain.Update(Viewers({camera}));
    EXPECT_EQ(InstancesOn(terrain, layer).size(), 2u);
    // A set of all bits clear for chunk 1's leaf: the viewer's leaf is hidden from it.
    ASSERT_TRUE(SceneSectorPVSTestAccess::SetOf(sectors, hidden).Create(sectors.GetSectorCount()));
    terrain.Update(Viewers({camera}));
    EXPECT_EQ(InstancesOn(terrain, layer).size(), 1u);
    EXPECT_EQ(InstancesOn(terrain, layer).count(1), 1u);
    SceneSectorPVSTestAccess::SetOf(sectors, hidden).SetSectorVisible(seen, true);
    terrain.Update(Viewers({camera}));
    EXPECT_EQ(InstancesOn(terrain, layer).size(), 2u);
    SceneSectorPVSTestAccess::SetOf(sectors, hidden).SetSectorVisible(seen, false);
    terrain.GetChunkAt(1).GetObject()->SetSectorIndex(-1);
    terrain.Update(Viewers({camera}));
    EXPECT_EQ(InstancesOn(terrain, layer).size(), 2u);
    scene->Release();
}

TEST_F(TerrainQueriesTest, TwoViewersRefineTheTreeButOnlyTheFirstPlacesVegetation) {
    MakeTerrain(2, 2);
    const u32 layer = GrassLayer(10.0f, Vector2(1.0f, 1.0f));
    Anchor(layer, Vector3(0.0f, 0.0f, 0.0f), 1);
    Object* far = Camera(Vector3(16.0f, 10.0f, 400.0f));
    Object* near = Camera(Vector3(0.0f, 0.0f, 5.0f));
    pTerrain->Update(Viewers({far, near}));
    EXPECT_TRUE(Instances(layer).empty());
    // The near viewer still set the distances of the active nodes.
    const TerrainChunkTree& tree = pTerrain->GetChunkTree();
    float nearest = FLT_MAX;
    for (u32 i = 0; i < tree.GetActiveNodeCount(); ++i) nearest = std::min(nearest, tree.GetActiveNodeAt(i).fDistance);
    EXPECT_LT(nearest, 400.0f * 400.0f / 4.0f);

    pTerrain->Update(Viewers({near, far}));
    EXPECT_EQ(Instances(layer).size(), 1u);
    // No viewer: nothing changes.
    pTerrain->Update(Array<Object*, 0>());
    EXPECT_EQ(Instances(layer).size(), 1u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
