// The operations of the "pixelmap" package, free of Lua so that its script and native bindings
// share them. A null map (a handle that did not resolve) makes setters do nothing, booleans false,
// the brush count 0 and the other getters nil. Coordinates not above 0 (NaN too) read as 0, others
// keep the low 16 bits of their truncation; colour components and modes arrive truncated to 32 bits
// and keep their low 8. Single pixels outside the canvas are neither written nor read; drawing holds
// its points inside the canvas itself. Names stop at their first NUL, as every engine text does.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXPixelMap;

// A getter's results: iCount numbers, or as many nil results when bFound is false.
struct AIScriptAPIPixelMapNumbers {
    u32 iCount = 1;
    bool bFound = false;
    u32 aValues[4] = {0, 0, 0, 0};
};

class AIScriptAPIPixelMap {
public:
    static u16 Coordinate(float value);

    // Only a map the resource factory already holds, found by the name as given (a kind-15 handle
    // that holds no reference); nothing is loaded.
    static AIScriptAPIHandleResult GetResourceHandle(StringView name);
    static AIScriptAPIPixelMapNumbers GetWidth(GFXPixelMap* map);
    static AIScriptAPIPixelMapNumbers GetHeight(GFXPixelMap* map);
    static bool Lock(GFXPixelMap* map);
    // Uploads the changes first.
    static void Unlock(GFXPixelMap* map);
    // No blending, whatever the pen; nothing on an unlocked map.
    static void SetPixel(GFXPixelMap* map, float x, float y, u32 r, u32 g, u32 b, u32 a);
    // Red, green, blue and alpha, locked or not.
    static AIScriptAPIPixelMapNumbers GetPixel(GFXPixelMap* map, float x, float y);
    // The whole canvas at once (AIScriptAPIPixelMapBulk.cpp), for plug-ins: width x height
    // colours of 4 bytes (red, green, blue, alpha) row by row copied in while locked, the whole
    // canvas becoming dirty; the map's own array handed out (false, nothing handed, for no map).
    static void SetPixels(GFXPixelMap* map, const void* pixels);
    static bool GetPixels(GFXPixelMap* map, void*& pixels);

    // The texture name builds a path under the work folder: a name that could leave it (a ".."
    // part, a leading '/', a backslash, a NUL inside) is refused, as is an empty one.
    static bool CreateBrushFromTexture(GFXPixelMap* map, StringView brush, StringView texture);
    // False for an empty brush name or a map without pixels.
    static bool CreateBrushFromRectangle(GFXPixelMap* map, StringView brush, float x1, float y1, float x2, float y2);
    static void DestroyBrush(GFXPixelMap* map, StringView brush);
    static u32 GetBrushCount(GFXPixelMap* map);
    static AIScriptAPIPixelMapNumbers GetBrushOrigin(GFXPixelMap* map, StringView brush);
    static void SetBrushOrigin(GFXPixelMap* map, StringView brush, float x, float y);
    static AIScriptAPIPixelMapNumbers GetBrushWidth(GFXPixelMap* map, StringView brush);
    static AIScriptAPIPixelMapNumbers GetBrushHeight(GFXPixelMap* map, StringView brush);

    // Plain stores; no lock needed.
    static void SetPenColor(GFXPixelMap* map, u32 r, u32 g, u32 b, u32 a);
    static void SetPenBrush(GFXPixelMap* map, StringView brush);
    static void SetPenMode(GFXPixelMap* map, u32 mode);
    static void SetFillColor(GFXPixelMap* map, u32 r, u32 g, u32 b, u32 a);
    static void SetFillBrush(GFXPixelMap* map, StringView brush);
    static void SetFillMode(GFXPixelMap* map, u32 mode);
    static void SetBlendMode(GFXPixelMap* map, u32 mode);

    // Drawing and filters need the lock.
    static void DrawPoint(GFXPixelMap* map, float x, float y);
    static void DrawLine(GFXPixelMap* map, float x1, float y1, float x2, float y2);
    static void DrawRectangle(GFXPixelMap* map, float x1, float y1, float x2, float y2);
    // The radius keeps the low 16 bits of its truncation.
    static void ApplyBoxBlur(GFXPixelMap* map, u32 radius);
    static void ApplySharpen(GFXPixelMap* map);
    static void ApplyLaplace(GFXPixelMap* map);

    // Into the client's cache under the cache's names: "x" is written as "x.tga", a name ending in
    // ".jpg" (any case) as JPEG, other extensions are refused. Locked or not; the map ends unlocked
    // with its changes uploaded.
    static bool SaveToTexture(GFXPixelMap* map, StringView name);
};

}  // namespace EngineCore
}  // namespace Velmora
