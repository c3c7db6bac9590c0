// The "pixelmap" package's operations over GFXPixelMap, shared by its script and native bindings.
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPIPixelMap.h"

#include <cstring>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Turns script text into an engine name. The String is rebuilt from the bare character pointer, so
// it ends at the first NUL: a view of "ab", NUL, "c" becomes "ab". An empty view gives an empty
// String without its text pointer being used.
String PixelMapName(StringView text) { return text.GetCharCount() ? String(text.GetText()) : String(); }

// Narrows by dropping the high bits, not by clamping: 255 stays 255, 256 becomes 0 and 300 becomes
// 44.
GFXColor ByteColour(u32 r, u32 g, u32 b, u32 a) {
    return GFXColor(static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b), static_cast<u8>(a));
}

// Values beyond count stay 0 and are not results; count alone says how many of the four the
// binding hands back.
AIScriptAPIPixelMapNumbers Found(u32 count, u32 first, u32 second = 0, u32 third = 0, u32 fourth = 0) {
    AIScriptAPIPixelMapNumbers numbers;
    numbers.iCount = count;
    numbers.bFound = true;
    numbers.aValues[0] = first;
    numbers.aValues[1] = second;
    numbers.aValues[2] = third;
    numbers.aValues[3] = fourth;
    return numbers;
}

// The count is set even though nothing was found, so that a failed getter still yields as many
// nils as it would have yielded numbers.
AIScriptAPIPixelMapNumbers Missing(u32 count) {
    AIScriptAPIPixelMapNumbers numbers;
    numbers.iCount = count;
    return numbers;
}

// Null covers both a missing map and a brush the map does not return. The getters below copy what
// they need from the brush at once and keep no pointer to it.
const GFXPixelMap::Brush* FindPixelMapBrush(const GFXPixelMap* map, StringView brush) {
    return map ? map->GetBrush(PixelMapName(brush)) : nullptr;
}
}  // namespace

u16 AIScriptAPIPixelMap::Coordinate(float value) {
    // Written so that NaN, which no comparison holds for, reads as 0 as well.
    if (!(value > 0.0f)) return 0;
    // Widened to 64 bits before the cut to 16, so large numbers wrap instead of stopping at the
    // limit: 70000.9 truncates to 70000 and becomes 4464. A caller wanting a clamp has to apply it
    // first.
    return static_cast<u16>(static_cast<u64>(TruncateScriptNumber(value)));
}

AIScriptAPIHandleResult AIScriptAPIPixelMap::GetResourceHandle(StringView name) {
    const ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    // A missing factory is treated like an unknown name.
    Resource* resource =
        factory ? factory->SearchResource(Resource::kTypePixelMap, PixelMapName(name), String()) : nullptr;
    // The result is labelled as a pixel map handle whatever the pointer is, so a resource of
    // another type must be dropped here; otherwise later calls would treat it as a GFXPixelMap.
    if (resource && resource->GetType() != Resource::kTypePixelMap) resource = nullptr;
    AIScriptAPIHandleResult result;
    result.iKind = AIStack::kHandlePixelMap;
    result.pObject = resource;
    return result;
}

AIScriptAPIPixelMapNumbers AIScriptAPIPixelMap::GetWidth(GFXPixelMap* map) {
    // A width of 0 from an existing map is still a found number; nil is kept for a missing map.
    return map ? Found(1, map->GetWidth()) : Missing(1);
}

AIScriptAPIPixelMapNumbers AIScriptAPIPixelMap::GetHeight(GFXPixelMap* map) {
    return map ? Found(1, map->GetHeight()) : Missing(1);
}

// False stands for a missing map as well as for a lock that was refused.
bool AIScriptAPIPixelMap::Lock(GFXPixelMap* map) { return map && map->Lock(); }

void AIScriptAPIPixelMap::Unlock(GFXPixelMap* map) {
    // The argument true requests the upload of the changes.
    if (map) map->Unlock(true);
}

void AIScriptAPIPixelMap::SetPixel(GFXPixelMap* map, float x, float y, u32 r, u32 g, u32 b, u32 a) {
    // GFXPixelMap::SetPixel ignores an unlocked map and a point outside the canvas.
    if (map) map->SetPixel(Coordinate(x), Coordinate(y), ByteColour(r, g, b, a));
}

AIScriptAPIPixelMapNumbers AIScriptAPIPixelMap::GetPixel(GFXPixelMap* map, float x, float y) {
    // Converted before the bounds test, so a negative position is not a miss: x = -3 reads column
    // 0. Bounds are tested here because a miss has to come back as four nils.
    const u16 column = Coordinate(x), row = Coordinate(y);
    if (!map || column >= map->GetWidth() || row >= map->GetHeight()) return Missing(4);
    // Canvas entries hold red in the lowest byte.
    const u32 entry = map->GetPixel(column, row);
    // For an entry of 0x80402010 this gives red 16, green 32, blue 64 and alpha 128. The top byte
    // needs no mask, as the shift is unsigned.
    return Found(4, entry & 0xFF, (entry >> 8) & 0xFF, (entry >> 16) & 0xFF, entry >> 24);
}

bool AIScriptAPIPixelMap::CreateBrushFromTexture(GFXPixelMap* map, StringView brush, StringView texture) {
    // A NUL inside would cut the name short of what the caller asked for.
    if (!map || texture.GetCharCount() == 0 || std::strlen(texture.GetText()) != texture.GetCharCount()) return false;
    // Only the texture name is refused for a NUL; a brush name is merely cut there. The checks on
    // the path itself are left to GFXPixelMap.
    return map->CreateBrushFromTexture(PixelMapName(brush), PixelMapName(texture));
}

bool AIScriptAPIPixelMap::CreateBrushFromRectangle(GFXPixelMap* map, StringView brush, float x1, float y1, float x2,
                                                   float y2) {
    // Corners are converted one by one and passed in the order given, without swapping them if the
    // second lies before the first.
    return map && map->CreateBrushFromRectangle(PixelMapName(brush), Coordinate(x1), Coordinate(y1), Coordinate(x2),
                                                Coordinate(y2));
}

void AIScriptAPIPixelMap::DestroyBrush(GFXPixelMap* map, StringView brush) {
    if (map) map->DestroyBrush(PixelMapName(brush));
}

// A result of 0 does not tell a missing map from one without brushes.
u32 AIScriptAPIPixelMap::GetBrushCount(GFXPixelMap* map) { return map ? map->GetBrushCount() : 0; }

AIScriptAPIPixelMapNumbers AIScriptAPIPixelMap::GetBrushOrigin(GFXPixelMap* map, StringView brush) {
    const GFXPixelMap::Brush* found = FindPixelMapBrush(map, brush);
    return found ? Found(2, found->iOriginX, found->iOriginY) : Missing(2);
}

void AIScriptAPIPixelMap::SetBrushOrigin(GFXPixelMap* map, StringView brush, float x, float y) {
    // Unlike the getter, this does not look the brush up first; an unknown name is the map's to
    // handle.
    if (map) map->SetBrushOrigin(PixelMapName(brush), Coordinate(x), Coordinate(y));
}

AIScriptAPIPixelMapNumbers AIScriptAPIPixelMap::GetBrushWidth(GFXPixelMap* map, StringView brush) {
    const GFXPixelMap::Brush* found = FindPixelMapBrush(map, brush);
    return found ? Found(1, found->iWidth) : Missing(1);
}

AIScriptAPIPixelMapNumbers AIScriptAPIPixelMap::GetBrushHeight(GFXPixelMap* map, StringView brush) {
    const GFXPixelMap::Brush* found = FindPixelMapBrush(map, brush);
    return found ? Found(1, found->iHeight) : Missing(1);
}

void AIScriptAPIPixelMap::SetPenColor(GFXPixelMap* map, u32 r, u32 g, u32 b, u32 a) {
    if (map) map->SetPenColor(ByteColour(r, g, b, a));
}

void AIScriptAPIPixelMap::SetPenBrush(GFXPixelMap* map, StringView brush) {
    if (map) map->SetPenBrush(PixelMapName(brush));
}

void AIScriptAPIPixelMap::SetPenMode(GFXPixelMap* map, u32 mode) {
    // Only the low 8 bits count, so 257 arrives as mode 1. No range check is made here, and the
    // same holds for the fill and blend modes.
    if (map) map->SetPenMode(static_cast<u8>(mode));
}

void AIScriptAPIPixelMap::SetFillColor(GFXPixelMap* map, u32 r, u32 g, u32 b, u32 a) {
    if (map) map->SetFillColor(ByteColour(r, g, b, a));
}

void AIScriptAPIPixelMap::SetFillBrush(GFXPixelMap* map, StringView brush) {
    if (map) map->SetFillBrush(PixelMapName(brush));
}

void AIScriptAPIPixelMap::SetFillMode(GFXPixelMap* map, u32 mode) {
    if (map) map->SetFillMode(static_cast<u8>(mode));
}

void AIScriptAPIPixelMap::SetBlendMode(GFXPixelMap* map, u32 mode) {
    if (map) map->SetBlendMode(static_cast<u8>(mode));
}

void AIScriptAPIPixelMap::DrawPoint(GFXPixelMap* map, float x, float y) {
    // No comparison with the canvas size here, in contrast to GetPixel; GFXPixelMap limits the
    // points it draws.
    if (map) map->DrawPoint(Coordinate(x), Coordinate(y));
}

void AIScriptAPIPixelMap::DrawLine(GFXPixelMap* map, float x1, float y1, float x2, float y2) {
    if (map) map->DrawLine(Coordinate(x1), Coordinate(y1), Coordinate(x2), Coordinate(y2));
}

void AIScriptAPIPixelMap::DrawRectangle(GFXPixelMap* map, float x1, float y1, float x2, float y2) {
    if (map) map->DrawRectangle(Coordinate(x1), Coordinate(y1), Coordinate(x2), Coordinate(y2));
}

void AIScriptAPIPixelMap::ApplyBoxBlur(GFXPixelMap* map, u32 radius) {
    // The radius wraps at 16 bits as coordinates do: 65537 becomes 1.
    if (map) map->ApplyFilterBox(static_cast<u16>(radius));
}

void AIScriptAPIPixelMap::ApplySharpen(GFXPixelMap* map) {
    if (map) map->ApplyFilterSharpen();
}

void AIScriptAPIPixelMap::ApplyLaplace(GFXPixelMap* map) {
    if (map) map->ApplyFilterLaplace();
}

// GFXPixelMap refuses a name that would leave the cache.
bool AIScriptAPIPixelMap::SaveToTexture(GFXPixelMap* map, StringView name) {
    // The name is cut at a NUL, not refused as a texture name is in CreateBrushFromTexture. A
    // missing map gives false before the name is converted.
    return map && map->SaveToTexture(PixelMapName(name), 0, 0);
}

}  // namespace EngineCore
}  // namespace Velmora
