// Static collision geometry of collider shapes and terrain chunks, and the ray queries against it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"
#include "tests/support/SceneStaticGeomFixture.h"
#include "tests/support/TerrainGrid.h"

using namespace Velmora::EngineCore;

namespace {

const float kNotANumber = std::numeric_limits<float>::quiet_NaN();

class SceneDynamicsStaticGeomTest : public SceneStaticGeomFixture {};

// Follows the geometry count through building, rebuilding, repeated creation and clearing. The
// scene's table and the collider's own list of identifiers are both checked, as they have to
// agree.
TEST_F(SceneDynamicsStaticGeomTest, ShapesGetOneGeometryPerTriangleListSubset) {
    Object* plain = AddColliderBoxes({Vector3(0, 0, 0)}, Vector3(1, 1, 1), Object::kTypeShape);
    EXPECT_EQ(Dynamics().GetObjectStaticGeoms().GetCount(), 0u) << "a shape without collider";
    (void)plain;
    // Has both type flags but is never given a mesh, so the update finds nothing to build from and
    // must leave both counts at 0.
    Object* bare = pScene->CreateObject(Object::kTypeShape | Object::kTypeCollider);
    Collider(bare)->UpdateSceneStaticGeomData();
    EXPECT_EQ(Dynamics().GetObjectStaticGeoms().GetCount(), 0u) << "a collider without mesh";
    EXPECT_EQ(Collider(bare)->GetSceneStaticGeomIDCount(), 0u);

    Object* boxes = AddColliderBoxes({Vector3(0, 0, 0), Vector3(5, 0, 0), Vector3(10, 0, 0), Vector3(15, 0, 0)},
                                     Vector3(1, 1, 1));
    auto* mesh = static_cast<ObjectShapeAttributes*>(boxes->GetAttributes(Object::kTypeShape))->GetMeshInstance()->GetMesh();
    // Changing the primitive type does not by itself touch the geometry already built; the update
    // below rebuilds it, and of the four subsets the three triangle lists remain.
    mesh->GetSubsetAt(3)->SetPrimitiveType(GFXMeshSubset::kPrimitiveLineList);
    Collider(boxes)->UpdateSceneStaticGeomData();
    EXPECT_EQ(Dynamics().GetObjectStaticGeoms().GetCount(), 3u);
    EXPECT_EQ(Collider(boxes)->GetSceneStaticGeomIDCount(), 3u);
    EXPECT_TRUE(HasWarning("Cannot build collision mesh from non triangle mesh primitives"));
    Dynamics().CreateObjectStaticGeom(boxes);
    EXPECT_EQ(Dynamics().GetObjectStaticGeoms().GetCount(), 3u) << "a second creation replaces the first set";

    // Clears the scene's whole table first, so the removal that follows finds no geometry there;
    // it must cope with that and leave the collider without identifiers.
    Dynamics().ODEClearSceneStaticGeom();
    Dynamics().RemoveObjectStaticGeom(boxes);
    EXPECT_EQ(Collider(boxes)->GetSceneStaticGeomIDCount(), 0u);
}

// Two unit boxes: A around x = 0 and B around x = 4, both from y = -0.5 to 0.5. The rays keep off
// the triangles' shared edges, where a hit falls between two triangles.
TEST_F(SceneDynamicsStaticGeomTest, ClosestHitQueries) {
    Object* a = AddColliderBoxes({Vector3(0, 0, 0)}, Vector3(1, 1, 1));
    Object* b = AddColliderBoxes({Vector3(4, 0, 0)}, Vector3(1, 1, 1));
    struct Case {
        const char* name;
        Ray3 ray;
        bool hit;
        Object* object;
        // Checked on misses too: a ray that was cast and hit nothing reports its own length, while
        // a refused ray leaves the -1 set before the call. That is how the very short ray, with an
        // expected distance of about 0, is told from a refused one.
        float distance;
        Vector3 normal;
    } cases[] = {
        {"straight down on A", Ray3(Vector3(0.1f, 5, 0.2f), Vector3(0.1f, -5, 0.2f)), true, a, 4.5f, Vector3(0, 1, 0)},
        {"along x meets A first", Ray3(Vector3(-5, 0.1f, 0.2f), Vector3(10, 0.1f, 0.2f)), true, a, 4.5f, Vector3(-1, 0, 0)},
        // The normal is the face's own, not turned towards the ray.
        {"from inside A: back face", Ray3(Vector3(0.1f, 0, 0.2f), Vector3(0.1f, 3, 0.2f)), true, a, 0.5f, Vector3(0, 1, 0)},
        {"miss: distance is the length", Ray3(Vector3(2, 5, 0), Vector3(2, -5, 0)), false, nullptr, 10.0f, Vector3()},
        {"length 0", Ray3(Vector3(0, 5, 0), Vector3(0, 5, 0)), false, nullptr, -1.0f, Vector3()},
        // Longer than the minimum but with a squared length under 1e-10: still cast, along its own
        // direction.
        {"5 millionths long", Ray3(Vector3(0.1f, 5, 0.2f), Vector3(0.1f, 4.999995f, 0.2f)), false, nullptr, 0.0f,
         Vector3()},
        {"not a number", Ray3(Vector3(0, kNotANumber, 0), Vector3(0, -5, 0)), false, nullptr, -1.0f, Vector3()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* object = nullptr;
        Vector3 position, normal;
        // A value no cast ray can produce, so an untouched output shows. The 77 below does the
        // same for the surface ID, which a hit on a mesh without material must set to 0.
        float distance = -1.0f;
        u8 surface = 77;
        EXPECT_EQ(Dynamics().LaunchRayOnObjectStaticGeom(c.ray, object, position, normal, distance, surface), c.hit);
        EXPECT_EQ(object, c.object);
        EXPECT_NEAR(distance, c.distance, 1e-4f);
        // Position and normal are only compared for hits; the rows that miss end here.
        if (!c.hit) continue;
        EXPECT_EQ(surface, 0) << "no material";
        EXPECT_NEAR(normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(normal.y, c.normal.y, 1e-4f);
        EXPECT_NEAR(normal.z, c.normal.z, 1e-4f);
        const Vector3 d = c.ray.end - c.ray.start;
        // The hit point worked out from the distance alone. For the ray straight down on A, 4.5
        // along the unit direction from y = 5 gives y = 0.5, the box's top.
        const Vector3 expected = c.ray.start + d * (c.distance / std::sqrt(d.GetSqrLength()));
        EXPECT_NEAR(position.x, expected.x, 1e-4f);
        EXPECT_NEAR(position.y, expected.y, 1e-4f);
    }

    // With A out of the way, the same kind of ray along x passes through its place and goes on to
    // B, whose near face is at x = 3.5.
    Collider(a)->SetAlwaysDisabled(true);
    Object* object = nullptr;
    Vector3 position, normal;
    float distance = 0;
    u8 surface = 0;
    EXPECT_TRUE(Dynamics().LaunchRayOnObjectStaticGeom(Ray3(Vector3(-5, 0, 0), Vector3(10, 0, 0)), object, position,
                                                       normal, distance, surface));
    EXPECT_EQ(object, b) << "a disabled collider is invisible";
    // The ray does cross B, but B has no material and so carries surface ID 0; asking for ID 9
    // filters it out.
    EXPECT_FALSE(Dynamics().LaunchRayOnObjectStaticGeomWithSurfaceID(Ray3(Vector3(4, 5, 0), Vector3(4, -5, 0)), object,
                                                                     position, normal, distance, 9));
    Vector3 fastNormal;
    // The fast query takes a start, a direction and a length, and gives back only a normal. It
    // must follow the same rules: B is hit, the disabled A is not, and a direction that is not a
    // number gives no hit.
    EXPECT_TRUE(Dynamics().LaunchRayOnObjectStaticGeomFast(Vector3(4, 5, 0), Vector3(0, -1, 0), 10, fastNormal));
    EXPECT_NEAR(fastNormal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(Dynamics().LaunchRayOnObjectStaticGeomFast(Vector3(0, 5, 0), Vector3(0, -1, 0), 10, fastNormal));
    EXPECT_FALSE(Dynamics().LaunchRayOnObjectStaticGeomFast(Vector3(4, 5, 0), Vector3(kNotANumber, -1, 0), 10, fastNormal));
}

// Empty tables answer false and leave the outputs alone; two geometries met at the same distance
// give the smaller identifier (objects) or chunk index (terrain); terrain hits carry surface ID 0.
TEST_F(SceneDynamicsStaticGeomTest, EmptyTablesAndEqualDistances) {
    // Set to values no query here would give, so that any write by a query on an empty table shows
    // in the checks below.
    const Ray3 down(Vector3(0.1f, 5, 0.2f), Vector3(0.1f, -5, 0.2f));
    Object* object = nullptr;
    Vector3 position(7, 7, 7), normal(7, 7, 7);
    float distance = -1.0f;
    u8 surface = 77;
    u32 chunk = 99;
    EXPECT_FALSE(Dynamics().LaunchRayOnObjectStaticGeom(down, object, position, normal, distance, surface));
    EXPECT_FALSE(Dynamics().LaunchRayOnObjectStaticGeomWithSurfaceID(down, object, position, normal, distance, 0));
    EXPECT_FALSE(Dynamics().LaunchRayOnTerrainStaticGeom(down, chunk, position, normal, distance, surface));
    EXPECT_FALSE(Dynamics().LaunchRayOnObjectStaticGeomFast(down.start, Vector3(0, -1, 0), 10, normal));
    EXPECT_EQ(distance, -1.0f);
    EXPECT_EQ(surface, 77);
    EXPECT_EQ(chunk, 99u);
    EXPECT_EQ(position.x, 7.0f);

    Object* first = AddColliderBoxes({Vector3(0, 0, 0)}, Vector3(1, 1, 1));
    Object* second = AddColliderBoxes({Vector3(0, 0, 0)}, Vector3(1, 1, 1));
    // Which box has the smaller identifier is not fixed by the order of creation, so the two are
    // compared instead of expecting the first box.
    const unsigned long firstID = Collider(first)->GetSceneStaticGeomIDAt(0);
    const unsigned long secondID = Collider(second)->GetSceneStaticGeomIDAt(0);
    ASSERT_TRUE(Dynamics().LaunchRayOnObjectStaticGeom(down, object, position, normal, distance, surface));
    EXPECT_EQ(object, firstID < secondID ? first : second);
    EXPECT_NEAR(distance, 4.5f, 1e-4f);

    ASSERT_TRUE(pScene->CreateTerrain());
    Terrain* terrain = pScene->GetTerrain();
    // Set before the rebuild, because chunks get no geometry while the terrain lacks this flag.
    terrain->SetFlags(SceneDynamicsManager::kTerrainFlagStaticGeom);
    // Two chunks with the same box and the same flat height of -2, so a ray from y = 5 meets both
    // at distance 7 and only the chunk index can decide.
    for (u32 k = 0; k < 2; ++k)
        ASSERT_NE(Velmora::Test::AddFlatTerrainChunk(*terrain, Box(Vector3(0, 0, 0), Vector3(16, 2, 16)), 5, -2.0f),
                  nullptr);
    Dynamics().ODERebuildSceneStaticGeom();
    ASSERT_EQ(Dynamics().GetTerrainStaticGeoms().GetCount(), 2u);
    // Five samples over 16 units lie 4 apart, so x = 3.1 and z = 2.2 fall inside a cell, away from
    // its edges and its diagonals.
    const Ray3 wide(Vector3(3.1f, 5, 2.2f), Vector3(3.1f, -5, 2.2f));
    ASSERT_TRUE(Dynamics().LaunchRayOnTerrainStaticGeom(wide, chunk, position, normal, distance, surface));
    EXPECT_EQ(chunk, 0u);
    EXPECT_EQ(surface, 0);
    EXPECT_NEAR(distance, 7.0f, 1e-4f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-4f);
}

// Chunk maps of 33 samples over 128 units and 32 over 100: whole-unit spacing, centred offsets.
TEST_F(SceneDynamicsStaticGeomTest, TerrainChunksBecomeHeightFieldMeshes) {
    struct Case {
        u8 samples;
        float width;
        // The x of the first vertex and the z of the last. 33 samples over 128 units are 4 apart
        // and run from -64 to 64. 32 samples over 100 units would be 3.2 apart; the whole spacing
        // of 3 covers only 93 units, with 15 steps before the origin and 16 after it: -45 to 48.
        float first, last;
        // Six indices for each cell between samples: 32 × 32 cells make 6144. A single sample has
        // no cell, so 0 here stands for a chunk that gets no geometry at all.
        u32 indices;
    } cases[] = {{33, 128, -64, 64, 6144}, {32, 100, -45, 48, 6 * 31 * 31}, {1, 100, 0, 0, 0}};
    ASSERT_TRUE(pScene->CreateTerrain());
    Terrain* terrain = pScene->GetTerrain();
    terrain->SetFlags(SceneDynamicsManager::kTerrainFlagStaticGeom);
    for (const auto& c : cases) {
        // The cast makes the trace print a number rather than a character.
        SCOPED_TRACE(int(c.samples));
        u32 index = 0;
        ASSERT_TRUE(terrain->AddChunk(index));
        // The box gives the chunk's width and the map its sample count; both are set before the
        // geometry is created, since the spacing comes from the two together.
        terrain->SetChunkBoundingBoxAt(index, Box(Vector3(0, -1, 0), Vector3(c.width, 1, c.width)));
        ASSERT_TRUE(terrain->GetChunkAt(index).GetGeometryMap().SetSize(c.samples));
        Dynamics().CreateTerrainStaticGeom(index);
        // The table is keyed by chunk index; the search gives the position of the entry, which is
        // what GetValueAt takes.
        u32 at = 0;
        if (c.indices == 0) {
            EXPECT_FALSE(Dynamics().GetTerrainStaticGeoms().SearchIndex(index, at));
            continue;
        }
        ASSERT_TRUE(Dynamics().GetTerrainStaticGeoms().SearchIndex(index, at));
        const auto* record = Dynamics().GetTerrainStaticGeoms().GetValueAt(at);
        EXPECT_EQ(record->aIndices.GetCount(), c.indices);
        EXPECT_EQ(record->aVertices[0].x, c.first);
        EXPECT_EQ(record->aVertices[record->aVertices.GetCount() - 1].z, c.last);
    }
    // The chunk with one sample was passed over silently; having nothing to build is not worth a
    // warning.
    EXPECT_TRUE(Warnings().empty());
    ASSERT_EQ(Dynamics().GetTerrainStaticGeoms().GetCount(), 2u);
    // From here the flag is off. The new chunk is set up like the first case, so the missing flag
    // is the only reason it gets no geometry, and the repeated creation for chunk 0 must not drop
    // what it already has.
    terrain->SetFlags(0);
    u32 unflagged = 0;
    ASSERT_TRUE(terrain->AddChunk(unflagged));
    terrain->SetChunkBoundingBoxAt(unflagged, Box(Vector3(0, -1, 0), Vector3(128, 1, 128)));
    ASSERT_TRUE(terrain->GetChunkAt(unflagged).GetGeometryMap().SetSize(33));
    Dynamics().CreateTerrainStaticGeom(unflagged);
    Dynamics().CreateTerrainStaticGeom(0);
    u32 at = 0;
    EXPECT_FALSE(Dynamics().GetTerrainStaticGeoms().SearchIndex(unflagged, at)) << "without the flag a chunk gets nothing";
    EXPECT_TRUE(Dynamics().GetTerrainStaticGeoms().SearchIndex(0, at)) << "and a built chunk loses nothing";
    EXPECT_EQ(Dynamics().GetTerrainStaticGeoms().GetCount(), 2u);
}

// A ball of radius 0.5 dropped on a collider whose top is at y = 0, and on a flat terrain chunk at
// height 1.5 away from it: each comes to rest touching its surface.
TEST_F(SceneDynamicsStaticGeomTest, DroppedBallsRestOnCollidersAndTerrain) {
    // The collider's top spans 25 .. 35 along x; the chunk's vertices -8 .. 8 around the origin.
    AddColliderBoxes({Vector3(30, -0.5f, 0)}, Vector3(10, 1, 10));
    ASSERT_TRUE(pScene->CreateTerrain());
    Terrain* terrain = pScene->GetTerrain();
    terrain->SetFlags(SceneDynamicsManager::kTerrainFlagStaticGeom);
    u32 chunk = 0;
    ASSERT_TRUE(terrain->AddChunk(chunk));
    terrain->SetChunkBoundingBoxAt(chunk, Box(Vector3(0, 0, 0), Vector3(16, 2, 16)));
    TerrainGeometryMap& map = terrain->GetChunkAt(chunk).GetGeometryMap();
    ASSERT_TRUE(map.SetSize(5));
    // Gives every sample the height 1.5 and an upward normal. This comes before the geometry is
    // created, which is built from these heights.
    map.Clear(1.5f, Vector3(0, 1, 0));
    Dynamics().CreateTerrainStaticGeom(chunk);
    ASSERT_EQ(Dynamics().GetTerrainStaticGeoms().GetCount(), 1u);

    struct Drop {
        const char* name;
        Vector3 start;
        // Height of the surface under the ball. Its centre comes to rest one radius higher: 0.5 on
        // the collider and 2.0 on the terrain.
        float surface;
    } drops[] = {{"collider", Vector3(30, 3, 0), 0.0f}, {"terrain", Vector3(0, 4, 0), 1.5f}};
    std::vector<DYNController*> balls;
    for (const Drop& d : drops) {
        Object* object = AddObjectAt(Object::kTypeDummy, d.start);
        ASSERT_TRUE(object->CreateDYNController());
        DYNController* ball = object->GetDYNController();
        ball->SetSettings(kFreeBox);
        ball->CreateSphereBody(0.5f);
        balls.push_back(ball);
    }
    // 240 frames are 4 seconds. The longer fall, 2.5 units, takes about 0.7 seconds, which leaves
    // the balls more than 3 seconds to settle.
    for (int frame = 0; frame < 240; ++frame) Dynamics().RunOneFrame(1.0f / 60.0f);
    for (size_t i = 0; i < balls.size(); ++i) {
        SCOPED_TRACE(drops[i].name);
        ASSERT_NE(balls[i]->GetODEBody(), nullptr);
        EXPECT_NEAR(BodyPosition(balls[i]).y, drops[i].surface + 0.5f, 0.05f);
        // The height alone could be met by a ball still passing by; the low speed shows that it
        // rests.
        EXPECT_LT(BodyLinearVelocity(balls[i]).GetLength(), 0.05f);
    }
}

// Particles shot down and sideways at 8 units a second from just above a collider's top, which
// passes through the origin, flat or turned about z: they go on sliding along the top, keeping no
// velocity along its normal, or die there.
TEST_F(SceneDynamicsStaticGeomTest, ParticlesSlideOnCollidersOrDie) {
    // The centre lies half the height below the origin, so the top passes through the origin and
    // still does when the object turns about z.
    Object* top = AddColliderBoxes({Vector3(0, -0.5f, 0)}, Vector3(20, 1, 20));
    struct Case {
        const char* name;
        float tilt;
        bool collide;
        bool destroy;
        u16 alive;
    } cases[] = {{"no collisions", 0.0f, false, false, 10},
                 {"slide", 0.0f, true, false, 10},
                 {"destroy", 0.0f, true, true, 0},
                 {"slide down a tilted top", kPi / 6, true, false, 10},
                 {"destroy on a tilted top", kPi / 6, true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        top->GetTransform().SetRotation(Quaternion().SetAxisAngle(Vector3(0, 0, 1), c.tilt), kGlobalSpace);
        top->Update(true);
        // The top's normal as the object's rotation turns it: (sin, cos, 0) of the tilt.
        Vector3 normal(0, 1, 0);
        top->GetTransform().LocalToGlobal(normal, false, true, false, false);
        // A positive tilt leans the normal towards +x, so the top falls away in that direction. At
        // 30 degrees the normal is (0.5, 0.866, 0).
        ASSERT_NEAR(normal.x, std::sin(c.tilt), 1e-5f);
        GFXParticleSystem* system = nullptr;
        ASSERT_TRUE(GFXParticleSystem::Create(&system));
        // The particles are read right after the frames below, so the update must not be left to
        // run on its own.
        system->SetSystemUseSynchronousUpdate(true);
        system->SetSystemUseCollisionsWithColliders(c.collide);
        system->SetSystemDestroyParticleOnCollision(c.destroy);
        system->SetEmitterType(GFXParticleSystem::kEmitterTypeSegment);
        system->SetEmitterParam(0, -kPi / 4);  // direction (0, sin, -cos) of -45 degrees
        system->SetEmitterParam(1, 0.0f);
        // All ten particles are alive from the start and none are generated later. With no gravity
        // and no random parts they move alike, so in these few frames only a collision can change
        // their number or their velocity.
        system->SetParticleMaxCount(10);
        system->SetParticleInitialyAlive(1.0f);
        system->SetParticleInitialSpeed(1.0f);
        system->SetParticleInitialSpeedRandom(0.0f);
        system->SetParticleLifeTime(1.0f);
        system->SetParticleLifeTimeRandom(0.0f);
        system->SetParticleGravity(0.0f);
        system->SetParticleGravityRandom(0.0f);
        system->SetParticleGenerationRate(0.0f);
        system->SetParticleGenerationInitialDelay(0.0f);
        GFXParticleSystemInstance emitter;
        emitter.SetParticleSystem(system);
        // The particles start 0.05 above the origin and move down at 8 × sin 45°, about 5.66 units
        // a second. A frame of 0.01 seconds carries them 0.057 down, enough to cross the flat top
        // in one step.
        emitter.SetPosition(Vector3(0, 0.05f, 0));
        for (int frame = 0; frame < 4; ++frame) emitter.RunOneFrame(0.01f, true, pScene);
        ASSERT_EQ(emitter.GetParticleCount(), c.alive);
        for (u16 i = 0; i < emitter.GetParticleCount(); ++i) {
            const GFXParticle& p = emitter.GetParticles()[i];
            EXPECT_LT(p.vVelocity.z, -4.0f) << "the part along the surface stays";
            if (c.collide) {
                EXPECT_NEAR(p.vVelocity.Dot(normal), 0.0f, 1e-4f);
                // A particle that hits keeps the height it started with, measured along the
                // normal: 0.05 on the flat top, 0.05 × 0.866 = 0.043 on the tilted one.
                EXPECT_NEAR(p.vPosition.Dot(normal), 0.05f * normal.y, 1e-4f) << "at its height over the top";
                // Taking away the part along the normal creates the sideways speed. The velocity
                // (0, -5.66, -5.66) has -4.90 along the tilted normal; removing that adds 4.90 ×
                // 0.5 = 2.45 to x and leaves z as it was.
                EXPECT_NEAR(p.vVelocity.x, c.tilt ? 2.45f : 0.0f, 0.01f) << "down the slope";
            } else {
                EXPECT_LT(p.vPosition.Dot(normal), 0.0f) << "through the collider";
            }
        }
        // The instance lives on to the end of the loop body, so it lets go of the system before
        // the test releases its own hold.
        emitter.SetParticleSystem(nullptr);
        system->Release();
    }
}

// Subsets whose buffers hold what no triangle list should: indices at or past the vertex count,
// only degenerate triangles, empty or missing buffers, a tail that makes no whole triangle. The
// quad lies at y = 0 over x, z in 0 .. 1.
TEST_F(SceneDynamicsStaticGeomTest, BadTrianglesAndEmptyBuffersBuildWhatIsLeft) {
    // The indices 0, 1, 2 make the half of the quad where z is at least x. The points of the line
    // below lie on one straight line, so every triangle made of them has no area.
    const std::vector<Vector3> quad = {Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(1, 0, 0)};
    const std::vector<Vector3> line = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)};
    struct Case {
        const char* name;
        SubsetData subset;
        u32 geometries;
        u32 indices;  // of the one geometry
        // Null means that no null-area warning may appear. Triangles with an index out of range
        // count in the same message as those without area: the first case drops one that uses
        // index 4 of 4 vertices and one with the largest index, hence 2.
        const char* warning;
    } cases[] = {
        {"an index at the vertex count and one past every vertex", {quad, {0, 1, 2, 0, 2, 4, 0xFFFFFFFFu, 1, 2}},
         1, 3, "2 null area polygon(s) detected in collision mesh '' : ignored."},
        {"only degenerate triangles", {line, {0, 1, 2, 2, 1, 0}}, 0, 0,
         "2 null area polygon(s) detected in collision mesh '' : ignored."},
        {"indices that end in a part of a triangle", {quad, {0, 1, 2, 0, 2}}, 1, 3, nullptr},
        {"an empty vertex buffer", {{}, {0, 1, 2}}, 0, 0, nullptr},
        {"no vertex buffer", {quad, {0, 1, 2}, false, true}, 0, 0, nullptr},
        {"an empty index buffer: the vertices as a list", {{quad[0], quad[1], quad[2]}, {}}, 1, 3, nullptr},
        {"no index buffer: the vertices as a list", {{quad[0], quad[1], quad[2]}, {}, true, false}, 1, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count below sees only the warnings of this build.
        Warnings().clear();
        Object* object = AddColliderSubsets({c.subset});
        ASSERT_EQ(Collider(object)->GetSceneStaticGeomIDCount(), c.geometries);
        if (c.warning) EXPECT_TRUE(HasWarning(c.warning));
        // One warning sums up the dropped triangles of a subset; they are not reported one by one.
        EXPECT_EQ(std::count_if(Warnings().begin(), Warnings().end(),
                                [](const std::string& w) { return w.find("null area") != std::string::npos; }),
                  c.warning ? 1 : 0);
        if (c.geometries) {
            // The identifier is the address of the geometry's record, so it can be turned back
            // into a pointer to see which indices were kept.
            const auto* record =
                reinterpret_cast<const SceneDynamicsManager::ODEStaticGeom*>(Collider(object)->GetSceneStaticGeomIDAt(0));
            EXPECT_EQ(record->aIndices.GetCount(), c.indices);
            Vector3 normal;
            // At x = 0.1 and z = 0.8 the ray falls in the half with z above x, which the triangle
            // 0, 1, 2 covers.
            EXPECT_TRUE(Dynamics().LaunchRayOnObjectStaticGeomFast(Vector3(0.1f, 1, 0.8f), Vector3(0, -1, 0), 2, normal))
                << "the kept triangle";
        }
        // The cases build in the same place, so this geometry is removed or it could answer the
        // next case's ray.
        Dynamics().RemoveObjectStaticGeom(object);
    }
}

}  // namespace
