// The "pixelmap" package: its tables and bindings over GFXPixelMap. Pixel maps are reached through
// handles of kind 15 (a handle of another kind counts as a bad one). Coordinates not above 0 (NaN
// too) read as 0, others keep the low 16 bits of their truncation; colour components keep the low
// 8 bits of theirs. Single pixels outside the canvas are neither written nor read; drawing holds
// its points inside the canvas itself.
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"

namespace Velmora {
namespace EngineCore {

namespace {
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.def"
    AISCRIPTAPI_END_CONSTANT_ROW};

GFXPixelMap* ReadPixelMap(lua_State* state) {
    return static_cast<GFXPixelMap*>(ReadHandleArgument(state, 1, HandleKindBit(AIStack::kHandlePixelMap)));
}

u16 ReadCoordinate(lua_State* state, int index) {
    // Written so that NaN, which no comparison holds for, reads as 0 as well.
    if (!(ReadNumberArgument(state, index) > 0.0f)) return 0;
    return static_cast<u16>(ReadIntegerArgument(state, index));
}

u8 ReadMode(lua_State* state, int index) { return static_cast<u8>(ReadIntegerArgument(state, index)); }

// Names stop at a NUL, as every engine text does.
String ReadName(lua_State* state, int index) {
    const TextArgument argument(state, index);
    const StringView text = argument.Get();
    return text.GetCharCount() ? String(text.GetText()) : String();
}

int PushNils(lua_State* state, int count) {
    for (int i = 0; i < count; ++i) lua_pushnil(state);
    return count;
}

// The brush named by argument 2 of a good handle; null otherwise.
const GFXPixelMap::Brush* ReadBrush(lua_State* state) {
    const GFXPixelMap* map = ReadPixelMap(state);
    return map ? map->GetBrush(ReadName(state, 2)) : nullptr;
}
}  // namespace

constexpr AIScriptAPI_PixelMap::AIScriptAPI_PixelMap() : AIScriptAPIPackage("pixelmap", kFunctions, kConstants) {}

const AIScriptAPI_PixelMap AIScriptAPI_PixelMap::oInstance;

// Only a map the factory already holds, found by the name as given; the handle holds no reference.
int AIScriptAPI_pixelmap_getResourceHandle(lua_State* state) {
    const ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource =
        factory ? factory->SearchResource(Resource::kTypePixelMap, ReadName(state, 1), String()) : nullptr;
    if (resource && resource->GetType() != Resource::kTypePixelMap) resource = nullptr;
    return PushHandleResult(state, AIStack::kHandlePixelMap, resource);
}

int AIScriptAPI_pixelmap_getWidth(lua_State* state) {
    const GFXPixelMap* map = ReadPixelMap(state);
    return map ? PushCountResult(state, map->GetWidth()) : PushNils(state, 1);
}

int AIScriptAPI_pixelmap_getHeight(lua_State* state) {
    const GFXPixelMap* map = ReadPixelMap(state);
    return map ? PushCountResult(state, map->GetHeight()) : PushNils(state, 1);
}

int AIScriptAPI_pixelmap_lock(lua_State* state) {
    GFXPixelMap* map = ReadPixelMap(state);
    return PushBooleanResult(state, map && map->Lock());
}

int AIScriptAPI_pixelmap_unlock(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state)) map->Unlock(true);
    return 0;
}

int AIScriptAPI_pixelmap_setPixel(lua_State* state) {
    // GFXPixelMap::SetPixel ignores an unlocked map and a point outside the canvas.
    if (GFXPixelMap* map = ReadPixelMap(state))
        map->SetPixel(ReadCoordinate(state, 2), ReadCoordinate(state, 3), ReadByteColorArguments(state, 4));
    return 0;
}

int AIScriptAPI_pixelmap_getPixel(lua_State* state) {
    const GFXPixelMap* map = ReadPixelMap(state);
    const u16 x = ReadCoordinate(state, 2), y = ReadCoordinate(state, 3);
    if (!map || x >= map->GetWidth() || y >= map->GetHeight()) return PushNils(state, 4);
    // Canvas entries hold red in the lowest byte.
    const u32 entry = map->GetPixel(x, y);
    return PushByteColorResult(state, GFXColor(__builtin_bswap32(entry)));
}

int AIScriptAPI_pixelmap_createBrushFromTexture(lua_State* state) {
    GFXPixelMap* map = ReadPixelMap(state);
    const String texture = ReadName(state, 3);
    return PushBooleanResult(state, map && !texture.IsEmpty() && map->CreateBrushFromTexture(ReadName(state, 2), texture));
}

int AIScriptAPI_pixelmap_createBrushFromRectangle(lua_State* state) {
    GFXPixelMap* map = ReadPixelMap(state);
    const String brush = ReadName(state, 2);
    return PushBooleanResult(state, map && !brush.IsEmpty() && map->GetWidth() != 0 && map->GetHeight() != 0 &&
                                        map->CreateBrushFromRectangle(brush, ReadCoordinate(state, 3),
                                                                      ReadCoordinate(state, 4), ReadCoordinate(state, 5),
                                                                      ReadCoordinate(state, 6)));
}

int AIScriptAPI_pixelmap_destroyBrush(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state)) map->DestroyBrush(ReadName(state, 2));
    return 0;
}

int AIScriptAPI_pixelmap_getBrushCount(lua_State* state) {
    const GFXPixelMap* map = ReadPixelMap(state);
    return PushCountResult(state, map ? map->GetBrushCount() : 0);
}

int AIScriptAPI_pixelmap_getBrushOrigin(lua_State* state) {
    const GFXPixelMap::Brush* brush = ReadBrush(state);
    if (!brush) return PushNils(state, 2);
    PushCountResult(state, brush->iOriginX);
    return 1 + PushCountResult(state, brush->iOriginY);
}

int AIScriptAPI_pixelmap_setBrushOrigin(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state))
        map->SetBrushOrigin(ReadName(state, 2), ReadCoordinate(state, 3), ReadCoordinate(state, 4));
    return 0;
}

int AIScriptAPI_pixelmap_getBrushWidth(lua_State* state) {
    const GFXPixelMap::Brush* brush = ReadBrush(state);
    return brush ? PushCountResult(state, brush->iWidth) : PushNils(state, 1);
}

int AIScriptAPI_pixelmap_getBrushHeight(lua_State* state) {
    const GFXPixelMap::Brush* brush = ReadBrush(state);
    return brush ? PushCountResult(state, brush->iHeight) : PushNils(state, 1);
}

int AIScriptAPI_pixelmap_setPenColor(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state)) map->SetPenColor(ReadByteColorArguments(state, 2));
    return 0;
}

int AIScriptAPI_pixelmap_setPenBrush(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state)) map->SetPenBrush(ReadName(state, 2));
    return 0;
}

int AIScriptAPI_pixelmap_setPenMode(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state)) map->SetPenMode(ReadMode(state, 2));
    return 0;
}

int AIScriptAPI_pixelmap_setFillColor(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state)) map->SetFillColor(ReadByteColorArguments(state, 2));
    return 0;
}

int AIScriptAPI_pixelmap_setFillBrush(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state)) map->SetFillBrush(ReadName(state, 2));
    return 0;
}

int AIScriptAPI_pixelmap_setFillMode(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state)) map->SetFillMode(ReadMode(state, 2));
    return 0;
}

int AIScriptAPI_pixelmap_setBlendMode(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state)) map->SetBlendMode(ReadMode(state, 2));
    return 0;
}

int AIScriptAPI_pixelmap_drawPoint(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state)) map->DrawPoint(ReadCoordinate(state, 2), ReadCoordinate(state, 3));
    return 0;
}

int AIScriptAPI_pixelmap_drawLine(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state))
        map->DrawLine(ReadCoordinate(state, 2), ReadCoordinate(state, 3), ReadCoordinate(state, 4),
                      ReadCoordinate(state, 5));
    return 0;
}

int AIScriptAPI_pixelmap_drawRectangle(lua_State* state) {
    if (GFXPixelMap* map = ReadPixelMap(state))
        map->DrawRectangle(ReadCoordinate(state, 2), ReadCoordinate(state, 3), ReadCoordinate(state, 4),
                           ReadCoordinate(state, 5));
    return 0;
}

// The name goes through the cache's names (GFXPixelMap refuses one that would leave the cache).
int AIScriptAPI_pixelmap_saveToTexture(lua_State* state) {
    GFXPixelMap* map = ReadPixelMap(state);
    return PushBooleanResult(state, map && map->SaveToTexture(ReadName(state, 2), 0, 0));
}

}  // namespace EngineCore
}  // namespace Velmora
