// Geometry map: its record, heights as hundredths in one- or two-byte offsets or as floats, and
// normals as two bytes (the upward one rebuilt) or, in the oldest records, three.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr u8 kOffsetFlags = TerrainGeometryMap::kFlagU8Offsets | TerrainGeometryMap::kFlagU16Offsets;

// An offset in hundredths above the minimum, in single precision: multiply, then add.
inline float DecodeOffset(u32 offset, float minimum) { return static_cast<float>(offset) * 0.01f + minimum; }

// Round to the nearest hundredth, an exact half going down. Heights too large to scale stay.
float RoundToHundredth(float height) {
    const float scaled = height * 100.0f;
    if (!std::isfinite(scaled)) return height;
    float f = std::floor(scaled);
    if (scaled - f > 0.5f) f += 1.0f;
    return f / 100.0f;
}

// The offset nearest to the height, kept inside the encoding (not a number gives 0).
u32 EncodeOffset(float height, float minimum, float largest) {
    const float offset = (height - minimum) * 100.0f + 0.5f;
    if (!(offset > 0.0f)) return 0;
    return offset < largest ? static_cast<u32>(offset) : static_cast<u32>(largest);
}

// The upward root of a unit normal whose other two bytes are x and z.
s8 RebuildNormalY(int x, int z) {
    const int rest = 16129 - x * x - z * z;
    return rest < 0 ? s8(0) : static_cast<s8>(static_cast<int>(std::sqrt(static_cast<float>(rest))));
}

// Whether sample (column, row) of a map of size samples per side lies off the border (samples
// past size x size in a record count by the same rule).
inline bool IsInterior(u32 column, u32 row, u32 size) {
    return size != 0 && column != 0 && row != 0 && column != size - 1 && row != size - 1;
}
}  // namespace

bool TerrainGeometryMap::Load(File& file) {
    RecordReader reader(file);
    u8 version = 0, size = 0, unitSize = 0, flags = 0, reserved = 0;
    float minimum = 0.0f;
    u16 count = 0;
    if (!reader.Read(version) || !reader.Read(size) || !reader.Read(unitSize) || !reader.Read(flags) ||
        !reader.Read(reserved) || ((flags & kOffsetFlags) && !reader.Read(minimum)) || !reader.Read(count)) {
        MakeEmpty();
        return false;
    }

    const u32 heightBytes = (flags & kFlagU8Offsets) ? 1 : (flags & kFlagU16Offsets) ? 2 : 4;
    const u32 normalBytes = version == 0 ? 3 : 2;
    const bool omitInterior = (flags & kFlagInteriorNormalsOmitted) != 0;
    // A map holds size x size samples, as written: a record with another count is read past and
    // leaves the map empty, whatever size it claims.
    const u32 wanted = u32(size) * size;
    const bool whole = count == wanted;
    aElements.RemoveAll(false);
    if (whole && aElements.AddEmpty(wanted, false) == kInvalidIndex) {
        MakeEmpty();
        return false;
    }

    const u8* at = file.GetStream().GetData() + file.GetPosition();
    const u8* const end = at + reader.GetBytesLeft();
    u32 column = 0, row = 0;
    for (u32 i = 0; i < count; ++i) {
        const bool withNormal = !omitInterior || !IsInterior(column, row, size);
        if (u32(end - at) < heightBytes + (withNormal ? normalBytes : 0)) {
            MakeEmpty();
            return false;
        }
        if (!whole) {
            at += heightBytes + (withNormal ? normalBytes : 0);
            if (++column == size) {
                column = 0;
                ++row;
            }
            continue;
        }
        Element& element = aElements[i];
        if (heightBytes == 1) {
            element.fHeight = DecodeOffset(at[0], minimum);
        } else if (heightBytes == 2) {
            element.fHeight = DecodeOffset(at[0] | (u32(at[1]) << 8), minimum);
        } else {
            std::memcpy(&element.fHeight, at, 4);
        }
        at += heightBytes;
        if (!withNormal) {
            element.iNormalX = element.iNormalY = element.iNormalZ = 0;
        } else if (normalBytes == 3) {
            element.iNormalX = static_cast<s8>(at[0]);
            element.iNormalY = static_cast<s8>(at[1]);
            element.iNormalZ = static_cast<s8>(at[2]);
        } else {
            element.iNormalX = static_cast<s8>(at[0]);
            element.iNormalZ = static_cast<s8>(at[1]);
            element.iNormalY = RebuildNormalY(element.iNormalX, element.iNormalZ);
        }
        if (withNormal) at += normalBytes;
        if (++column == size) {
            column = 0;
            ++row;
        }
    }
    file.SetPosition(static_cast<u32>(at - file.GetStream().GetData()));
    if (!whole) {
        MakeEmpty();
        return true;
    }
    iSize = size;
    iUnitSize = unitSize;
    iFlags = flags;
    iReserved = reserved;
    if (omitInterior) ComputeNormals(true);
    return true;
}

bool TerrainGeometryMap::Save(File& file) {
    float minimum = FLT_MAX, maximum = -FLT_MAX;
    for (Element& element : aElements) {
        element.fHeight = RoundToHundredth(element.fHeight);
        if (element.fHeight < minimum) minimum = element.fHeight;
        if (element.fHeight > maximum) maximum = element.fHeight;
    }
    // A lowest height of -0 is stored as 0: heights decoded from it come back as +0, and the map
    // saved again must write the same record.
    if (minimum == 0.0f) minimum = 0.0f;
    // The span in hundredths, truncated: at most 254 fits bytes, at most 65534 two bytes. An
    // empty map's span (from the start values) is negative and so takes bytes.
    const float span = (maximum - minimum) * 100.0f;
    iFlags &= static_cast<u8>(~kOffsetFlags);
    float largestOffset = 0.0f;
    if (span < 255.0f) {
        iFlags |= kFlagU8Offsets;
        largestOffset = 255.0f;
    } else if (span < 65535.0f) {
        iFlags |= kFlagU16Offsets;
        largestOffset = 65535.0f;
    }

    file << kRecordVersion << iSize << iUnitSize << iFlags << iReserved;
    if (iFlags & kOffsetFlags) file << minimum;
    file << static_cast<u16>(aElements.GetCount());

    const bool omitInterior = (iFlags & kFlagInteriorNormalsOmitted) != 0;
    u32 column = 0, row = 0;
    for (Element& element : aElements) {
        if (iFlags & kOffsetFlags) {
            const u32 offset = EncodeOffset(element.fHeight, minimum, largestOffset);
            if (iFlags & kFlagU8Offsets)
                file << static_cast<u8>(offset);
            else
                file << static_cast<u16>(offset);
            element.fHeight = DecodeOffset(offset, minimum);
        } else {
            file << element.fHeight;
        }
        if (!omitInterior || !IsInterior(column, row, iSize)) file << element.iNormalX << element.iNormalZ;
        if (++column == iSize) {
            column = 0;
            ++row;
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
