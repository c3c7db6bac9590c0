// The "pixelmap" package: its tables and bindings, each one call of AIScriptAPIPixelMap. Pixel maps
// are reached through handles of kind 15 (a handle of another kind counts as a bad one).
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPIPixelMap.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Makes the pixel map operations callable from Lua. AIScriptAPI_PixelMap.def is read once for the
// function rows and once for the constant rows, and the constructor hands both tables to the
// package base under the name "pixelmap". A call enters through a binding, which holds no logic
// and names one operation as a template argument. The template turns Lua arguments into that
// operation's parameters and its return value into Lua results. Two additions teach it this
// package's own types: a reader for pixel map handles and a pusher for lists of numbers.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The same .def is read again with the constant macro set, so functions and constants are
// maintained in one list. The end row closes the table and has to stay last.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.def"
    AISCRIPTAPI_END_CONSTANT_ROW};

using ScriptOps = AIScriptAPIPixelMap;
}  // namespace

// Lets the binding template accept a GFXPixelMap* parameter. The specialisation has to be declared
// ahead of the bindings below, because they instantiate the template for this type.
template <>
struct AIScriptAPIArgument<GFXPixelMap*> {
    GFXPixelMap* pValue;
    // The handle is resolved once, on construction. The static_cast checks nothing at run time, so
    // the kind bit passed along is what makes the cast valid; widening that mask would let another
    // kind of object through as a pixel map.
    AIScriptAPIArgument(lua_State* state, int index)
        : pValue(static_cast<GFXPixelMap*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandlePixelMap)))) {
    }
    GFXPixelMap* Get() const { return pValue; }
};

// Gives a script a fixed number of results whether or not the values were found: with iCount 2 and
// bFound false it receives nil, nil rather than nothing, so assignments to several variables keep
// their positions.
inline int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIPixelMapNumbers& numbers) {
    // Lua takes results in push order, so aValues[0] becomes the first one.
    for (u32 i = 0; i < numbers.iCount; ++i) {
        if (numbers.bFound)
            PushCountResult(state, numbers.aValues[i]);
        else
            lua_pushnil(state);
    }
    // Lua reads this return value as the number of results on top of its stack, so it must equal
    // the number of pushes in the loop.
    return static_cast<int>(numbers.iCount);
}

// Being constexpr, the constructor allows the package object to be initialised before any dynamic
// initialisation runs. It has to be defined ahead of oInstance for that.
constexpr AIScriptAPI_PixelMap::AIScriptAPI_PixelMap() : AIScriptAPIPackage("pixelmap", kFunctions, kConstants) {}

const AIScriptAPI_PixelMap AIScriptAPI_PixelMap::oInstance;

// Has the signature Lua requires of a C function. The operation is a compile-time argument, so a
// changed parameter list in AIScriptAPIPixelMap changes what scripts must pass without any edit
// here.
int AIScriptAPI_pixelmap_getResourceHandle(lua_State* state) {
    return AIScriptAPIBinding<&ScriptOps::GetResourceHandle>(state);
}
int AIScriptAPI_pixelmap_getWidth(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::GetWidth>(state); }
int AIScriptAPI_pixelmap_getHeight(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::GetHeight>(state); }
int AIScriptAPI_pixelmap_lock(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::Lock>(state); }
int AIScriptAPI_pixelmap_unlock(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::Unlock>(state); }
int AIScriptAPI_pixelmap_setPixel(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::SetPixel>(state); }
int AIScriptAPI_pixelmap_getPixel(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::GetPixel>(state); }
int AIScriptAPI_pixelmap_createBrushFromTexture(lua_State* state) {
    return AIScriptAPIBinding<&ScriptOps::CreateBrushFromTexture>(state);
}
int AIScriptAPI_pixelmap_createBrushFromRectangle(lua_State* state) {
    return AIScriptAPIBinding<&ScriptOps::CreateBrushFromRectangle>(state);
}
int AIScriptAPI_pixelmap_destroyBrush(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::DestroyBrush>(state); }
int AIScriptAPI_pixelmap_getBrushCount(lua_State* state) {
    return AIScriptAPIBinding<&ScriptOps::GetBrushCount>(state);
}
int AIScriptAPI_pixelmap_getBrushOrigin(lua_State* state) {
    return AIScriptAPIBinding<&ScriptOps::GetBrushOrigin>(state);
}
int AIScriptAPI_pixelmap_setBrushOrigin(lua_State* state) {
    return AIScriptAPIBinding<&ScriptOps::SetBrushOrigin>(state);
}
int AIScriptAPI_pixelmap_getBrushWidth(lua_State* state) {
    return AIScriptAPIBinding<&ScriptOps::GetBrushWidth>(state);
}
int AIScriptAPI_pixelmap_getBrushHeight(lua_State* state) {
    return AIScriptAPIBinding<&ScriptOps::GetBrushHeight>(state);
}
int AIScriptAPI_pixelmap_setPenColor(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::SetPenColor>(state); }
int AIScriptAPI_pixelmap_setPenBrush(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::SetPenBrush>(state); }
int AIScriptAPI_pixelmap_setPenMode(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::SetPenMode>(state); }
int AIScriptAPI_pixelmap_setFillColor(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::SetFillColor>(state); }
int AIScriptAPI_pixelmap_setFillBrush(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::SetFillBrush>(state); }
int AIScriptAPI_pixelmap_setFillMode(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::SetFillMode>(state); }
int AIScriptAPI_pixelmap_setBlendMode(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::SetBlendMode>(state); }
int AIScriptAPI_pixelmap_drawPoint(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::DrawPoint>(state); }
int AIScriptAPI_pixelmap_drawLine(lua_State* state) { return AIScriptAPIBinding<&ScriptOps::DrawLine>(state); }
int AIScriptAPI_pixelmap_drawRectangle(lua_State* state) {
    return AIScriptAPIBinding<&ScriptOps::DrawRectangle>(state);
}
int AIScriptAPI_pixelmap_saveToTexture(lua_State* state) {
    return AIScriptAPIBinding<&ScriptOps::SaveToTexture>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
