// Scene dynamics manager: static collision geometry. Triangle meshes that belong to no body, built
// from the triangle-list subsets of collider shapes (scale and shear baked into the vertices, the
// object's position and rotation on the geometry) and from the terrain chunks' height maps, kept
// in two tables: objects' by identifier, terrain's by chunk index.
#include <ode/ode.h>

#include <cmath>

#include "EngineCore/HighLevel/Dynamics/ODEBoundary.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Triangles of less area are left out of collision meshes.
const float kStaticGeomNullArea = 1e-6f;
// ODE reads the vertex array as raw memory in steps of three floats, 12 bytes with 4-byte floats,
// so Vector3 must stay three packed floats.
const int kStaticGeomVertexStride = 3 * sizeof(float);
const int kStaticGeomTriangleStride = 3 * sizeof(int);

typedef Array<Vector3, Memory::kCategoryDynamics> StaticVertexArray;
typedef Array<int, Memory::kCategoryDynamics> StaticIndexArray;

// Grow takes the room to add, not the total: a capacity of 100 and a count of 150 grow by 50. An
// array that is already large enough is left alone.
template <typename A>
void Reserve(A& array, u32 count) {
    if (array.GetCapacity() < count) array.Grow(count - array.GetCapacity());
}

// Both types are needed: the shape supplies the mesh, and the collider keeps the identifiers of
// the records built from it.
bool IsColliderShape(const Object* object) {
    return object && (object->GetType() & Object::kTypeShape) && (object->GetType() & Object::kTypeCollider);
}

// The cast is valid only for an object with the collider type, so callers test that bit first.
// They still check the result for null.
ObjectColliderAttributes* ColliderOf(const Object* object) {
    return static_cast<ObjectColliderAttributes*>(object->GetAttributes(Object::kTypeCollider));
}

GFXMesh* ShapeMeshOf(const Object* object) {
    const ObjectShapeAttributes* shape =
        static_cast<const ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
    GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    return instance ? instance->GetMesh() : nullptr;
}

// Sets only position and rotation. Scale and shear are in the vertices, so a change of those needs
// a rebuild, while a move needs no more than this call.
void PlaceStaticGeom(dGeomID geometry, const Object* object) {
    const Transform& transform = object->GetTransform();
    const Vector3 position = object->GetGlobalPosition();
    dGeomSetPosition(geometry, ODEBoundary::ToODECoordinate(position.x), ODEBoundary::ToODECoordinate(position.y),
                     ODEBoundary::ToODECoordinate(position.z));
    dQuaternion rotation;
    ODEBoundary::ToODEQuaternion(transform.GetGlobalRotation(), rotation);
    dGeomSetQuaternion(geometry, rotation);
}

// Reads one subset's positions (scaled and sheared by the object) and its triangles; a subset
// without an index buffer, or whose buffer does not lock, is a plain triangle list.
bool ReadSubsetTriangles(GFXMeshSubset* subset, const Transform& transform, StaticVertexArray& vertices,
                         StaticIndexArray& indices) {
    GFXVertexBuffer* vb = subset->GetVB();
    // A false return comes before the arrays are cleared, so they may still hold the previous
    // subset's data and must not be used.
    if (!vb || !vb->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return false;
    const u32 vertexCount = vb->GetVertexCount();
    GFXIndexBuffer* ib = subset->GetIB();
    vertices.RemoveAll(false);
    indices.RemoveAll(false);
    Reserve(vertices, vertexCount);
    Reserve(indices, ib ? ib->GetIndexCount() : vertexCount);
    for (u32 v = 0; v < vertexCount; ++v) {
        const float* p = vb->GetLockedComponent<float>(GFXVertexBuffer::kPosition, v);
        // A vertex without a readable position becomes the origin instead of being left out,
        // because a gap would shift the vertices that later indices refer to.
        Vector3 position = p ? Vector3(p[0], p[1], p[2]) : Vector3(0, 0, 0);
        // Position and rotation are left out here because PlaceStaticGeom gives them to the
        // geometry; baking them in too would apply them twice.
        transform.LocalToGlobal(position, false, false, true, true);
        vertices.Add(position);
    }
    if (ib && ib->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        for (u32 k = 0; k < ib->GetIndexCount(); ++k) indices.Add(static_cast<int>(ib->GetLockedIndex(k)));
        ib->Unlock();
    } else {
        // Six vertices give the indices 0 to 5, which make two triangles.
        for (u32 v = 0; v < vertexCount; ++v) indices.Add(static_cast<int>(v));
    }
    vb->Unlock();
    return true;
}

// Drops the trailing indices that make no whole triangle, the triangles with an index past the
// vertices and, unless the subset is known to have none, those of null area; returns how many
// triangles went.
u32 RemoveBadTriangles(const StaticVertexArray& vertices, StaticIndexArray& indices, bool testArea) {
    // Counts whole triangles only. Seven indices lose the last one to reach six, and that one is
    // not counted.
    u32 removed = 0;
    while (indices.GetCount() % 3) indices.RemoveAt(indices.GetCount() - 1);
    u32 k = 0;
    while (k + 2 < indices.GetCount()) {
        const int a = indices[k], b = indices[k + 1], c = indices[k + 2];
        const int count = static_cast<int>(vertices.GetCount());
        // The range test must come before the area test, which reads the vertices at these
        // indices.
        bool bad = a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count;
        if (!bad && testArea) {
            const float coords[9] = {vertices[a].x, vertices[a].y, vertices[a].z, vertices[b].x, vertices[b].y,
                                     vertices[b].z, vertices[c].x, vertices[c].y, vertices[c].z};
            // Measured on the scaled vertices: a right triangle with legs of 0.001 has an area of
            // 5e-7 and is dropped. The negated comparison also drops a triangle whose area is not
            // a number.
            bad = !(Math::Calculate3DPolygonArea(coords, 3) >= kStaticGeomNullArea);
        }
        if (!bad) {
            k += 3;
            continue;
        }
        // The following indices move down after each removal, so the same position is removed
        // three times. k stays put, because the next triangle now begins there.
        indices.RemoveAt(k);
        indices.RemoveAt(k);
        indices.RemoveAt(k);
        ++removed;
    }
    return removed;
}
}  // namespace

// An identifier is the record's address, which is also its key in the table. It is searched for,
// not dereferenced, so one that is no longer in the table gives null. Callers hold oMutex.
SceneDynamicsManager::ODEStaticGeom* SceneDynamicsManager::FindObjectStaticGeom(unsigned long id) const {
    u32 index = 0;
    if (!oObjectStaticGeoms.SearchIndex(reinterpret_cast<const void*>(id), index)) return nullptr;
    return oObjectStaticGeoms.GetValueAt(index);
}

// Needs the record's arrays complete. On failure neither ODE handle is left in the record, and the
// record itself stays the caller's to free.
bool SceneDynamicsManager::BuildStaticGeom(ODEStaticGeom* record) {
    record->pTriMeshData = dGeomTriMeshDataCreate();
    if (!record->pTriMeshData) return false;
    // ODE keeps pointers into these arrays and does not copy them, so they must neither change nor
    // be freed while the geometry exists.
    dGeomTriMeshDataBuildSingle(record->pTriMeshData, record->aVertices.GetItems(), kStaticGeomVertexStride,
                                static_cast<int>(record->aVertices.GetCount()), record->aIndices.GetItems(),
                                static_cast<int>(record->aIndices.GetCount()), kStaticGeomTriangleStride);
    // The geometry goes straight into the scene's space and is given no body, which is what makes
    // it static.
    record->pGeometry = dCreateTriMesh(pSpace, record->pTriMeshData, nullptr, nullptr, nullptr);
    if (record->pGeometry) return true;
    dGeomTriMeshDataDestroy(record->pTriMeshData);
    record->pTriMeshData = nullptr;
    return false;
}

// The geometry refers to the mesh data, and the mesh data to the record's arrays, so they are
// destroyed in that order. The table entry, the collider's identifier and the reference on the
// object are left to the caller.
void SceneDynamicsManager::DestroyStaticGeom(ODEStaticGeom* record) {
    if (record->pGeometry) {
        if (record->pHeightfieldData) dGeomHeightfieldDataDestroy(record->pHeightfieldData);
        dGeomTriMeshClearTCCache(record->pGeometry);
        dGeomDestroy(record->pGeometry);
    }
    if (record->pTriMeshData) dGeomTriMeshDataDestroy(record->pTriMeshData);
    Free(record);
}

void SceneDynamicsManager::CreateObjectStaticGeom(Object* object) {
    Thread::ScopedLock lock(oMutex);
    CreateObjectStaticGeomLocked(object);
}

// Makes one record for each usable subset. A subset that cannot be read or built is skipped
// without stopping the others, so an object may end up with only part of its mesh in collision.
// The caller holds oMutex.
void SceneDynamicsManager::CreateObjectStaticGeomLocked(Object* object) {
    if (!IsColliderShape(object) || !pSpace) return;
    ObjectColliderAttributes* collider = ColliderOf(object);
    if (!collider) return;
    // Building on top of existing records would leave the object in the space twice. If no mesh is
    // found afterwards, the object simply ends up without static geometry.
    if (collider->GetSceneStaticGeomIDCount() != 0) RemoveObjectStaticGeomLocked(object);
    GFXMesh* mesh = ShapeMeshOf(object);
    if (!mesh) return;
    StaticVertexArray vertices;
    StaticIndexArray indices;
    for (u32 i = 0; i < mesh->GetSubsetCount(); ++i) {
        GFXMeshSubset* subset = mesh->GetSubsetAt(i);
        if (!subset) continue;
        if (subset->GetPrimitiveType() != GFXMeshSubset::kPrimitiveTriangleList) {
            Log::Warning(Log::kCategoryDebug, "Cannot build collision mesh from non triangle mesh primitives");
            continue;
        }
        if (!ReadSubsetTriangles(subset, object->GetTransform(), vertices, indices)) continue;
        const bool testArea = (subset->GetFlags() & GFXMeshSubset::kFlagNoNullAreaPolygon) == 0;
        const u32 removed = RemoveBadTriangles(vertices, indices, testArea);
        if (removed != 0)
            Log::WarningF(0, "%d null area polygon(s) detected in collision mesh '%s' : ignored.",
                          static_cast<int>(removed), mesh->GetName().GetText());
        if (vertices.IsEmpty() || indices.IsEmpty()) continue;

        ODEStaticGeom* record = nullptr;
        if (!Alloc(record, true, __FILE__, __LINE__, Memory::kCategoryDynamics)) continue;
        record->pObject = object;
        // The subset's number in the mesh, not a count of records made: if subset 0 is skipped,
        // the first record holds 1. The ray queries use it to find the material.
        record->iIndex = i;
        // The record needs its own copy, since the working arrays are refilled for the next subset
        // while ODE goes on reading these.
        record->aVertices.Copy(vertices);
        record->aIndices.Copy(indices);
        // A copy that came out short would leave indices pointing past the vertices, so the counts
        // are compared before ODE sees the arrays.
        if (record->aVertices.GetCount() != vertices.GetCount() || record->aIndices.GetCount() != indices.GetCount() ||
            !BuildStaticGeom(record)) {
            // The reference on the object is taken only further down, so a record that fails here
            // has none to give back.
            record->pObject = nullptr;
            Free(record);
            continue;
        }
        // Each record holds one reference, matched by one Release for each identifier in
        // RemoveObjectStaticGeomLocked.
        object->AddRef();
        PlaceStaticGeom(record->pGeometry, object);
        dGeomSetData(record->pGeometry, object);
        // The address serves as the table key and as the collider's identifier, and the two must
        // agree for later lookups to find the record.
        oObjectStaticGeoms.Add(record, record);
        collider->AddSceneStaticGeomID(reinterpret_cast<unsigned long>(record));
    }
}

void SceneDynamicsManager::RemoveObjectStaticGeom(Object* object) {
    Thread::ScopedLock lock(oMutex);
    RemoveObjectStaticGeomLocked(object);
}

// The caller holds oMutex. The loop takes the first identifier until none is left, so it ends only
// because each pass removes the one it read.
void SceneDynamicsManager::RemoveObjectStaticGeomLocked(Object* object) {
    if (!object || !(object->GetType() & Object::kTypeCollider)) return;
    ObjectColliderAttributes* collider = ColliderOf(object);
    if (!collider) return;
    // The records' references may be the last ones. This extra one keeps the object, and the
    // collider being read, alive until the loop is done: with three identifiers there are three
    // releases inside and a fourth after it.
    object->AddRef();
    while (collider->GetSceneStaticGeomIDCount() != 0) {
        const unsigned long id = collider->GetSceneStaticGeomIDAt(0);
        u32 index = 0;
        // The record may already be gone after ODEClearSceneStaticGeom. The identifier and its
        // reference are still given up in that case.
        if (oObjectStaticGeoms.SearchIndex(reinterpret_cast<const void*>(id), index)) {
            DestroyStaticGeom(oObjectStaticGeoms.GetValueAt(index));
            oObjectStaticGeoms.RemoveAt(index);
        }
        collider->RemoveSceneStaticGeomID(id);
        object->Release();
    }
    object->Release();
}

void SceneDynamicsManager::UpdateObjectStaticGeomData(Object* object) {
    if (!object || !(object->GetType() & Object::kTypeCollider)) return;
    // One lock covers both halves, so no query that takes oMutex sees the object between its old
    // and new geometry.
    Thread::ScopedLock lock(oMutex);
    // Removal gives back the records' references, so the object is held here until the new records
    // have taken theirs.
    object->AddRef();
    RemoveObjectStaticGeomLocked(object);
    CreateObjectStaticGeomLocked(object);
    object->Release();
}

void SceneDynamicsManager::UpdateStaticGeomTransform(unsigned long id) {
    Thread::ScopedLock lock(oMutex);
    ODEStaticGeom* record = FindObjectStaticGeom(id);
    if (record && record->pObject && record->pGeometry) PlaceStaticGeom(record->pGeometry, record->pObject);
}

// ODE leaves disabled geometries out of dSpaceCollide. The ray queries call dCollide directly and
// go by the collider's enabled state instead.
void SceneDynamicsManager::EnableStaticGeom(unsigned long id, bool enable) {
    Thread::ScopedLock lock(oMutex);
    ODEStaticGeom* record = FindObjectStaticGeom(id);
    if (!record || !record->pGeometry) return;
    if (enable)
        dGeomEnable(record->pGeometry);
    else
        dGeomDisable(record->pGeometry);
}

void SceneDynamicsManager::CreateTerrainStaticGeom(u32 chunk) {
    Thread::ScopedLock lock(oMutex);
    CreateTerrainStaticGeomLocked(chunk);
}

void SceneDynamicsManager::CreateTerrainStaticGeomLocked(u32 chunk) {
    const Terrain* terrain = pScene ? pScene->GetTerrain() : nullptr;
    if (!terrain || !(terrain->GetFlags() & kTerrainFlagStaticGeom) || !pSpace) return;
    // Comes before the range test, so an index past the last chunk still loses its old geometry
    // and gets no new one.
    RemoveTerrainStaticGeomLocked(chunk);
    if (chunk >= terrain->GetChunkCount()) return;
    const TerrainChunk& source = terrain->GetChunkAt(chunk);
    const TerrainGeometryMap& map = source.GetGeometryMap();
    const int n = map.GetSize();
    // A grid needs at least two points a side to have a cell, and the map must hold all n * n
    // heights read below.
    if (n < 2 || map.GetElementCount() < u32(n) * u32(n)) return;
    const int m = n - 1;
    const Box& box = source.GetBoundingBox();
    // The cell is rounded down to a whole unit and the grid centred on the chunk's position. With
    // n = 33 and a width of 70, the cell is floor(70 / 32) = 2 and the offset -32, so points run
    // from -32 to 32. The x width sets the spacing on z too.
    const float cell = std::floor(std::fabs(box.max.x - box.min.x) / float(m));
    const float offset = -cell * float(m / 2);

    ODEStaticGeom* record = nullptr;
    if (!Alloc(record, true, __FILE__, __LINE__, Memory::kCategoryDynamics)) return;
    record->iIndex = chunk;
    Reserve(record->aVertices, u32(n) * u32(n));
    Reserve(record->aIndices, 6u * u32(m) * u32(m));
    // Vertices are stored row by row, so point (i, j) lands at i + j * n, the numbering the index
    // loop depends on.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            record->aVertices.Add(Vector3(std::trunc(float(i) * cell + offset), map.GetElement(u8(j), u8(i)).fHeight,
                                          std::trunc(float(j) * cell + offset)));
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j) {
            const int b = i + j * n;
            // Two triangles share the cell's diagonal and are both wound to face +y. For the first
            // cell with n = 33 they are 0, 34, 1 and 34, 0, 33.
            const int triangles[6] = {b, b + n + 1, b + 1, b + n + 1, b, b + n};
            for (int t : triangles) record->aIndices.Add(t);
        }
    }
    // Both counts are known beforehand, so an array that failed to grow shows up here and the
    // chunk is given up.
    if (record->aVertices.GetCount() != u32(n) * u32(n) || record->aIndices.GetCount() != 6u * u32(m) * u32(m) ||
        !BuildStaticGeom(record)) {
        Free(record);
        return;
    }
    // Only a position is set, with no rotation, and no reference is taken on the chunk's object. A
    // chunk without an object is placed at the origin.
    const Object* object = source.GetObject();
    const Vector3 position = object ? object->GetGlobalPosition() : Vector3(0, 0, 0);
    dGeomSetPosition(record->pGeometry, ODEBoundary::ToODECoordinate(position.x),
                     ODEBoundary::ToODECoordinate(position.y), ODEBoundary::ToODECoordinate(position.z));
    // Keyed by chunk index, unlike the object table, so a chunk has to be removed before it is
    // added again.
    oTerrainStaticGeoms.Add(chunk, record);
}

void SceneDynamicsManager::RemoveTerrainStaticGeom(u32 chunk) {
    Thread::ScopedLock lock(oMutex);
    RemoveTerrainStaticGeomLocked(chunk);
}

void SceneDynamicsManager::RemoveTerrainStaticGeomLocked(u32 chunk) {
    u32 index = 0;
    // A chunk without a record is no error, which lets creation call this unconditionally.
    if (!oTerrainStaticGeoms.SearchIndex(chunk, index)) return;
    if (ODEStaticGeom* record = oTerrainStaticGeoms.GetValueAt(index)) DestroyStaticGeom(record);
    oTerrainStaticGeoms.RemoveAt(index);
}

void SceneDynamicsManager::RemoveAllTerrainStaticGeomLocked() {
    for (u32 i = 0; i < oTerrainStaticGeoms.GetCount(); ++i)
        if (ODEStaticGeom* record = oTerrainStaticGeoms.GetValueAt(i)) DestroyStaticGeom(record);
    oTerrainStaticGeoms.RemoveAll(true);
}

// Despite its name it rebuilds only the terrain's chunks, replacing each in turn under one lock.
// Object records are not touched.
void SceneDynamicsManager::ODERebuildSceneStaticGeom() {
    Thread::ScopedLock lock(oMutex);
    const Terrain* terrain = pScene ? pScene->GetTerrain() : nullptr;
    if (!pWorld || !pSpace || !terrain) return;
    for (u32 chunk = 0; chunk < terrain->GetChunkCount(); ++chunk) CreateTerrainStaticGeomLocked(chunk);
}

// Object records left here have outlived their object's stay in the scene: their geometry goes with
// them, while the references they hold are given back when the object removes its identifiers.
void SceneDynamicsManager::ODEClearSceneStaticGeom() {
    Thread::ScopedLock lock(oMutex);
    // Destroying a record leaves the table alone, so the loop can go by index and the entries are
    // dropped together afterwards.
    for (u32 i = 0; i < oObjectStaticGeoms.GetCount(); ++i) DestroyStaticGeom(oObjectStaticGeoms.GetValueAt(i));
    oObjectStaticGeoms.RemoveAll(true);
    RemoveAllTerrainStaticGeomLocked();
}

}  // namespace EngineCore
}  // namespace Velmora
