#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Scene/Octree.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

typedef Octree::Node Node;
typedef Octree::Triangle Triangle;

Octree::VertexList ToList(const std::vector<Vector3>& vertices) {
    Octree::VertexList list;
    for (const Vector3& v : vertices) list.Add(v);
    return list;
}

std::vector<u32> ToVector(const Octree::TriangleList& list) { return std::vector<u32>(list.begin(), list.end()); }

bool Inside(const Box& box, const Vector3& p) {
    for (unsigned k = 0; k < 3; ++k) {
        if (p[k] < box.min[k] || p[k] > box.max[k]) return false;
    }
    return true;
}
bool Inside(const Box& box, const Triangle& t) { return Inside(box, t.a) && Inside(box, t.b) && Inside(box, t.c); }

// The rules any built tree keeps: children after their parent and naming it, child boxes halving
// the parent's at its split, every triangle in exactly one node whose box holds it, a split node's
// own triangles crossing its plane, no node over 16 triangles that depth allowed to split, and the
// depth statistic.
void ExpectWellFormed(const Octree& tree, u32 maxDepth) {
    const u32 count = tree.GetNodeCount();
    std::vector<u32> seen(tree.GetTriangleCount(), 0);
    std::vector<u32> depth(count, 0);
    u32 deepestSplit = 0;
    for (u32 i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << "node " << i);
        const Node& node = tree.GetNode(i);
        if (i == 0) {
            ASSERT_EQ(node.iParent, kInvalidIndex);
        } else {
            ASSERT_LT(node.iParent, i);
            const Node& parent = tree.GetNode(node.iParent);
            ASSERT_TRUE(parent.iUpperChild == i || parent.iLowerChild == i);
            depth[i] = depth[node.iParent] + 1;
        }
        for (u32 triangle : node.aTriangles) {
            ASSERT_LT(triangle, tree.GetTriangleCount());
            ++seen[triangle];
            ASSERT_TRUE(Inside(node.oBox, tree.GetTriangle(triangle)));
        }
        const bool split = node.iSplitAxis != 0;
        if (!split) {
            ASSERT_EQ(node.iUpperChild, kInvalidIndex);
            ASSERT_EQ(node.iLowerChild, kInvalidIndex);
            ASSERT_TRUE(node.aTriangles.GetCount() <= Octree::kMaxLeafTriangles || depth[i] == maxDepth);
            continue;
        }
        ASSERT_LE(node.iSplitAxis, 3u);
        ASSERT_LT(depth[i], maxDepth);
        deepestSplit = std::max(deepestSplit, depth[i]);
        const unsigned a = node.iSplitAxis - 1u;
        Box upper = node.oBox, lower = node.oBox;
        upper.min[a] = lower.max[a] = node.fSplitPosition;
        for (u32 triangle : node.aTriangles) {
            ASSERT_FALSE(Inside(upper, tree.GetTriangle(triangle)));
            ASSERT_FALSE(Inside(lower, tree.GetTriangle(triangle)));
        }
        for (u32 child : {node.iUpperChild, node.iLowerChild}) {
            if (child == kInvalidIndex) continue;
            ASSERT_GT(child, i);
            ASSERT_LT(child, count);
            ASSERT_EQ(tree.GetNode(child).iParent, i);
            const Box& expected = child == node.iUpperChild ? upper : lower;
            ASSERT_TRUE(tree.GetNode(child).oBox.min == expected.min && tree.GetNode(child).oBox.max == expected.max);
        }
    }
    if (count) {
        for (u32 i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], 1u) << "triangle " << i;
    }
    EXPECT_EQ(tree.GetDepth(), count ? deepestSplit + 1 : 0u);
}

// Meshes for the comparisons with brute force: scattered triangles of mixed sizes, a flat floor,
// every corner in one point, slivers along a line, and the scattered mesh far from the origin and
// at a huge scale.
struct TestMesh {
    std::string sName;
    std::vector<Vector3> aVertices;
    // Where the queries are drawn from, the largest sphere radius, and the size of the rounding
    // margin of the sphere checks.
    Box oQueryBox;
    float fReach;
    float fScale;
};

// The meshes' names in the order TestMeshes makes them: the parameterised suite is named from
// this list, so that listing the tests, which every test process does, builds no mesh.
const char* const kTestMeshNames[] = {"scattered", "flat", "one point", "slivers", "far away", "huge"};

std::vector<TestMesh> TestMeshes() {
    std::mt19937 random(17);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto scattered = [&](u32 count, const Vector3& offset, float extent, float size) {
        std::vector<Vector3> vertices;
        for (u32 i = 0; i < count; ++i) {
            const Vector3 centre(uniform(-extent, extent), uniform(-extent, extent), uniform(-extent, extent));
            const float s = (i % 10 == 0) ? size * 10.0f : size * uniform(0.2f, 1.0f);
            for (int k = 0; k < 3; ++k)
                vertices.push_back(offset + centre + Vector3(uniform(-s, s), uniform(-s, s), uniform(-s, s)));
        }
        return vertices;
    };
    std::vector<TestMesh> meshes;
    const Box cube(Vector3(-120, -120, -120), Vector3(120, 120, 120));
    meshes.push_back({"scattered", scattered(1000, Vector3(0, 0, 0), 100.0f, 5.0f), cube, 48.0f, 100.0f});

    std::vector<Vector3> floor;
    for (u32 i = 0; i < 1000; ++i) {
        const Vector3 centre(uniform(-100, 100), 0.0f, uniform(-100, 100));
        for (int k = 0; k < 3; ++k) floor.push_back(centre + Vector3(uniform(-6, 6), 0.0f, uniform(-6, 6)));
    }
    meshes.push_back({"flat", floor, Box(Vector3(-120, -20, -120), Vector3(120, 20, 120)), 48.0f, 100.0f});

    meshes.push_back({"one point", std::vector<Vector3>(300, Vector3(3, 4, 5)),
                      Box(Vector3(-7, -6, -5), Vector3(13, 14, 15)), 10.0f, 15.0f});

    std::vector<Vector3> line;
    for (u32 i = 0; i < 900; ++i) line.push_back(Vector3(uniform(-50, 50), 2.0f, -1.0f));
    meshes.push_back({"slivers", line, Box(Vector3(-60, -8, -11), Vector3(60, 12, 9)), 10.0f, 60.0f});

    const Vector3 far(1.0e7f, -3.0e7f, 2.0e7f);
    meshes.push_back({"far away", scattered(1000, far, 1.0e4f, 500.0f),
                      Box(far - Vector3(1.2e4f, 1.2e4f, 1.2e4f), far + Vector3(1.2e4f, 1.2e4f, 1.2e4f)), 4.8e3f,
                      4.0e7f});
    meshes.push_back({"huge", scattered(1000, Vector3(0, 0, 0), 1.0e15f, 5.0e13f),
                      Box(Vector3(-1.2e15f, -1.2e15f, -1.2e15f), Vector3(1.2e15f, 1.2e15f, 1.2e15f)), 4.8e14f,
                      1.0e15f});
    return meshes;
}

// Closest distance from p to the triangle (its inside included), in double precision.
struct DoubleVector {
    double x, y, z;
    DoubleVector(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}
    DoubleVector(double a, double b, double c) : x(a), y(b), z(c) {}
    DoubleVector operator-(const DoubleVector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    DoubleVector operator+(const DoubleVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    DoubleVector operator*(double s) const { return {x * s, y * s, z * s}; }
    double Dot(const DoubleVector& o) const { return x * o.x + y * o.y + z * o.z; }
    DoubleVector Cross(const DoubleVector& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    double Length() const { return std::sqrt(Dot(*this)); }
};

double DistanceToEdge(const DoubleVector& p, const DoubleVector& a, const DoubleVector& b) {
    const DoubleVector ab = b - a;
    const double length2 = ab.Dot(ab);
    double t = length2 > 0.0 ? (p - a).Dot(ab) / length2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return (p - (a + ab * t)).Length();
}

// What brute force makes of a triangle against a sphere: clearly taken, clearly not, or too close
// to a boundary for float rounding to decide.
enum TriangleVerdict { kTriangleOut, kTriangleIn, kTriangleEither };

TriangleVerdict SphereVerdict(const Triangle& t, const Sphere& sphere, bool cull, double margin) {
    double gap2 = 0.0;
    for (unsigned k = 0; k < 3; ++k) {
        const double lo = std::min(t.a[k], std::min(t.b[k], t.c[k])), hi = std::max(t.a[k], std::max(t.b[k], t.c[k]));
        const double gap = std::max(0.0, std::max(lo - sphere.center[k], sphere.center[k] - hi));
        gap2 += gap * gap;
    }
    const double far = double(sphere.radius) + margin;
    if (gap2 > far * far) return kTriangleOut;
    const DoubleVector p(sphere.center), a(t.a), b(t.b), c(t.c);
    double distance = std::min(DistanceToEdge(p, a, b), std::min(DistanceToEdge(p, b, c), DistanceToEdge(p, c, a)));
    const bool flat = t.normal.GetSqrLength() == 0.0f;
    DoubleVector n = (b - a).Cross(c - b);
    if (!flat) n = n * (1.0 / n.Length());
    const double height = flat ? 0.0 : (p - a).Dot(n);
    if (!flat) {
        const DoubleVector q = p - n * height;
        if ((b - a).Cross(q - a).Dot(n) >= 0 && (c - b).Cross(q - b).Dot(n) >= 0 && (a - c).Cross(q - c).Dot(n) >= 0)
            distance = std::fabs(height);
    }
    TriangleVerdict verdict = distance < sphere.radius - margin
                                  ? kTriangleIn
                                  : (distance > sphere.radius + margin ? kTriangleOut : kTriangleEither);
    if (!cull || verdict == kTriangleOut) return verdict;
    if (flat || height < -margin) return kTriangleOut;
    return height > margin ? verdict : kTriangleEither;
}

class OctreeTest : public ::testing::Test {
protected:
    void Build(const std::vector<Vector3>& vertices, u32 maxDepth = 32) {
        oTree.Build(ToList(vertices), maxDepth);
        ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(oTree, maxDepth));
    }
    // Brute force over every triangle: the hits in index order and the nearest distance.
    std::vector<u32> BruteHits(const Ray3& segment, bool cull, float& nearest) const {
        std::vector<u32> hits;
        nearest = FLT_MAX;
        for (u32 i = 0; i < oTree.GetTriangleCount(); ++i) {
            const Triangle& t = oTree.GetTriangle(i);
            float distance;
            if (!segment.Intersect(t.a, t.b, t.c, t.normal, distance, cull)) continue;
            hits.push_back(i);
            nearest = std::min(nearest, distance);
        }
        return hits;
    }

    Octree oTree;
};

TEST_F(OctreeTest, EmptyAndMalformedInputsBuildNothingAndFindNothing) {
    for (u32 vertices : {0u, 1u, 4u, 3001u}) {
        SCOPED_TRACE(vertices);
        Build(std::vector<Vector3>(3, Vector3(1, 2, 3)));
        Build(std::vector<Vector3>(vertices, Vector3(1, 2, 3)));
        EXPECT_EQ(oTree.GetNodeCount(), 0u);
        EXPECT_EQ(oTree.GetTriangleCount(), 0u);
        EXPECT_EQ(oTree.GetDepth(), 0u);
        EXPECT_EQ(oTree.GetMinTriangleCountPerNode(), 0x7FFFFFFFu);
        EXPECT_EQ(oTree.GetMaxTriangleCountPerNode(), 0u);
        const Ray3 segment(Vector3(0, 0, 0), Vector3(5, 5, 5));
        Octree::TriangleList found;
        float distance = 0.0f;
        Vector3 normal;
        EXPECT_FALSE(oTree.CheckIntersection(segment, false));
        EXPECT_FALSE(oTree.FindAllIntersections(segment, false, found));
        EXPECT_FALSE(oTree.FindAllIntersections(Sphere(Vector3(1, 2, 3), 10.0f), false, found));
        EXPECT_FALSE(oTree.FindNearestIntersection(segment, false, distance, normal));
        EXPECT_EQ(distance, FLT_MAX);
        EXPECT_EQ(found.GetCount(), 0u);
    }
}

TEST_F(OctreeTest, SixteenTrianglesStayInTheRoot) {
    std::vector<Vector3> vertices;
    for (int i = 0; i < 16; ++i) {
        const float x = 10.0f * i;
        for (const Vector3& v : {Vector3(x, 0, 0), Vector3(x + 1, 0, 0), Vector3(x, 1, 0)}) vertices.push_back(v);
    }
    Build(vertices);
    ASSERT_EQ(oTree.GetNodeCount(), 1u);
    EXPECT_EQ(oTree.GetDepth(), 1u);
    EXPECT_EQ(ToVector(oTree.GetNode(0).aTriangles),
              std::vector<u32>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(oTree.GetMinTriangleCountPerNode(), 16u);
    EXPECT_EQ(oTree.GetMaxTriangleCountPerNode(), 16u);
    EXPECT_TRUE(oTree.GetNode(0).oBox.min == Vector3(0, 0, 0) && oTree.GetNode(0).oBox.max == Vector3(151, 1, 0));
    EXPECT_NEAR(oTree.GetTriangle(3).normal.z, 1.0f, 1e-6f);
}

// Triangles at x = i^2 along x: the root splits along x at the corner nearest to the mean, the
// first one met on equal distances, and a tree of depth 0 keeps everything in the root.
TEST_F(OctreeTest, SeventeenTrianglesSplitAtTheCornerNearestTheMean) {
    std::vector<Vector3> vertices;
    double sum = 0.0;
    for (int i = 0; i < 17; ++i) {
        const float x = float(i * i);
        for (const Vector3& v : {Vector3(x, 0, 0), Vector3(x + 0.5f, 1, 0), Vector3(x, 0, 1)}) {
            vertices.push_back(v);
            sum += v.x;
        }
    }
    const double mean = sum / 51.0;
    float expected = vertices[0].x;
    for (const Vector3& v : vertices) {
        if (std::fabs(v.x - mean) < std::fabs(expected - mean)) expected = v.x;
    }
    Build(vertices);
    ASSERT_GT(oTree.GetNodeCount(), 1u);
    EXPECT_EQ(oTree.GetNode(0).iSplitAxis, Octree::kAxisX);
    EXPECT_EQ(oTree.GetNode(0).fSplitPosition, expected);
    EXPECT_EQ(oTree.GetDepth(), 1u);
    EXPECT_EQ(oTree.GetMaxTriangleCountPerNode(), 10u);

    Build(vertices, 0);
    EXPECT_EQ(oTree.GetNodeCount(), 1u);
    EXPECT_EQ(oTree.GetNode(0).aTriangles.GetCount(), 17u);
    EXPECT_EQ(oTree.GetDepth(), 1u);
}

// Eight triangles on each side of x = 0, one lying in that plane and one crossing it: the root
// splits at 0, the plane's triangle goes up, the crossing one stays.
class OctreeSplitPlaneTest : public OctreeTest {
protected:
    static constexpr u32 kInPlane = 16;
    static constexpr u32 kCrossing = 17;
    void SetUp() override {
        std::vector<Vector3> vertices;
        for (float side : {-1.0f, 1.0f}) {
            for (int i = 0; i < 8; ++i) {
                const float y = 3.0f * i;
                for (const Vector3& v : {Vector3(90, y, 0), Vector3(95, y + 1, 0), Vector3(100, y, 1)})
                    vertices.push_back(Vector3(v.x * side, v.y, v.z));
            }
        }
        for (const Vector3& v : {Vector3(0, 0, 0), Vector3(0, 10, 0), Vector3(0, 0, 10)}) vertices.push_back(v);
        for (const Vector3& v : {Vector3(-20, -5, -5), Vector3(20, 5, 5), Vector3(-20, 5, -5)}) vertices.push_back(v);
        Build(vertices);
        ASSERT_EQ(oTree.GetNodeCount(), 3u);
        ASSERT_EQ(oTree.GetNode(0).iSplitAxis, Octree::kAxisX);
        ASSERT_EQ(oTree.GetNode(0).fSplitPosition, 0.0f);
    }
};

TEST_F(OctreeSplitPlaneTest, ATriangleInTheSplitPlaneGoesUp) {
    const Node& upper = oTree.GetNode(oTree.GetNode(0).iUpperChild);
    EXPECT_EQ(ToVector(upper.aTriangles), std::vector<u32>({8, 9, 10, 11, 12, 13, 14, 15, kInPlane}));
    EXPECT_EQ(ToVector(oTree.GetNode(0).aTriangles), std::vector<u32>({kCrossing}));
    EXPECT_EQ(oTree.GetNode(0).iUpperChild, 1u);
    EXPECT_EQ(oTree.GetNode(0).iLowerChild, 2u);
    EXPECT_EQ(oTree.GetMinTriangleCountPerNode(), 1u);
    EXPECT_EQ(oTree.GetMaxTriangleCountPerNode(), 9u);
}

// An end point on the split plane does not take a segment into the upper child: a segment from
// below that ends on the in-plane triangle does not find it, though it touches it, while one that
// goes a little past the plane does.
TEST_F(OctreeSplitPlaneTest, AnEndPointOnTheSplitPlaneVisitsOnlyTheLowerChild) {
    const Triangle& t = oTree.GetTriangle(kInPlane);
    for (const Ray3& segment : {Ray3(Vector3(-1, 1, 1), Vector3(0, 1, 1)), Ray3(Vector3(0, 1, 1), Vector3(-1, 1, 1))}) {
        ASSERT_TRUE(segment.Intersect(t.a, t.b, t.c, t.normal, false));
        Octree::TriangleList found;
        EXPECT_FALSE(oTree.CheckIntersection(segment, false));
        EXPECT_FALSE(oTree.FindAllIntersections(segment, false, found));
    }
    Octree::TriangleList found;
    EXPECT_TRUE(oTree.FindAllIntersections(Ray3(Vector3(-1, 1, 1), Vector3(0.001f, 1, 1)), false, found));
    EXPECT_EQ(ToVector(found), std::vector<u32>({kInPlane}));
}

// All hits come children first, upper subtree before lower; the nearest hit and its normal.
TEST_F(OctreeSplitPlaneTest, HitsComeChildrenFirstAndTheNearestWins) {
    const Ray3 across(Vector3(-120, 0.5f, 0.25f), Vector3(120, 0.5f, 0.25f));
    Octree::TriangleList found;
    ASSERT_TRUE(oTree.FindAllIntersections(across, false, found));
    EXPECT_EQ(ToVector(found), std::vector<u32>({8, kInPlane, 0, kCrossing}));
    float distance;
    Vector3 normal;
    ASSERT_TRUE(oTree.FindNearestIntersection(across, false, distance, normal));
    EXPECT_NEAR(std::sqrt(distance), 25.0f, 1e-3f);
    EXPECT_EQ(normal, oTree.GetTriangle(0).normal);
    float missed = 0.0f;
    EXPECT_FALSE(oTree.FindNearestIntersection(Ray3(Vector3(-50, 50, 50), Vector3(50, 50, 50)), false, missed));
    EXPECT_EQ(missed, FLT_MAX);
}

// With culling, a segment running along a triangle's normal never hits it, in any query; nor does
// a sphere whose centre lies behind it.
TEST_F(OctreeTest, CullingSkipsBackFacesInEveryQuery) {
    Build({Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(0, 10, 0)});
    ASSERT_NEAR(oTree.GetTriangle(0).normal.z, 1.0f, 1e-6f);
    const Ray3 alongNormal(Vector3(1, 1, -5), Vector3(1, 1, 5));
    const Ray3 against(Vector3(1, 1, 5), Vector3(1, 1, -5));
    Octree::TriangleList found;
    float distance;
    EXPECT_FALSE(oTree.CheckIntersection(alongNormal, true));
    EXPECT_FALSE(oTree.FindAllIntersections(alongNormal, true, found));
    EXPECT_FALSE(oTree.FindNearestIntersection(alongNormal, true, distance));
    EXPECT_TRUE(oTree.CheckIntersection(alongNormal, false));
    EXPECT_TRUE(oTree.CheckIntersection(against, true));
    EXPECT_TRUE(oTree.FindNearestIntersection(against, true, distance));
    EXPECT_FLOAT_EQ(distance, 25.0f);

    EXPECT_FALSE(oTree.FindAllIntersections(Sphere(Vector3(1, 1, -0.5f), 1.0f), true, found));
    EXPECT_TRUE(oTree.FindAllIntersections(Sphere(Vector3(1, 1, -0.5f), 1.0f), false, found));
    EXPECT_TRUE(oTree.FindAllIntersections(Sphere(Vector3(1, 1, 0.5f), 1.0f), true, found));
    EXPECT_EQ(found.GetCount(), 2u);
}

// A sphere resting on the inside of a large triangle touches it, though it is far from every edge;
// one that only reaches the plane beside the triangle does not.
TEST_F(OctreeTest, ASphereTouchingTheInsideOfAFaceFindsIt) {
    Build({Vector3(-100, 0, -100), Vector3(0, 0, 100), Vector3(100, 0, -100)});
    Octree::TriangleList found;
    EXPECT_TRUE(oTree.FindAllIntersections(Sphere(Vector3(0, 0.5f, 0), 1.0f), true, found));
    EXPECT_FALSE(oTree.FindAllIntersections(Sphere(Vector3(0, 1.5f, 0), 1.0f), false, found));
    EXPECT_FALSE(oTree.FindAllIntersections(Sphere(Vector3(90, 0.5f, 90), 1.0f), false, found));
    EXPECT_EQ(ToVector(found), std::vector<u32>({0}));
}

// 10,000 random segments and spheres on each mesh give exactly what testing every triangle gives.
class OctreeBruteForceTest : public OctreeTest, public ::testing::WithParamInterface<u32> {};

TEST_P(OctreeBruteForceTest, QueriesEqualBruteForce) {
    const TestMesh mesh = TestMeshes()[GetParam()];
    ASSERT_EQ(mesh.sName, kTestMeshNames[GetParam()]);
    ASSERT_NO_FATAL_FAILURE(Build(mesh.aVertices));
    std::mt19937 random(3);
    auto point = [&](const Box& box) {
        Vector3 p;
        for (unsigned k = 0; k < 3; ++k) p[k] = std::uniform_real_distribution<float>(box.min[k], box.max[k])(random);
        return p;
    };
    u32 segmentsHitting = 0, spheresTouching = 0, checkedPairs = 0;
    const double margin = 2e-6 * mesh.fScale;
    std::vector<bool> taken(oTree.GetTriangleCount());
    Octree::TriangleList found;
    for (u32 i = 0; i < 10000; ++i) {
        const bool cull = i % 2 != 0;
        const Vector3 start = point(mesh.oQueryBox);
        Vector3 end = point(mesh.oQueryBox);
        // One segment in four is short.
        if (i % 4 == 3) end = start + (end - start) * 0.05f;
        const Ray3 segment(start, end);
        float bruteNearest;
        const std::vector<u32> hits = BruteHits(segment, cull, bruteNearest);
        segmentsHitting += hits.empty() ? 0 : 1;
        found.RemoveAll(false);
        const bool foundAny = oTree.FindAllIntersections(segment, cull, found);
        std::vector<u32> sorted = ToVector(found);
        std::sort(sorted.begin(), sorted.end());
        float nearest = 0.0f;
        Vector3 normal;
        const bool nearestFound = oTree.FindNearestIntersection(segment, cull, nearest, normal);
        const bool normalMatches =
            hits.empty() || std::any_of(hits.begin(), hits.end(), [&](u32 h) {
                float d;
                const Triangle& t = oTree.GetTriangle(h);
                return segment.Intersect(t.a, t.b, t.c, t.normal, d, cull) && d == nearest && t.normal == normal;
            });
        if (oTree.CheckIntersection(segment, cull) != !hits.empty() || foundAny != !hits.empty() || sorted != hits ||
            nearestFound != !hits.empty() || nearest != bruteNearest || !normalMatches)
            FAIL() << "segment " << i << ": " << hits.size() << " hits, " << sorted.size() << " found";

        const Sphere sphere(point(mesh.oQueryBox), std::uniform_real_distribution<float>(0.0f, mesh.fReach)(random));
        found.RemoveAll(false);
        const bool any = oTree.FindAllIntersections(sphere, cull, found);
        ASSERT_EQ(any, found.GetCount() != 0);
        std::fill(taken.begin(), taken.end(), false);
        for (u32 t : found) {
            ASSERT_FALSE(taken[t]) << "sphere " << i << " lists triangle " << t << " twice";
            taken[t] = true;
        }
        for (u32 t = 0; t < oTree.GetTriangleCount(); ++t) {
            const TriangleVerdict verdict = SphereVerdict(oTree.GetTriangle(t), sphere, cull, margin);
            if (verdict == kTriangleEither) continue;
            ++checkedPairs;
            if (taken[t] != (verdict == kTriangleIn))
                FAIL() << "sphere " << i << ", triangle " << t << ": " << taken[t];
        }
        spheresTouching += any ? 1 : 0;
    }
    // The draws reach the triangles often enough to mean something (no segment can meet the
    // faces of the point or the slivers).
    if (mesh.sName != "one point" && mesh.sName != "slivers") {
        EXPECT_GT(segmentsHitting, 500u);
    }
    EXPECT_GT(spheresTouching, 100u);
    EXPECT_GT(checkedPairs, 9000u * oTree.GetTriangleCount());
}

INSTANTIATE_TEST_SUITE_P(Meshes, OctreeBruteForceTest,
                         ::testing::Range(0u, u32(sizeof(kTestMeshNames) / sizeof(kTestMeshNames[0]))),
                         [](const ::testing::TestParamInfo<u32>& info) {
                             std::string name = kTestMeshNames[info.param];
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

// Whatever allocation fails, the tree keeps its rules and every index stays in range; the
// triangles or children concerned are dropped.
TEST_F(OctreeTest, FailedAllocationsDropPartsButKeepTheTreeSound) {
    const Octree::VertexList vertices = ToList(TestMeshes()[0].aVertices);
    for (u32 threshold : {0u, 64u, 1024u, 20000u, 60000u, 200000u}) {
        SCOPED_TRACE(threshold);
        {
            FailingAllocator failing(threshold);
            oTree.Build(vertices, 32);
        }
        const u32 count = oTree.GetNodeCount();
        for (u32 i = 0; i < count; ++i) {
            const Node& node = oTree.GetNode(i);
            ASSERT_TRUE(i == 0 ? node.iParent == kInvalidIndex : node.iParent < i);
            for (u32 child : {node.iUpperChild, node.iLowerChild})
                ASSERT_TRUE(child == kInvalidIndex || (child > i && child < count));
            for (u32 t : node.aTriangles) ASSERT_LT(t, oTree.GetTriangleCount());
        }
        Octree::TriangleList found;
        oTree.FindAllIntersections(Ray3(Vector3(-200, -200, -200), Vector3(200, 200, 200)), false, found);
        oTree.FindAllIntersections(Sphere(Vector3(0, 0, 0), 50.0f), false, found);
    }
}

}  // namespace
