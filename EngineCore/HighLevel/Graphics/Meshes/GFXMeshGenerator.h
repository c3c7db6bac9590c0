// Primitive geometry written into meshes and mesh subsets: the inside-out cube of the environment,
// boxes, planes, round shapes, lines, a height field cut into tiles and a camera model. Each
// builder writes a fresh vertex buffer and hands it to the subset with its primitive type; the
// triangle builders then compute normals, index and weld the subset.
#pragma once

#include "EngineCore/LowLevel/Core/System/ProgressData.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXMesh;
class GFXMeshSubset;
class GFXVertexBuffer;
struct Vector3;

class GFXMeshGenerator : public ProgressData {
public:
    // The camera model's table sizes.
    static constexpr u32 kCameraGizmoPositionCount = 188;
    static constexpr u32 kCameraGizmoNormalCount = 97;
    static constexpr u32 kCameraGizmoTexCoordCount = 193;
    static constexpr u32 kCameraGizmoTriangleCount = 370;

    static GFXMeshGenerator* GetInstance() { return &oTheMeshGenerator; }

    // Six subsets of six vertices each, one per face of a cube of the given size about the origin,
    // wound to be seen from inside. False when a subset or a buffer cannot be made; the subsets
    // already made stay in the mesh.
    bool GenerateVRCube(GFXMesh* mesh, const Vector3& size);
    // 36 vertices, two triangles per face of the box of this size about centre.
    bool GenerateBox(GFXMeshSubset* subset, const Vector3& size, const Vector3& centre);

    // A new subset holding the unit plane in x and y about the origin (one cell).
    bool GenerateQuad(GFXMesh* mesh);
    // The plane through origin spanned by U and V, width along U and height along V, cut into
    // square cells of cellSize (at most the smaller side) with a shorter last column and row for
    // what is left over. Every cell is four triangles fanned around its centre. False for a size
    // that is not positive or a cell count too large for one buffer.
    bool GeneratePlane(GFXMeshSubset* subset, const Vector3& origin, const Vector3& U, const Vector3& V, float width,
                       float height, float cellSize);
    // A new subset: a 16 x 16 grid in z = 0 whose lines bend by a sine, lines k = -8 to 8 at
    // k + sin(k * 2pi / 16) in x and y.
    bool GeneratePerspectiveCorrectionPlane(GFXMesh* mesh);
    // A line list of 48 vertices: at each corner of the box, three segments a quarter of the box
    // along its edges.
    bool GenerateBoxCorners(GFXMeshSubset* subset, const Vector3& size, const Vector3& centre);

    // The round builders return false, leaving the subset as it was, when a count is 0.
    // Side around the axis from the base centre, with optional caps at both ends.
    bool GenerateCylinder(GFXMeshSubset* subset, float radius, float height, const Vector3& axis,
                          const Vector3& baseCentre, u8 segments, u8 stacks, bool bottomCap, bool topCap);
    // A cone from the base circle to the apex height along the axis, the top stack a single triangle
    // per segment; normals smoothed within 45 degrees.
    bool GenerateCone(GFXMeshSubset* subset, float radius, float height, const Vector3& axis, const Vector3& baseCentre,
                      u8 segments, u8 stacks, bool cap);
    // n steps of longitude and n of latitude, the poles on the y axis.
    bool GenerateSphere(GFXMeshSubset* subset, const Vector3& centre, float radius, u8 n);
    // The upper half (y >= 0) of the sphere's grid of the same n.
    bool GenerateDemiSphere(GFXMeshSubset* subset, const Vector3& centre, float radius, u8 n);
    // A ring around the y axis: radius from the centre to the middle of the tube, tubeRadius of
    // the tube.
    bool GenerateTorus(GFXMeshSubset* subset, const Vector3& centre, float radius, float tubeRadius, u8 segments,
                       u8 sides);
    // A line strip of 33 points around the origin in z = 0, the last closing the circle, all of
    // colour word 0xFF000000.
    bool GenerateCircle(GFXMeshSubset* subset, float radius);
    // 32 triangles fanned around the origin in z = 0.
    bool GenerateDisk(GFXMeshSubset* subset, float radius);
    // One segment from (0, 0, 0) to (1, 1, 1).
    bool GenerateLine(GFXMeshSubset* subset, float unused);
    // The three axes from -1 to 1, as three segments.
    bool GenerateCross(GFXMeshSubset* subset, float unused);

    // A field of width x depth height samples (one byte each, row by row along x) centred on the
    // origin, x and z in sample steps and y the sample value, all times scale; one subset per tile
    // of at most tileSize x tileSize samples (neighbouring tiles share their border samples; a tile
    // size of 1 counts as 2). Reports phase 0 over the width x depth samples as it writes them,
    // then phase 1 over 4 steps (normals, averaged normals, indexing, welding of the new subsets),
    // and ends with the mesh's bounding volumes. False without a mesh, heights or tile size, or for
    // a grid of fewer than 2 x 2 samples.
    bool GenerateHeightMap(GFXMesh* mesh, const Vector3& scale, u32 width, u32 depth, const u8* heights, u32 tileSize);

    // A new subset: the camera model of the tables (1110 vertices), doubled in size and raised
    // by 0.3.
    bool GenerateCameraGizmo(GFXMesh* mesh);

    // The two tables' vertex writers, apart from the finish so that the vertices can be checked
    // as written: one face (0 to 5) of the inside cube into six vertices from first, and the box's
    // 36 vertices. The buffer is locked for writing and holds positions and texture coordinates.
    static void WriteVRCubeFace(GFXVertexBuffer& locked, u32 first, u32 face, const Vector3& halfSize);
    static void WriteBoxVertices(GFXVertexBuffer& locked, const Vector3& size, const Vector3& centre);

private:
    // What the finish does between setting the buffer and the indexing.
    enum NormalStep { kNormalsNone, kNormalsFlat, kNormalsAveraged, kNormalsSmoothed };

    GFXMeshGenerator() = default;
    ~GFXMeshGenerator() override = default;

    // A static buffer of the format with count zeroed vertices, locked for writing; null when it
    // cannot be made or locked.
    static GFXVertexBuffer* CreateLockedVB(u8 format, u32 count);
    // Ends the buffer's lock, hands it to the subset with its primitive type and drops the
    // builder's reference; triangle lists then get the normal step and their index buffer, welded.
    static void Finish(GFXMeshSubset* subset, GFXVertexBuffer* buffer, u32 primitiveType, NormalStep normals);
    // Writes the components the buffer's format has (position, normal, first texture coordinates).
    static void WriteVertex(GFXVertexBuffer& locked, u32 index, const Vector3& position, const Vector3& normal, float u,
                            float v);
    // Writes the quad of the four corners as the triangles 0 1 2 and 0 2 3, each corner with its
    // texture coordinates (uv holds u, v for each corner); index moves past the six vertices.
    static void WriteQuad(GFXVertexBuffer& locked, u32& index, const Vector3* corners, const float* uv);
    // Writes the vertices of the sphere's grid rows [0, rows) from first; the number written.
    static u32 WriteSphereRows(GFXVertexBuffer& locked, const Vector3& centre, float radius, u8 n, u32 rows);
    // Writes one tile of the height field and returns the vertex count written.
    static u32 WriteHeightTile(GFXVertexBuffer& locked, const Vector3& scale, u32 width, u32 depth, const u8* heights,
                               u32 x0, u32 x1, u32 z0, u32 z1);

    // The camera model: positions, normals, texture coordinates, and per triangle the three
    // position, three normal and three texture-coordinate indices.
    static const float aCameraGizmoPositions[kCameraGizmoPositionCount][3];
    static const float aCameraGizmoNormals[kCameraGizmoNormalCount][3];
    static const float aCameraGizmoTexCoords[kCameraGizmoTexCoordCount][2];
    static const u8 aCameraGizmoTriangles[kCameraGizmoTriangleCount][9];

    static GFXMeshGenerator oTheMeshGenerator;
};

}  // namespace EngineCore
}  // namespace Velmora
