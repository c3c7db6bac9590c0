// Terrain height map: sizes, values, bilinear lookup, range, and its "hmp" file.
#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"

#include <cfloat>

#include "EngineCore/HighLevel/Terrain/TerrainBilinear.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Keeps a grid of floats row by row, value (x, y) at index x + width * y, next to its width,
// height and spacing, and moves it to and from a file. SetSize makes the sizes and the array
// agree, but Load takes the sizes and the value count from the file separately, so they can differ
// afterwards. SetValue and GetInterpolatedValue therefore check an index against the array's count
// as well. Load appends to what the array holds, which is why Reload empties it first.
bool TerrainHeightMap::Create(TerrainHeightMap** out) {
    if (!out) return false;
    if (!Alloc(*out, true, "EngineCore/HighLevel/Terrain/TerrainHeightMap", __LINE__, Memory::kCategoryTerrain)) {
        *out = nullptr;
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate height map.");
        return false;
    }
    return true;
}

TerrainHeightMap::TerrainHeightMap()
    : Resource(kTypeHeightMap), iWidth(0), iHeight(0), iUnitSize(1), iReserved0(0), iReserved1(0) {
    iFlags |= kFlagSavable;
}

bool TerrainHeightMap::SetSize(u16 width, u16 height) {
    if (width == iWidth && height == iHeight) return true;
    // The cast keeps the product unsigned: 65535 x 65535 = 4294836225 fits 32 unsigned bits but
    // would overflow the int that two u16 operands promote to.
    const u32 count = u32(width) * height;
    aValues.RemoveAll(false);
    // Grow takes the shortfall, not the total: a capacity of 100 and 256 values ask for 156 more.
    if ((aValues.GetCapacity() < count && !aValues.Grow(count - aValues.GetCapacity())) ||
        aValues.AddEmpty(count, true) == kInvalidIndex) {
        aValues.RemoveAll();
        iWidth = iHeight = 0;
        return false;
    }
    iWidth = width;
    iHeight = height;
    return true;
}

void TerrainHeightMap::SetValue(u16 x, u16 y, float value) {
    const u32 index = x + u32(iWidth) * y;
    // The x test is needed besides the index test: with width 4, (5, 0) gives index 5, which is
    // really value (1, 1).
    if (x < iWidth && y < iHeight && index < aValues.GetCount()) aValues[index] = value;
}

void TerrainHeightMap::Clear(float value) {
    for (float& v : aValues) v = value;
}

float TerrainHeightMap::GetInterpolatedValue(float u, float v) const {
    if (iWidth == 0 || iHeight == 0) return 1.0f;
    const TerrainCorners k(u, v, iWidth, iHeight);
    const u32 w = iWidth;
    if (k.x1 + w * k.y1 >= aValues.GetCount()) return 1.0f;
    const float* values = aValues.GetItems();
    return BlendTerrainCorners(values[k.x0 + w * k.y0], values[k.x1 + w * k.y0], values[k.x0 + w * k.y1],
                               values[k.x1 + w * k.y1], k.fx, k.fy);
}

void TerrainHeightMap::FindValueRange(float& minimum, float& maximum) const {
    // Starting from reversed extremes lets the first ordinary value replace both. FLT_MIN would
    // not do for the maximum, as it is a small positive number.
    minimum = FLT_MAX;
    maximum = -FLT_MAX;
    for (float value : aValues) {
        if (value < minimum) minimum = value;
        if (value > maximum) maximum = value;
    }
}

bool TerrainHeightMap::Load() {
    File file;
    u8 version = 0;
    // The open can fail with the file already open, as when the header is refused, so the close
    // depends on IsOpened.
    if (!OpenForLoadAndCheckHeader(file, version, kVersion)) {
        if (file.IsOpened()) file.Close();
        return false;
    }
    RecordReader reader(file);
    u16 width = 0, height = 0, unitSize = 0;
    u8 reserved0 = 0, reserved1 = 0;
    u32 count = 0;
    // Dividing the bytes left, not multiplying the count, avoids overflow: 0x40000000 x 4 would
    // wrap to 0 and pass.
    const bool read = reader.Read(width) && reader.Read(height) && reader.Read(unitSize) && reader.Read(reserved0) &&
                      reader.Read(reserved1) && reader.Read(count) && reader.GetBytesLeft() / 4 >= count;
    const u32 first = read ? aValues.AddEmpty(count, false) : kInvalidIndex;
    if (first == kInvalidIndex) {
        file.Close();
        if (!read) Log::WarningF(Log::kCategoryLoadSave, "Height map '%s' is truncated", GetName().GetText());
        return false;
    }
    file.ReadBuffer(aValues.GetItems() + first, 4, count);
    file.Close();
    iWidth = width;
    iHeight = height;
    iUnitSize = unitSize;
    iReserved0 = reserved0;
    iReserved1 = reserved1;
    iFlags &= ~kFlagModified;
    return true;
}

bool TerrainHeightMap::Reload() {
    aValues.RemoveAll();
    // FinishReload runs only after a successful Load; after a failure the old values are already
    // gone.
    return Load() && FinishReload();
}

bool TerrainHeightMap::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    // The field order and widths must stay those Load reads.
    file << iWidth << iHeight << iUnitSize << iReserved0 << iReserved1 << aValues.GetCount();
    file.WriteBuffer(aValues.GetItems(), 4, aValues.GetCount());
    const bool written = file.Close();
    // FinishSave stands first so that it runs even when closing the file failed.
    return FinishSave() && written;
}

}  // namespace EngineCore
}  // namespace Velmora
