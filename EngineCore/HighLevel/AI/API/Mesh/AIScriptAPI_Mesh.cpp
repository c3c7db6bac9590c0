// The "mesh" package: its tables and bindings, each one call of AIScriptAPIMesh.
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPI_Mesh.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMesh.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMeshHandle.h"

namespace Velmora {
namespace EngineCore {

// Connects Lua calls to the static methods of AIScriptAPIMesh. The function and constant tables
// are expanded from AIScriptAPI_Mesh.def and handed to the package object, through which the
// bindings are published under the name "mesh". Nearly all bindings pass one method to the
// AIScriptAPIBinding template, which reads the arguments from the Lua stack and pushes the result;
// createSubsetIndexBuffer does this by hand because its defaults depend on the argument count. The
// two push overloads serve result types that can be absent, which scripts see as nil.
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIMeshTexCoord& value) {
    if (!value.bFound) {
        // Two nils keep the number of results at two, so a script that assigns u and v gets both
        // cleared.
        lua_pushnil(state);
        lua_pushnil(state);
        return 2;
    }
    // Lua returns values in the order they were pushed, so U has to go first; the 1 in the sum
    // below accounts for it.
    PushNumberResult(state, value.fU);
    return 1 + PushNumberResult(state, value.fV);
}

int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIMeshIndex& value) {
    // The flag, not the value, tells whether there is an index, since 0 is a valid index and must
    // not turn into nil.
    if (value.bFound) return PushCountResult(state, value.iValue);
    lua_pushnil(state);
    return 1;
}

namespace {
// Each row of the .def file becomes a table entry here and a declaration in the header, so a
// function added there also needs its binding defined below. The end row closes the table and has
// to stay last.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPI_Mesh.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// Second pass over the same .def file, this time with the constant rows expanded.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPI_Mesh.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// The constructor is constexpr and defined ahead of oInstance so that the object can be
// initialised as a constant, before static initialisers that run code. The tables must be declared
// above it and outlive the package, which static storage ensures.
constexpr AIScriptAPI_Mesh::AIScriptAPI_Mesh() : AIScriptAPIPackage("mesh", kFunctions, kConstants) {}

const AIScriptAPI_Mesh AIScriptAPI_Mesh::oInstance;

// The index size and the threshold depend on how many arguments were passed: a fifth, even nil,
// decides the size; a sixth, even nil (read as 0), is the threshold.
int AIScriptAPI_mesh_createSubsetIndexBuffer(lua_State* state) {
    // Counted before any reading, because a nil that was passed and an argument left out read
    // alike but mean different things here. A call with mesh, 0, 2, 300 gives 4: two-byte indices
    // and the default threshold of level 2, one third.
    const int given = lua_gettop(state);
    const u32 lod = ReadIntegerArgument(state, 3);
    const bool use32 = given >= 5 && ReadBooleanArgument(state, 5);
    // The level is read ahead of the call because the default threshold is derived from it.
    const float threshold = given >= 6 ? ReadNumberArgument(state, 6) : AIScriptAPIMesh::GetDefaultThreshold(lod);
    return PushBooleanResult(state, AIScriptAPIMesh::CreateSubsetIndexBuffer(
                                        AIScriptAPIArgument<GFXMesh*>(state, 1).Get(), ReadIntegerArgument(state, 2),
                                        lod, ReadIntegerArgument(state, 4), use32, threshold));
}
// The method is a template argument, so its signature decides which arguments are read: changing a
// parameter in AIScriptAPIMesh changes what scripts must pass. A mesh handle that no longer
// resolves arrives as null and gives a count of 0.
int AIScriptAPI_mesh_getSubsetCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::GetSubsetCount>(state);
}
int AIScriptAPI_mesh_getSubsetVertexCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::GetSubsetVertexCount>(state);
}
int AIScriptAPI_mesh_getSubsetIndexCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::GetSubsetIndexCount>(state);
}
// Counts level 0 as well, so a result of 3 means that levels 0 to 2 can be asked for.
int AIScriptAPI_mesh_getSubsetLODCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::GetSubsetLODCount>(state);
}
int AIScriptAPI_mesh_addSubset(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMesh::AddSubset>(state); }
int AIScriptAPI_mesh_removeSubset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::RemoveSubset>(state);
}
// Scripts choose only the vertex count; the format is fixed to position, normal and texture
// coordinates, and the usage starts as static.
int AIScriptAPI_mesh_createSubsetVertexBuffer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::CreateSubsetVertexBuffer>(state);
}
int AIScriptAPI_mesh_destroySubsetVertexBuffer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::DestroySubsetVertexBuffer>(state);
}
int AIScriptAPI_mesh_destroySubsetIndexBuffer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::DestroySubsetIndexBuffer>(state);
}
// A true third argument hands the work to the subset's RemoveIB; false clears the own buffer and
// then all LOD entries.
int AIScriptAPI_mesh_destroySubsetIndexBuffers(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::DestroySubsetIndexBuffers>(state);
}
int AIScriptAPI_mesh_lockSubsetVertexBuffer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::LockSubsetVertexBuffer>(state);
}
int AIScriptAPI_mesh_unlockSubsetVertexBuffer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::UnlockSubsetVertexBuffer>(state);
}
int AIScriptAPI_mesh_lockSubsetIndexBuffer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::LockSubsetIndexBuffer>(state);
}
// Unlocking also records the range of the indices, which the draw compares with the vertex count.
int AIScriptAPI_mesh_unlockSubsetIndexBuffer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::UnlockSubsetIndexBuffer>(state);
}
int AIScriptAPI_mesh_setSubsetVertexBufferDynamic(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::SetSubsetVertexBufferDynamic>(state);
}
int AIScriptAPI_mesh_isSubsetVertexBufferDynamic(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::IsSubsetVertexBufferDynamic>(state);
}
int AIScriptAPI_mesh_setSubsetIndexBufferDynamic(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::SetSubsetIndexBufferDynamic>(state);
}
int AIScriptAPI_mesh_isSubsetIndexBufferDynamic(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::IsSubsetIndexBufferDynamic>(state);
}
int AIScriptAPI_mesh_setSubsetVertexPosition(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::SetSubsetVertexPosition>(state);
}
int AIScriptAPI_mesh_getSubsetVertexPosition(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::GetSubsetVertexPosition>(state);
}
int AIScriptAPI_mesh_setSubsetVertexNormal(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::SetSubsetVertexNormal>(state);
}
int AIScriptAPI_mesh_getSubsetVertexNormal(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::GetSubsetVertexNormal>(state);
}
int AIScriptAPI_mesh_setSubsetVertexTexCoord(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::SetSubsetVertexTexCoord>(state);
}
// Returns two values, through the texture coordinate overload at the top.
int AIScriptAPI_mesh_getSubsetVertexTexCoord(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::GetSubsetVertexTexCoord>(state);
}
int AIScriptAPI_mesh_setSubsetIndexValue(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::SetSubsetIndexValue>(state);
}
int AIScriptAPI_mesh_getSubsetIndexValue(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::GetSubsetIndexValue>(state);
}
int AIScriptAPI_mesh_setSubsetBoundingBox(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::SetSubsetBoundingBox>(state);
}
// The angle is in degrees and is rounded first, with one half going down: 178.5 becomes 178 and
// smooths, 178.6 becomes 179 and averages around each position.
int AIScriptAPI_mesh_computeSubsetVertexNormals(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::ComputeSubsetVertexNormals>(state);
}
int AIScriptAPI_mesh_computeSubsetVertexTangents(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::ComputeSubsetVertexTangents>(state);
}
int AIScriptAPI_mesh_updateBoundingVolumes(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::UpdateBoundingVolumes>(state);
}
int AIScriptAPI_mesh_morphSubsetVertexPositions(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::MorphSubsetVertexPositions>(state);
}
// The last argument is a maximum distance here, not a blend factor as in the other morphs.
int AIScriptAPI_mesh_morphSubsetVertexPositionsAbsolute(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::MorphSubsetVertexPositionsAbsolute>(state);
}
int AIScriptAPI_mesh_morphSubsetVertexNormals(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::MorphSubsetVertexNormals>(state);
}
int AIScriptAPI_mesh_morphSubsetVertexTangents(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::MorphSubsetVertexTangents>(state);
}
// Looks the name up under the current data profile; a resource found by that name that is not a
// mesh gives a handle result without a resource.
int AIScriptAPI_mesh_getResourceHandle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMesh::GetResourceHandle>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
