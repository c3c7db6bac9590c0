// An animation curve record written field by field from the record's tables, for fixtures of the
// curve reader and the seeds of its fuzz target: the section, the key type, the key data size, the
// flags byte (version 6 on), then the keys in the legacy (versions below 4), raw or compressed form.
// Rotations of the compressed form go through the engine's own quaternion coder.
#pragma once

#include <vector>

#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

struct AnimCurveRecord {
    struct Key {
        EngineCore::u32 iFrame;
        std::vector<float> aValue;
    };

    EngineCore::u8 iKeyType = 0;
    // The flags byte of version 6 on: 0 raw; frame width 0x01 (u8), 0x02 (u16) or neither (u32);
    // rotations 0x04 (x, y, z) or 0x08 (smallest three).
    EngineCore::u8 iFlags = 0;
    std::vector<Key> aKeys;
    // The key data size written in place of the keys' true size, when set.
    bool bDataSizeGiven = false;
    EngineCore::u32 iDataSize = 0;

    AnimCurveRecord& Add(EngineCore::u32 frame, std::vector<float> value) {
        aKeys.push_back({frame, std::move(value)});
        return *this;
    }
    AnimCurveRecord& DataSize(EngineCore::u32 size) {
        bDataSizeGiven = true;
        iDataSize = size;
        return *this;
    }

    // The whole record (its section included) as a file of this version holds it.
    RecordBytes Write(EngineCore::u32 version) const {
        const RecordBytes data = KeyData(version);
        const EngineCore::u32 size = bDataSizeGiven ? iDataSize : static_cast<EngineCore::u32>(data.Size());
        RecordBytes body;
        body.U8(iKeyType).U32(size);
        if (version >= 6 && size > 0) body.U8(iFlags);
        body.Bytes(data.Get());
        return RecordBytes().Section(body);
    }

private:
    RecordBytes KeyData(EngineCore::u32 version) const {
        RecordBytes b;
        const bool compressed = version >= 6 && iFlags != 0;
        for (const Key& key : aKeys) {
            if (version < 4)
                b.U16(key.iFrame);
            else if (compressed && (iFlags & 0x01))
                b.U8(key.iFrame);
            else if (compressed && (iFlags & 0x02))
                b.U16(key.iFrame);
            else
                b.U32(key.iFrame);
            if (compressed && iKeyType == 2 && (iFlags & 0x0C)) {
                const EngineCore::Quaternion q(key.aValue[0], key.aValue[1], key.aValue[2], key.aValue[3]);
                short x, y, z;
                q.Compress(x, y, z, (iFlags & 0x04) == 0);
                b.U16(static_cast<EngineCore::u16>(x))
                    .U16(static_cast<EngineCore::u16>(y))
                    .U16(static_cast<EngineCore::u16>(z));
            } else {
                for (const float v : key.aValue) b.F32(v);
            }
        }
        return b;
    }
};

}  // namespace Test
}  // namespace Velmora
