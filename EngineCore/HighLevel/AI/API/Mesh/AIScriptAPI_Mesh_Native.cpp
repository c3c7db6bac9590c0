// The "mesh" package's native bindings, each one call of AIScriptAPIMesh as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMesh.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMeshHandle.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPI_Mesh.h"

namespace Velmora {
namespace EngineCore {

// Gives native plug-ins the same mesh operations that scripts have, reading from an argument array
// and writing to a result array instead of using the Lua stack. Each binding passes a method of
// AIScriptAPIMesh to AIScriptAPINativeBinding, so both twins share the checks and effects of that
// method. createSubsetIndexBuffer again reads its arguments by hand, and the two overloads here
// write the results that may be absent. The last three bindings have no script twin: they copy
// blocks of vertices from plug-in memory and need the vertex buffer locked beforehand.
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIMeshTexCoord& value) {
    // Both slots are written even when nothing was found, so no stale value stays in the second
    // one. Each write names its slot, so the order in which the two calls are evaluated does not
    // matter.
    if (!value.bFound) return WriteNativeNil(results[0]) + WriteNativeNil(results[1]);
    return WriteNativeNumber(results[0], value.fU) + WriteNativeNumber(results[1], value.fV);
}

int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIMeshIndex& value) {
    // One slot is used in either case; nil marks a missing index, as 0 is a valid one.
    return value.bFound ? WriteNativeCount(results[0], value.iValue) : WriteNativeNil(results[0]);
}

// As its script twin: a fifth argument decides the index size, a sixth is the threshold.
int KVEX_AIScriptAPI_mesh_createSubsetIndexBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Positions count from 0 here and from 1 on the Lua stack, so the level is argument 2 here and
    // 3 in the script twin.
    const u32 lod = ReadNativeInteger(argc, args, 2);
    // The count is compared with 5 while the argument is read at 4, its zero-based position. With
    // four arguments the indices take two bytes.
    const bool use32 = argc >= 5 && ReadNativeBoolean(argc, args, 4);
    // With argc at 5 and level 1 the threshold is 0.5; a sixth argument replaces it whatever the
    // level.
    const float threshold = argc >= 6 ? ReadNativeNumber(argc, args, 5) : AIScriptAPIMesh::GetDefaultThreshold(lod);
    // False covers every refusal alike: no mesh, no such subset, a level that would leave a gap,
    // or a buffer that could not be created.
    return WriteNativeBoolean(
        results[0], AIScriptAPIMesh::CreateSubsetIndexBuffer(AIScriptAPINativeArgument<GFXMesh*>::Read(argc, args, 0),
                                                             ReadNativeInteger(argc, args, 1), lod,
                                                             ReadNativeInteger(argc, args, 3), use32, threshold));
}
// The template reads a mesh through AIScriptAPINativeArgument, the counterpart of the
// specialisation the script side uses; both accept only mesh handles.
int KVEX_AIScriptAPI_mesh_getSubsetCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::GetSubsetCount>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_getSubsetVertexCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::GetSubsetVertexCount>(argc, args, results);
}
// Takes the level as its third argument; a level that does not exist counts 0 indices, the same as
// an empty buffer.
int KVEX_AIScriptAPI_mesh_getSubsetIndexCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::GetSubsetIndexCount>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_getSubsetLODCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::GetSubsetLODCount>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_addSubset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::AddSubset>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_removeSubset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::RemoveSubset>(argc, args, results);
}
// Replaces the vertex buffer the subset had, if the new one can be created; on failure the old one
// stays in place.
int KVEX_AIScriptAPI_mesh_createSubsetVertexBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::CreateSubsetVertexBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_destroySubsetVertexBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::DestroySubsetVertexBuffer>(argc, args, results);
}
// Clears a single level, whereas the plural form below works on all index buffers of the subset.
int KVEX_AIScriptAPI_mesh_destroySubsetIndexBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::DestroySubsetIndexBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_destroySubsetIndexBuffers(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::DestroySubsetIndexBuffers>(argc, args, results);
}
// Must succeed before the bulk setters at the end are called; a false result means there is no
// buffer or the buffer refused the lock.
int KVEX_AIScriptAPI_mesh_lockSubsetVertexBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::LockSubsetVertexBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_unlockSubsetVertexBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::UnlockSubsetVertexBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_lockSubsetIndexBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::LockSubsetIndexBuffer>(argc, args, results);
}
// Has to name the level that was locked, since each level is a buffer of its own.
int KVEX_AIScriptAPI_mesh_unlockSubsetIndexBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::UnlockSubsetIndexBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_setSubsetVertexBufferDynamic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::SetSubsetVertexBufferDynamic>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_isSubsetVertexBufferDynamic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::IsSubsetVertexBufferDynamic>(argc, args, results);
}
// Applies to one level, so a subset with three levels takes three calls to become fully dynamic.
int KVEX_AIScriptAPI_mesh_setSubsetIndexBufferDynamic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::SetSubsetIndexBufferDynamic>(argc, args, results);
}
// False means either a static buffer or no buffer at that level; the index count does not tell
// them apart when it is 0.
int KVEX_AIScriptAPI_mesh_isSubsetIndexBufferDynamic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::IsSubsetIndexBufferDynamic>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_setSubsetVertexPosition(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::SetSubsetVertexPosition>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_getSubsetVertexPosition(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::GetSubsetVertexPosition>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_setSubsetVertexNormal(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::SetSubsetVertexNormal>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_getSubsetVertexNormal(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::GetSubsetVertexNormal>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_setSubsetVertexTexCoord(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::SetSubsetVertexTexCoord>(argc, args, results);
}
// Fills two result slots, so the caller must provide room for both.
int KVEX_AIScriptAPI_mesh_getSubsetVertexTexCoord(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::GetSubsetVertexTexCoord>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_setSubsetIndexValue(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::SetSubsetIndexValue>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_getSubsetIndexValue(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::GetSubsetIndexValue>(argc, args, results);
}
// The six numbers after the subset are the minimum x, y, z and then the maximum x, y, z. Besides
// storing the box, the call updates the mesh's volumes and marks the bounds of shapes showing it
// as stale.
int KVEX_AIScriptAPI_mesh_setSubsetBoundingBox(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::SetSubsetBoundingBox>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_computeSubsetVertexNormals(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::ComputeSubsetVertexNormals>(argc, args, results);
}
// Changes the subset's tangents only; the bounding volumes are left as they are.
int KVEX_AIScriptAPI_mesh_computeSubsetVertexTangents(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::ComputeSubsetVertexTangents>(argc, args, results);
}
// Recomputes the volumes for the whole mesh, and takes no subset.
int KVEX_AIScriptAPI_mesh_updateBoundingVolumes(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::UpdateBoundingVolumes>(argc, args, results);
}
// The three pairs of mesh and subset come in the order destination, base, target, followed by the
// factor.
int KVEX_AIScriptAPI_mesh_morphSubsetVertexPositions(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::MorphSubsetVertexPositions>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_morphSubsetVertexPositionsAbsolute(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::MorphSubsetVertexPositionsAbsolute>(argc, args, results);
}
// Moves normals alone; positions need their own call with the same pairs and factor.
int KVEX_AIScriptAPI_mesh_morphSubsetVertexNormals(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::MorphSubsetVertexNormals>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_morphSubsetVertexTangents(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::MorphSubsetVertexTangents>(argc, args, results);
}
int KVEX_AIScriptAPI_mesh_getResourceHandle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::GetResourceHandle>(argc, args, results);
}

// Native alone: vertex blocks from the plug-in's memory (raw addresses, tag 0x80).
int KVEX_AIStack_Callback_mesh_setSubsetVertexPositions(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::SetSubsetVertexPositions>(argc, args, results);
}
// The address is the last argument, after first, count and stride, and must point to three floats
// for each vertex.
int KVEX_AIStack_Callback_mesh_setSubsetVertexNormals(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::SetSubsetVertexNormals>(argc, args, results);
}
// The texture coordinate set comes right after the subset and shifts the later arguments by one.
// Sets above 2 are ignored without a result to tell, and each vertex supplies two floats.
int KVEX_AIStack_Callback_mesh_setSubsetVertexTexCoords(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMesh::SetSubsetVertexTexCoords>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
