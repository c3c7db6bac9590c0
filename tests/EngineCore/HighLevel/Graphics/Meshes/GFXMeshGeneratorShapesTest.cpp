// Mesh generator: every builder's primitive type and vertex count, the plane's cells, the bent grid,
// round shapes facing out, line shapes, the camera gizmo, and counts of 0 or sizes that make no
// shape.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/MeshTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::HeldMesh;
using Velmora::Test::HeldSubset;
using Velmora::Test::MeshVertex;

// Builds meshes through the one shared generator, reads the finished buffers back and compares the
// geometry with values worked out by hand. For triangle lists ShapeCorners undoes the indexing, so
// three consecutive entries are one triangle, and Winding and ExpectFacingOut work on that list.
// Line shapes have no index buffer and are read in buffer order instead. The buffers exist only
// after a successful build, so builds that are read back stand inside ASSERT_TRUE.
GFXMeshGenerator& Generator() { return *GFXMeshGenerator::GetInstance(); }

// Normals from the flat-normal step are unit vectors to within rounding.
void ExpectShapeNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

Vector3 ShapePositionOf(const MeshVertex& v) { return Vector3(v.p[0], v.p[1], v.p[2]); }
Vector3 ShapeNormalOf(const MeshVertex& v) { return Vector3(v.n[0], v.n[1], v.n[2]); }

// The corners of a finished triangle list in index order.
std::vector<MeshVertex> ShapeCorners(const GFXMeshSubset* subset) {
    // Needs a subset with an index buffer, so it does not suit the line shapes. The at() call
    // throws on an index past the vertices, which fails the test instead of reading outside the
    // list.
    const std::vector<MeshVertex> vertices = Velmora::Test::ReadVertices(subset->GetVB());
    std::vector<MeshVertex> corners;
    for (u32 index : Velmora::Test::ReadIndices(subset->GetIB())) corners.push_back(vertices.at(index));
    return corners;
}

// The positions of any vertex buffer, whatever its format.
std::vector<Vector3> Positions(GFXVertexBuffer* buffer) {
    std::vector<Vector3> positions;
    // A failed lock returns the empty list, which then fails the caller's comparison. Nothing is
    // locked at that point, so this path has no Unlock.
    if (!buffer->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return positions;
    for (u32 k = 0; k < buffer->GetVertexCount(); ++k) {
        // The component is looked up by its role and vertex number, so the stride and layout of
        // the format do not matter here.
        const float* p = buffer->GetLockedComponent<float>(GFXVertexBuffer::kPosition, k);
        positions.push_back(Vector3(p[0], p[1], p[2]));
    }
    buffer->Unlock();
    return positions;
}

// The winding normal of each triangle (p1 - p0) x (p2 - p1), zero for degenerate ones.
Vector3 Winding(const MeshVertex* c) {
    // The result equals (p1 - p0) x (p2 - p0), and its length is twice the area. Corners (0,0,0),
    // (1,0,0), (0,1,0) give (1,0,0) x (-1,1,0) = (0,0,1), so a triangle that runs
    // counter-clockwise seen from +z points to +z.
    return (ShapePositionOf(c[1]) - ShapePositionOf(c[0])).Cross(ShapePositionOf(c[2]) - ShapePositionOf(c[1]));
}

// Every triangle that is not degenerate faces away from the reference point that outward gives
// for its centre, and its corners' normals lean the same way.
void ExpectFacingOut(const GFXMeshSubset* subset, const std::function<Vector3(const Vector3&)>& inside) {
    // A failed ASSERT leaves only this helper; the calling test goes on with its next shape.
    const std::vector<MeshVertex> corners = ShapeCorners(subset);
    ASSERT_FALSE(corners.empty());
    u32 checked = 0;
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        const Vector3 winding = Winding(&corners[t]);
        // A triangle without area has no direction, and its dot product of about 0 would fail the
        // strict comparison below.
        if (winding.GetLength() < 1e-6f) continue;
        const Vector3 centre =
            (ShapePositionOf(corners[t]) + ShapePositionOf(corners[t + 1]) + ShapePositionOf(corners[t + 2])) *
            (1.0f / 3);
        // The reference is asked for per triangle because a tube or a long cylinder has no single
        // inner point that suits all its faces. Only the sign of the dot products counts, so
        // neither vector is normalised.
        const Vector3 out = centre - inside(centre);
        EXPECT_GT(winding.Dot(out), 0.0f) << "triangle " << t / 3;
        for (u32 k = 0; k < 3; ++k) EXPECT_GT(ShapeNormalOf(corners[t + k]).Dot(out), 0.0f) << "triangle " << t / 3;
        ++checked;
    }
    // Without this a shape made of nothing but degenerate triangles would pass, since the loop
    // would have skipped them all.
    EXPECT_GT(checked, 0u);
}

// One row of the count table. The builder takes a whole mesh so that those that make their own
// subset and those that fill a given one fit the same column.
struct CountCase {
    const char* name;
    // Builds into the mesh (making subsets as it needs); true on success.
    std::function<bool(GFXMesh*)> build;
    u32 primitiveType;
    // Vertices written: the index count of a finished triangle list, the vertex count of lines.
    u32 count;
};

// Builds into a new subset of the mesh.
std::function<bool(GFXMesh*)> Into(std::function<bool(GFXMeshSubset*)> build) {
    // The builder is captured by value, so the returned function stays usable after the argument
    // is gone. Each call makes one more subset, so a row has to start from an empty mesh to end
    // with exactly one.
    return [build](GFXMesh* mesh) { return build(mesh->CreateSubset()); };
}

// Runs each row on a fresh mesh and compares type and count. A failed ASSERT ends the whole test,
// so later rows are then not tried; the trace names the row that stopped it.
TEST(GFXMeshGeneratorShapes, EachBuilderWritesItsPrimitiveTypeAndVertexCount) {
    const Vector3 zero, up(0, 1, 0), one(1, 1, 1);
    GFXMeshGenerator& g = Generator();
    // The counts follow from the triangles. A plane cell is a fan of 4 triangles, 12 corners, so
    // 2.5 x 1 in cells of 1 gives 3 cells and 36. A cylinder of 8 sides and 2 stacks has 8 x 2 x 6
    // = 96, plus 8 x 3 = 24 for each cap. The cone's top stack has single triangles, so 3 stacks
    // give 8 x (6 + 6 + 3) = 120.
    const std::vector<CountCase> cases = {
        {"box", Into([&](GFXMeshSubset* s) { return g.GenerateBox(s, one, zero); }), 0, 36},
        {"quad", [&](GFXMesh* m) { return g.GenerateQuad(m); }, 0, 12},
        {"plane 2.5 x 1, cell 1", Into([&](GFXMeshSubset* s) {
             return g.GeneratePlane(s, zero, Vector3(1, 0, 0), Vector3(0, 1, 0), 2.5f, 1, 1);
         }), 0, 36},
        {"plane 2 x 3, cell 1", Into([&](GFXMeshSubset* s) {
             return g.GeneratePlane(s, zero, Vector3(1, 0, 0), Vector3(0, 0, 1), 2, 3, 1);
         }), 0, 72},
        {"plane cell larger than the plane", Into([&](GFXMeshSubset* s) {
             // The count of 24 means two cells: the cell size of 5 is cut to the shorter side, 1,
             // and the longer side of 2 then takes two of them.
             return g.GeneratePlane(s, zero, Vector3(1, 0, 0), Vector3(0, 1, 0), 1, 2, 5);
         }), 0, 24},
        {"plane remainder below 1e-6", Into([&](GFXMeshSubset* s) {
             // The leftover 0.0000005 would otherwise become a third, sliver-thin column and raise
             // the count from 24 to 36.
             return g.GeneratePlane(s, zero, Vector3(1, 0, 0), Vector3(0, 1, 0), 2.0000005f, 1, 1);
         }), 0, 24},
        {"perspective correction plane", [&](GFXMesh* m) { return g.GeneratePerspectiveCorrectionPlane(m); }, 0, 1536},
        {"box corners", Into([&](GFXMeshSubset* s) { return g.GenerateBoxCorners(s, one, zero); }), 3, 48},
        {"cylinder, both caps", Into([&](GFXMeshSubset* s) {
             return g.GenerateCylinder(s, 1, 2, up, zero, 8, 2, true, true);
         }), 0, 144},
        {"cylinder, no caps", Into([&](GFXMeshSubset* s) {
             return g.GenerateCylinder(s, 1, 2, up, zero, 8, 2, false, false);
         }), 0, 96},
        {"cylinder, caps only", Into([&](GFXMeshSubset* s) {
             // With a cap requested, 0 stacks is a valid input and leaves just the cap. The same
             // call without caps is refused, as the last test of these shapes checks.
             return g.GenerateCylinder(s, 1, 2, up, zero, 8, 0, true, false);
         }), 0, 24},
        {"cone with cap", Into([&](GFXMeshSubset* s) { return g.GenerateCone(s, 1, 2, up, zero, 8, 3, true); }), 0, 144},
        {"cone without cap", Into([&](GFXMeshSubset* s) { return g.GenerateCone(s, 1, 2, up, zero, 8, 3, false); }), 0,
         120},
        {"sphere n = 8", Into([&](GFXMeshSubset* s) { return g.GenerateSphere(s, zero, 1, 8); }), 0, 384},
        {"half sphere n = 8", Into([&](GFXMeshSubset* s) { return g.GenerateDemiSphere(s, zero, 1, 8); }), 0, 192},
        {"circle", Into([&](GFXMeshSubset* s) { return g.GenerateCircle(s, 2); }), 4, 33},
        {"disk", Into([&](GFXMeshSubset* s) { return g.GenerateDisk(s, 2); }), 0, 96},
        {"line", Into([&](GFXMeshSubset* s) { return g.GenerateLine(s, 7); }), 3, 2},
        {"cross", Into([&](GFXMeshSubset* s) { return g.GenerateCross(s, 7); }), 3, 6},
        {"torus", Into([&](GFXMeshSubset* s) { return g.GenerateTorus(s, zero, 2, 0.5f, 8, 6); }), 0, 288},
        {"camera gizmo", [&](GFXMesh* m) { return g.GenerateCameraGizmo(m); }, 0, 1110},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeldMesh mesh;
        ASSERT_TRUE(c.build(mesh.p));
        ASSERT_EQ(mesh->GetSubsetCount(), 1u);
        const GFXMeshSubset* subset = mesh->GetSubsetAt(0);
        EXPECT_EQ(subset->GetPrimitiveType(), c.primitiveType);
        ASSERT_NE(subset->GetVB(), nullptr);
        // Only triangle lists are welded and indexed. The other types keep their vertices as
        // written, so their count is read from the vertex buffer.
        if (c.primitiveType == GFXMeshSubset::kPrimitiveTriangleList) {
            ASSERT_NE(subset->GetIB(), nullptr);
            EXPECT_EQ(subset->GetIB()->GetIndexCount(), c.count);
            // Welding shared corners leaves fewer vertices than corners.
            EXPECT_LT(subset->GetVB()->GetVertexCount(), c.count);
        } else {
            EXPECT_EQ(subset->GetIB(), nullptr);
            EXPECT_EQ(subset->GetVB()->GetVertexCount(), c.count);
        }
    }
}

TEST(GFXMeshGeneratorShapes, APlaneCutsShorterLastCellsAndFansEachCell) {
    HeldSubset subset;
    // U is normalised: its length does not stretch the plane.
    ASSERT_TRUE(Generator().GeneratePlane(subset.p, Vector3(10, 0, 5), Vector3(3, 0, 0), Vector3(0, 1, 0), 2.5f, 1, 1));
    const std::vector<MeshVertex> corners = ShapeCorners(subset.p);
    ASSERT_EQ(corners.size(), 36u);
    // A set folds the shared corners together, leaving one entry per distinct x. The exact
    // comparison at the end works because these quarter values have exact float forms. The columns
    // are 1, 1 and 0.5 wide, so their centres lie at -0.75, 0.25 and 1.0 about x = 10.
    std::set<float> xs;
    for (const MeshVertex& c : corners) {
        xs.insert(c.p[0]);
        // The normal is U x V: (1,0,0) x (0,1,0) = (0,0,1). Swapping the two directions would turn
        // the plane over.
        ExpectShapeNear(ShapeNormalOf(c), Vector3(0, 0, 1));
        EXPECT_GE(c.p[1], -0.5f);
        EXPECT_LE(c.p[1], 0.5f);
        EXPECT_EQ(c.p[2], 5.0f);
        // A cell's corners take 0 or 1, its centre 0.5.
        const bool centre = c.uv[0] == 0.5f;
        // Both coordinates are 0.5 or neither is, which rules out extra vertices halfway along a
        // cell's edge. The coordinates start again in each cell instead of running across the
        // plane.
        EXPECT_EQ(c.uv[1] == 0.5f, centre);
        if (!centre) {
            EXPECT_TRUE((c.uv[0] == 0 || c.uv[0] == 1) && (c.uv[1] == 0 || c.uv[1] == 1));
        }
    }
    // Column edges at -1.25, -0.25, 0.75 and 1.25 about x = 10, the cell centres between them.
    EXPECT_EQ(xs, (std::set<float>{8.75f, 9.25f, 9.75f, 10.25f, 10.75f, 11.0f, 11.25f}));
}

TEST(GFXMeshGeneratorShapes, ThePerspectiveGridBendsItsLinesBySine) {
    HeldMesh mesh;
    ASSERT_TRUE(Generator().GeneratePerspectiveCorrectionPlane(mesh.p));
    std::set<float> expected;
    for (int k = -8; k <= 8; ++k) expected.insert(float(k) + std::sin(float(k) * 6.2831853f / 16));
    std::set<float> xs, ys;
    for (const MeshVertex& c : ShapeCorners(mesh->GetSubsetAt(0))) {
        xs.insert(c.p[0]);
        ys.insert(c.p[1]);
        EXPECT_EQ(c.p[2], 0.0f);
        ExpectShapeNear(ShapeNormalOf(c), Vector3(0, 0, 1));
        // Column c at u = c / 16, row r at v = 1 - r / 16.
        const float column = c.uv[0] * 16, row = (1 - c.uv[1]) * 16;
        // At u = 0.75 the column is 12, so x is 4 + sin(pi / 2) = 5. In the other direction v
        // falls as y grows: v = 1 is row 0, at y = -8.
        EXPECT_FLOAT_EQ(c.p[0], (column - 8) + std::sin((column - 8) * 6.2831853f / 16));
        EXPECT_NEAR(c.p[1], (row - 8) + std::sin((row - 8) * 6.2831853f / 16), 1e-5f);
    }
    EXPECT_EQ(xs, expected);
    EXPECT_EQ(ys, expected);
}

TEST(GFXMeshGeneratorShapes, RoundShapesFaceOutAndLieOnTheirSurfaces) {
    const Vector3 centre(1, 2, 3);
    GFXMeshGenerator& g = Generator();
    {
        HeldSubset sphere;
        ASSERT_TRUE(g.GenerateSphere(sphere.p, centre, 2, 8));
        ExpectFacingOut(sphere.p, [&](const Vector3&) { return centre; });
        // The radius is 2, so half the offset from the centre is a unit vector and its dot product
        // with the normal is a cosine. The bound of 0.99 allows about 8 degrees.
        for (const MeshVertex& c : ShapeCorners(sphere.p)) {
            EXPECT_NEAR((ShapePositionOf(c) - centre).GetLength(), 2.0f, 1e-5f);
            // Averaged normals point along the radius.
            EXPECT_GT(ShapeNormalOf(c).Dot((ShapePositionOf(c) - centre) * 0.5f), 0.99f);
        }
    }
    {
        HeldSubset dome;
        ASSERT_TRUE(g.GenerateDemiSphere(dome.p, centre, 2, 8));
        ExpectFacingOut(dome.p, [&](const Vector3&) { return centre; });
        // The dome has to be open below: a base disc would lie level with the centre, and its dot
        // products of 0 would fail ExpectFacingOut.
        for (const MeshVertex& c : ShapeCorners(dome.p)) EXPECT_GE(c.p[1], centre.y - 1e-5f);
    }
    {
        // A slanted axis: the side and both caps face away from the axis' middle.
        HeldSubset cylinder;
        // The builder gets (2,2,0) and the test its unit form, so the length of the axis must not
        // change the height of 4.
        const Vector3 axis = Vector3(1, 1, 0).GetNormalized();
        ASSERT_TRUE(g.GenerateCylinder(cylinder.p, 0.5f, 4, Vector3(2, 2, 0), centre, 12, 3, true, true));
        ExpectFacingOut(cylinder.p, [&](const Vector3& p) {
            // The side's reference is the axis point level with it; the caps' the axis' middle.
            const float along = (p - centre).Dot(axis);
            // A cap triangle lies at 0 or 4 along the axis. A reference level with it would put
            // out in the cap's own plane and give a dot product of 0, so the caps use the middle,
            // 2 units away.
            return along < 1e-3f || along > 4 - 1e-3f ? centre + axis * 2.0f : centre + axis * along;
        });
    }
    {
        HeldSubset cone;
        ASSERT_TRUE(g.GenerateCone(cone.p, 1, 2, Vector3(0, 0, -1), centre, 10, 2, true));
        // A cone is convex, so one point inside serves the side and the cap alike.
        ExpectFacingOut(cone.p, [&](const Vector3&) { return centre + Vector3(0, 0, -0.5f); });
    }
    {
        HeldSubset torus;
        ASSERT_TRUE(g.GenerateTorus(torus.p, centre, 3, 1, 12, 8));
        // Outward from the middle of the tube.
        ExpectFacingOut(torus.p, [&](const Vector3& p) {
            // Dropping y and scaling to 3 gives the nearest point on the circle that runs inside
            // the tube. For p = centre + (4,0,0) that is centre + (3,0,0), so out is (1,0,0). The
            // centre itself would not do, because the inner half of the tube faces it.
            Vector3 flat = p - centre;
            flat.y = 0;
            return centre + flat.GetNormalized() * 3.0f;
        });
    }
    {
        HeldSubset disk;
        ASSERT_TRUE(g.GenerateDisk(disk.p, 2));
        // The reference is one unit behind each triangle, so out is (0,0,1) throughout and the
        // disk has to face +z.
        ExpectFacingOut(disk.p, [](const Vector3& p) { return p - Vector3(0, 0, 1); });
    }
}

TEST(GFXMeshGeneratorShapes, LineShapesWriteTheirPoints) {
    GFXMeshGenerator& g = Generator();
    HeldSubset circle;
    ASSERT_TRUE(g.GenerateCircle(circle.p, 2));
    GFXVertexBuffer* buffer = circle->GetVB();
    EXPECT_EQ(buffer->GetVertexFormat(), GFXVertexBuffer::kFormatPositionColor);
    const std::vector<Vector3> points = Positions(buffer);
    ASSERT_EQ(points.size(), 33u);
    for (u32 k = 0; k < 32; ++k) {
        EXPECT_NEAR(points[k].x, 2 * std::cos(k * 6.2831853f / 32), 1e-5f);
        EXPECT_NEAR(points[k].y, 2 * std::sin(k * 6.2831853f / 32), 1e-5f);
        EXPECT_EQ(points[k].z, 0.0f);
    }
    // The 33rd point repeats the first and closes the loop: 32 segments need 33 points.
    EXPECT_EQ(points[32], Vector3(2, 0, 0));
    // Positions has already unlocked the buffer, so this is a second, separate lock.
    ASSERT_TRUE(buffer->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
    for (u32 k = 0; k < 33; ++k) EXPECT_EQ(*buffer->GetLockedComponent<u32>(GFXVertexBuffer::kColor, k), 0xFF000000u);
    buffer->Unlock();

    HeldSubset line, cross;
    ASSERT_TRUE(g.GenerateLine(line.p, 0));
    EXPECT_EQ(line->GetVB()->GetVertexFormat(), GFXVertexBuffer::kFormatPositionTex);
    EXPECT_EQ(Positions(line->GetVB()), (std::vector<Vector3>{Vector3(0, 0, 0), Vector3(1, 1, 1)}));
    ASSERT_TRUE(g.GenerateCross(cross.p, 0));
    EXPECT_EQ(Positions(cross->GetVB()), (std::vector<Vector3>{Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 0),
                                                               Vector3(0, 1, 0), Vector3(0, 0, -1), Vector3(0, 0, 1)}));

    // Each corner mark runs a quarter of the box along one edge, towards the middle.
    HeldSubset corners;
    // Unequal sides give marks of three different lengths, 1, 2 and 3. The corners fall on whole
    // numbers, such as (3,5,7) and (-1,-3,-5), so the comparisons below can be exact.
    const Vector3 size(4, 8, 12), middle(1, 1, 1);
    ASSERT_TRUE(g.GenerateBoxCorners(corners.p, size, middle));
    const std::vector<MeshVertex> marks = corners.Vertices();
    ASSERT_EQ(marks.size(), 48u);
    std::set<std::vector<float>> cornersSeen;
    // Vertices come in pairs: the first is the corner of the box, the second the inner end of the
    // mark.
    for (u32 k = 0; k < 48; k += 2) {
        const Vector3 a = ShapePositionOf(marks[k]), b = ShapePositionOf(marks[k + 1]);
        for (u32 axis = 0; axis < 3; ++axis) EXPECT_EQ(std::fabs(a[axis] - middle[axis]), size[axis] / 2);
        const Vector3 d = b - a;
        const float length = d.GetLength();
        EXPECT_TRUE(length == size.x / 4 || length == size.y / 4 || length == size.z / 4);
        EXPECT_LT((b - middle).GetLength(), (a - middle).GetLength());
        EXPECT_EQ(ShapeNormalOf(marks[k]), Vector3(0, 1, 0));
        cornersSeen.insert({a.x, a.y, a.z});
    }
    // The 24 marks start three to a corner, and the set folds them into 8.
    EXPECT_EQ(cornersSeen.size(), 8u);
}

TEST(GFXMeshGeneratorShapes, TheCameraGizmoIsAClosedModelStandingOnTheGround) {
    HeldMesh mesh;
    ASSERT_TRUE(Generator().GenerateCameraGizmo(mesh.p));
    const std::vector<MeshVertex> corners = ShapeCorners(mesh->GetSubsetAt(0));
    ASSERT_EQ(corners.size(), 1110u);
    float lowest = 1e9f;
    for (size_t t = 0; t < corners.size(); t += 3) {
        // The table's normals agree with the winding.
        const Vector3 winding = Winding(&corners[t]);
        for (u32 k = 0; k < 3; ++k) {
            // Nothing is skipped here, unlike in ExpectFacingOut: a triangle without area gives 0
            // and fails.
            EXPECT_GT(ShapeNormalOf(corners[t + k]).Dot(winding), 0.0f) << "triangle " << t / 3;
            EXPECT_NEAR(ShapeNormalOf(corners[t + k]).GetLength(), 1.0f, 1e-5f);
            // The comparison after the loop allows only 4 float steps, which around 0 is next to
            // nothing, so the minimum has to come out as 0 itself.
            lowest = std::fmin(lowest, corners[t + k].p[1]);
        }
    }
    // The model's lowest point, -0.15, doubled and raised by 0.3.
    EXPECT_FLOAT_EQ(lowest, 0.0f);
}

TEST(GFXMeshGeneratorShapes, CountsOfZeroAndEmptySizesMakeNoShape) {
    GFXMeshGenerator& g = Generator();
    const Vector3 zero, up(0, 1, 0);
    // The refused calls share this one subset, so the two null checks after them cover them all: a
    // builder has to validate its input before it attaches a buffer.
    HeldSubset subset;
    const float nan = std::nanf("");
    EXPECT_FALSE(g.GenerateCylinder(subset.p, 1, 1, up, zero, 0, 4, true, true));
    EXPECT_FALSE(g.GenerateCylinder(subset.p, 1, 1, up, zero, 8, 0, false, false));
    EXPECT_FALSE(g.GenerateCone(subset.p, 1, 1, up, zero, 0, 2, true));
    EXPECT_FALSE(g.GenerateCone(subset.p, 1, 1, up, zero, 8, 0, true));
    EXPECT_FALSE(g.GenerateSphere(subset.p, zero, 1, 0));
    EXPECT_FALSE(g.GenerateDemiSphere(subset.p, zero, 1, 0));
    EXPECT_FALSE(g.GenerateTorus(subset.p, zero, 2, 1, 0, 8));
    EXPECT_FALSE(g.GenerateTorus(subset.p, zero, 2, 1, 8, 0));
    // NaN makes every ordered comparison false, so a check written as size <= 0 would let it
    // through. The three calls put the bad value in the width, the height and the cell size in
    // turn.
    for (float bad : {0.0f, -1.0f, nan}) {
        EXPECT_FALSE(g.GeneratePlane(subset.p, zero, Vector3(1, 0, 0), up, bad, 1, 1));
        EXPECT_FALSE(g.GeneratePlane(subset.p, zero, Vector3(1, 0, 0), up, 1, bad, 1));
        EXPECT_FALSE(g.GeneratePlane(subset.p, zero, Vector3(1, 0, 0), up, 1, 1, bad));
    }
    // More cells than one buffer holds.
    EXPECT_FALSE(g.GeneratePlane(subset.p, zero, Vector3(1, 0, 0), up, 1e6f, 1e6f, 1));
    // Nothing reached the subset.
    EXPECT_EQ(subset->GetVB(), nullptr);
    EXPECT_EQ(subset->GetIB(), nullptr);

    // Null axes and plane directions give a flat shape, not a failure or a number that is not one.
    ASSERT_TRUE(g.GenerateCylinder(subset.p, 1, 1, zero, zero, 4, 1, false, false));
    ASSERT_TRUE(g.GeneratePlane(subset.p, zero, zero, zero, 1, 1, 1));
    // Normalising a zero vector by plain division would give 0 / 0 and spread NaN into the
    // positions, which is what this loop looks for.
    for (const MeshVertex& c : subset.Vertices()) {
        for (float value : c.p) EXPECT_FALSE(std::isnan(value));
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
