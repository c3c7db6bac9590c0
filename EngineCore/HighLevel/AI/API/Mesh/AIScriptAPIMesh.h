// The operations of the "mesh" package, free of Lua so that native bindings call them too. Each
// takes the mesh a handle resolved to (null for none) and works on its subsets by position; a
// subset, level or buffer that does not exist counts as none: setters then do nothing and getters
// give their defaults (0, false, or nil for the accessors' values).
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIOptionalResults.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

struct lua_State;
namespace KVEX {
struct AIVariable;
}

namespace Velmora {
namespace EngineCore {

class GFXIndexBuffer;
class GFXMesh;
class GFXMeshSubset;
class GFXVertexBuffer;

// A position or normal read from a locked vertex: three numbers, or three nils when it could not
// be read.
using AIScriptAPIMeshVector = AIScriptAPIOptionalVector;

// A pair of texture coordinates: two numbers, or two nils.
struct AIScriptAPIMeshTexCoord {
    float fU = 0.0f;
    float fV = 0.0f;
    bool bFound = false;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIMeshTexCoord& value);
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIMeshTexCoord& value);

// An index value read from a locked index buffer: an unsigned number, or nil.
struct AIScriptAPIMeshIndex {
    u32 iValue = 0;
    bool bFound = false;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIMeshIndex& value);
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIMeshIndex& value);

class AIScriptAPIMesh {
public:
    // The subset at that position; null without a mesh or past the list.
    static GFXMeshSubset* GetSubset(GFXMesh* mesh, u32 subset);
    // The number of level entries a subset counts (0 without the levels flag), and the index
    // buffer of a level: 0 the subset's own, k the k-th entry's; null past the entries or for an
    // entry left without a buffer.
    static u32 GetLODEntryCount(const GFXMeshSubset* subset);
    static GFXIndexBuffer* GetLevel(GFXMesh* mesh, u32 subset, u32 lod);
    // The threshold a level gets when the caller gives none: 1 / (lod + 1) in single precision.
    static float GetDefaultThreshold(u32 lod);

    // Subsets and counts (AIScriptAPIMeshBuffers.cpp).
    static u32 GetSubsetCount(GFXMesh* mesh);
    static u32 GetSubsetVertexCount(GFXMesh* mesh, u32 subset);
    static u32 GetSubsetIndexCount(GFXMesh* mesh, u32 subset, u32 lod);
    // 0 without an own index buffer, else 1 + the level entries (emptied ones too).
    static u32 GetSubsetLODCount(GFXMesh* mesh, u32 subset);
    static bool AddSubset(GFXMesh* mesh);
    static void RemoveSubset(GFXMesh* mesh, u32 subset);

    // Buffers. A vertex buffer is static, of format 1 (position, normal, texture set 0; 32 bytes),
    // zero-filled; a count of 0 makes an empty one. An index buffer is static, of 2 bytes an index
    // or 4 with use32, zero-filled, placed at level 0 (the subset's own), appended as a new entry
    // when lod is the number of levels the subset has, else replacing entry lod's buffer and
    // threshold; lod past that number fails. Destroying level k > 0 empties its entry, which keeps
    // counting. Destroying all levels with rebuild unindexes a triangle list (one vertex per
    // index); without it drops the indices and keeps the vertices.
    static bool CreateSubsetVertexBuffer(GFXMesh* mesh, u32 subset, u32 vertexCount);
    static void DestroySubsetVertexBuffer(GFXMesh* mesh, u32 subset);
    static bool CreateSubsetIndexBuffer(GFXMesh* mesh, u32 subset, u32 lod, u32 indexCount, bool use32,
                                        float threshold);
    static void DestroySubsetIndexBuffer(GFXMesh* mesh, u32 subset, u32 lod);
    static void DestroySubsetIndexBuffers(GFXMesh* mesh, u32 subset, bool rebuildVertexBuffer);

    // Locks take the whole buffer in any mode (1 read, 2 write, 3 both; only 1 skips the upload at
    // unlock); an empty buffer logs a warning and gives false. A second lock replaces the first.
    // Every written unlock of an index buffer records its smallest and largest index.
    static bool LockSubsetVertexBuffer(GFXMesh* mesh, u32 subset, u32 mode);
    static void UnlockSubsetVertexBuffer(GFXMesh* mesh, u32 subset);
    static bool LockSubsetIndexBuffer(GFXMesh* mesh, u32 subset, u32 lod, u32 mode);
    static void UnlockSubsetIndexBuffer(GFXMesh* mesh, u32 subset, u32 lod);
    static void SetSubsetVertexBufferDynamic(GFXMesh* mesh, u32 subset, bool dynamic);
    static bool IsSubsetVertexBufferDynamic(GFXMesh* mesh, u32 subset);
    static void SetSubsetIndexBufferDynamic(GFXMesh* mesh, u32 subset, u32 lod, bool dynamic);
    static bool IsSubsetIndexBufferDynamic(GFXMesh* mesh, u32 subset, u32 lod);

    // Accessors (AIScriptAPIMeshAccessors.cpp): they act only on a locked buffer, a vertex or
    // index below the count, a component the vertex format holds and a texture set below 3 (the
    // low 8 bits of nSet); otherwise setters do nothing and getters give nils. A 2-byte index
    // keeps the low 16 bits of the value.
    static void SetSubsetVertexPosition(GFXMesh* mesh, u32 subset, u32 vertex, float x, float y, float z);
    static AIScriptAPIMeshVector GetSubsetVertexPosition(GFXMesh* mesh, u32 subset, u32 vertex);
    static void SetSubsetVertexNormal(GFXMesh* mesh, u32 subset, u32 vertex, float i, float j, float k);
    static AIScriptAPIMeshVector GetSubsetVertexNormal(GFXMesh* mesh, u32 subset, u32 vertex);
    static void SetSubsetVertexTexCoord(GFXMesh* mesh, u32 subset, u32 vertex, u32 set, float u, float v);
    static AIScriptAPIMeshTexCoord GetSubsetVertexTexCoord(GFXMesh* mesh, u32 subset, u32 vertex, u32 set);
    static void SetSubsetIndexValue(GFXMesh* mesh, u32 subset, u32 lod, u32 index, u32 value);
    static AIScriptAPIMeshIndex GetSubsetIndexValue(GFXMesh* mesh, u32 subset, u32 lod, u32 index);

    // Blocks from a plug-in's memory (AIScriptAPIMeshBulk.cpp, AIScriptAPIWriteVertexBlock):
    // three floats a position or normal, two a texture coordinate pair, into vertices first ..
    // first + count - 1 of the subset's locked vertex buffer. Nothing unless the whole block lies
    // inside the buffer and its lock, the format holds the component and the set is below 3.
    static void SetSubsetVertexPositions(GFXMesh* mesh, u32 subset, u32 first, u32 count, u32 stride,
                                         const void* positions);
    static void SetSubsetVertexNormals(GFXMesh* mesh, u32 subset, u32 first, u32 count, u32 stride,
                                       const void* normals);
    static void SetSubsetVertexTexCoords(GFXMesh* mesh, u32 subset, u32 set, u32 first, u32 count, u32 stride,
                                         const void* texCoords);

    // Geometry (AIScriptAPIMeshGeometry.cpp). The box is stored as given, corners unsorted; then
    // the mesh box becomes the subsets' union and the sphere the far one (radius 17320506).
    // updateBoundingVolumes recomputes every box and the sphere from the vertices. Both mark the
    // mesh modified and invalidate the bounds of every shape showing it in the scenes of the
    // current game's local users.
    static void SetSubsetBoundingBox(GFXMesh* mesh, u32 subset, float xmin, float ymin, float zmin, float xmax,
                                     float ymax, float zmax);
    static void UpdateBoundingVolumes(GFXMesh* mesh);
    // The angle rounds to whole degrees, a half rounding down: 179 or more averages the face
    // normals around each position; below, flat normals smoothed within the angle.
    static void ComputeSubsetVertexNormals(GFXMesh* mesh, u32 subset, float angle);
    static void ComputeSubsetVertexTangents(GFXMesh* mesh, u32 subset);

    // Morphs (AIScriptAPIMeshMorph.cpp): the first vertices of the destination become the blend of
    // base and target (factor clamped to [0, 1]); absolute moves each position from the base
    // towards the target by at most maxDistance. Nothing happens unless all three meshes resolve,
    // all three subsets exist and all three have a vertex buffer.
    static void MorphSubsetVertexPositions(GFXMesh* mesh, u32 subset, GFXMesh* base, u32 baseSubset, GFXMesh* target,
                                           u32 targetSubset, float factor);
    static void MorphSubsetVertexPositionsAbsolute(GFXMesh* mesh, u32 subset, GFXMesh* base, u32 baseSubset,
                                                   GFXMesh* target, u32 targetSubset, float maxDistance);
    static void MorphSubsetVertexNormals(GFXMesh* mesh, u32 subset, GFXMesh* base, u32 baseSubset, GFXMesh* target,
                                         u32 targetSubset, float factor);
    static void MorphSubsetVertexTangents(GFXMesh* mesh, u32 subset, GFXMesh* base, u32 baseSubset, GFXMesh* target,
                                          u32 targetSubset, float factor);

    // A handle (kind 16) to the mesh of that name when it is already loaded, the name taken as
    // given; nil otherwise. Never loads.
    static AIScriptAPIHandleResult GetResourceHandle(StringView name);
};

}  // namespace EngineCore
}  // namespace Velmora
