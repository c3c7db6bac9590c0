// A key-frame curve of one value type (a float, a 2D, 3D or 4D vector, or a rotation): its keys in
// ascending frame order in one byte buffer, evaluated by interval search and interpolation or, once
// baked, by direct index; key editing, thinning, scaling and rotation continuity, and its record in
// animation clip files (raw, legacy and compressed forms).
#pragma once

#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class File;

class AnimCurve {
public:
    enum KeyType : u8 {
        kKeyTypeNone = 0,
        kKeyTypeVector3 = 1,
        kKeyTypeQuaternion = 2,
        kKeyTypeFloat = 3,
        kKeyTypeVector2 = 4,
        kKeyTypeVector4 = 5
    };

    enum Flags : u16 { kFlagConstant = 0x0001, kFlagBaked = 0x0002 };

    // The compressed record's flags byte.
    enum CompressionFlags : u8 {
        kCompressionFrameU8 = 0x01,
        kCompressionFrameU16 = 0x02,
        kCompressionQuaternion = 0x04,
        kCompressionQuaternionSmallestThree = 0x08
    };

    // The key records, allocated in the animations' memory category.
    class KeyDataBuffer : public Buffer {
    public:
        KeyDataBuffer() = default;
        // Copies through this class's allocation (a base built by Buffer's own copy constructor
        // would allocate in the buffers' category).
        KeyDataBuffer(const KeyDataBuffer& other) : Buffer() { Buffer::operator=(other); }
        KeyDataBuffer& operator=(const KeyDataBuffer& other) {
            Buffer::operator=(other);
            return *this;
        }

    protected:
        bool AllocArray(u8*& out, u32 bytes) override;
    };

    AnimCurve();
    // A deep copy; when the key memory cannot be had the copy is left empty.
    AnimCurve(const AnimCurve& other);
    // Leaves this curve unchanged when the key memory cannot be had.
    AnimCurve& operator=(const AnimCurve& other);

    u16 GetFlags() const { return iFlags; }
    bool IsConstant() const { return (iFlags & kFlagConstant) != 0; }
    bool IsBaked() const { return (iFlags & kFlagBaked) != 0; }
    KeyType GetKeyType() const { return static_cast<KeyType>(iKeyType); }
    u8 GetKeySize() const { return iKeySize; }
    u32 GetKeyCount() const { return iKeySize ? oKeys.GetSize() / iKeySize : 0; }
    u32 GetFirstBakedFrame() const { return iFirstBakedFrame; }
    u32 GetLastBakedFrame() const { return iLastBakedFrame; }
    // Frame of a key; 0 beyond the keys.
    u32 GetKeyFrameAt(u32 index) const;
    // Value of a key; false beyond the keys or when the value type is not the key type.
    bool GetKeyValueAt(u32 index, float& out) const;
    bool GetKeyValueAt(u32 index, Vector2& out) const;
    bool GetKeyValueAt(u32 index, Vector3& out) const;
    bool GetKeyValueAt(u32 index, Vector4& out) const;
    bool GetKeyValueAt(u32 index, Quaternion& out) const;
    // Marks the curve baked over first .. last; false, nothing changed, unless the curve holds
    // exactly one key per frame of that range.
    bool SetBaked(u32 firstFrame, u32 lastFrame);

    // Sets the key type and record size; the key bytes are left as they are (use on an empty curve).
    void SetKeyType(KeyType type);
    // Removes every key, keeping the memory; the curve is then neither constant nor baked.
    void Empty();
    // Room for n keys in all; false when the memory cannot be had.
    bool ReserveKeys(u32 n);

    // Inserts a key in frame order; false on a value type other than the key type, on a frame that
    // has a key already, or when memory runs out (the curve unchanged). Rotations are normalised.
    bool AddKey(u32 frame, const float& value);
    bool AddKey(u32 frame, const Vector2& value);
    bool AddKey(u32 frame, const Vector3& value);
    bool AddKey(u32 frame, const Vector4& value);
    bool AddKey(u32 frame, const Quaternion& value);
    // Overwrites the value of the key at frame, or adds the key.
    bool SetKey(u32 frame, const float& value);
    bool SetKey(u32 frame, const Vector2& value);
    bool SetKey(u32 frame, const Vector3& value);
    bool SetKey(u32 frame, const Vector4& value);
    bool SetKey(u32 frame, const Quaternion& value);
    // Does nothing beyond the keys.
    void RemoveKeyAt(u32 index);

    // The keys around frame position t: f(lower) <= t < f(upper); only upper (0) before or at the
    // first key, only lower (the last) at or after the last key; the other one kInvalidIndex.
    // False, both kInvalidIndex, without keys.
    bool FindKeyInterval(float t, u32& lower, u32& upper) const;
    // The value at frame position t; false without keys or when the value type is not the key type.
    // Rotations are blended along the shorter arc and not normalised.
    bool EvaluateInternal(float t, float& out) const;
    bool EvaluateInternal(float t, Vector2& out) const;
    bool EvaluateInternal(float t, Vector3& out) const;
    bool EvaluateInternal(float t, Vector4& out) const;
    bool EvaluateInternal(float t, Quaternion& out) const;

    // Whether the values of two keys are equal within 1e-6 per component (frames not compared).
    bool CompareKeysAt(u32 i, u32 j) const;
    // Constant: exactly one key, or two keys of equal values.
    void UpdateConstantFlag();
    static u32 ComputeKeySize(KeyType type);
    // Frame width plus value width of one key in the compressed form.
    static u32 ComputeCompressedKeySize(KeyType type, u8 compressionFlags);

    // Removes every key whose value equals both neighbours'.
    bool Optimize();
    // Multiplies every value component; false (nothing changed) for rotations and untyped curves.
    bool Scale(float factor);
    // Rewrites each rotation key so that no Euler angle jumps by more than pi from the key before.
    bool MakeRotationsContinuous();

    // Reads one curve record written by a file of the given version; false only when the record's
    // section cannot be opened. Bad key data reads no keys, or only its whole records.
    bool Load(File& file, u8 version);
    // Reads the compressed key data of dataSize bytes; false, reading nothing beyond the flags byte,
    // when the data is raw.
    bool LoadCompressedData(File& file, u8 version, u32 dataSize);
    // Writes one curve record, compressed when asked and possible.
    bool Save(File& file, bool compress);
    // Writes the compressed key data; false, having written nothing, when the curve has no keys or
    // its frames need 32 bits and it holds no rotations.
    bool SaveCompressedData(File& file);

    u32 ComputeSystemMemoryUsed() const { return oKeys.GetSize(); }

private:
    // The frame number in front of each key record.
    static constexpr u32 kFrameSize = 4;

    const u8* KeyAt(u32 index) const { return oKeys.GetData() + index * iKeySize; }
    u8* KeyAt(u32 index) { return oKeys.GetData() + index * iKeySize; }
    u32 FrameAt(u32 index) const;
    float FrameTimeAt(u32 index) const;
    // The key at frame: true with its index, or false with the index a new key would take.
    bool LocateKey(u32 frame, u32& index) const;
    u32 BakedIndex(float t) const;
    bool GetValue(u32 index, float* out, u32 components, KeyType type) const;
    bool AddValue(u32 frame, const float* value, u32 components, KeyType type);
    bool SetValue(u32 frame, const float* value, u32 components, KeyType type);
    bool Evaluate(float t, float* out, u32 components, KeyType type) const;
    void Slerp(u32 a, u32 b, float t, Quaternion& out) const;
    bool LoadLegacyData(File& file, u32 dataSize);
    bool LoadRawData(File& file, u32 dataSize);

    u16 iFlags;
    u8 iKeyType;
    u8 iKeySize;
    KeyDataBuffer oKeys;
    u32 iFirstBakedFrame;
    u32 iLastBakedFrame;
};

}  // namespace EngineCore
}  // namespace Velmora
