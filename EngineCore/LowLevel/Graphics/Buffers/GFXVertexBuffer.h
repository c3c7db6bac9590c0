// An array of vertices in one of the engine's fixed vertex layouts: a system copy read and written
// through a lock, and, when the usage and the device allow, a GPU copy refreshed at each write
// unlock. Also the vertex-level operations of meshes (component copies, welding comparison,
// skinning weight clean-up, fixed-point conversion).
#pragma once

#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceDataHolder.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceResources.h"

namespace Velmora {
namespace EngineCore {

class File;
struct Matrix44;

class GFXVertexBuffer : public RefCounter, public GFXDeviceDataHolder {
public:
    // 1 to 21; see the layout table in GFXVertexBuffer.cpp. 16 to 19 and 21 reverse the order of
    // the components of 6, 1, 15, 5 and 20.
    enum VertexFormat : u8 {
        kFormatNone = 0,
        kFormatPositionNormalTex = 1,
        kFormatPositionNormalTexSkin = 2,
        kFormatColor = 3,
        kFormatTangent = 4,
        kFormatPositionColor = 5,
        kFormatPositionColorTex = 6,
        kFormatTex = 7,
        kFormatPositionNormalColorTex2 = 8,
        kFormatPositionNormalTex2 = 9,
        kFormatPositionNormalTex2Skin = 10,
        kFormatPositionNormalColorTex3 = 11,
        kFormatPositionNormalColorTexSkin = 12,
        kFormatPositionNormalColorTex2Skin = 13,
        kFormatPositionNormalColorTex3Skin = 14,
        kFormatPositionNormalColorTex = 15,
        kFormatTexColorPosition = 16,
        kFormatTexNormalPosition = 17,
        kFormatTexColorNormalPosition = 18,
        kFormatColorPosition = 19,
        kFormatPositionTex = 20,
        kFormatTexPosition = 21,
        kFormatCount = 22
    };
    enum Usage : u8 { kUsageStatic = 0, kUsageDynamic = 1, kUsageSystemMemory = 2 };
    enum LockMode : u8 { kLockNone = 0, kLockRead = 1, kLockWrite = 2, kLockReadWrite = 3 };
    enum LockOption : u8 { kLockOptionNone = 0, kLockOptionDiscard = 1, kLockOptionNoOverwrite = 2 };
    // Indices of the component offsets.
    enum Component : u8 {
        kPosition = 0,
        kNormal = 1,
        kTexCoord0 = 2,
        kTexCoord1 = 3,
        kTexCoord2 = 4,
        kColor = 5,
        kSkinningWeights = 6,
        kSkinningJoints = 7,
        kTangent = 8,
        kComponentCount = 9
    };
    enum Flags : u8 { kFlagFixedPoint = 0x02 };

    // The stride of a format, 0 for an unknown one.
    static u8 GetFormatStride(u8 format);

    // count zero-filled vertices of the format, with a GPU copy when the usage and the device
    // allow. False when the object (out null) or its data (out holding the object) could not be
    // allocated. An unknown format gives stride 0 and no data.
    static bool Create(VertexFormat format, Usage usage, u32 hardwareHint, u32 count, GFXVertexBuffer** out);
    // A buffer without format or vertices.
    static bool CreateEmpty(GFXVertexBuffer** out);
    void Release() override { ReleaseObject(this); }

    // Records a lock of count vertices (0: up to the last vertex) from first. False, with no lock
    // pointer, when the range is empty or does not lie within the data.
    bool Lock(LockMode mode, u32 first, u32 count, LockOption option);
    // Uploads the locked range after a write lock, then ends the lock.
    void Unlock();
    // Keeps the leading vertices; the new ones are zero. 0 frees both copies, keeping the count.
    bool Resize(u32 count);
    // Only 9 to 1, 6 to 16 and 1 to 17 exist.
    bool ChangeVertexFormat(VertexFormat format);
    bool ChangeUsage(Usage usage);
    void CalculateOffsets();
    bool AllocVertexData();
    void FreeVertexData();
    // Creates the GPU copy (false for usage 2 or when the device cannot); upload sends every vertex.
    bool AllocDeviceData(bool upload) override;
    void FreeDeviceData() override;
    // Uploads the current lock range; false without a GPU copy.
    bool UpdateDeviceData();

    // Copies count vertices of source from sourceFirst to destinationFirst, component by component
    // between different formats; the matrix, when given, transforms positions and normals.
    bool CopyRange(GFXVertexBuffer* source, u32 sourceFirst, u32 destinationFirst, u32 count,
                   const Matrix44* transform);
    // Welding test of two vertices through the caller's lock.
    bool Compare(u32 a, u32 b) const;
    void FlipTexCoords(bool flipU, bool flipV);
    // Converts the float components to 16.16 fixed point (true) or back.
    void SetUseFixedPointValues(bool fixedPoint);
    void AnalyzeColorValues(bool& hasColor, bool& hasTranslucency);
    void CalculateSkinningMaxWeights();
    // Sorts each vertex's weights largest first, keeps at most maxWeights of them and normalises.
    void OptimizeSkinningData(u8 maxWeights);
    // Makes the non-zero weights sum to 255; false when all are zero.
    static bool NormalizeSkinningWeights(u8& w0, u8& w1, u8& w2, u8& w3);
    void SetSkinningMaxWeights(u8 count) { iSkinningMaxWeights = count > 3 ? 4 : count; }
    static void SetSkinningMaxWeightsLimit(u8 limit) { iMaxWeightsLimit = limit; }
    static u8 GetSkinningMaxWeightsLimit() { return iMaxWeightsLimit; }

    // The record embedded in mesh files: header, then the vertices raw or, for formats 1 and 9
    // when no precision is lost, with quantised normals and texture coordinates.
    bool Load(File& file);
    bool Save(File& file);
    // Within a lock of the whole buffer: the flags byte and, when it says so, the quantised body.
    // False when the version has no flags byte or the body is raw.
    bool LoadCompressedData(File& file, u8 version);
    // Writes the flags byte and the quantised body, or nothing (false) when the format or the
    // precision does not allow it.
    bool SaveCompressedData(File& file);

    u32 GetVertexCount() const { return iVertexCount; }
    u8 GetStride() const { return iStride; }
    u8 GetVertexFormat() const { return eVertexFormat; }
    u8 GetUsage() const { return eUsage; }
    u8 GetLockMode() const { return eLockMode; }
    u32 GetHardwareHint() const { return iHardwareHint; }
    u32 GetDrawCount() const { return iDrawCount; }
    void SetDrawCount(u32 count) { iDrawCount = count; }
    u8* GetVertexData() const { return pVertexData; }
    u8* GetLockPointer() const { return pLockPointer; }
    u32 GetLockOffset() const { return iLockOffset; }
    u32 GetLockSize() const { return iLockSize; }
    bool UsesFixedPointValues() const { return (iFlags & kFlagFixedPoint) != 0; }
    u8 GetSkinningMaxWeights() const { return iSkinningMaxWeights; }
    // One past the highest joint index that a weighted influence names (0 without skinning data),
    // worked out once after each change of the vertices or of the influence count.
    u32 GetSkinningJointBound() const;
    // -1 when the format lacks the component.
    s8 GetOffset(Component component) const { return aOffsets[component]; }
    bool HasComponent(Component component) const { return aOffsets[component] >= 0; }
    u8 GetLightmapTexCoordSet() const { return iLightmapTexCoordSet; }
    void SetLightmapTexCoordSet(u8 set) { iLightmapTexCoordSet = set; }
    GFXHardwareHandle GetHardwareHandle() const { return hHardware; }

    // The typed address of a component of vertex index inside the locked range (index counted
    // from the lock's first vertex); null without a lock or without the component.
    template <typename T>
    T* GetLockedComponent(Component component, u32 index) const {
        if (!pLockPointer || aOffsets[component] < 0) return nullptr;
        return reinterpret_cast<T*>(pLockPointer + u64(index) * iStride + u32(aOffsets[component]));
    }

private:
    GFXVertexBuffer();
    ~GFXVertexBuffer() override;
    friend class RefCounter;

    // Bytes of the system copy (vertex count x stride).
    u32 GetDataSize() const { return iVertexCount * iStride; }
    // Rewrites every vertex of format 6 or 1 into 16 or 17.
    void ReverseLayout(u8 from);
    // Sets skinning max weights to the highest non-zero slot of a vertex, when that is higher.
    void RaiseSkinningMaxWeights(const u8* weights);

    u32 iVertexCount;
    u8 iStride;
    u8 eVertexFormat;
    u8 eLockMode;
    u8 eUsage;
    u32 iHardwareHint;
    u32 iDrawCount;
    u8* pVertexData;
    u8* pLockPointer;
    u32 iLockOffset;
    u32 iLockSize;
    u8 eLockOption;
    u8 iFlags;
    u8 iSkinningMaxWeights;
    // The joint bound and the influence count it was worked out for; kJointBoundUnknown once the
    // vertices change.
    static constexpr u16 kJointBoundUnknown = 0xFFFF;
    mutable u16 iSkinningJointBound;
    mutable u8 iSkinningJointBoundWeights;
    s8 aOffsets[kComponentCount];
    u8 iLightmapTexCoordSet;
    GFXHardwareHandle hHardware;

    static u8 iMaxWeightsLimit;
};

}  // namespace EngineCore
}  // namespace Velmora
