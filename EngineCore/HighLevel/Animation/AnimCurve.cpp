// Key-frame curves: key storage, interval search, evaluation and editing.
#include "EngineCore/HighLevel/Animation/AnimCurve.h"

#include <cmath>
#include <cstring>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {

// The largest record is a 4-byte frame followed by four floats, 4 + 16 = 20 bytes. AddValue builds
// its record in a buffer of this size, so a larger key type needs this raised.
constexpr u32 kMaxKeySize = 20;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// Frames compare as 32-bit floats.
float FrameTime(u32 frame) { return static_cast<float>(static_cast<double>(frame)); }

void NormalizeRotation(float* q) {
    const float sqrLength = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // A rotation of almost no length has no direction to keep and is left as it is, which avoids
    // dividing by zero.
    if (sqrLength <= kEpsilon) return;
    const float factor = 1.0f / std::sqrt(sqrLength);
    for (u32 c = 0; c < 4; ++c) q[c] *= factor;
}

}  // namespace

// Zero bytes count as success with a null pointer, so a null result alone does not mean failure.
bool AnimCurve::KeyDataBuffer::AllocArray(u8*& out, u32 bytes) {
    out = nullptr;
    if (bytes == 0) return true;
    out = static_cast<u8*>(Memory::AllocCountedBlock(bytes, 1, Memory::kCategoryAnimations,
                                                     "EngineCore/HighLevel/Animation/AnimCurve", __LINE__));
    return out != nullptr;
}

AnimCurve::AnimCurve() : iFlags(0), iKeyType(kKeyTypeNone), iKeySize(0), iFirstBakedFrame(0), iLastBakedFrame(0) {}

// The members are set to defaults first because the assignment can return before it has filled
// them.
AnimCurve::AnimCurve(const AnimCurve& other) : AnimCurve() { *this = other; }

AnimCurve& AnimCurve::operator=(const AnimCurve& other) {
    if (this == &other) return *this;
    oKeys = other.oKeys;
    // A buffer of a different size means that the keys were not copied, so the flags, type and
    // baked range are not taken over.
    if (oKeys.GetSize() != other.oKeys.GetSize()) return *this;
    iFlags = other.iFlags;
    iKeyType = other.iKeyType;
    iKeySize = other.iKeySize;
    iFirstBakedFrame = other.iFirstBakedFrame;
    iLastBakedFrame = other.iLastBakedFrame;
    return *this;
}

// Bytes per key: 4 for the frame and 4 for each component, so a Vector3 key takes 4 + 12 = 16.
// Zero marks a type without keys, which other methods test before dividing up a record.
u32 AnimCurve::ComputeKeySize(KeyType type) {
    switch (type) {
        case kKeyTypeVector3:
            return 16;
        case kKeyTypeQuaternion:
            return 20;
        case kKeyTypeFloat:
            return 8;
        case kKeyTypeVector2:
            return 12;
        case kKeyTypeVector4:
            return 20;
        default:
            return 0;
    }
}

// Does no range check; callers must pass an index below the key count. Copying the bytes avoids
// relying on the alignment of the packed records.
u32 AnimCurve::FrameAt(u32 index) const {
    u32 frame;
    std::memcpy(&frame, KeyAt(index), kFrameSize);
    return frame;
}

float AnimCurve::FrameTimeAt(u32 index) const { return FrameTime(FrameAt(index)); }

// An index out of range gives 0, which is also a valid frame.
u32 AnimCurve::GetKeyFrameAt(u32 index) const { return index < GetKeyCount() ? FrameAt(index) : 0; }

// Copies the components straight into consecutive floats starting at the first member. On a wrong
// type or index the output is left untouched.
bool AnimCurve::GetValue(u32 index, float* out, u32 components, KeyType type) const {
    if (iKeyType != type || iKeySize == 0 || index >= GetKeyCount()) return false;
    std::memcpy(out, KeyAt(index) + kFrameSize, components * 4);
    return true;
}

bool AnimCurve::GetKeyValueAt(u32 index, float& out) const { return GetValue(index, &out, 1, kKeyTypeFloat); }
bool AnimCurve::GetKeyValueAt(u32 index, Vector2& out) const { return GetValue(index, &out.x, 2, kKeyTypeVector2); }
bool AnimCurve::GetKeyValueAt(u32 index, Vector3& out) const { return GetValue(index, &out.x, 3, kKeyTypeVector3); }
bool AnimCurve::GetKeyValueAt(u32 index, Vector4& out) const { return GetValue(index, &out.x, 4, kKeyTypeVector4); }
bool AnimCurve::GetKeyValueAt(u32 index, Quaternion& out) const {
    return GetValue(index, &out.x, 4, kKeyTypeQuaternion);
}

// Accepts only a curve with one key per frame over the range, which BakedIndex needs to turn a
// frame into an index. Frames 10 to 14 need exactly 5 keys, the first at 10 and the last at 14; as
// keys are in ascending order without duplicates, no frame between can then be missing.
bool AnimCurve::SetBaked(u32 firstFrame, u32 lastFrame) {
    const u32 count = GetKeyCount();
    if (count == 0 || lastFrame < firstFrame || count - 1 != lastFrame - firstFrame || FrameAt(0) != firstFrame ||
        FrameAt(count - 1) != lastFrame)
        return false;
    iFlags |= kFlagBaked;
    iFirstBakedFrame = firstFrame;
    iLastBakedFrame = lastFrame;
    return true;
}

// Stored bytes are not converted, so the type has to be set before keys are added.
void AnimCurve::SetKeyType(KeyType type) {
    iKeyType = type;
    iKeySize = static_cast<u8>(ComputeKeySize(type));
}

// Removes the keys but keeps the key type, so the curve can be filled again at once.
void AnimCurve::Empty() {
    oKeys.SetDataSize(0);
    iFlags &= static_cast<u16>(~(kFlagConstant | kFlagBaked));
}

bool AnimCurve::ReserveKeys(u32 n) {
    // Multiplied in 64 bits so that an overflow is seen: 300,000,000 keys of 20 bytes need
    // 6,000,000,000 bytes and are refused instead of wrapping to a small size.
    const u64 bytes = static_cast<u64>(n) * iKeySize;
    return bytes <= 0xFFFFFFFFu && oKeys.Reserve(static_cast<u32>(bytes));
}

// Tells where a position lies by which index is valid. Only lower: at or after the last key. Only
// upper: at or before the first. Both: between two neighbouring keys. It returns false only for an
// empty curve.
bool AnimCurve::FindKeyInterval(float t, u32& lower, u32& upper) const {
    lower = kInvalidIndex;
    upper = kInvalidIndex;
    const u32 count = GetKeyCount();
    if (count == 0) return false;
    if (t >= FrameTimeAt(count - 1)) {
        lower = count - 1;
        return true;
    }
    // A position that is not a number reads as before the first key.
    if (!(t > FrameTimeAt(0))) {
        upper = 0;
        return true;
    }
    u32 lo = 0;
    u32 hi = count;
    // The key at lo is never after t, and hi is either a key after t or the count. For frames 0,
    // 10, 20, 30 and t = 12, the middle 2 (frame 20) moves hi to 2, then the middle 1 (frame 10)
    // moves lo to 1, and the result is 1 and 2.
    while (hi != lo + 1) {
        const u32 mid = (lo + hi) / 2;
        if (t < FrameTimeAt(mid))
            hi = mid;
        else
            lo = mid;
    }
    lower = lo;
    upper = hi;
    return true;
}

// On true, index is the key at the frame; on false, it is the place where a new key keeps the
// order. With frames 0, 10, 20, frame 10 gives true and 1, frame 12 gives false and 2, and frame
// 30 gives false and 3.
bool AnimCurve::LocateKey(u32 frame, u32& index) const {
    u32 lower, upper;
    if (!FindKeyInterval(FrameTime(frame), lower, upper)) {
        index = 0;
        return false;
    }
    if (upper == kInvalidIndex) {
        index = lower;
        if (FrameAt(lower) == frame) return true;
        index = lower + 1;
        return false;
    }
    if (lower == kInvalidIndex) {
        index = 0;
        return FrameAt(0) == frame;
    }
    index = lower;
    if (FrameAt(lower) == frame) return true;
    index = upper;
    return false;
}

// Inserts a new key and fails if the frame already has one; SetValue is the way to replace it.
// Quaternions are normalised in a local copy, so the caller's value does not change.
bool AnimCurve::AddValue(u32 frame, const float* value, u32 components, KeyType type) {
    if (iKeyType != type || iKeySize != kFrameSize + components * 4) return false;
    float stored[4];
    std::memcpy(stored, value, components * 4);
    if (type == kKeyTypeQuaternion) NormalizeRotation(stored);
    u8 record[kMaxKeySize];
    std::memcpy(record, &frame, kFrameSize);
    std::memcpy(record + kFrameSize, stored, components * 4);
    u32 index;
    if (LocateKey(frame, index)) return false;
    // Inserting at the located index keeps the frames ascending, on which the binary search in
    // FindKeyInterval depends.
    if (!oKeys.InsertDataAt(iKeySize, record, index * iKeySize)) return false;
    UpdateConstantFlag();
    return true;
}

// Overwrites the value of an existing key in place, or hands a new frame to AddValue, which does
// its own normalising.
bool AnimCurve::SetValue(u32 frame, const float* value, u32 components, KeyType type) {
    if (iKeyType != type || iKeySize != kFrameSize + components * 4) return false;
    u32 index;
    if (!LocateKey(frame, index)) return AddValue(frame, value, components, type);
    float stored[4];
    std::memcpy(stored, value, components * 4);
    if (type == kKeyTypeQuaternion) NormalizeRotation(stored);
    std::memcpy(KeyAt(index) + kFrameSize, stored, components * 4);
    UpdateConstantFlag();
    return true;
}

bool AnimCurve::AddKey(u32 frame, const float& value) { return AddValue(frame, &value, 1, kKeyTypeFloat); }
bool AnimCurve::AddKey(u32 frame, const Vector2& value) { return AddValue(frame, &value.x, 2, kKeyTypeVector2); }
bool AnimCurve::AddKey(u32 frame, const Vector3& value) { return AddValue(frame, &value.x, 3, kKeyTypeVector3); }
bool AnimCurve::AddKey(u32 frame, const Vector4& value) { return AddValue(frame, &value.x, 4, kKeyTypeVector4); }
bool AnimCurve::AddKey(u32 frame, const Quaternion& value) { return AddValue(frame, &value.x, 4, kKeyTypeQuaternion); }

bool AnimCurve::SetKey(u32 frame, const float& value) { return SetValue(frame, &value, 1, kKeyTypeFloat); }
bool AnimCurve::SetKey(u32 frame, const Vector2& value) { return SetValue(frame, &value.x, 2, kKeyTypeVector2); }
bool AnimCurve::SetKey(u32 frame, const Vector3& value) { return SetValue(frame, &value.x, 3, kKeyTypeVector3); }
bool AnimCurve::SetKey(u32 frame, const Vector4& value) { return SetValue(frame, &value.x, 4, kKeyTypeVector4); }
bool AnimCurve::SetKey(u32 frame, const Quaternion& value) { return SetValue(frame, &value.x, 4, kKeyTypeQuaternion); }

void AnimCurve::RemoveKeyAt(u32 index) {
    if (index >= GetKeyCount()) return;
    oKeys.RemoveMid(index * iKeySize, (index + 1) * iKeySize);
    // Removing a key can leave one key or two equal ones, so the constant flag has to be worked
    // out again.
    UpdateConstantFlag();
}

u32 AnimCurve::BakedIndex(float t) const {
    // Truncated in double, so that any float (negative, huge or not a number) stays defined.
    const double frame = std::trunc(static_cast<double>(t));
    u32 index = 0;
    if (frame > iFirstBakedFrame)
        index = (frame >= iLastBakedFrame ? iLastBakedFrame : static_cast<u32>(frame)) - iFirstBakedFrame;
    const u32 count = GetKeyCount();
    return index < count ? index : count - 1;
}

// A baked curve is read by index without mixing neighbouring keys. Otherwise the interval is
// searched, and positions outside the keys hold the value of the nearest end key.
bool AnimCurve::Evaluate(float t, float* out, u32 components, KeyType type) const {
    if (iKeyType != type || iKeySize != kFrameSize + components * 4) return false;
    if (GetKeyCount() == 0) return false;
    if (iFlags & kFlagBaked) {
        std::memcpy(out, KeyAt(BakedIndex(t)) + kFrameSize, components * 4);
        return true;
    }
    u32 a, b;
    // The result needs no test because the empty curve has been ruled out above.
    FindKeyInterval(t, a, b);
    if (b == kInvalidIndex || a == kInvalidIndex) {
        std::memcpy(out, KeyAt(b == kInvalidIndex ? a : b) + kFrameSize, components * 4);
        return true;
    }
    if (type == kKeyTypeQuaternion) {
        Quaternion q;
        Slerp(a, b, t, q);
        std::memcpy(out, &q.x, 16);
        return true;
    }
    const float fa = FrameTimeAt(a);
    const float span = FrameTimeAt(b) - fa;
    // Two frames that coincide as floats give a factor of zero, and so the value of the first key
    // instead of a division by zero.
    const float r = std::fabs(span) < kEpsilon ? 0.0f : 1.0f / span;
    float va[4], vb[4];
    std::memcpy(va, KeyAt(a) + kFrameSize, components * 4);
    std::memcpy(vb, KeyAt(b) + kFrameSize, components * 4);
    for (u32 c = 0; c < components; ++c) {
        // With value 2 at frame 10 and 6 at frame 20, t = 15 gives (6 - 2) * 5 = 20, then 20 * 0.1
        // + 2 = 4.
        const float scaled = (vb[c] - va[c]) * (t - fa);
        out[c] = scaled * r + va[c];
    }
    return true;
}

// Expects a and b to be neighbouring keys around t, as found by Evaluate. The arc formula assumes
// unit quaternions, which is why rotations are normalised when keys are stored.
void AnimCurve::Slerp(u32 a, u32 b, float t, Quaternion& out) const {
    const float fa = FrameTimeAt(a);
    const float span = FrameTimeAt(b) - fa;
    const float r = std::fabs(span) < kEpsilon ? 0.0f : 1.0f / span;
    const float s = (t - fa) * r;
    float qa[4], qb[4];
    std::memcpy(qa, KeyAt(a) + kFrameSize, 16);
    std::memcpy(qb, KeyAt(b) + kFrameSize, 16);
    float d = qa[0] * qb[0] + qa[1] * qb[1] + qa[2] * qb[2] + qa[3] * qb[3];
    // Negating one end keeps its rotation but makes the blend take the shorter way round.
    if (d < 0.0f) {
        for (float& c : qb) c = -c;
        d = -d;
    }
    float wa = 1.0f - s;
    float wb = s;
    // Nearly equal rotations keep the linear weights, since the sine below would be close to zero.
    // This also keeps a dot product slightly above 1 away from acos.
    if (1.0f - d > kEpsilon) {
        const float theta = std::acos(d);
        const float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - s) * theta) / sinTheta;
        wb = std::sin(s * theta) / sinTheta;
    }
    out =
        Quaternion(wa * qa[0] + wb * qb[0], wa * qa[1] + wb * qb[1], wa * qa[2] + wb * qb[2], wa * qa[3] + wb * qb[3]);
}

bool AnimCurve::EvaluateInternal(float t, float& out) const { return Evaluate(t, &out, 1, kKeyTypeFloat); }
bool AnimCurve::EvaluateInternal(float t, Vector2& out) const { return Evaluate(t, &out.x, 2, kKeyTypeVector2); }
bool AnimCurve::EvaluateInternal(float t, Vector3& out) const { return Evaluate(t, &out.x, 3, kKeyTypeVector3); }
bool AnimCurve::EvaluateInternal(float t, Vector4& out) const { return Evaluate(t, &out.x, 4, kKeyTypeVector4); }
bool AnimCurve::EvaluateInternal(float t, Quaternion& out) const { return Evaluate(t, &out.x, 4, kKeyTypeQuaternion); }

// Compares the values and not the frames, each component within kEpsilon. A component that is not
// a number makes the keys differ.
bool AnimCurve::CompareKeysAt(u32 i, u32 j) const {
    const u32 count = GetKeyCount();
    if (iKeySize == 0 || i >= count || j >= count) return false;
    const u32 components = (iKeySize - kFrameSize) / 4;
    float a[4], b[4];
    std::memcpy(a, KeyAt(i) + kFrameSize, components * 4);
    std::memcpy(b, KeyAt(j) + kFrameSize, components * 4);
    for (u32 c = 0; c < components; ++c) {
        if (!(std::fabs(a[c] - b[c]) < kEpsilon)) return false;
    }
    return true;
}

// Flags a single key or two equal ones. A longer run of equal keys is not flagged until Optimize
// has cut it down to two. EvaluateCurve relies on the flag to read just the first key.
void AnimCurve::UpdateConstantFlag() {
    const u32 count = GetKeyCount();
    const bool constant = count == 1 || (count == 2 && CompareKeysAt(0, 1));
    if (constant)
        iFlags |= kFlagConstant;
    else
        iFlags &= static_cast<u16>(~kFlagConstant);
}

bool AnimCurve::Optimize() {
    u32 count = GetKeyCount();
    for (u32 i = 1; count >= 3 && i < count - 1;) {
        // A key equal to both neighbours adds nothing to the interpolation. After a removal i
        // stays, because the next key has moved into its place: four keys of value 5 lose index 1
        // twice, and the two end keys remain.
        if (CompareKeysAt(i - 1, i) && CompareKeysAt(i + 1, i)) {
            oKeys.RemoveMid(i * iKeySize, (i + 1) * iKeySize);
            --count;
        } else {
            ++i;
        }
    }
    UpdateConstantFlag();
    return true;
}

bool AnimCurve::Scale(float factor) {
    // Rotations are refused, since multiplying a quaternion's components changes its length and
    // not the angle it turns.
    if (iKeyType == kKeyTypeQuaternion || iKeySize == 0) return false;
    const u32 components = (iKeySize - kFrameSize) / 4;
    const u32 count = GetKeyCount();
    for (u32 i = 0; i < count; ++i) {
        float value[4];
        std::memcpy(value, KeyAt(i) + kFrameSize, components * 4);
        for (u32 c = 0; c < components; ++c) value[c] *= factor;
        std::memcpy(KeyAt(i) + kFrameSize, value, components * 4);
    }
    return true;
}

// Works pair by pair from the start, and a corrected key is read back as the base for the next
// pair. Other key types and curves of fewer than three keys count as done and stay unchanged.
bool AnimCurve::MakeRotationsContinuous() {
    const u32 count = GetKeyCount();
    if (iKeyType != kKeyTypeQuaternion || iKeySize == 0 || count < 3) return true;
    for (u32 i = 0; i + 1 < count; ++i) {
        Quaternion qa, qb;
        std::memcpy(&qa.x, KeyAt(i) + kFrameSize, 16);
        std::memcpy(&qb.x, KeyAt(i + 1) + kFrameSize, 16);
        Vector3 a, b;
        if (!qa.GetAngles(a) || !qb.GetAngles(b)) continue;
        bool changed = false;
        for (unsigned c = 0; c < 3; ++c) {
            // Moves an angle by one full turn when it is more than half a turn from the previous
            // key. From 3.0 to -3.0 the gap is 6.0, so the second becomes about 3.28 and the gap
            // shrinks to 0.28.
            if (b[c] - a[c] > kPi) {
                b[c] -= kTwoPi;
                changed = true;
            } else if (a[c] - b[c] > kPi) {
                b[c] += kTwoPi;
                changed = true;
            }
        }
        if (!changed) continue;
        qb.SetAngles(b.x, b.y, b.z);
        std::memcpy(KeyAt(i + 1) + kFrameSize, &qb.x, 16);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
