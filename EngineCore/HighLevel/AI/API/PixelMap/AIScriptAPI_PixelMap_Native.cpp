// The "pixelmap" package's native bindings, each one call of AIScriptAPIPixelMap as its script twin;
// pixel map handles (kind 15) are kind-checked as the script bindings check them.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPIPixelMap.h"
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"

namespace Velmora {
namespace EngineCore {

// Offers the pixel map operations to native plug-ins, which pass an array of AIVariable with its
// length and receive their results in a second array. Most bindings name one operation and leave
// the conversion to AIScriptAPINativeBinding, whose return value goes back to the caller as the
// result count. This specialisation reads pixel map handles for them and must be declared ahead of
// the first binding that needs it. An overload for AIScriptAPIPixelMapNumbers writes lists of
// numbers. Fetching the canvas address is done by hand instead, since that operation delivers its
// value through a reference parameter.
template <>
struct AIScriptAPINativeArgument<GFXPixelMap*> {
    // The index counts from 0, so a binding whose first argument is the pixel map reads it at 0,
    // as getPixels does below.
    static GFXPixelMap* Read(int argc, const KVEX::AIVariable* args, int index) {
        // The mask has one bit per handle kind: for kind 15 it is 1u << 15, or 0x8000. The
        // static_cast is unchecked and relies on this mask to admit pixel maps alone.
        return static_cast<GFXPixelMap*>(ReadNativeHandle(argc, args, index, 1u << AIStack::kHandlePixelMap));
    }
};

// The native counterpart of the Lua pusher. It fills results from slot 0 upwards, so the caller's
// array must have room for iCount entries.
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIPixelMapNumbers& numbers) {
    for (u32 i = 0; i < numbers.iCount; ++i) {
        // A slot is written in both cases. With iCount 2 and bFound false, slots 0 and 1 both
        // become nil, so the caller does not read leftovers from an earlier call.
        if (numbers.bFound)
            WriteNativeCount(results[i], numbers.aValues[i]);
        else
            WriteNativeNil(results[i]);
    }
    // The count is the same for found and missing values, so a caller has to look for nil in the
    // slots and cannot judge by the count.
    return static_cast<int>(numbers.iCount);
}

namespace {
using NativeOps = AIScriptAPIPixelMap;
}  // namespace

// The parameter macro supplies argc, args and results, the three names the bindings forward. Since
// the same AIScriptAPIPixelMap function serves the Lua binding too, a change to its behaviour
// reaches scripts and plug-ins alike.
int KVEX_AIScriptAPI_pixelmap_getResourceHandle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::GetResourceHandle>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_getWidth(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::GetWidth>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_getHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::GetHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_lock(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::Lock>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_unlock(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::Unlock>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_setPixel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::SetPixel>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_getPixel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::GetPixel>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_createBrushFromTexture(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::CreateBrushFromTexture>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_createBrushFromRectangle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::CreateBrushFromRectangle>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_destroyBrush(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::DestroyBrush>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_getBrushCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::GetBrushCount>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_getBrushOrigin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::GetBrushOrigin>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_setBrushOrigin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::SetBrushOrigin>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_getBrushWidth(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::GetBrushWidth>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_getBrushHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::GetBrushHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_setPenColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::SetPenColor>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_setPenBrush(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::SetPenBrush>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_setPenMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::SetPenMode>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_setFillColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::SetFillColor>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_setFillBrush(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::SetFillBrush>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_setFillMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::SetFillMode>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_setBlendMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::SetBlendMode>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_drawPoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::DrawPoint>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_drawLine(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::DrawLine>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_drawRectangle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::DrawRectangle>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_saveToTexture(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::SaveToTexture>(argc, args, results);
}
// This filter and the two after it take the ordinary binding path, but the Lua file binds none of
// them, so a changed parameter list here concerns native callers alone.
int KVEX_AIScriptAPI_pixelmap_applyBoxBlur(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::ApplyBoxBlur>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_applySharpen(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::ApplySharpen>(argc, args, results);
}
int KVEX_AIScriptAPI_pixelmap_applyLaplace(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeOps::ApplyLaplace>(argc, args, results);
}

// Native alone: the whole canvas from the plug-in's memory, or the canvas's own address (tag 0x80);
// no result for a handle that does not resolve.
int KVEX_AIStack_Callback_pixelmap_setPixels(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The operation receives an address and no size, so the plug-in's buffer must hold a GFXColor
    // for each pixel of the canvas: 64 by 32 needs 2048 of them. A null map makes the call do
    // nothing.
    return AIScriptAPINativeBinding<&NativeOps::SetPixels>(argc, args, results);
}
// Written out by hand because the void*& parameter is an output, not something the plug-in passes,
// and because the operation's bool chooses between no result and one instead of being returned
// itself.
int KVEX_AIStack_Callback_pixelmap_getPixels(AISCRIPTAPI_NATIVE_PARAMETERS) {
    void* pixels = nullptr;
    // GetPixels fails just for a null map. Returning 0 here leaves results[0] untouched, so a
    // caller must check the count before reading that slot.
    if (!NativeOps::GetPixels(AIScriptAPINativeArgument<GFXPixelMap*>::Read(argc, args, 0), pixels)) return 0;
    // The plug-in gets the map's own array and not a copy, so writes through the pointer change
    // the canvas, and the pointer must not be used after the map gives up that array.
    return WriteNativePointer(results[0], pixels);
}

}  // namespace EngineCore
}  // namespace Velmora
