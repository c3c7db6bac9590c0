/*
 * Checks a scene's spatial queries: selection by type, overlap with a sphere, an object or a
 * segment, frustum culling, ray casts against shape meshes and ray casts against collision
 * sensors. Hand-placed scenes pin exact edge cases such as touching spheres, ties and outputs on a
 * miss, while seeded random scenes are compared with plain double-precision brute force. Meshes
 * reach the ray cast through a static map keyed by shape block, which the fixture fills and
 * empties around each test. The queries append to the caller's list, so the tests empty it between
 * calls or compare from a start index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/SceneTestFixture.h"
#include "tests/support/SensorTestSupport.h"

namespace Velmora {
namespace EngineCore {

// Meshes handed to the shapes for picking in place of mesh instances, by shape block.
std::map<const ObjectShapeAttributes*, MeshRayPicking::Mesh>& TestPickingMeshes() {
    // Created on first use and shared by every test in the process, so entries outlive a test
    // unless they are erased. The keys are plain addresses and keep nothing alive.
    static std::map<const ObjectShapeAttributes*, MeshRayPicking::Mesh> meshes;
    return meshes;
}

// Runs the segment query with the test meshes and reads the scene's scratch list.
struct SceneSpatialQueriesTestAccess {
    static bool LaunchRay(Scene& scene, u32 type, const Ray3& segment, Object*& hit, Vector3* point, Vector3* normal) {
        // Hands TestMeshOf to the scene as the mesh source, so the candidate search and the choice
        // of the nearest hit run in the scene's own code while the triangles come from the map.
        return scene.LaunchRay(type, segment, TestMeshOf, hit, point, normal);
    }
    static const Array<Object*, 0>& Scratch(const Scene& scene) { return scene.aScratch; }

private:
    // Returning false stands for a shape without a mesh and leaves the output mesh as it was. The
    // copy made on success still points at subsets and corners owned by the fixture.
    static bool TestMeshOf(const ObjectShapeAttributes& shape, MeshRayPicking::Mesh& mesh) {
        const auto found = TestPickingMeshes().find(&shape);
        if (found == TestPickingMeshes().end()) return false;
        mesh = found->second;
        return true;
    }
};

}  // namespace EngineCore
}  // namespace Velmora

using namespace Velmora::EngineCore;
using Velmora::Test::AddBoxSensor;
using Velmora::Test::AddSphereSensor;
using Velmora::Test::RandomGeometry;
using Velmora::Test::Sensors;
using Velmora::Test::VectorsNear;
typedef SceneSpatialQueriesTestAccess QueriesAccess;

namespace {

typedef Array<Object*, 0> ObjectList;

// What the brute force makes of an object: clearly in, clearly out, or too close to the boundary
// for float rounding to decide.
enum Verdict { kOut, kIn, kEither };

// An absolute distance, far above the spacing of floats at the coordinates used here (about 2e-6
// near 20), so rounding in the queries cannot turn a clear verdict around.
const double kBoundaryMargin = 1e-3;

// In means the value lies below the limit. With a limit of 5, a value of 4.9985 is in, 5.0015 is
// out and 4.9995 is undecided.
Verdict Compare(double value, double limit) {
    if (value < limit - kBoundaryMargin) return kIn;
    if (value > limit + kBoundaryMargin) return kOut;
    return kEither;
}

// Casting the first factor makes each product a double one, so two floats multiply without
// rounding. The other brute force helpers build on this.
double Dot(const Vector3& a, const Vector3& b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }
double Distance(const Vector3& a, const Vector3& b) {
    const double x = double(a.x) - b.x, y = double(a.y) - b.y, z = double(a.z) - b.z;
    return std::sqrt(x * x + y * y + z * z);
}
// Signed: positive on the side the normal points to. It is a true distance only for a unit normal,
// which the planes set in these tests have.
double PlaneDistance(const Plane& plane, const Vector3& p) { return Dot(plane.GetNormal(), p) + plane.d; }

// Whether the two spheres overlap.
Verdict Overlap(const Sphere& a, const Sphere& b) {
    return Compare(Distance(a.center, b.center), double(a.radius) + b.radius);
}

// Distance from the point to the nearest point of the segment.
double DistanceToSegment(const Vector3& p, const Ray3& segment) {
    const Vector3 d = segment.end - segment.start;
    const double length2 = Dot(d, d);
    // A segment of no length takes t = 0 and so measures from its start. The clamp below keeps the
    // nearest point on the segment: from (0,0,0) to (10,0,0), the point (13,4,0) gives t = 1.3,
    // cut to 1, and a distance of 5.
    double t = length2 > 0.0 ? Dot(p - segment.start, d) / length2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    const double x = segment.start.x + t * d.x - p.x, y = segment.start.y + t * d.y - p.y,
                 z = segment.start.z + t * d.z - p.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Squared distance from the start to where the segment enters the sphere; -1 when it does not.
double EntryIntoSphere(const Ray3& segment, const Sphere& sphere) {
    const double r = sphere.radius;
    // A start inside the sphere counts as an entry at distance 0. Past this line the start is
    // outside, so the smaller root is the entry and a negative root means the sphere lies behind.
    if (Distance(segment.start, sphere.center) < r) return 0.0;
    const Vector3 d = segment.end - segment.start;
    const Vector3 m = segment.start - sphere.center;
    // Coefficients of a*t*t + 2*b*t + c = 0 with t running from 0 to 1 along the segment. From the
    // origin to (20,0,0) against a sphere of radius 0.5 at (5,0,0): a = 400, b = -100, c = 24.75,
    // the discriminant is 100, t = 0.225 and the result is 20.25, which is 4.5 squared.
    const double a = Dot(d, d), b = Dot(m, d), c = Dot(m, m) - r * r;
    const double disc = b * b - a * c;
    // A line that merely grazes the sphere has a zero discriminant and counts as a miss. The test
    // on a keeps a segment of no length from dividing by zero.
    if (disc <= 0.0 || a == 0.0) return -1.0;
    const double t = (-b - std::sqrt(disc)) / a;
    if (t < 0.0 || t > 1.0) return -1.0;
    return t * t * a;
}

// The same for a box with its own centre, unit axes and half extents (slab by slab).
double EntryIntoOrientedBox(const Ray3& segment, const Vector3& center, const Vector3 axes[3], const double half[3]) {
    const Vector3 d = segment.end - segment.start;
    // The part of the segment still inside every slab seen so far, as a range of t. It starts as
    // the whole segment, so an entry before the start or past the end cannot come out.
    double t0 = 0.0, t1 = 1.0;
    for (unsigned k = 0; k < 3; ++k) {
        const double p = Dot(segment.start - center, axes[k]);
        const double v = Dot(d, axes[k]);
        // The segment runs parallel to this pair of faces, so there is no crossing to compute:
        // either it lies between them and the slab sets no limit, or it misses the box.
        if (std::fabs(v) < 1e-12) {
            if (std::fabs(p) > half[k]) return -1.0;
            continue;
        }
        double ta = (-half[k] - p) / v, tb = (half[k] - p) / v;
        // A segment running against the axis meets the far face value first, so the two crossings
        // are put in order before they narrow the range.
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return -1.0;
    }
    // A start inside the box leaves t0 at 0 and gives 0. With the start 10 before the centre, a
    // segment of length 20 and a half extent of 2, t0 is 8 / 20 = 0.4 and the result is 0.16 * 400
    // = 64.
    return t0 * t0 * Dot(d, d);
}

// Scene fixture with builders for objects of known bounds, triangle meshes and random scenes, plus
// the reference selection that query results are compared with.
class SceneSpatialQueriesTest : public SceneTestFixture {
protected:
    void TearDown() override {
        // The map is keyed by the address of an attribute block. An entry left behind could match
        // a block that a later test happens to get at the same address, giving that shape a mesh
        // whose storage is gone.
        TestPickingMeshes().clear();
        SceneTestFixture::TearDown();
    }

    // A sensor object whose one box sensor spans half extents (1, 2, 2) around its position: its
    // bounding sphere has radius 3 exactly.
    Object* AddRadiusThreeObject(const Vector3& position) {
        Object* object = pScene->CreateObject(Object::kTypeSensor);
        AddBoxSensor(object, 0, Vector3(-1, -2, -2), Vector3(1, 2, 2));
        MoveTo(object, position);
        // The half diagonal is sqrt(1 + 4 + 4) = 3, which a float holds exactly. The touching
        // cases need this exact value, so it is checked here and not with a tolerance.
        EXPECT_EQ(object->GetBoundingSphere().radius, 3.0f);
        return object;
    }

    // A shape whose mesh is one triangle facing a segment that runs against the normal: the
    // triangle has its centre in the object's space and spans about size around it.
    Object* AddShapeFacing(const Vector3& position, const Vector3& center, const Vector3& normal, float size) {
        Object* object = AddObjectAt(Object::kTypeShape, position);
        GiveTriangle(object, center, normal, size);
        return object;
    }
    void GiveTriangle(Object* object, const Vector3& center, const Vector3& normal, float size) {
        const Vector3 n = normal.GetNormalized();
        // The helper axis must not be nearly parallel to n, or the cross product would shrink
        // towards zero and could not be normalised. A normal of (-1,0,0) therefore takes the y
        // axis.
        const Vector3 helper = std::fabs(n.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        const Vector3 u = helper.Cross(n).GetNormalized() * size;
        // n and u are perpendicular, so v comes out as long as u, which is size. The three corners
        // lie in the plane through the centre that is square to n.
        const Vector3 v = n.Cross(u);
        // (B - A) x (C - B) points along n.
        GiveMesh(object, {center - u - v, center + u - v, center + v});
    }
    // The object must have a shape block, whose address becomes the map key. The mesh holds raw
    // pointers, so the corners and the subset are put on the heap and kept by the fixture. A
    // second mesh for the same object replaces the first in the map.
    void GiveMesh(Object* object, std::vector<Vector3> corners) {
        auto stored = std::make_shared<std::vector<Vector3>>(std::move(corners));
        auto subset = std::make_shared<MeshRayPicking::Subset>();
        subset->pPositions = stored->data();
        subset->iVertexCount = static_cast<u32>(stored->size());
        MeshRayPicking::Mesh mesh;
        float reach = 0.0f;
        for (const Vector3& corner : *stored) reach = std::max(reach, corner.GetLength());
        // The sphere is centred on the object's origin, not on the triangle, and is one percent
        // larger than the farthest corner needs so that rounding leaves no corner outside. A
        // centred triangle of size 0.4 reaches 0.566 and gets a radius of about 0.571.
        mesh.oBoundingSphere = Sphere(Vector3(0, 0, 0), reach * 1.01f);
        mesh.pSubsets = subset.get();
        mesh.iSubsetCount = 1;
        // Growing these vectors moves the shared pointers but not what they point to, so the raw
        // pointers in earlier meshes stay valid.
        aMeshCorners.push_back(stored);
        aMeshSubsets.push_back(subset);
        TestPickingMeshes()[Shape(object)] = mesh;
    }
    static const ObjectShapeAttributes* Shape(const Object* object) {
        return static_cast<const ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
    }

    // The type selection worked out from the registry: single attribute bits in address order.
    std::vector<Object*> Selection(u32 type) const {
        std::vector<Object*> selected;
        for (u32 i = 0; i < pScene->GetObjectCount(); ++i) {
            Object* object = pScene->GetObjectAt(i);
            // Mask 0 takes the objects whose type is 0 and not everything. Other masks need one
            // bit in common, so an object with two attributes answers to either of them.
            const bool taken = type == Object::kTypeAll ? true
                               : type == 0              ? object->GetType() == 0
                                                        : (object->GetType() & type) != 0;
            if (taken) selected.push_back(object);
        }
        bool singleBit = false;
        // True when the mask is exactly one attribute bit. A combined mask such as 0x11 equals no
        // single bit and keeps the registry order, as do 0 and the mask for all types.
        for (u32 i = 0; i < Object::kAttributeCount; ++i) singleBit = singleBit || type == (1u << i);
        // std::less gives a total order over unrelated pointers, which the built-in comparison
        // does not promise.
        if (singleBit) std::sort(selected.begin(), selected.end(), std::less<Object*>());
        return selected;
    }
    // Checks what the query appended after the first entries against the selection filtered by
    // the verdict; objects on the boundary may be listed or not.
    void ExpectListed(const ObjectList& found, u32 first, u32 type, const std::function<Verdict(Object*)>& verdict,
                      const char* what) const {
        // Entries before first belong to the caller or to an earlier query and are left out of the
        // comparison.
        const std::vector<Object*> listed(found.begin() + first, found.end());
        std::vector<Object*> expected;
        for (Object* object : Selection(type)) {
            const Verdict v = verdict(object);
            // An undecided object is expected exactly when it was listed, so it cannot fail the
            // check either way. Order and duplicates still count: an object listed twice makes the
            // listed side longer than the expected one.
            if (v == kIn || (v == kEither && std::find(listed.begin(), listed.end(), object) != listed.end()))
                expected.push_back(object);
        }
        EXPECT_EQ(listed, expected) << what << " type " << std::hex << type;
    }

    // Objects of assorted types spread over a cube of side 24; sensor objects carry sensors of
    // random sizes, so their bounding spheres vary.
    void BuildRandomScene(RandomGeometry& random, u32 count) {
        // The plain sensor type stands twice in the table to make it more frequent. Three of the
        // eight entries carry a sensor block, and two combine attributes so that different masks
        // select the same object.
        const u32 types[] = {Object::kTypeDummy,
                             Object::kTypeCamera,
                             Object::kTypeLight,
                             Object::kTypeShape,
                             Object::kTypeSensor,
                             Object::kTypeSensor,
                             Object::kTypeCamera | Object::kTypeShape,
                             Object::kTypeShape | Object::kTypeSensor};
        for (u32 i = 0; i < count; ++i) {
            // The upper bound stays below 8, so cutting off the fraction gives an index from 0 to
            // 7.
            const u32 type = types[static_cast<u32>(random.Uniform(0.0f, 7.999f))];
            Object* object = pScene->CreateObject(type);
            object->GetTransform().SetRotation(random.Rotation(), kGlobalSpace);
            if (type & Object::kTypeSensor) {
                AddSphereSensor(object, 0, random.Vector(-1.0f, 1.0f), random.Uniform(0.2f, 4.0f));
                const Vector3 corner = random.Vector(-3.0f, 1.0f);
                // The added offset is positive on each axis, so the second corner is the maximum
                // and the box has a volume.
                AddBoxSensor(object, 0, corner, corner + random.Vector(0.1f, 3.0f));
            }
            MoveTo(object, random.Vector(-12.0f, 12.0f));
        }
    }

    // A segment from a random point towards a random object of the scene, ending somewhere
    // between well short of it and well past it.
    Ray3 AimedSegment(RandomGeometry& random, float spread) const {
        // The scene must hold at least one object. Taking 0.01 off the count keeps the index below
        // it: 120 objects give at most 119.
        const u32 index = static_cast<u32>(random.Uniform(0.0f, float(pScene->GetObjectCount()) - 0.01f));
        const Vector3 target = pScene->GetObjectAt(index)->GetBoundingSphere().center + random.Vector(-0.3f, 0.3f);
        const Vector3 start = random.Vector(-spread, spread);
        // A factor of 0.7 ends the segment 30 percent short of the target point, and 2 carries it
        // as far again beyond it, so both reaching and falling short occur.
        return Ray3(start, start + (target - start) * random.Uniform(0.7f, 2.0f));
    }

    // Covers both orders a selection can have, by address for single bits and by registry for the
    // rest, as well as the mask 0.
    static const u32 kMasks[];
    // Own the corners and subsets that the registered meshes point to. They are members, so they
    // last until after TearDown has emptied the map.
    std::vector<std::shared_ptr<std::vector<Vector3>>> aMeshCorners;
    std::vector<std::shared_ptr<MeshRayPicking::Subset>> aMeshSubsets;
};

// The random ray test picks a mask by trial % 8, so the table must keep eight entries or that
// number must change with it.
const u32 SceneSpatialQueriesTest::kMasks[] = {
    Object::kTypeAll, 0, Object::kTypeCamera, Object::kTypeShape, Object::kTypeSensor, 0x11, 0x30, 0x401};

// Runs plain type selection over a small known scene, first against the reference selection and
// then against orders written out by hand.
TEST_F(SceneSpatialQueriesTest, TypeSelectionDecidesWhichObjectsAndInWhatOrder) {
    std::vector<Object*> shapes;
    Object* camera = AddObjectAt(Object::kTypeCamera, Vector3(0, 0, 0));
    for (int i = 0; i < 6; ++i) shapes.push_back(AddObjectAt(Object::kTypeShape, Vector3(float(i), 0, 0)));
    Object* both = AddObjectAt(Object::kTypeCamera | Object::kTypeShape, Vector3(0, 1, 0));
    Object* dummy = AddObjectAt(Object::kTypeDummy, Vector3(0, 2, 0));
    AddObjectAt(Object::kTypeLight, Vector3(0, 3, 0));
    shapes.push_back(both);
    std::sort(shapes.begin(), shapes.end(), std::less<Object*>());

    for (u32 type : {0x7FFFFFFFu, 0u, 0x11u, 0x10u, 0x401u, 0x400u, 0x1u}) {
        ObjectList found;
        Object* before = dummy;
        // An entry already in the list shows that the query appends: it must still stand at index
        // 0 afterwards, and the results are compared from index 1.
        found.Add(before);
        const bool appended = pScene->SearchAllObjects(type, found);
        // The return value tells whether the type selected anything, not whether the list holds
        // something, which it does here from the start.
        EXPECT_EQ(appended, !Selection(type).empty()) << std::hex << type;
        EXPECT_EQ(found[0], before);
        ExpectListed(
            found, 1, type, [](Object*) { return kIn; }, "all");
    }

    ObjectList found;
    ASSERT_TRUE(pScene->SearchAllObjects(0x10, found));
    // Seven shapes: the six plain ones and the object that is also a camera, sorted by address
    // because the mask is a single bit.
    EXPECT_EQ(std::vector<Object*>(found.begin(), found.end()), shapes);
    found.RemoveAll(true);
    ASSERT_TRUE(pScene->SearchAllObjects(0x11, found));
    // The camera, six plain shapes and the combined object, in order of creation since 0x11 has
    // two bits. The dummy and the light share no bit with the mask.
    ASSERT_EQ(found.GetCount(), 8u);
    EXPECT_EQ(found[0], camera);
    EXPECT_EQ(found[7], both);
}

// Pins what a caller sees in an empty scene. LaunchRay leaves its outputs as they were, while the
// sensor query resets them.
TEST_F(SceneSpatialQueriesTest, EmptySceneFindsNothingAndLeavesOutputs) {
    ObjectList found;
    // The null entry shows that a query finding nothing neither clears the list nor adds to it:
    // the count is still 1 after all the masks.
    found.Add(nullptr);
    Frustum frustum;
    for (u32 type : kMasks) {
        EXPECT_FALSE(pScene->SearchAllObjects(type, found));
        EXPECT_FALSE(pScene->SearchAllObjectsInFrustum(type, frustum, found));
        EXPECT_FALSE(pScene->SearchCollidingObjects(type, Sphere(Vector3(0, 0, 0), 100.0f), found));
        EXPECT_FALSE(pScene->SearchCollidingObjects(type, Ray3(Vector3(-9, 0, 0), Vector3(9, 0, 0)), found));
        // A marker address that is never dereferenced. It differs from null, so an untouched
        // output can be told from one that was reset.
        Object* hit = reinterpret_cast<Object*>(&found);
        Vector3 point(7, 7, 7), normal(8, 8, 8);
        EXPECT_FALSE(pScene->LaunchRay(type, Ray3(Vector3(-9, 0, 0), Vector3(9, 0, 0)), hit, &point, &normal));
        EXPECT_EQ(hit, reinterpret_cast<Object*>(&found));
        EXPECT_EQ(point, Vector3(7, 7, 7));
        EXPECT_EQ(normal, Vector3(8, 8, 8));
    }
    EXPECT_EQ(found.GetCount(), 1u);

    Object* hit = reinterpret_cast<Object*>(&found);
    float distance = 1.0f;
    u8 id = 9;
    EXPECT_FALSE(pScene->GetFirstHitSensorObject(Ray3(Vector3(-9, 0, 0), Vector3(9, 0, 0)), hit, distance, id));
    // Unlike LaunchRay, a miss here overwrites the outputs with null, FLT_MAX and 0, so callers
    // cannot keep an earlier hit in the same variables.
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(distance, FLT_MAX);
    EXPECT_EQ(id, 0);
}

// Overlap is strict. The centres of a and touching are 6 apart, the sum of their radii, and do not
// collide; those of a and overlapping are 5.5 apart and do.
TEST_F(SceneSpatialQueriesTest, TouchingSpheresDoNotCollide) {
    Object* a = AddRadiusThreeObject(Vector3(0, 0, 0));
    Object* touching = AddRadiusThreeObject(Vector3(6, 0, 0));
    Object* overlapping = AddRadiusThreeObject(Vector3(0, -5.5f, 0));

    ObjectList found;
    ASSERT_TRUE(pScene->SearchCollidingObjects(Object::kTypeAll, *a, found));
    // The object itself is part of the result.
    EXPECT_EQ(std::vector<Object*>(found.begin(), found.end()), (std::vector<Object*>{a, overlapping}));
    found.RemoveAll(true);
    ASSERT_TRUE(pScene->SearchCollidingObjects(Object::kTypeAll, *touching, found));
    EXPECT_EQ(std::vector<Object*>(found.begin(), found.end()), std::vector<Object*>{touching});
    found.RemoveAll(true);
    // The objects in this scene are sensors, so a shape mask leaves none to test, not even the
    // object passed in. The list stays empty for the checks that follow.
    EXPECT_FALSE(pScene->SearchCollidingObjects(Object::kTypeShape, *a, found));

    // A given sphere whose radius reaches exactly to the object's sphere, then one just nearer.
    EXPECT_FALSE(pScene->SearchCollidingObjects(Object::kTypeAll, Sphere(Vector3(0, 0, -4.0f), 1.0f), found));
    // The nearest float below 4 puts the centres just under the radius sum of 3 + 1, the smallest
    // step that turns touching into overlap.
    EXPECT_TRUE(pScene->SearchCollidingObjects(Object::kTypeAll,
                                               Sphere(Vector3(0, 0, -std::nextafter(4.0f, 0.0f)), 1.0f), found));
    EXPECT_EQ(std::vector<Object*>(found.begin(), found.end()), std::vector<Object*>{a});
}

TEST_F(SceneSpatialQueriesTest, FrustumRejectsBySphereThenByBox) {
    // Inside is x > 0, within 100 of the origin on every other side.
    Frustum frustum;
    // The normals point inwards, so a point is inside when its signed distance is positive for all
    // six planes. This first plane gives the distance x, and the second gives 100 - x.
    frustum.SetPlane(0, Plane(1, 0, 0, 0));
    frustum.SetPlane(1, Plane(-1, 0, 0, 100));
    frustum.SetPlane(2, Plane(0, 1, 0, 100));
    frustum.SetPlane(3, Plane(0, -1, 0, 100));
    frustum.SetPlane(4, Plane(0, 0, 1, 100));
    frustum.SetPlane(5, Plane(0, 0, -1, 100));
    // The objects' boxes reach 1 along x and their spheres 3.
    const struct {
        float fX;
        bool bListed;
    } cases[] = {
        {-3.0f, false},  // the sphere touches the plane from outside
        {-2.5f, false},  // the sphere crosses the plane, the box lies wholly behind it
        {-1.0f, false},  // the box touches the plane from outside
        {-0.5f, true},   // the box crosses the plane
        {50.0f, true},   // wholly inside
    };
    // Each case starts from an emptied scene, so the count says directly whether its one object
    // was listed. At x = -2.5 the centre is above -3 and passes the sphere test, but the box spans
    // -3.5 to -1.5 and fails. At -0.5 the box reaches 0.5 and is kept.
    for (const auto& c : cases) {
        pScene->RemoveAllObjects();
        Object* object = AddRadiusThreeObject(Vector3(c.fX, 0, 0));
        ObjectList found;
        // True even for the cases that list nothing: the frustum query reports that objects of the
        // type existed to be considered, so the count is what tells whether something is visible.
        EXPECT_TRUE(pScene->SearchAllObjectsInFrustum(Object::kTypeAll, frustum, found)) << c.fX;
        EXPECT_EQ(found.GetCount() == 1 && found[0] == object, c.bListed) << c.fX;
        EXPECT_EQ(found.GetCount(), c.bListed ? 1u : 0u) << c.fX;
    }
}

TEST_F(SceneSpatialQueriesTest, FrustumWithEverythingBehindTheCameraConsidersButListsNothing) {
    Matrix44 projection;
    projection.CreatePersp(0.6f, 0.6f, 0.5f, 100.0f, false);
    Frustum frustum;
    frustum.Setup(projection);
    // Taking the viewing direction from the near plane's inward normal spares the test from
    // assuming which way along z the projection looks.
    const Vector3 forward = frustum.GetPlane(Frustum::kPlaneNear).GetNormal();
    // Five shapes at distances 3 to 15 behind the camera, so a shape query has candidates but
    // nothing to list.
    for (int i = 1; i <= 5; ++i) AddObjectAt(Object::kTypeShape, forward * (-3.0f * float(i)));
    Object* ahead = AddObjectAt(Object::kTypeCamera, forward * 10.0f);

    ObjectList found;
    EXPECT_TRUE(pScene->SearchAllObjectsInFrustum(Object::kTypeShape, frustum, found));
    EXPECT_EQ(found.GetCount(), 0u);
    EXPECT_TRUE(pScene->SearchAllObjectsInFrustum(Object::kTypeAll, frustum, found));
    EXPECT_EQ(std::vector<Object*>(found.begin(), found.end()), std::vector<Object*>{ahead});
    // The scene has no light, so nothing is considered and the result is false, in contrast to the
    // shape query above.
    EXPECT_FALSE(pScene->SearchAllObjectsInFrustum(Object::kTypeLight, frustum, found));
}

// Compares the sphere, object, segment and frustum queries with brute force for each mask. The
// seeds are fixed, so a failing scene can be built again.
TEST_F(SceneSpatialQueriesTest, RandomScenesAgreeWithBruteForce) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        RandomGeometry random(seed);
        pScene->RemoveAllObjects();
        BuildRandomScene(random, 120);
        for (int trial = 0; trial < 12; ++trial) {
            const Sphere sphere(random.Vector(-20.0f, 20.0f), random.Uniform(0.5f, 12.0f));
            const Ray3 segment = AimedSegment(random, 25.0f);
            Object* probe = pScene->GetObjectAt(static_cast<u32>(random.Uniform(0.0f, 119.99f)));
            Frustum frustum;
            for (unsigned p = 0; p < Frustum::kPlaneCount; ++p) {
                Vector3 n;
                // Very short vectors are drawn again, since normalising one close to zero would
                // magnify rounding or divide by zero.
                do {
                    n = random.Vector(-1.0f, 1.0f);
                } while (n.GetSqrLength() < 0.05f);
                n = n.GetNormalized();
                // A positive offset puts the origin on the inner side of each plane. The random
                // directions need not form a camera's frustum: the query is tested as six
                // independent half spaces.
                frustum.SetPlane(p, Plane(n.x, n.y, n.z, random.Uniform(2.0f, 18.0f)));
            }

            for (u32 type : kMasks) {
                ObjectList found;
                const bool bySphere = pScene->SearchCollidingObjects(type, sphere, found);
                EXPECT_EQ(bySphere, found.GetCount() != 0);
                ExpectListed(
                    found, 0, type, [&](Object* o) { return Overlap(o->GetBoundingSphere(), sphere); }, "sphere");

                // The list is kept on purpose. The object query must append behind the sphere
                // results, and its return value must speak for its own additions and not for the
                // earlier entries.
                const u32 afterSphere = found.GetCount();
                const bool byObject = pScene->SearchCollidingObjects(type, *probe, found);
                EXPECT_EQ(byObject, found.GetCount() != afterSphere);
                ExpectListed(
                    found, afterSphere, type,
                    [&](Object* o) {
                        // The probe is expected in its own result, so it is counted in without a
                        // comparison.
                        return o == probe ? kIn : Overlap(o->GetBoundingSphere(), probe->GetBoundingSphere());
                    },
                    "object");

                found.RemoveAll(true);
                const bool bySegment = pScene->SearchCollidingObjects(type, segment, found);
                EXPECT_EQ(bySegment, found.GetCount() != 0);
                ExpectListed(
                    found, 0, type,
                    [&](Object* o) {
                        const Sphere& s = o->GetBoundingSphere();
                        // A segment meets a sphere when its nearest point to the centre is closer
                        // than the radius, so an end inside the sphere counts as well as a passage
                        // through it.
                        return Compare(DistanceToSegment(s.center, segment), s.radius);
                    },
                    "segment");

                found.RemoveAll(true);
                EXPECT_EQ(pScene->SearchAllObjectsInFrustum(type, frustum, found), !Selection(type).empty());
                ExpectListed(
                    found, 0, type,
                    [&](Object* o) {
                        const Sphere& s = o->GetBoundingSphere();
                        const Box& box = o->GetBoundingBox();
                        Verdict verdict = kIn;
                        for (unsigned p = 0; p < Frustum::kPlaneCount; ++p) {
                            const Plane& plane = frustum.GetPlane(p);
                            // The highest signed distance among the eight corners. If even this
                            // one is not above 0, the whole box lies behind the plane.
                            double farthest = -DBL_MAX;
                            for (unsigned c = 0; c < 8; ++c)
                                farthest = std::max(farthest, PlaneDistance(plane, box.GetCorner(c)));
                            // Kept when the sphere's centre is above -r and a corner above 0.
                            const Verdict bySphereSide = Compare(-PlaneDistance(plane, s.center), s.radius);
                            // Compare asks for a value below its limit, so the signed distances
                            // are negated: -farthest below 0 means that the farthest corner is
                            // above 0.
                            const Verdict byBoxSide = Compare(-farthest, 0.0);
                            // One plane that clearly rejects settles the matter, even when an
                            // earlier plane was undecided. The undecided verdict therefore waits
                            // until all the planes have been seen.
                            if (bySphereSide == kOut || byBoxSide == kOut) return kOut;
                            if (bySphereSide == kEither || byBoxSide == kEither) verdict = kEither;
                        }
                        return verdict;
                    },
                    "frustum");
            }
        }
    }
}

TEST_F(SceneSpatialQueriesTest, LaunchRayTakesNoHitAtTheEndPoint) {
    // A triangle in the plane z = 0 facing the segments, which run along +z.
    Object* shape = AddShapeFacing(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, -1), 0.4f);
    // The plane lies at z = 0. Ending on it or 0.001 short is a miss, and ending 0.001 beyond is a
    // hit, so the segment's end itself is excluded.
    const struct {
        float fEndZ;
        bool bHit;
    } cases[] = {{0.0f, false}, {-0.001f, false}, {0.001f, true}, {1.0f, true}};
    for (const auto& c : cases) {
        Object* hit = nullptr;
        Vector3 point(7, 7, 7), normal(8, 8, 8);
        const Ray3 segment(Vector3(0.1f, 0.05f, -5.0f), Vector3(0.1f, 0.05f, c.fEndZ));
        EXPECT_EQ(QueriesAccess::LaunchRay(*pScene, Object::kTypeAll, segment, hit, &point, &normal), c.bHit)
            << c.fEndZ;
        if (!c.bHit) {
            // On a miss the hit, the point and the normal keep the values they had before the
            // call.
            EXPECT_EQ(hit, nullptr);
            EXPECT_EQ(point, Vector3(7, 7, 7));
            EXPECT_EQ(normal, Vector3(8, 8, 8));
            continue;
        }
        EXPECT_EQ(hit, shape);
        EXPECT_TRUE(VectorsNear(point, Vector3(0.1f, 0.05f, 0.0f), 1e-5f));
        // The expected normal is (0, 1, 0) although the triangle faces along -z. The mesh given to
        // the shape sets positions and a vertex count but no normals.
        EXPECT_EQ(normal, Vector3(0, 1, 0));
    }
}

// Covers how one hit is chosen from several candidates: things that are not shapes, turned away or
// without a mesh are passed over, the nearest remaining shape wins, and a tie goes to the one that
// comes first in the selection's order.
TEST_F(SceneSpatialQueriesTest, LaunchRayTakesTheNearestShapeAndTheEarlierOnEqualDistances) {
    const Vector3 facing(-1, 0, 0);
    // Nearer to the start than any of the shapes, so it would win if candidates were not
    // restricted to shapes.
    Object* dummyInFront = AddObjectAt(Object::kTypeDummy, Vector3(-4, 0, 0));
    Object* far = AddShapeFacing(Vector3(4, 0, 0), Vector3(0, 0, 0), facing, 0.4f);
    Object* nearA = AddShapeFacing(Vector3(1, 0, 0), Vector3(0, 0, 0), facing, 0.4f);
    Object* nearB = AddShapeFacing(Vector3(1, 0, 0), Vector3(0, 0, 0), facing, 0.4f);
    // A shape the segment's bounding test takes but whose triangle faces away: culled.
    AddShapeFacing(Vector3(-2, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0), 0.4f);
    // A shape without a mesh.
    AddObjectAt(Object::kTypeShape, Vector3(-1, 0, 0));

    const Ray3 segment(Vector3(-10, 0.05f, 0.02f), Vector3(10, 0.05f, 0.02f));
    Object* hit = nullptr;
    Vector3 point, normal;
    ASSERT_TRUE(QueriesAccess::LaunchRay(*pScene, Object::kTypeAll, segment, hit, &point, &normal));
    // nearA and nearB coincide. The mask for all types walks the registry in order of creation, so
    // nearA comes first and an equal distance does not replace it.
    EXPECT_EQ(hit, nearA);
    EXPECT_TRUE(VectorsNear(point, Vector3(1.0f, 0.05f, 0.02f), 1e-4f));
    EXPECT_EQ(normal, Vector3(0, 1, 0));
    // The scratch list keeps the candidates: every object the segment's sphere test found.
    ObjectList candidates;
    pScene->SearchCollidingObjects(Object::kTypeAll, segment, candidates);
    const ObjectList& scratch = QueriesAccess::Scratch(*pScene);
    EXPECT_EQ(std::vector<Object*>(scratch.begin(), scratch.end()),
              std::vector<Object*>(candidates.begin(), candidates.end()));
    // The dummy, far, nearA, nearB, the shape turned away and the one without a mesh: the scratch
    // list holds what the bounding test took, before meshes are looked at.
    EXPECT_EQ(scratch.GetCount(), 6u);
    EXPECT_EQ(scratch[0], dummyInFront);

    // With the shapes' set the order is by address.
    ASSERT_TRUE(QueriesAccess::LaunchRay(*pScene, Object::kTypeShape, segment, hit, nullptr, nullptr));
    // A single-bit mask sorts by address, so the winner of the same tie is now the lower address,
    // whichever of the two was created first.
    EXPECT_EQ(hit, std::min(nearA, nearB, std::less<Object*>()));
    // Cut short of the near pair, only the far side's shapes are left: none faces the segment.
    EXPECT_FALSE(QueriesAccess::LaunchRay(*pScene, Object::kTypeAll, Ray3(Vector3(-10, 0, 0), Vector3(0, 0, 0)), hit,
                                          nullptr, nullptr));
    // Started past the near pair, the far shape.
    ASSERT_TRUE(QueriesAccess::LaunchRay(*pScene, Object::kTypeShape, Ray3(Vector3(2, 0, 0), Vector3(10, 0, 0)), hit,
                                         nullptr, nullptr));
    EXPECT_EQ(hit, far);
}

// Calls the scene's public query and not the access struct, so no test mesh takes part. The shape
// is a candidate but has no mesh to hit.
TEST_F(SceneSpatialQueriesTest, LaunchRayWithoutMeshInstancesFindsNoShape) {
    AddObjectAt(Object::kTypeShape, Vector3(0, 0, 0));
    AddObjectAt(Object::kTypeDummy, Vector3(0, 0, 2));
    Object* hit = nullptr;
    Vector3 point(7, 7, 7);
    EXPECT_FALSE(
        pScene->LaunchRay(Object::kTypeAll, Ray3(Vector3(0, 0, -10), Vector3(0, 0, 10)), hit, &point, nullptr));
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(point, Vector3(7, 7, 7));
    // Both objects passed the bounding test and stay in the scratch list, although the ray cast
    // itself found nothing.
    EXPECT_EQ(QueriesAccess::Scratch(*pScene).GetCount(), 2u);
    // A segment that touches nothing empties the list.
    EXPECT_FALSE(
        pScene->LaunchRay(Object::kTypeAll, Ray3(Vector3(50, 0, 0), Vector3(60, 0, 0)), hit, nullptr, nullptr));
    EXPECT_EQ(QueriesAccess::Scratch(*pScene).GetCount(), 0u);
}

// The reference uses the engine's own triangle test on every selected shape. What is compared is
// therefore the candidate search, the choice of the nearest hit and the order on ties, not the
// triangle test itself.
TEST_F(SceneSpatialQueriesTest, LaunchRayAgreesWithBruteForceOverRandomShapes) {
    RandomGeometry random(11);
    for (int i = 0; i < 40; ++i) AddObjectAt(Object::kTypeDummy, random.Vector(-4.0f, 4.0f));
    for (int i = 0; i < 160; ++i) {
        // Every fourth shape is also a camera, so the camera mask and the combined masks have
        // meshes to hit too.
        const u32 type = i % 4 == 0 ? Object::kTypeShape | Object::kTypeCamera : Object::kTypeShape;
        Object* object = pScene->CreateObject(type);
        object->GetTransform().SetRotation(random.Rotation(), kGlobalSpace);
        MoveTo(object, random.Vector(-4.0f, 4.0f));
        // Corners within 0.78 of the object's position: inside its bounding sphere.
        GiveMesh(object, {random.Vector(-0.45f, 0.45f), random.Vector(-0.45f, 0.45f), random.Vector(-0.45f, 0.45f)});
    }
    u32 hits = 0;
    for (int trial = 0; trial < 800; ++trial) {
        const Ray3 segment = AimedSegment(random, 6.0f);
        const u32 type = kMasks[trial % 8];
        Object* expected = nullptr;
        // Distances are squared, and the search starts from the squared length of the segment.
        // With the strict comparison below, a hit at or beyond the end is never taken.
        float best = (segment.end - segment.start).GetSqrLength();
        for (Object* object : Selection(type)) {
            const auto mesh = TestPickingMeshes().find(Shape(object));
            // Objects without a registered mesh, such as the dummies, cannot be hit and are
            // skipped.
            if (mesh == TestPickingMeshes().end()) continue;
            u32 subset;
            float distance;
            // The distance is read only after the test reports a hit. The strict comparison keeps
            // the earlier object on a tie, which is why the loop must walk the objects in
            // selection order.
            if (Shape(object)->SearchNearestIntersectingMeshSubset(mesh->second, segment, subset, &distance, nullptr) &&
                distance < best) {
                expected = object;
                best = distance;
            }
        }
        Object* hit = nullptr;
        Vector3 point(7, 7, 7);
        EXPECT_EQ(QueriesAccess::LaunchRay(*pScene, type, segment, hit, &point, nullptr), expected != nullptr) << trial;
        EXPECT_EQ(hit, expected) << trial;
        if (!expected) continue;
        ++hits;
        // best is a squared distance, so its root is the length to walk from the start along the
        // unit direction.
        EXPECT_TRUE(
            VectorsNear(point, segment.start + (segment.end - segment.start).GetNormalized() * std::sqrt(best), 1e-4f));
    }
    // Without a minimum of hits the test could pass on agreement about misses alone.
    EXPECT_GT(hits, 40u);
}

// Adds a row of sensors with known IDs to the scene helpers, for the queries that return the
// nearest collision sensor on a segment.
class SceneSensorQueriesTest : public SceneSpatialQueriesTest {
protected:
    // Sensors with IDs 1, 3 and 5 along +x at x = 2, 5 and 8, each a sphere of radius 0.5.
    void AddSensorRow() {
        const u8 ids[] = {1, 3, 5};
        for (int i = 0; i < 3; ++i) {
            Object* object = pScene->CreateObject(Object::kTypeSensor);
            AddSphereSensor(object, ids[i], Vector3(0, 0, 0), 0.5f);
            MoveTo(object, Vector3(2.0f + 3.0f * i, 0, 0));
            aRow.push_back(object);
        }
    }
    std::vector<Object*> aRow;
};

TEST_F(SceneSensorQueriesTest, TheThreeQueriesFilterByID) {
    AddSensorRow();
    const Ray3 segment(Vector3(0, 0, 0), Vector3(20, 0, 0));
    const struct {
        int iQuery;  // 0 any, 1 with ID, 2 with ID in range
        u8 iLowest, iHighest;
        // The IDs in the row are 1, 3 and 5. The range 2 to 5 skips the first sensor and gives
        // index 1, 4 to 9 gives index 2, and the reversed range 5 to 2 matches nothing.
        int iExpected;  // index in the row; -1 none
    } cases[] = {
        {0, 0, 0, 0},  {1, 3, 3, 1},  {2, 3, 3, 1},  {2, 2, 5, 1},   {2, 4, 9, 2},
        {1, 7, 7, -1}, {2, 5, 2, -1}, {1, 0, 0, -1}, {2, 0, 255, 0},
    };
    for (const auto& c : cases) {
        // The outputs start with values no result has, so the checks can tell an overwritten
        // output from an untouched one. The address is compared but never dereferenced.
        Object* hit = reinterpret_cast<Object*>(this);
        float distance = -1.0f;
        u8 id = 99;
        bool found = false;
        if (c.iQuery == 0) found = pScene->GetFirstHitSensorObject(segment, hit, distance, id);
        if (c.iQuery == 1) found = pScene->GetFirstHitSensorObjectWithID(segment, hit, distance, c.iLowest);
        if (c.iQuery == 2)
            found = pScene->GetFirstHitSensorObjectWithIDInRange(segment, hit, distance, id, c.iLowest, c.iHighest);
        // The row's index in the table, printed with a failure to show which case it was.
        const int line = int(&c - cases);
        EXPECT_EQ(found, c.iExpected >= 0) << line;
        if (c.iExpected < 0) {
            EXPECT_EQ(hit, nullptr) << line;
            EXPECT_EQ(distance, FLT_MAX) << line;
            // The query for one ID has no ID output, so the variable keeps its 99. The other two
            // reset it to 0 on a miss.
            EXPECT_EQ(id, c.iQuery == 1 ? 99 : 0) << line;
            continue;
        }
        EXPECT_EQ(hit, aRow[c.iExpected]) << line;
        // The centre lies at 2 + 3 * index and the radius is 0.5. Index 1 is entered at 4.5, and
        // the query reports the square, 20.25.
        const float entry = 1.5f + 3.0f * c.iExpected;
        EXPECT_NEAR(distance, entry * entry, 1e-3f) << line;
        const u8 ids[] = {1, 3, 5};
        EXPECT_EQ(id, c.iQuery == 1 ? 99 : ids[c.iExpected]) << line;
    }
}

TEST_F(SceneSensorQueriesTest, InactiveObjectsSensorsAndOtherKindsAreNeverHit) {
    AddSensorRow();
    const Ray3 segment(Vector3(0, 0, 0), Vector3(20, 0, 0));
    // Each sensor of the row is disabled in a different way: the first through its object's state,
    // the second through its own flag, the third by being of another kind. A hit would show which
    // of the checks is not made.
    aRow[0]->SetState(aRow[0]->GetState() & ~Object::kStateActive);
    Sensors(aRow[1])->SetSensorActiveAt(0, false);
    Sensors(aRow[2])->SetSensorTypeAt(0, static_cast<ObjectSensorType>(1));
    Object* hit = nullptr;
    float distance;
    u8 id;
    EXPECT_FALSE(pScene->GetFirstHitSensorObject(segment, hit, distance, id));

    // Restoring the kind of the last sensor makes it the first hit, past the two nearer ones that
    // are still disabled.
    Sensors(aRow[2])->SetSensorTypeAt(0, kObjectSensorTypeCollision);
    ASSERT_TRUE(pScene->GetFirstHitSensorObject(segment, hit, distance, id));
    EXPECT_EQ(hit, aRow[2]);
    EXPECT_EQ(id, 5);
    // A sensor object that is not a sphere or a box sensor is passed over; a segment ending short
    // of the sensor misses it.
    Sensors(aRow[2])->SetSensorShapeTypeAt(0, static_cast<ObjectSensorShapeType>(3));
    EXPECT_FALSE(pScene->GetFirstHitSensorObject(segment, hit, distance, id));
    // The shape type is put back first, so the miss that follows comes from the length alone: the
    // sphere begins at x = 7.5 and the segment ends at 7.4.
    Sensors(aRow[2])->SetSensorShapeTypeAt(0, kObjectSensorShapeTypeSphere);
    EXPECT_FALSE(pScene->GetFirstHitSensorObject(Ray3(Vector3(0, 0, 0), Vector3(7.4f, 0, 0)), hit, distance, id));
}

TEST_F(SceneSensorQueriesTest, SegmentStartingInsideTheBoundingSphereStillTestsTheSensors) {
    // Two small spheres far apart: the object's bounding sphere holds the origin between them.
    Object* object = pScene->CreateObject(Object::kTypeSensor);
    AddSphereSensor(object, 4, Vector3(-5, 0, 0), 0.5f);
    AddSphereSensor(object, 6, Vector3(5, 0, 0), 0.5f);
    MoveTo(object, Vector3(0, 0, 0));
    Object* hit = nullptr;
    float distance;
    u8 id;
    ASSERT_TRUE(pScene->GetFirstHitSensorObject(Ray3(Vector3(0, 0, 0), Vector3(10, 0, 0)), hit, distance, id));
    EXPECT_EQ(hit, object);
    // The sensor with ID 4 lies behind the start. The one with ID 6 is entered at x = 4.5.
    EXPECT_EQ(id, 6);
    EXPECT_NEAR(distance, 4.5f * 4.5f, 1e-3f);
    // Along y the segment starts inside the object's bounding sphere but passes neither sensor, so
    // being inside that sphere is not a hit by itself.
    EXPECT_FALSE(pScene->GetFirstHitSensorObject(Ray3(Vector3(0, 0, 0), Vector3(0, 10, 0)), hit, distance, id));
}

TEST_F(SceneSensorQueriesTest, StaleBoundingVolumesAreRefreshedFirst) {
    Object* object = pScene->CreateObject(Object::kTypeSensor);
    AddSphereSensor(object, 2, Vector3(0, 0, 0), 0.5f);
    MoveTo(object, Vector3(0, 0, 0));
    // The sensor moves far away; the object's bounding sphere still sits at the origin.
    Sensors(object)->SetSensorLocalSphereAt(0, Sphere(Vector3(50, 0, 0), 0.5f));
    // The rest of the test depends on this state: the volumes must be known to be out of date and
    // not yet recomputed.
    ASSERT_TRUE(object->GetState() & Object::kStateBoundingVolumesOutOfDate);
    const Ray3 segment(Vector3(50, -10, 0), Vector3(50, 10, 0));
    ObjectList found;
    // The collision query works with the volumes as they stand and misses the moved sensor. It
    // must run before the sensor query, which brings them up to date.
    EXPECT_FALSE(pScene->SearchCollidingObjects(Object::kTypeAll, segment, found));

    Object* hit = nullptr;
    float distance;
    u8 id;
    ASSERT_TRUE(pScene->GetFirstHitSensorObject(segment, hit, distance, id));
    EXPECT_EQ(hit, object);
    // The sphere of radius 0.5 is entered at y = -0.5, which is 9.5 from the start at y = -10.
    EXPECT_NEAR(distance, 9.5f * 9.5f, 1e-3f);
    EXPECT_FALSE(object->GetState() & Object::kStateBoundingVolumesOutOfDate);
    EXPECT_TRUE(VectorsNear(object->GetBoundingSphere().center, Vector3(50, 0, 0), 1e-5f));
}

TEST_F(SceneSensorQueriesTest, BoxSensorsAreCastInTheObjectsFrame) {
    // Scaled twice along its x axis, then turned a quarter about y: the box reaches 2 along z.
    Object* object = pScene->CreateObject(Object::kTypeSensor);
    AddBoxSensor(object, 8, Vector3(-1, -1, -1), Vector3(1, 1, 1));
    object->GetTransform().SetScale(Vector3(2, 1, 1));
    object->GetTransform().SetRotation(Quaternion().SetAxisAngle(Vector3(0, 1, 0), 1.5707963f), kGlobalSpace);
    MoveTo(object, Vector3(3, 0, 0));
    Object* hit = nullptr;
    float distance;
    u8 id;
    ASSERT_TRUE(pScene->GetFirstHitSensorObject(Ray3(Vector3(3, 0, -10), Vector3(3, 0, 10)), hit, distance, id));
    EXPECT_EQ(id, 8);
    // The scaled x extent of 2 now lies along z, so the near face is at z = -2, 8 from the start
    // at z = -10.
    EXPECT_NEAR(distance, 8.0f * 8.0f, 1e-3f);
    ASSERT_TRUE(pScene->GetFirstHitSensorObject(Ray3(Vector3(-10, 0, 0), Vector3(10, 0, 0)), hit, distance, id));
    // Along x the box has the unscaled half extent 1 around x = 3. Its near face is at x = 2, 12
    // from the start at x = -10.
    EXPECT_NEAR(distance, 12.0f * 12.0f, 1e-3f);
    // Beyond the unit half width in y, the box is missed.
    EXPECT_FALSE(pScene->GetFirstHitSensorObject(Ray3(Vector3(3, 1.2f, -10), Vector3(3, 1.2f, 10)), hit, distance, id));
}

// Compares the query by ID range with the entry points of all eligible sensors, over scaled,
// rotated and partly disabled ones.
TEST_F(SceneSensorQueriesTest, RandomSensorsAgreeWithBruteForce) {
    RandomGeometry random(5);
    struct Candidate {
        Object* pObject;
        u32 iIndex;
    };
    std::vector<Candidate> sensors;
    for (int i = 0; i < 50; ++i) {
        const u32 type = i % 5 == 0 ? Object::kTypeSensor | Object::kTypeShape : Object::kTypeSensor;
        Object* object = pScene->CreateObject(type);
        if (i % 6 == 0) object->SetState(object->GetState() & ~Object::kStateActive);
        object->GetTransform().SetRotation(random.Rotation(), kGlobalSpace);
        object->GetTransform().SetScale(random.Vector(0.5f, 2.0f));
        const int count = 1 + i % 3;
        for (int s = 0; s < count; ++s) {
            const u8 id = static_cast<u8>(random.Uniform(0.0f, 6.99f));
            u32 index;
            if (random.Uniform(0.0f, 1.0f) < 0.5f) {
                // The radius is drawn before the centre, in that order with every compiler.
                const float radius = random.Uniform(0.3f, 1.5f);
                index = AddSphereSensor(object, id, random.Vector(-1.5f, 1.5f), radius);
            } else {
                const Vector3 corner = random.Vector(-2.0f, 1.0f);
                index = AddBoxSensor(object, id, corner, corner + random.Vector(0.2f, 2.0f));
            }
            if (random.Uniform(0.0f, 1.0f) < 0.15f) Sensors(object)->SetSensorActiveAt(index, false);
            if (random.Uniform(0.0f, 1.0f) < 0.1f)
                Sensors(object)->SetSensorTypeAt(index, static_cast<ObjectSensorType>(1));
            // Disabled sensors are recorded too. The loop over the candidates filters them later
            // by the same states the query has to respect.
            sensors.push_back({object, index});
        }
        MoveTo(object, random.Vector(-10.0f, 10.0f));
    }

    // Squared distance of the sensor's entry point, worked out from its world shape; -1 on a miss.
    const auto entryOf = [](const Candidate& c, const Ray3& segment) {
        const ObjectSensorAttributes* block = Sensors(c.pObject);
        if (block->GetSensorAt(c.iIndex).eShapeType == kObjectSensorShapeTypeSphere)
            return EntryIntoSphere(segment, block->GetSensorSphereAt(c.iIndex));
        const Transform& transform = c.pObject->GetTransform();
        const Quaternion rotation = transform.ComputeGlobalRotation();
        // The box already includes the object's scale, so only rotation and translation are left
        // to apply, and the axes can stay unit vectors as the slab test needs.
        const Box box = block->GetSensorLocalBoxScaledAt(c.iIndex);
        const Vector3 center =
            Transform::RotateVector(rotation, box.GetCenter()) + transform.ComputeGlobalTranslation();
        const Vector3 axes[3] = {Transform::RotateVector(rotation, Vector3(1, 0, 0)),
                                 Transform::RotateVector(rotation, Vector3(0, 1, 0)),
                                 Transform::RotateVector(rotation, Vector3(0, 0, 1))};
        const double half[3] = {std::fabs(box.max.x - box.min.x) * 0.5, std::fabs(box.max.y - box.min.y) * 0.5,
                                std::fabs(box.max.z - box.min.z) * 0.5};
        return EntryIntoOrientedBox(segment, center, axes, half);
    };

    u32 hits = 0;
    for (int trial = 0; trial < 300; ++trial) {
        // The end is drawn before the start, in that order whatever the compiler's order of
        // evaluating arguments: the scene and its segments are the same with every compiler.
        const auto freeSegment = [&random]() {
            const Vector3 end = random.Vector(-14.0f, 14.0f);
            const Vector3 start = random.Vector(-14.0f, 14.0f);
            return Ray3(start, end);
        };
        const Ray3 segment = trial % 4 == 0 ? freeSegment() : AimedSegment(random, 14.0f);
        // The two bounds are drawn independently, so the lowest may exceed the highest. No ID then
        // qualifies and the query must report a miss.
        const u8 lowest = static_cast<u8>(random.Uniform(0.0f, 6.99f));
        const u8 highest = trial % 3 == 0 ? 255 : static_cast<u8>(random.Uniform(0.0f, 6.99f));
        double best = -1.0;
        std::vector<std::pair<double, const Candidate*>> entries;
        for (const Candidate& c : sensors) {
            const ObjectSensorAttributes::Sensor& sensor = Sensors(c.pObject)->GetSensorAt(c.iIndex);
            if (!(c.pObject->GetState() & Object::kStateActive) ||
                !(sensor.iFlags & ObjectSensorAttributes::Sensor::kFlagActive) ||
                sensor.eType != kObjectSensorTypeCollision)
                continue;
            if (sensor.iID < lowest || sensor.iID > highest) continue;
            const double entry = entryOf(c, segment);
            if (entry < 0.0) continue;
            // Every entry is kept, not just the nearest, because two sensors entered at almost the
            // same distance may be ranked differently by float rounding. The pointers stay valid
            // as the vector no longer grows.
            entries.push_back({entry, &c});
            if (best < 0.0 || entry < best) best = entry;
        }

        Object* hit = nullptr;
        float distance;
        u8 id;
        const bool found = pScene->GetFirstHitSensorObjectWithIDInRange(segment, hit, distance, id, lowest, highest);
        // An assertion that ends the test here, since the later checks read outputs that mean
        // something only when both sides agree that there is a hit.
        ASSERT_EQ(found, best >= 0.0) << trial;
        if (!found) continue;
        ++hits;
        // Scales with the squared distance, as the rounding error does: 0.1 at a best of 100, and
        // never less than 0.001.
        const double tolerance = 1e-3 * std::max(1.0, best);
        EXPECT_NEAR(distance, best, tolerance) << trial;
        // The reported object and ID must belong to one and the same sensor whose entry is within
        // the tolerance of the nearest. This accepts either side of a near tie but not a wrong
        // pairing.
        const bool among =
            std::any_of(entries.begin(), entries.end(), [&](const std::pair<double, const Candidate*>& e) {
                return e.first <= best + tolerance && e.second->pObject == hit &&
                       Sensors(hit)->GetSensorAt(e.second->iIndex).iID == id;
            });
        EXPECT_TRUE(among) << trial;
    }
    // Guards against a run in which the segments hit almost nothing and the comparison would prove
    // little.
    EXPECT_GT(hits, 40u);
}

}  // namespace
