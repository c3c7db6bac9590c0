// One drawable part of a mesh: its vertex buffer, optional index buffer, primitive type and box,
// with the optional extras (tangents, level-of-detail index buffers, the joints its skinned
// vertices address, runtime unindexed copies), its record inside mesh files, and the geometry
// operations that rewrite its buffers in place (welding, normals, texture coordinates, tangents,
// morphing, joint pruning), and its levels of detail and triangle culling tree.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class File;
class GFXCullingTree;
class GFXIndexBuffer;
class GFXSkeleton;
class GFXVertexBuffer;
class String;
struct Vector3;

// The welding search's record: a vertex (or corner) number and its position's distance from the
// minimum corner of the subset's box. Arrays of it are sorted by distance.
struct GFXMeshSubsetIndexDist {
    u32 iIndex;
    float fDistance;
};
typedef Array<GFXMeshSubsetIndexDist, Memory::kCategoryMeshes> GFXMeshSubsetIndexDistArray;

// -1, 0 or 1 as the first distance is smaller, equal or larger.
int GFXMeshSubsetIndexDistArray_SortFunc(const GFXMeshSubsetIndexDist& a, const GFXMeshSubsetIndexDist& b);
// Lists in out the numbers of the sorted array whose distance lies within tolerance of distance;
// true when it found any.
bool GFXMeshSubsetIndexDistArray_Find(Array<u32, Memory::kCategoryMeshes>& out, const GFXMeshSubsetIndexDistArray& sorted,
                                      float distance, float tolerance);

class GFXMeshSubset {
public:
    enum Flags : u32 {
        kFlagIndexed = 0x01,
        kFlagHasLOD = 0x02,
        kFlagSkinned = 0x04,
        kFlagHasTangentBuffer = 0x10,
        kFlagNoNullAreaPolygon = 0x20,
        kFlagHasCullingTree = 0x40,
        kFlagHasRuntimeUnindexedData = 0x80
    };
    // Only triangle lists are interpreted; other types go to the draw path unchanged.
    enum PrimitiveType : u32 { kPrimitiveTriangleList = 0, kPrimitiveLineList = 3, kPrimitiveLineStrip = 4 };
    // Joint index of an entry the skeleton has not resolved.
    static constexpr u8 kUnresolvedJoint = 255;

    struct GFXLODInfo {
        GFXIndexBuffer* pIndexBuffer;
        float fThreshold;
    };
    struct GFXJointInfo {
        u32 iJointID;
        u8 iJointIndex;
    };
    typedef Array<GFXLODInfo, Memory::kCategoryMeshes> LODInfoArray;
    typedef Array<GFXJointInfo, Memory::kCategoryMeshes> JointInfoArray;
    // An edge the simplifier may collapse: the source vertex disappears into the target.
    struct GFXLODEdge {
        u32 iSource;
        u32 iTarget;
    };
    typedef Array<GFXLODEdge, Memory::kCategoryMeshes> LODEdgeArray;
    typedef Array<u32, Memory::kCategoryMeshes> U32Array;

    // A new, empty subset (memory category "Meshes"); false with an error logged when out of memory.
    static bool Create(GFXMeshSubset** out);
    // Destroys and frees a subset made by Create; null is ignored.
    static void Destroy(GFXMeshSubset* subset);

    GFXMeshSubset();
    ~GFXMeshSubset();
    GFXMeshSubset(const GFXMeshSubset&) = delete;
    GFXMeshSubset& operator=(const GFXMeshSubset&) = delete;

    // Each setter holds one reference to the new buffer and releases the old one.
    void SetVB(GFXVertexBuffer* buffer);
    // A buffer sets the indexed flag, null clears it.
    void SetIB(GFXIndexBuffer* buffer);
    void SetBoundingBox(const Box& box) { oBoundingBox = box; }
    void SetPrimitiveType(PrimitiveType type) { ePrimitiveType = type; }
    void RemoveTangentSpace();
    // Box of the vertex positions; unchanged without readable positions, inverted without vertices.
    bool ComputeBoundingBox();

    // Appends an unresolved entry for the joint and sets the skinned flag.
    void AddInfluencingJoint(u32 jointID);
    void AddInfluencingJoint(const String& jointName);
    // Gives each entry the index of its joint in the skeleton; entries it lacks keep theirs.
    void ComputeInfluencingJointsIndices(const GFXSkeleton& skeleton);
    void RemoveAllInfluencingJoints();
    // Releases every level-of-detail buffer and clears the flag.
    void RemoveAllLOD();

    // Levels of detail, kept from the least to the most simplified (GFXMeshSubset_LOD.cpp).
    // Appends a level holding one reference to the buffer; null is ignored.
    void AddLOD(GFXIndexBuffer* buffer, float threshold);
    // Replaces the level at position (ignored past the end).
    void SetLOD(u32 position, GFXIndexBuffer* buffer, float threshold);
    // Drops the level at position; returns the number of levels left.
    u32 RemoveLOD(u32 position);
    // The index buffer to draw at a detail factor (1 full detail): the last of the leading levels
    // whose threshold is above the factor, else the subset's own buffer.
    GFXIndexBuffer* ChooseIB(float detailFactor) const;
    // Whether the indices chosen for a draw reach past the vertex buffer, as the range recorded at
    // their last write says (the first time logs a warning): the draw would read past the vertices
    // and must skip the subset.
    bool IndexesPastVertices(GFXIndexBuffer* indices) const;
    // Appends a level keeping about keepRatio of the triangles, made by collapsing edges onto
    // existing vertices; returns the number of collapsible edges left, 0 when nothing was done.
    u32 GenerateLOD(float threshold, float keepRatio);
    // The edges shared by two triangles, each once, with a border vertex always as the target and
    // none joining two border vertices; the vertices of unshared edges go to borders. False when
    // no edge is left or the buffers cannot be read.
    bool FindCollapsableEdgeList(LODEdgeArray& edges, U32Array& borders);
    // Collapses the best scoring edge of the working indices; the positions of the triangles it
    // removed go to removed. False when none was removed.
    bool CollapseEdge(LODEdgeArray& edges, const U32Array& borders, U32Array& indices, const GFXVertexBuffer& lockedVB,
                      U32Array& removed) const;

    // The triangle culling tree (GFXMeshSubset_CullingTree.cpp), built from the current buffers
    // with at most maxDepth splits along a branch; false, without a tree, when it cannot be built.
    bool BuildCullingTree(u8 maxDepth);
    void RemoveCullingTree();
    GFXCullingTree* GetCullingTree() const { return pCullingTree; }

    // True when a triangle of area below 1e-6 exists (then the no-null-area flag is cleared);
    // false when none does (flag set) or the vertices cannot be read.
    bool CheckNullAreaPolygons();
    u32 ComputeDeviceMemoryUsed() const;
    u32 ComputeSystemMemoryUsed() const { return 0; }
    // Replaces everything with copies of the source's buffers, flags, type, box and joints. Levels
    // of detail and the culling tree are not copied, and their flags are cleared.
    bool Copy(const GFXMeshSubset* source);

    // The record inside mesh files of version 1 to 10; Save writes the version 10 layout.
    bool Load(File& file, u8 version);
    bool Save(File& file);
    bool LoadVB(File& file, u8 version);
    bool LoadIB(File& file, u8 version);
    bool LoadTangentSpaceVB(File& file, u8 version);
    bool LoadLODInfos(File& file, u8 version);
    bool LoadSkinningInfos(File& file, u8 version);
    bool LoadBoundingBox(File& file, u8 version);
    bool SaveVB(File& file);
    bool SaveIB(File& file);
    bool SaveTangentSpaceVB(File& file);
    bool SaveLODInfos(File& file);
    bool SaveSkinningInfos(File& file);
    bool SaveBoundingBox(File& file);

    // Expands an indexed triangle list so that each corner has its own vertex; drops the index
    // buffer, the levels of detail and the tangents.
    void RemoveIB();
    // Gives an unindexed subset the identity index buffer (32-bit past 65535 vertices).
    bool BuildIB();
    // Welds equal vertices, drops those no index uses and compacts the vertex buffer.
    bool OptimizeIB();
    // Flat normals per triangle; the indexing is rebuilt afterwards.
    bool ComputeNormals();
    // Each normal becomes the average of the normals of the vertices at its position.
    bool AverageNormals();
    // Each vertex normal becomes the average of the normals of the triangles at its position.
    bool ComputeAverageNormals();
    // The same averages, one per vertex, appended to out without touching the vertices.
    bool ComputeAverageNormals(Array<Vector3, Memory::kCategoryMeshes>& out);
    // Averages normals at the same position that lie within angle (radians) of each other.
    bool SmoothNormals(float angle);
    // Box projection of the positions, times scale, into the first texture coordinates.
    bool ComputeTexCoordsCubic(float scale);
    bool ComputeTexCoordsPlanar(float) { return true; }
    bool ComputeTexCoordsSpherical(float) { return true; }
    bool ComputeTexCoordsCylindrical(float) { return true; }

    // The tangent buffer (format 4, one tangent per vertex, w the handedness sign) from the
    // positions, normals and first texture coordinates; refreshes runtime unindexed copies.
    // False for other primitive types, a vertex buffer lacking one of those, or a failed lock.
    bool BuildTangentSpace();
    // The unit tangent of one triangle from its corners and their (u, v), negated when the
    // texture space is mirrored against the face.
    static Vector3 CalculateTangentSpaceVector(const Vector3& p0, const Vector3& p1, const Vector3& p2, float u0,
                                               float v0, float u1, float v1, float u2, float v2);
    // Writes into the first vertices (as many as all three subsets hold) the blend of a and b by
    // factor (clamped to [0, 1]) of each component asked for. A positive maxDistance instead moves
    // positions from a towards b by at most that distance. False without the buffers, or when no
    // component asked for could be written.
    bool Morph(const GFXMeshSubset* a, const GFXMeshSubset* b, float factor, bool positions, bool normals,
               bool tangents, float maxDistance);
    // Copies of the vertices and tangents with one entry per index, drawn in place of the indexed
    // subset; an unindexed subset shares its own buffers.
    bool BuildRuntimeUnindexedData();
    // Rebuilds the runtime copies when they exist.
    void InvalidateRuntimeUnindexedData();
    void RemoveRuntimeUnindexedData();
    // Drops the influencing joints that no weighted influence uses, renumbering the vertices'
    // joint slots to match.
    void RemoveUnusedInfluencingJoints();

    u32 GetFlags() const { return iFlags; }
    PrimitiveType GetPrimitiveType() const { return ePrimitiveType; }
    const Box& GetBoundingBox() const { return oBoundingBox; }
    GFXVertexBuffer* GetVB() const { return pVertexBuffer; }
    GFXIndexBuffer* GetIB() const { return pIndexBuffer; }
    GFXVertexBuffer* GetTangentVB() const { return pTangentBuffer; }
    GFXVertexBuffer* GetRuntimeUnindexedVB() const { return pRuntimeUnindexedBuffer; }
    GFXVertexBuffer* GetRuntimeUnindexedTangentVB() const { return pRuntimeUnindexedTangentBuffer; }
    const LODInfoArray& GetLODInfos() const { return aLODInfos; }
    const JointInfoArray& GetInfluencingJoints() const { return aInfluencingJoints; }

private:
    // What the destructor releases, leaving an empty subset with flags 0x01, 0x02, 0x04, 0x10,
    // 0x40 and 0x80 cleared.
    void ReleaseAll();
    // Replaces a vertex buffer whose vertices could not be read by an empty one; empties a subset
    // whose index buffer addresses vertices past the vertex buffer (no indices, levels of detail or
    // vertices: it draws nothing); drops levels of detail that address missing vertices, and a
    // tangent buffer whose vertex count differs.
    void DropInvalidBuffers();
    // Puts an empty vertex buffer in place of the current one.
    void EmptyVB();
    // The vertex count of a vertex buffer that holds its vertices: 0 without one, or when a failed
    // read left a count without data.
    u32 GetStoredVertexCount() const;

    u32 iFlags;
    PrimitiveType ePrimitiveType;
    Box oBoundingBox;
    GFXIndexBuffer* pIndexBuffer;
    GFXVertexBuffer* pVertexBuffer;
    GFXVertexBuffer* pTangentBuffer;
    LODInfoArray aLODInfos;
    JointInfoArray aInfluencingJoints;
    GFXCullingTree* pCullingTree;
    GFXVertexBuffer* pRuntimeUnindexedBuffer;
    GFXVertexBuffer* pRuntimeUnindexedTangentBuffer;
};

}  // namespace EngineCore
}  // namespace Velmora
