// Terrain mask map: its size, bilinear weight lookup, record and copy.
#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"

#include <cstring>

#include "EngineCore/HighLevel/Terrain/TerrainBilinear.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Blends byte weights of a square grid into a factor from 0 to 1, this scale turning 255 into 1.
// Load and Copy both size the grid through SetSize before filling it. Size 0 means full weight,
// which lets Save drop a grid of nothing but 255 without changing what lookups return.
constexpr float kWeightScale = 0.00392156886f;  // 1 / 255
}  // namespace

bool TerrainMaskMap::SetSize(u8 size) {
    if (size == iSize) return true;
    const u32 count = u32(size) * size;
    // Growing comes before emptying, so a failure leaves the old weights and size intact.
    if (aValues.GetCapacity() < count && !aValues.Grow(count - aValues.GetCapacity())) return false;
    aValues.RemoveAll(false);
    aValues.AddEmpty(count, false);
    if (count) std::memset(aValues.GetItems(), 0, count);
    iSize = size;
    return true;
}

float TerrainMaskMap::GetInterpolatedValue(float u, float v) const {
    if (iSize == 0) return 1.0f;
    const u32 n = iSize;
    const TerrainCorners k(u, v, n, n);
    const u8* w = aValues.GetItems();
    return BlendTerrainCorners(float(w[k.x0 + n * k.y0]), float(w[k.x1 + n * k.y0]), float(w[k.x0 + n * k.y1]),
                               float(w[k.x1 + n * k.y1]), k.fx, k.fy) *
           kWeightScale;
}

bool TerrainMaskMap::Load(File& file) {
    RecordReader reader(file);
    u8 size = 0;
    // A failed read leaves size at 0, so the map becomes an empty one with full weight.
    reader.Read(size);
    if (!SetSize(size) || size == 0) return true;
    const u32 count = u32(size) * size;
    const u32 available = reader.GetBytesLeft() < count ? reader.GetBytesLeft() : count;
    file.ReadBuffer(aValues.GetItems(), 1, available);
    // SetSize keeps old weights when the size is unchanged, so the tail must be cleared here: size
    // 4 needs 16 bytes, and with 10 left the last 6 become 0.
    std::memset(aValues.GetItems() + available, 0, count - available);
    return true;
}

bool TerrainMaskMap::Save(File& file) {
    bool full = iSize != 0;
    for (u8 weight : aValues) {
        if (weight != 255) {
            full = false;
            break;
        }
    }
    if (full) {
        // Saving changes the map itself: GetSize returns 0 from here on.
        aValues.RemoveAll();
        iSize = 0;
    }
    file << iSize;
    if (iSize) file.WriteBuffer(aValues.GetItems(), 1, aValues.GetCount());
    return true;
}

bool TerrainMaskMap::Copy(const TerrainMaskMap& other) {
    if (&other == this) return true;
    if (!SetSize(other.iSize)) return false;
    if (iSize) std::memcpy(aValues.GetItems(), other.aValues.GetItems(), aValues.GetCount());
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
