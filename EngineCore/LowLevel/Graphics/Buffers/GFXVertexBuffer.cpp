// GFXVertexBuffer: the vertex layouts, the system and GPU copies, locks and the vertex operations.
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

#include <cmath>
#include <cstring>
#include <new>

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXBufferData.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"

namespace Velmora {
namespace EngineCore {

namespace {

const char* const kGFXVertexBufferSourcePath = "EngineCore/LowLevel/Graphics/GFXVertexBuffer";

// Stride and byte offsets of one vertex format, where an offset of -1 marks a component the format
// lacks.
struct FormatLayout {
    u8 iStride;
    // Position, normal, texture coordinates 0 to 2, colour, weights, joints, tangent.
    s8 aOffsets[GFXVertexBuffer::kComponentCount];
};

// The row number is the format value, so rows must stay in that order. Row 8, for example, places
// position at 0, normal at 12, colour at 24 and two texture sets at 28 and 36, and the last set's
// 8 bytes end at the stride of 44.
const FormatLayout kLayouts[GFXVertexBuffer::kFormatCount] = {
    {0, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},  //
    {32, {0, 12, 24, -1, -1, -1, -1, -1, -1}},  // 1
    {40, {0, 12, 24, -1, -1, -1, 32, 36, -1}},  // 2
    {4, {-1, -1, -1, -1, -1, 0, -1, -1, -1}},   // 3
    {16, {-1, -1, -1, -1, -1, -1, -1, -1, 0}},  // 4
    {16, {0, -1, -1, -1, -1, 12, -1, -1, -1}},  // 5
    {24, {0, -1, 16, -1, -1, 12, -1, -1, -1}},  // 6
    {8, {-1, -1, 0, -1, -1, -1, -1, -1, -1}},   // 7
    {44, {0, 12, 28, 36, -1, 24, -1, -1, -1}},  // 8
    {40, {0, 12, 24, 32, -1, -1, -1, -1, -1}},  // 9
    {48, {0, 12, 24, 32, -1, -1, 40, 44, -1}},  // 10
    {52, {0, 12, 28, 36, 44, 24, -1, -1, -1}},  // 11
    {44, {0, 12, 28, -1, -1, 24, 36, 40, -1}},  // 12
    {52, {0, 12, 28, 36, -1, 24, 44, 48, -1}},  // 13
    {60, {0, 12, 28, 36, 44, 24, 52, 56, -1}},  // 14
    {36, {0, 12, 28, -1, -1, 24, -1, -1, -1}},  // 15
    {24, {12, -1, 0, -1, -1, 8, -1, -1, -1}},   // 16
    {32, {20, 8, 0, -1, -1, -1, -1, -1, -1}},   // 17
    {36, {24, 12, 0, -1, -1, 8, -1, -1, -1}},   // 18
    {16, {4, -1, -1, -1, -1, 0, -1, -1, -1}},   // 19
    {20, {0, -1, 12, -1, -1, -1, -1, -1, -1}},  // 20
    {20, {8, -1, 0, -1, -1, -1, -1, -1, -1}},   // 21
};

// Guards the indexing of kLayouts. Format 0 has a row but counts as unknown, which gives it stride
// 0 and no components.
bool IsKnownFormat(u8 format) { return format >= 1 && format < GFXVertexBuffer::kFormatCount; }

// Byte offsets of the 32-bit values that fixed-point conversion changes, ended by -1.
const s8* FixedPointValues(u8 format) {
    // The lists named kFirst hold that many consecutive 32-bit values from the start of the
    // vertex. For formats 1, 2 and 17 these eight cover position, normal and the first texture
    // set, and format 2's weight and joint bytes from 32 on stay untouched.
    static const s8 kFirst8[] = {0, 4, 8, 12, 16, 20, 24, 28, -1};
    static const s8 kFirst2[] = {0, 4, -1};
    static const s8 kFirst3[] = {0, 4, 8, -1};
    // Offset 12 is left out because format 6 keeps its four colour bytes there, and they are not a
    // float.
    static const s8 kFormat6[] = {0, 4, 8, 16, 20, -1};
    static const s8 kFirst10[] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, -1};
    // Offset 8 is left out for the same reason, as format 16 has its colour between the texture
    // coordinates and the position.
    static const s8 kFormat16[] = {0, 4, 12, 16, 20, -1};
    switch (format) {
        case 1:
        case 2:
        case 17:
            return kFirst8;
        case 4:
        case 7:
            return kFirst2;
        case 5:
            return kFirst3;
        case 6:
            return kFormat6;
        case 9:
        case 10:
            return kFirst10;
        case 16:
            return kFormat16;
        default:
            return nullptr;
    }
}

// Truncation toward zero of x * 65536, kept within the signed 32-bit range.
s32 ToFixedPoint(float x) {
    // 1.5 becomes 98304. The limits are tested on the double before the cast, since converting an
    // out-of-range value to s32 is undefined; 32768.0 scales to 2147483648 and is held at
    // 2147483647.
    const double scaled = double(x) * 65536.0;
    // Only NaN differs from itself. It would pass both range tests below and reach the cast, so it
    // becomes 0 here.
    if (!(scaled == scaled)) return 0;
    if (scaled >= 2147483647.0) return 2147483647;
    if (scaled <= -2147483648.0) return -2147483647 - 1;
    return s32(scaled);
}

// Values are read through memcpy, so the vertex bytes need no particular alignment.
bool FloatsClose(const u8* a, const u8* b, u32 count, float tolerance) {
    for (u32 i = 0; i < count; ++i) {
        float x, y;
        std::memcpy(&x, a + i * 4, 4);
        std::memcpy(&y, b + i * 4, 4);
        // The negated test also rejects NaN, for which any comparison is false. A difference equal
        // to the tolerance counts as too large.
        if (!(std::fabs(x - y) < tolerance)) return false;
    }
    return true;
}

// Compare answers false for the formats not listed here, even when a vertex is compared with
// itself.
bool IsComparedFormat(u8 format) {
    switch (format) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 6:
        case 7:
        case 9:
        case 10:
        case 16:
        case 17:
        case 19:
            return true;
        default:
            return false;
    }
}

}  // namespace

u8 GFXVertexBuffer::iMaxWeightsLimit = 4;

u8 GFXVertexBuffer::GetFormatStride(u8 format) { return IsKnownFormat(format) ? kLayouts[format].iStride : 0; }

GFXVertexBuffer::GFXVertexBuffer()
    : iVertexCount(0),
      iStride(0),
      eVertexFormat(kFormatNone),
      eLockMode(kLockNone),
      eUsage(kUsageStatic),
      iHardwareHint(0),
      iDrawCount(0),
      pVertexData(nullptr),
      pLockPointer(nullptr),
      iLockOffset(0),
      iLockSize(0),
      eLockOption(kLockOptionNone),
      iFlags(0),
      iSkinningMaxWeights(4),
      iSkinningJointBound(kJointBoundUnknown),
      iSkinningJointBoundWeights(0),
      iLightmapTexCoordSet(0),
      hHardware(0) {
    // Every component counts as absent until CalculateOffsets runs for a known format.
    for (s8& offset : aOffsets) offset = -1;
    GFXResourceContext::Register(this, true);
}

GFXVertexBuffer::~GFXVertexBuffer() {
    FreeVertexData();
    GFXResourceContext::Register(this, false);
}

bool GFXVertexBuffer::CreateEmpty(GFXVertexBuffer** out) {
    *out = static_cast<GFXVertexBuffer*>(Memory::OptimizedMalloc(sizeof(GFXVertexBuffer), Memory::kCategoryMeshes,
                                                                 kGFXVertexBufferSourcePath, __LINE__));
    if (!*out) {
        Log::Error(Log::kCategoryRendering, "Not enough memory to allocate vertex buffer");
        return false;
    }
    new (*out) GFXVertexBuffer();
    return true;
}

bool GFXVertexBuffer::Create(VertexFormat format, Usage usage, u32 hardwareHint, u32 count, GFXVertexBuffer** out) {
    if (!CreateEmpty(out)) return false;
    GFXVertexBuffer* buffer = *out;
    buffer->iVertexCount = count;
    buffer->iDrawCount = count;
    buffer->eVertexFormat = format;
    buffer->eUsage = usage;
    buffer->iHardwareHint = hardwareHint;
    // Stride and offsets have to be in place before AllocVertexData, which sizes the block from
    // the stride and creates the GPU copy from the format.
    buffer->iStride = GetFormatStride(format);
    buffer->CalculateOffsets();
    return buffer->AllocVertexData();
}

// Derives the offsets from the current format alone. The stride is left as it is, so whoever
// changes the format decides whether it still holds.
void GFXVertexBuffer::CalculateOffsets() {
    for (u32 i = 0; i < kComponentCount; ++i)
        aOffsets[i] = IsKnownFormat(eVertexFormat) ? kLayouts[eVertexFormat].aOffsets[i] : -1;
}

// Expects that no system copy is held, because pVertexData is replaced without being freed first.
bool GFXVertexBuffer::AllocVertexData() {
    const u64 size = u64(iVertexCount) * iStride;
    iSkinningJointBound = kJointBoundUnknown;
    pVertexData = GFXBufferData::Alloc(size, nullptr, 0, kGFXVertexBufferSourcePath, __LINE__);
    // A null pointer is a failure only when bytes were asked for; an empty buffer has no block and
    // still succeeds.
    if (size > 0 && !pVertexData) {
        Log::Error(Log::kCategoryRendering, "Not enough memory to allocate vertex buffer data");
        return false;
    }
    // The result is ignored on purpose of the return value: the system copy is enough for success,
    // with or without a GPU copy.
    AllocDeviceData(false);
    return true;
}

// Frees by the size that follows from the current count and stride, so it must run before either
// of them changes. Resize sets the new count only after this call.
void GFXVertexBuffer::FreeVertexData() {
    GFXBufferData::Free(pVertexData, GetDataSize());
    pLockPointer = nullptr;
    iSkinningJointBound = kJointBoundUnknown;
    FreeDeviceData();
}

bool GFXVertexBuffer::AllocDeviceData(bool upload) {
    if (!GFXBufferData::CreateDeviceCopy(GFXBufferData::kVertices, hHardware, eUsage, iStride, iVertexCount,
                                         eVertexFormat, pVertexData))
        return false;
    // A write lock over the whole buffer, ended at once, sends all vertices through the same path
    // as an ordinary edit. It takes over the buffer's only set of lock fields, so no other lock
    // may be open at this point.
    if (upload && Lock(kLockWrite, 0, 0, kLockOptionNone)) Unlock();
    return true;
}

void GFXVertexBuffer::FreeDeviceData() {
    GFXBufferData::DestroyDeviceCopy(GFXBufferData::kVertices, hHardware, GetDataSize());
}

// Sends the currently locked range while leaving the lock open, unlike Unlock, which also clears
// the lock fields.
bool GFXVertexBuffer::UpdateDeviceData() {
    return GFXBufferData::UpdateDeviceCopy(GFXBufferData::kVertices, hHardware, iLockOffset, iLockSize, pLockPointer,
                                           eLockOption);
}

// Mode and option are recorded even when the range is refused. Unlock resets them, which is why
// CopyRange unlocks after a failed lock as well.
bool GFXVertexBuffer::Lock(LockMode mode, u32 first, u32 count, LockOption option) {
    if (iVertexCount == 0) Log::Warning(Log::kCategoryDebug, "Locking an empty vertex buffer");
    eLockMode = mode;
    eLockOption = option;
    // LockRange fills in the offset and size of the lock; the size is in bytes, so dividing it by
    // the stride gives the number of locked vertices.
    pLockPointer = GFXBufferData::LockRange(pVertexData, iVertexCount, iStride, first, count, iLockOffset, iLockSize);
    return pLockPointer != nullptr;
}

void GFXVertexBuffer::Unlock() {
    // Only a lock that succeeded and may have written drops the cached joint bound and hands the
    // range on. A read lock keeps the cache. This has to come before the fields below are cleared,
    // since they describe the range.
    if (pLockPointer && eLockMode != kLockRead) {
        iSkinningJointBound = kJointBoundUnknown;
        GFXBufferData::EndWriteLock(GFXBufferData::kVertices, hHardware, iLockOffset, iLockSize, pLockPointer,
                                    eLockOption);
    }
    eLockMode = kLockNone;
    eLockOption = kLockOptionNone;
    pLockPointer = nullptr;
    iLockOffset = 0;
    iLockSize = 0;
}

bool GFXVertexBuffer::Resize(u32 count) {
    if (count == iVertexCount) return true;
    if (count == 0) {
        FreeVertexData();
        return true;
    }
    // The new copy is filled before the old one goes, so that a failure changes nothing.
    const u64 size = u64(count) * iStride;
    u8* data = nullptr;
    if (size > 0) {
        // The old size is given as 0 when there is no block, because the count can be nonzero
        // while nothing is allocated.
        data = GFXBufferData::Alloc(size, pVertexData, pVertexData ? GetDataSize() : 0, kGFXVertexBufferSourcePath,
                                    __LINE__);
        if (!data) {
            Log::Error(Log::kCategoryRendering, "Not enough memory to allocate vertex buffer data");
            return false;
        }
    }
    // The order matters: the old block is freed by the old count, and only then do the new pointer
    // and count take their places.
    FreeVertexData();
    pVertexData = data;
    iVertexCount = count;
    iDrawCount = count;
    AllocDeviceData(false);
    // The GPU copy was created without an upload, so this write lock over everything sends the
    // kept vertices to it.
    if (Lock(kLockWrite, 0, 0, kLockOptionNone)) Unlock();
    return true;
}

// Returns one more than the highest joint number in use, or 0 without vertex data or skinning
// components. Weights {200, 55, 0, 0} with joints {3, 7, 0, 0} give 8. The result is cached
// together with the weight limit it was computed for, and is computed again after a write unlock,
// a reallocation or a change of iSkinningMaxWeights.
u32 GFXVertexBuffer::GetSkinningJointBound() const {
    if (iSkinningJointBound != kJointBoundUnknown && iSkinningJointBoundWeights == iSkinningMaxWeights)
        return iSkinningJointBound;
    u32 bound = 0;
    const s8 weightsOffset = aOffsets[kSkinningWeights], jointsOffset = aOffsets[kSkinningJoints];
    if (pVertexData && weightsOffset >= 0 && jointsOffset >= 0) {
        for (u32 v = 0; v < iVertexCount; ++v) {
            const u8* vertex = pVertexData + u64(v) * iStride;
            const u8* weights = vertex + weightsOffset;
            const u8* joints = vertex + jointsOffset;
            // A vertex's scan ends at its first zero weight, so used weights are expected in the
            // leading slots, the order OptimizeSkinningData sorts them into.
            for (u32 i = 0; i < iSkinningMaxWeights && weights[i] != 0; ++i)
                if (joints[i] + 1u > bound) bound = joints[i] + 1u;
        }
    }
    // Joint numbers are bytes, so the bound is at most 256, which fits 16 bits but not 8.
    iSkinningJointBound = u16(bound);
    iSkinningJointBoundWeights = iSkinningMaxWeights;
    return bound;
}

// Rewrites each vertex of a whole-buffer lock with its components in reverse order.
// ChangeVertexFormat must hold that lock, and must pass the old format, because eVertexFormat is
// still needed unchanged until the bytes have moved.
void GFXVertexBuffer::ReverseLayout(u8 from) {
    // A loaded record may give a stride above the layout's; only the leading bytes move.
    const u32 layout = GetFormatStride(from);
    // Each vertex goes through this copy because its old and new positions overlap. The larger of
    // the two layouts handled here takes exactly 32 bytes.
    u8 vertex[32];
    for (u32 v = 0; v < iVertexCount; ++v) {
        u8* at = pLockPointer + u64(v) * iStride;
        std::memcpy(vertex, at, layout);
        if (from == kFormatPositionColorTex) {
            // position 0..11, colour 12..15, tex 16..23 -> tex 0..7, colour 8..11, position 12..23
            std::memcpy(at, vertex + 16, 8);
            std::memcpy(at + 8, vertex + 12, 4);
            std::memcpy(at + 12, vertex, 12);
        } else {
            // position 0..11, normal 12..23, tex 24..31 -> tex 0..7, normal 8..19, position 20..31
            std::memcpy(at, vertex + 24, 8);
            std::memcpy(at + 8, vertex + 12, 12);
            std::memcpy(at + 20, vertex, 12);
        }
    }
}

bool GFXVertexBuffer::ChangeVertexFormat(VertexFormat format) {
    const u8 from = eVertexFormat;
    // The first pair needs no bytes moved, as the shorter layout is the leading part of the longer
    // one; the other two pairs go through ReverseLayout. Every other change is refused.
    const bool valid = (from == kFormatPositionNormalTex2 && format == kFormatPositionNormalTex) ||
                       (from == kFormatPositionColorTex && format == kFormatTexColorPosition) ||
                       (from == kFormatPositionNormalTex && format == kFormatTexNormalPosition);
    if (!valid || !Lock(kLockReadWrite, 0, 0, kLockOptionNone)) return false;
    if (from != kFormatPositionNormalTex2) ReverseLayout(from);
    // The stride stays the same, so after the first kind of change each vertex keeps bytes at its
    // end that no component refers to.
    eVertexFormat = format;
    CalculateOffsets();
    Unlock();
    return true;
}

// The GPU copy is released before the usage changes and is then created again under the new one
// with all vertices uploaded. Failing to get one does not count as an error, since the system copy
// remains.
bool GFXVertexBuffer::ChangeUsage(Usage usage) {
    if (usage == eUsage) return true;
    FreeDeviceData();
    eUsage = usage;
    AllocDeviceData(true);
    return true;
}

bool GFXVertexBuffer::CopyRange(GFXVertexBuffer* source, u32 sourceFirst, u32 destinationFirst, u32 count,
                                const Matrix44* transform) {
    // A buffer has only one set of lock fields, so copying within itself would let the second lock
    // overwrite the first.
    if (!source || source == this) return false;
    const bool sourceLocked = source->Lock(kLockRead, sourceFirst, count, kLockOptionNone);
    if (!sourceLocked || !Lock(kLockWrite, destinationFirst, count, kLockOptionNone)) {
        Unlock();
        source->Unlock();
        return false;
    }
    // A count of 0 stands for each buffer's own remainder; copy what both ranges hold.
    const u32 sourceCount = source->iLockSize / source->iStride;
    const u32 destinationCount = iLockSize / iStride;
    // With count 0, a source of 100 vertices locked from 90 holds 10 and a destination of 50
    // locked from 20 holds 30, so 10 are copied.
    const u32 n = sourceCount < destinationCount ? sourceCount : destinationCount;
    const u8* from = source->pLockPointer;
    u8* to = pLockPointer;
    if (eVertexFormat == source->eVertexFormat) {
        std::memcpy(to, from, size_t(n) * iStride);
    } else {
        struct Part {
            Component eComponent;
            u32 iSize;
        };
        // Sizes are in bytes. Tangents have no entry, so between different formats the
        // destination's tangents keep their values.
        const Part parts[] = {{kPosition, 12}, {kNormal, 12},   {kColor, 4},           {kTexCoord0, 8},
                              {kTexCoord1, 8}, {kTexCoord2, 8}, {kSkinningWeights, 4}, {kSkinningJoints, 4}};
        // A weight has meaning only beside the joint in the same slot, so the two are copied
        // together or not at all.
        const bool skinning = HasComponent(kSkinningWeights) && source->HasComponent(kSkinningWeights) &&
                              HasComponent(kSkinningJoints) && source->HasComponent(kSkinningJoints);
        for (const Part& part : parts) {
            const s8 a = source->aOffsets[part.eComponent];
            const s8 b = aOffsets[part.eComponent];
            if (a < 0 || b < 0) continue;
            if ((part.eComponent == kSkinningWeights || part.eComponent == kSkinningJoints) && !skinning) continue;
            // Each side steps by its own stride and offset, which lets a component sit at
            // different places in the two formats.
            for (u32 v = 0; v < n; ++v)
                std::memcpy(to + u64(v) * iStride + b, from + u64(v) * source->iStride + a, part.iSize);
        }
    }
    // Reads the source vertices again instead of the copied ones and overwrites the positions and
    // normals just written. A component missing on either side is skipped.
    if (transform) {
        if (HasComponent(kPosition) && source->HasComponent(kPosition))
            transform->BatchTransformVector34(n, reinterpret_cast<const Vector3*>(from + source->aOffsets[kPosition]),
                                              source->iStride, reinterpret_cast<Vector3*>(to + aOffsets[kPosition]),
                                              iStride);
        if (HasComponent(kNormal) && source->HasComponent(kNormal))
            transform->BatchTransformVector33(n, reinterpret_cast<const Vector3*>(from + source->aOffsets[kNormal]),
                                              source->iStride, reinterpret_cast<Vector3*>(to + aOffsets[kNormal]),
                                              iStride);
    }
    Unlock();
    source->Unlock();
    return true;
}

// Tells whether two vertices can stand for each other. It works only under an open lock, and a and
// b count from the lock's first vertex. Positions must agree within 0.0001, normals and texture
// coordinates within 0.001, and colours, weights and joints byte for byte.
bool GFXVertexBuffer::Compare(u32 a, u32 b) const {
    if (!pLockPointer || !IsComparedFormat(eVertexFormat)) return false;
    const u32 available = iLockSize / iStride;
    if (a >= available || b >= available) return false;
    const u8* x = pLockPointer + u64(a) * iStride;
    const u8* y = pLockPointer + u64(b) * iStride;
    if (HasComponent(kPosition) && !FloatsClose(x + aOffsets[kPosition], y + aOffsets[kPosition], 3, 0.0001f))
        return false;
    if (HasComponent(kNormal) && !FloatsClose(x + aOffsets[kNormal], y + aOffsets[kNormal], 3, 0.001f)) return false;
    for (Component set : {kTexCoord0, kTexCoord1, kTexCoord2}) {
        if (HasComponent(set) && !FloatsClose(x + aOffsets[set], y + aOffsets[set], 2, 0.001f)) return false;
    }
    if (HasComponent(kColor) && std::memcmp(x + aOffsets[kColor], y + aOffsets[kColor], 4) != 0) return false;
    // Testing for weights is enough, because each layout in kLayouts that has weights also has
    // joints.
    if (HasComponent(kSkinningWeights) &&
        (std::memcmp(x + aOffsets[kSkinningWeights], y + aOffsets[kSkinningWeights], 4) != 0 ||
         std::memcmp(x + aOffsets[kSkinningJoints], y + aOffsets[kSkinningJoints], 4) != 0))
        return false;
    return true;
}

// Mirrors the first texture set only, turning 0.25 into 0.75 and 1.25 into -0.25. The arithmetic
// is on floats, so the coordinates must not be in fixed point at the time.
void GFXVertexBuffer::FlipTexCoords(bool flipU, bool flipV) {
    if ((!flipU && !flipV) || !HasComponent(kTexCoord0)) return;
    if (!Lock(kLockReadWrite, 0, 0, kLockOptionNone)) return;
    for (u32 v = 0; v < iVertexCount; ++v) {
        float* uv = GetLockedComponent<float>(kTexCoord0, v);
        if (flipU) uv[0] = 1.0f - uv[0];
        if (flipV) uv[1] = 1.0f - uv[1];
    }
    Unlock();
}

void GFXVertexBuffer::SetUseFixedPointValues(bool fixedPoint) {
    // Converting values that are already in the wanted form would garble them, so the flag decides
    // whether there is anything to do.
    if (UsesFixedPointValues() == fixedPoint) return;
    if (!Lock(kLockReadWrite, 0, 0, kLockOptionNone)) return;
    const s8* values = FixedPointValues(eVertexFormat);
    for (u32 v = 0; values && v < iVertexCount; ++v) {
        u8* vertex = pLockPointer + u64(v) * iStride;
        // Each value is replaced in place, as the float and the fixed-point form both take 4
        // bytes; the list ends at -1.
        for (const s8* at = values; *at >= 0; ++at) {
            if (fixedPoint) {
                float x;
                std::memcpy(&x, vertex + *at, 4);
                const s32 fixed = ToFixedPoint(x);
                std::memcpy(vertex + *at, &fixed, 4);
            } else {
                s32 fixed;
                std::memcpy(&fixed, vertex + *at, 4);
                // 98304 goes back to 1.5. Fractions finer than 1/65536 were cut off on the way in
                // and do not return.
                const float x = float(fixed) * (1.0f / 65536.0f);
                std::memcpy(vertex + *at, &x, 4);
            }
        }
    }
    Unlock();
    // The flag changes only after the conversion, so a lock that fails above leaves flag and data
    // in agreement.
    if (fixedPoint)
        iFlags |= kFlagFixedPoint;
    else
        iFlags &= u8(~kFlagFixedPoint);
}

// Both answers stay false without a colour component or when the lock fails. A colour of {0, 0, 0,
// 128} sets only hasTranslucency, and the scan stops as soon as both are true.
void GFXVertexBuffer::AnalyzeColorValues(bool& hasColor, bool& hasTranslucency) {
    hasColor = false;
    hasTranslucency = false;
    if (!HasComponent(kColor) || !Lock(kLockRead, 0, 0, kLockOptionNone)) return;
    for (u32 v = 0; v < iVertexCount && !(hasColor && hasTranslucency); ++v) {
        const u8* color = GetLockedComponent<u8>(kColor, v);
        if (color[0] || color[1] || color[2]) hasColor = true;
        if (color[3] != 255) hasTranslucency = true;
    }
    Unlock();
}

// Looks for the last nonzero slot, not the number of nonzero weights: {255, 0, 10, 0} gives 3. The
// maximum is only ever raised, so callers set it to 0 before going through the vertices.
void GFXVertexBuffer::RaiseSkinningMaxWeights(const u8* weights) {
    for (u8 slot = 4; slot > 0; --slot) {
        if (weights[slot - 1] != 0) {
            if (slot > iSkinningMaxWeights) iSkinningMaxWeights = slot;
            return;
        }
    }
}

// A read lock is enough since no vertex changes. The joint bound cache survives it, but
// GetSkinningJointBound notices when the maximum has become a different one.
void GFXVertexBuffer::CalculateSkinningMaxWeights() {
    if (!HasComponent(kSkinningWeights) || !Lock(kLockRead, 0, 0, kLockOptionNone)) return;
    iSkinningMaxWeights = 0;
    for (u32 v = 0; v < iVertexCount; ++v) RaiseSkinningMaxWeights(GetLockedComponent<u8>(kSkinningWeights, v));
    Unlock();
}

// Sorts the weights of each vertex from largest to smallest with their joints, keeps at most
// maxWeights of them, and measures the buffer's maximum again from the result.
void GFXVertexBuffer::OptimizeSkinningData(u8 maxWeights) {
    if (!HasComponent(kSkinningWeights) || !HasComponent(kSkinningJoints) ||
        !Lock(kLockReadWrite, 0, 0, kLockOptionNone))
        return;
    iSkinningMaxWeights = 0;
    // The first three exchanges bring the largest weight to slot 0, the next two the second
    // largest to slot 1, and the last orders the rest. {10, 200, 0, 45} becomes {200, 45, 10, 0}.
    static const u8 kExchanges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (u32 v = 0; v < iVertexCount; ++v) {
        u8* weights = GetLockedComponent<u8>(kSkinningWeights, v);
        u8* joints = GetLockedComponent<u8>(kSkinningJoints, v);
        u8 w[4] = {weights[0], weights[1], weights[2], weights[3]};
        u8 j[4] = {joints[0], joints[1], joints[2], joints[3]};
        for (const auto& pair : kExchanges) {
            if (w[pair[0]] < w[pair[1]]) {
                const u8 weight = w[pair[0]];
                w[pair[0]] = w[pair[1]];
                w[pair[1]] = weight;
                const u8 joint = j[pair[0]];
                j[pair[0]] = j[pair[1]];
                j[pair[1]] = joint;
            }
        }
        // Dropping weights lowers their sum, so the rest are brought back to 255. With maxWeights
        // 2, {200, 45, 10, 0} is cut to {200, 45, 0, 0} and the missing 10 are shared out to give
        // {205, 50, 0, 0}. With 4 or more the weights keep their sum.
        if (maxWeights < 4) {
            for (u32 slot = maxWeights; slot < 4; ++slot) w[slot] = 0;
            NormalizeSkinningWeights(w[0], w[1], w[2], w[3]);
        }
        for (u32 slot = 0; slot < 4; ++slot) {
            // An unused slot gets joint 0, so that a leftover number cannot make otherwise equal
            // vertices differ in Compare, which checks joints byte for byte.
            if (w[slot] == 0) j[slot] = 0;
            weights[slot] = w[slot];
            joints[slot] = j[slot];
        }
        RaiseSkinningMaxWeights(w);
    }
    Unlock();
}

// Brings the sum to exactly 255 by handing out or taking back one unit per slot in turn: {100,
// 100, 0, 0} lacks 55 and becomes {128, 127, 0, 0}. Four zeros return false and stay as they are,
// since there is no slot to add to.
bool GFXVertexBuffer::NormalizeSkinningWeights(u8& w0, u8& w1, u8& w2, u8& w3) {
    const int sum = w0 + w1 + w2 + w3;
    if (sum == 0) return false;
    int remainder = 255 - sum;
    u8* slots[4] = {&w0, &w1, &w2, &w3};
    // The loop ends because each pass makes progress: below a sum of 255 every nonzero slot still
    // has room, and above it some slot is nonzero.
    while (remainder != 0) {
        for (u8* slot : slots) {
            // Zero slots are passed over, so a joint without influence does not gain any.
            if (remainder > 0 && *slot != 0 && *slot < 255) {
                ++*slot;
                --remainder;
            } else if (remainder < 0 && *slot != 0) {
                --*slot;
                ++remainder;
            }
            // Leaves in the middle of a pass once the sum is right, which gives the earlier slots
            // the odd units.
            if (remainder == 0) break;
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
