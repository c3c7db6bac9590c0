// The "projector" package: its tables and bindings, each one call of AIScriptAPIProjector.
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPI_Projector.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPIProjector.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Publishes the projector operations to Lua as the package "projector". The .def file yields the
// function table, with plain and noted rows each expanded by their own macro, and on a second
// reading the constant table; the constructor gives both to the package base. Each binding passes
// one AIScriptAPIProjector function to the binding template, which converts arguments and results.
// The bindings keep no state of their own: what a setter changes lives in the object's projector
// block, where the matching getter finds it.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPI_Projector.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The end row marks where the table stops, so new constants belong in the .def and not after it.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPI_Projector.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// Takes both tables, so they have to be defined above it.
constexpr AIScriptAPI_Projector::AIScriptAPI_Projector() : AIScriptAPIPackage("projector", kFunctions, kConstants) {}

// The package's single public object; the private constructor keeps other code from making more.
const AIScriptAPI_Projector AIScriptAPI_Projector::oInstance;

int AIScriptAPI_projector_setColor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::SetColor>(state);
}
int AIScriptAPI_projector_getColor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::GetColor>(state);
}
int AIScriptAPI_projector_setOpacity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::SetOpacity>(state);
}
int AIScriptAPI_projector_getOpacity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::GetOpacity>(state);
}
int AIScriptAPI_projector_setFieldOfView(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::SetFieldOfView>(state);
}
int AIScriptAPI_projector_getFieldOfView(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::GetFieldOfView>(state);
}
int AIScriptAPI_projector_setMinClipDistance(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::SetMinClipDistance>(state);
}
int AIScriptAPI_projector_getMinClipDistance(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::GetMinClipDistance>(state);
}
int AIScriptAPI_projector_setMaxClipDistance(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::SetMaxClipDistance>(state);
}
int AIScriptAPI_projector_getMaxClipDistance(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::GetMaxClipDistance>(state);
}
// SetMap returns nothing, so a script that must know whether a movie was found and set cannot
// learn it from this call.
int AIScriptAPI_projector_setMap(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIProjector::SetMap>(state); }
int AIScriptAPI_projector_playMapMovie(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::PlayMapMovie>(state);
}
int AIScriptAPI_projector_pauseMapMovie(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::PauseMapMovie>(state);
}
int AIScriptAPI_projector_stopMapMovie(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::StopMapMovie>(state);
}
int AIScriptAPI_projector_setClipMaskBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::SetClipMaskBit>(state);
}
// False can mean a clear bit, an object without a projector, or a bit number from 16 to 31.
int AIScriptAPI_projector_getClipMaskBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIProjector::GetClipMaskBit>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
