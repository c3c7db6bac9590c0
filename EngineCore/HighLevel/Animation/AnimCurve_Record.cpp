// The curve record of animation clip files: the key type and key data size, then the key data in
// its raw form (the records as in memory), its legacy form (16-bit frames, versions below 4) or its
// compressed form (narrow frames, rotations in three 16-bit numbers, version 6 on). The readers
// never pass the record's section and read whole keys only.
#include <cstring>

#include "EngineCore/HighLevel/Animation/AnimCurve.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Either bit selects the six-byte rotation, so the size computation and the reader test both
// through this one mask.
constexpr u8 kCompressedQuaternionMask =
    AnimCurve::kCompressionQuaternion | AnimCurve::kCompressionQuaternionSmallestThree;

// The 8-bit flag wins when both frame flags are set. LoadCompressedData tests them in the same
// order, so the computed key size matches the bytes it reads.
u32 CompressedFrameSize(u8 flags) {
    if (flags & AnimCurve::kCompressionFrameU8) return 1;
    if (flags & AnimCurve::kCompressionFrameU16) return 2;
    return 4;
}

// Bytes of the key data that lie inside the record: the declared size, cut at the section's end.
u32 AvailableData(File& file, u32 dataSize) {
    const RecordReader reader(file);
    const u32 left = reader.GetBytesLeft();
    return dataSize < left ? dataSize : left;
}

}  // namespace

// A rotation with 8-bit frames takes 1 + 6 = 7 bytes, a 3D vector with 16-bit frames 2 + 12 = 14.
// An unknown type still yields the frame width, so the result is never zero and can be divided by.
u32 AnimCurve::ComputeCompressedKeySize(KeyType type, u8 compressionFlags) {
    const u32 frame = CompressedFrameSize(compressionFlags);
    switch (type) {
        case kKeyTypeVector3:
            return frame + 12;
        case kKeyTypeQuaternion:
            return frame + ((compressionFlags & kCompressedQuaternionMask) ? 6 : 16);
        case kKeyTypeFloat:
            return frame + 4;
        case kKeyTypeVector2:
            return frame + 8;
        case kKeyTypeVector4:
            return frame + 16;
        default:
            return frame;
    }
}

bool AnimCurve::Load(File& file, u8 version) {
    RecordReader record(file);
    if (!record.BeginSection()) return false;
    // The old keys go before the type changes, because SetKeyType leaves key bytes alone and they
    // would be reread at the new record size.
    Empty();
    RecordReader reader(file);
    u8 type = kKeyTypeNone;
    u32 dataSize = 0;
    reader.Read(type);
    SetKeyType(static_cast<KeyType>(type));
    reader.Read(dataSize);
    // An empty curve is saved without a flags byte, so nothing may be read after a zero size.
    if (dataSize > 0 && iKeySize > 0) {
        // Versions 4 and 5 have no flags byte: LoadCompressedData refuses them before reading.
        // From version 6 it consumes the byte, and a zero there leaves the file at the first raw
        // record.
        if (version < 4)
            LoadLegacyData(file, dataSize);
        else if (!LoadCompressedData(file, version, dataSize))
            LoadRawData(file, dataSize);
    }
    file.EndReadSection();
    UpdateConstantFlag();
    return true;
}

bool AnimCurve::LoadLegacyData(File& file, u32 dataSize) {
    // A 16-bit frame in place of the 32-bit one.
    const u32 legacySize = iKeySize - 2;
    // The division drops a partial key at the end: a 3D vector key takes 14 bytes here, so 30
    // bytes give two keys.
    const u32 count = AvailableData(file, dataSize) / legacySize;
    const u32 valueSize = iKeySize - kFrameSize;
    const u32 start = oKeys.GetSize();
    if (count == 0 || !ReserveKeys(start / iKeySize + count) || !oKeys.AddData(count * iKeySize, nullptr)) return false;
    for (u32 i = 0; i < count; ++i) {
        u16 frame16 = 0;
        file >> frame16;
        // Widened first, because the copy below takes four bytes.
        const u32 frame = frame16;
        u8* key = oKeys.GetData() + start + i * iKeySize;
        std::memcpy(key, &frame, kFrameSize);
        file.ReadBuffer(key + kFrameSize, valueSize, 1);
    }
    return true;
}

bool AnimCurve::LoadRawData(File& file, u32 dataSize) {
    // Raw records match the memory layout, so whole keys are read in one block.
    const u32 count = AvailableData(file, dataSize) / iKeySize;
    const u32 start = oKeys.GetSize();
    if (count == 0 || !oKeys.AddData(count * iKeySize, nullptr)) return false;
    file.ReadBuffer(oKeys.GetData() + start, iKeySize, count);
    return true;
}

bool AnimCurve::LoadCompressedData(File& file, u8 version, u32 dataSize) {
    if (version < 6 || iKeySize == 0) return false;
    RecordReader reader(file);
    u8 flags = 0;
    if (!reader.Read(flags) || flags == 0) return false;
    const KeyType type = GetKeyType();
    // Measured after the flags byte, which the declared size does not count.
    const u32 count = AvailableData(file, dataSize) / ComputeCompressedKeySize(type, flags);
    // The section's end skips whatever is not read here.
    if (!ReserveKeys(GetKeyCount() + count)) return true;
    // A 3D vector record has 16 bytes, giving (16 - 4) / 4 = 3 floats.
    const u32 components = (iKeySize - kFrameSize) / 4;
    for (u32 i = 0; i < count; ++i) {
        u32 frame = 0;
        if (flags & kCompressionFrameU8) {
            u8 narrow = 0;
            file >> narrow;
            frame = narrow;
        } else if (flags & kCompressionFrameU16) {
            u16 narrow = 0;
            file >> narrow;
            frame = narrow;
        } else {
            file >> frame;
        }
        if (type == kKeyTypeQuaternion && (flags & kCompressedQuaternionMask)) {
            short a = 0, b = 0, c = 0;
            file >> a >> b >> c;
            Quaternion q;
            q.Uncompress(a, b, c, (flags & kCompressionQuaternion) == 0);
            // AddKey refuses a frame that already has a key, so the curve may end up with fewer
            // than count keys.
            AddKey(frame, q);
        } else {
            float value[4] = {};
            file.ReadBuffer(value, 4, components);
            AddValue(frame, value, components, type);
        }
    }
    return true;
}

bool AnimCurve::Save(File& file, bool compress) {
    if (!file.BeginWriteSection()) return false;
    file << iKeyType;
    // A refused compression has written nothing, so the raw form can still start with its own
    // size.
    if (!compress || !SaveCompressedData(file)) {
        const u32 dataSize = oKeys.GetSize();
        file << dataSize;
        if (dataSize > 0) {
            // Zero marks the data as raw for LoadCompressedData.
            file << u8(0);
            file.WriteBuffer(oKeys.GetData(), 1, dataSize);
        }
    }
    file.EndWriteSection();
    return true;
}

bool AnimCurve::SaveCompressedData(File& file) {
    const u32 count = GetKeyCount();
    if (count == 0) return false;
    // Keys ascend by frame, so the last one decides the width for all: 255 still fits one byte,
    // 300 needs two.
    const u32 last = FrameAt(count - 1);
    u8 flags = 0;
    if (last < 256)
        flags = kCompressionFrameU8;
    else if (last <= 65535)
        flags = kCompressionFrameU16;
    const KeyType type = GetKeyType();
    if (type == kKeyTypeQuaternion) flags |= kCompressionQuaternionSmallestThree;
    // Zero flags would be read back as raw data. Rotations with 32-bit frames pass, since their
    // own bit is set.
    if (flags == 0) return false;
    const u32 dataSize = count * ComputeCompressedKeySize(type, flags);
    file << dataSize << flags;
    // Summed in 64 bits so that the end cannot wrap to a small number. Beyond 32 bits only the
    // advance reservation is skipped.
    const u64 end = static_cast<u64>(file.GetPosition()) + dataSize;
    if (end <= 0xFFFFFFFFu) file.GetStream().ReserveGeometric(static_cast<u32>(end));
    const u32 valueSize = iKeySize - kFrameSize;
    for (u32 i = 0; i < count; ++i) {
        const u32 frame = FrameAt(i);
        if (flags & kCompressionFrameU8)
            file << static_cast<u8>(frame);
        else if (flags & kCompressionFrameU16)
            file << static_cast<u16>(frame);
        else
            file << frame;
        if (type == kKeyTypeQuaternion) {
            Quaternion q;
            // Copies all four components from x on, which relies on them lying next to each other
            // in Quaternion.
            std::memcpy(&q.x, KeyAt(i) + kFrameSize, 16);
            short a, b, c;
            // The last argument must agree with the smallest-three flag written above, from which
            // the reader derives its own.
            q.Compress(a, b, c, true);
            file << a << b << c;
        } else {
            file.WriteBuffer(KeyAt(i) + kFrameSize, valueSize, 1);
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
