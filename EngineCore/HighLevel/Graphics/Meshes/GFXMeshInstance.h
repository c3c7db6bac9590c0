// One scene object's use of a shared mesh: the material of each subset, the per-subset material
// overrides that scripts set at run time, the optional per-vertex colour and lightmap coordinate
// buffers with the lightmap texture, the skinning pose of a skinned mesh, the object's opacity,
// masks and mesh options, and the buffers derived from all of these for drawing (interleaved
// streams, colours expanded per index, frustum-culled index buffers). The object's shape
// attributes own it; every pointer it keeps, except the skinning data it makes itself, holds one
// counted reference.
#pragma once

#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class File;
class Frustum;
class GFXIndexBuffer;
class GFXMaterial;
class GFXMesh;
class GFXPixelMap;
class GFXRenderMap;
class GFXSkinningData;
class GFXTexture;
class GFXTextureClip;
class GFXVertexBuffer;
class MOVMovie;
class Resource;
struct Matrix44;

class GFXMeshInstance : public GFXRenderable {
public:
    enum MeshOptions : u32 {
        kMeshOptionDynamicOccluder = 0x01,
        // Turned to face the camera, upright in the camera's up direction.
        kMeshOptionPointBillboard = 0x02,
        kMeshOptionStaticOccluder = 0x04,
        // Turned about its own Y axis towards the camera.
        kMeshOptionAxisBillboard = 0x10,
        kMeshOptionIgnoreShadowsWhenOccluded = 0x20,
        kMeshOptionIgnoreShadowsWhenOutOfFrustum = 0x40
    };
    enum Flags : u8 {
        kFlagHasRuntimeUnindexedColorVBs = 0x01,
        // Set by any override setter; never cleared.
        kFlagHasOverrides = 0x02,
        // Set exactly while some colour (lightmap) buffer entry is not null.
        kFlagHasColorVBs = 0x04,
        kFlagHasLightMapVBs = 0x08,
        // The lightmap texture was changed at least once (to none included).
        kFlagLightMapTextureChanged = 0x10,
        kFlagSkinned = 0x20,
        kFlagHasRuntimeDynamicIBs = 0x80
    };
    // The kind of source an overridden map holds (the material's map source kinds).
    enum MapType : u8 {
        kMapTypeUnknown = 0,
        kMapTypeTexture = 1,
        kMapTypeTextureClip = 2,
        kMapTypeRenderMap = 3,
        kMapTypeMovie = 4,
        kMapTypePixelMap = 5
    };
    // The overridable maps; scripts call the base map effect map 0 and the effect map effect map 1.
    enum Map : u8 { kMapBase = 0, kMapEffect = 1, kMapNormal = 2, kMapSpecular = 3, kMapCount = 4 };
    // Which overrides are in force (OverriddenParams::iFlags).
    enum OverrideFlags : u16 {
        kOverrideEmissive = 0x0002,
        kOverrideAmbient = 0x0004,
        kOverrideDiffuse = 0x0008,
        kOverrideSpecular = 0x0010,
        kOverrideBaseMap = 0x0020,
        kOverrideEffectMap = 0x0040,
        kOverrideNormalMap = 0x0080,
        kOverrideSpecularMap = 0x0100,
        kOverrideOpacity = 0x0200,
        kOverrideAlphaRef = 0x0400,
        kOverrideBaseMapUVOffset = 0x0800,
        kOverrideBaseMapUVScale = 0x1000,
        kOverrideBaseMapUVRotation = 0x2000,
        kOverrideEffectMapUVOffset = 0x4000,
        kOverrideEffectMapUVScale = 0x8000
    };
    // Per-subset lists stop at this many entries: a larger subset index is refused.
    static constexpr u32 kMaxSubsetEntries = 65536;
    // Override values within this distance of their neutral value count as not overridden.
    static constexpr float kOverrideEpsilon = 0.000001f;

    // The overrides of one subset. A colour's alpha byte is the weight of the override colour
    // (the Fresnel colour's is its intensity); the Fresnel term, shininess, the intensities and
    // the effect map UV rotation have no flag and are read through their factors or angle.
    struct OverriddenParams {
        GFXColor cEmissive;
        GFXColor cAmbient;
        GFXColor cDiffuse;
        GFXColor cSpecular;
        GFXColor cFresnel;
        float fFresnelFactor = 0.0f;
        // By Map: the kind of source (MapType) and the source, one counted reference each.
        u8 aMapTypes[kMapCount] = {};
        Resource* aMapSources[kMapCount] = {};
        float fOpacity = 0.0f;
        float fOpacityFactor = 0.0f;
        float fAlphaRef = 0.0f;
        float fAlphaRefFactor = 0.0f;
        Vector2 vBaseMapUVOffset;
        Vector2 vBaseMapUVScale = Vector2(1.0f, 1.0f);
        // Centre u, centre v, angle.
        Vector3 vBaseMapUVRotation;
        Vector2 vEffectMapUVOffset;
        Vector2 vEffectMapUVScale = Vector2(1.0f, 1.0f);
        Vector3 vEffectMapUVRotation;
        float fEffectIntensity = 0.0f;
        float fEffectIntensityFactor = 0.0f;
        float fNormalMapIntensity = 0.0f;
        float fNormalMapIntensityFactor = 0.0f;
        // Value and factor times 255.
        u8 iShininess = 0;
        u8 iShininessFactor = 0;
        u16 iFlags = 0;
    };

    // A new instance (memory category "Meshes"); false with an error logged when out of memory.
    static bool Create(GFXMeshInstance** out);
    // Destroys and frees an instance made by Create; null is ignored.
    static void Destroy(GFXMeshInstance* instance);

    // No mesh, empty lists, opaque, both masks 1.
    GFXMeshInstance();
    // Releases the runtime buffers, the overrides' sources, the colour buffers, the materials, the
    // lightmap buffers, the mesh, the lightmap texture and the skinning data, in that order.
    ~GFXMeshInstance() override;
    GFXMeshInstance(const GFXMeshInstance&) = delete;
    GFXMeshInstance& operator=(const GFXMeshInstance&) = delete;

    // Holds the mesh (null: none) and makes or drops the skinning data to match; materials,
    // overrides and vertex data stay.
    void SetMesh(GFXMesh* mesh);
    GFXMesh* GetMesh() const { return pMesh; }
    // Skinning data with the mesh's skeleton while the mesh is linked to one, none otherwise.
    bool SetupSkinningData();
    GFXSkinningData* GetSkinningData() const { return pSkinningData; }

    // Materials by subset; the list may be shorter or longer than the mesh's subset list.
    void SetMaterial(u32 subset, GFXMaterial* material);
    void ClearMaterials();
    // Recounts the materials that cast and receive dynamic shadows.
    void RebuildDynShadowProperties();
    u32 GetMaterialCount() const { return aMaterials.GetCount(); }
    // Null past the list.
    GFXMaterial* GetMaterialAt(u32 subset) const { return subset < aMaterials.GetCount() ? aMaterials[subset] : nullptr; }
    u16 GetShadowCasterCount() const { return iShadowCasterCount; }
    u16 GetShadowReceiverCount() const { return iShadowReceiverCount; }

    // Overrides (GFXMeshInstance_Overrides.cpp). Each setter makes records up to the subset's.
    void SetOverriddenEmissive(u32 subset, GFXColor color);
    void SetOverriddenAmbient(u32 subset, GFXColor color);
    void SetOverriddenDiffuse(u32 subset, GFXColor color);
    void SetOverriddenSpecular(u32 subset, GFXColor color);
    void SetOverriddenFresnel(u32 subset, GFXColor color, float factor);
    void SetOverriddenShininess(u32 subset, float shininess, float factor);
    void SetOverriddenOpacity(u32 subset, float opacity, float factor);
    void SetOverriddenAlphaRef(u32 subset, float threshold, float factor);
    void SetOverriddenEffectIntensity(u32 subset, float intensity, float factor);
    void SetOverriddenNormalMapIntensity(u32 subset, float intensity, float factor);
    void SetAdditionalBaseMapUVOffset(u32 subset, const Vector2& offset);
    void SetAdditionalBaseMapUVScale(u32 subset, const Vector2& scale);
    void SetAdditionalBaseMapUVRotation(u32 subset, const Vector3& rotation);
    void SetAdditionalEffectMapUVOffset(u32 subset, const Vector2& offset);
    void SetAdditionalEffectMapUVScale(u32 subset, const Vector2& scale);
    void SetAdditionalEffectMapUVRotation(u32 subset, const Vector3& rotation);
    // Each releases what the map held (of any kind) and holds the new source; null empties it.
    void SetOverriddenBaseMap(u32 subset, GFXTexture* texture);
    void SetOverriddenBaseMap(u32 subset, GFXTextureClip* clip);
    void SetOverriddenBaseMap(u32 subset, GFXRenderMap* map);
    void SetOverriddenBaseMap(u32 subset, GFXPixelMap* map);
    void SetOverriddenBaseMap(u32 subset, MOVMovie* movie);
    void SetOverriddenEffectMap(u32 subset, GFXTexture* texture);
    void SetOverriddenEffectMap(u32 subset, GFXTextureClip* clip);
    void SetOverriddenEffectMap(u32 subset, GFXRenderMap* map);
    void SetOverriddenEffectMap(u32 subset, GFXPixelMap* map);
    void SetOverriddenEffectMap(u32 subset, MOVMovie* movie);
    void SetOverriddenNormalMap(u32 subset, GFXTexture* texture);
    void SetOverriddenNormalMap(u32 subset, GFXTextureClip* clip);
    void SetOverriddenNormalMap(u32 subset, GFXRenderMap* map);
    void SetOverriddenNormalMap(u32 subset, GFXPixelMap* map);
    void SetOverriddenNormalMap(u32 subset, MOVMovie* movie);
    void SetOverriddenSpecularMap(u32 subset, GFXTexture* texture);
    void SetOverriddenSpecularMap(u32 subset, GFXTextureClip* clip);
    void SetOverriddenSpecularMap(u32 subset, GFXRenderMap* map);
    void SetOverriddenSpecularMap(u32 subset, GFXPixelMap* map);
    void SetOverriddenSpecularMap(u32 subset, MOVMovie* movie);
    // Default records up to the subset's, and the overrides flag; false only for a refused index
    // or when the list cannot grow.
    bool SetupMissingMaterialsOverriddes(u32 subset);
    // Drops every record and its sources; the overrides flag stays.
    void ClearOverrides();
    u32 GetOverriddenParamsCount() const { return aOverrides.GetCount(); }
    // Null past the list.
    const OverriddenParams* GetOverriddenParams(u32 subset) const {
        return subset < aOverrides.GetCount() ? &aOverrides[subset] : nullptr;
    }
    // The texture an overridden map shows at the time: a texture itself, a clip's frame, a render
    // map's or a pixel map's texture, a movie's current frame. Null without the overrides flag,
    // past the records and for an empty map.
    GFXTexture* GetOverriddenBaseMapTexture(u32 subset, float time) const;
    GFXTexture* GetOverriddenEffectMapTexture(u32 subset, float time) const;
    GFXTexture* GetOverriddenNormalMapTexture(u32 subset, float time) const;
    GFXTexture* GetOverriddenSpecularMapTexture(u32 subset, float time) const;

    // Per-vertex colours: colour-only buffers (format 3) by subset; other formats are ignored.
    void SetColorVB(u32 subset, GFXVertexBuffer* buffer);
    void ClearColorVBs();
    // Black (alpha kept) or opaque (colour kept) vertex colours in the subset's buffer.
    void ClearColorVBColor(u32 subset);
    void ClearColorVBAlpha(u32 subset);
    u32 GetColorVBCount() const { return aColorVBs.GetCount(); }
    GFXVertexBuffer* GetColorVB(u32 subset) const { return subset < aColorVBs.GetCount() ? aColorVBs[subset] : nullptr; }

    // Lightmap coordinates: buffers of one texture coordinate set (format 7) by subset.
    void SetLightMapVB(u32 subset, GFXVertexBuffer* buffer);
    void ClearLightMapVBs();
    u32 GetLightMapVBCount() const { return aLightMapVBs.GetCount(); }
    GFXVertexBuffer* GetLightMapVB(u32 subset) const {
        return subset < aLightMapVBs.GetCount() ? aLightMapVBs[subset] : nullptr;
    }
    void SetLightMapTexture(GFXTexture* texture);
    GFXTexture* GetLightMapTexture() const { return pLightMapTexture; }

    // Runtime buffers (GFXMeshInstance_RuntimeBuffers.cpp); built on demand, never saved.
    // The buffer to draw the subset with: its interleaved buffer (built when missing) when the
    // instance has colours or lightmap coordinates for it, else the subset's own.
    GFXVertexBuffer* GetRuntimeInterleavedVB(u32 subset);
    // One stream of the subset's geometry with the instance's colours and lightmap coordinates.
    bool BuildRuntimeInterleavedVB(u32 subset);
    void ClearRuntimeInterleavedVB(u32 subset);
    void ClearRuntimeInterleavedVBs();
    // The subset's colours with one entry per index (the colour buffer itself without indices).
    // False when an index lies past the colour buffer.
    bool BuildRuntimeUnindexedColorVB(u32 subset);
    void DestroyRuntimeUnindexedColorVB(u32 subset);
    void DestroyRuntimeUnindexedColorVBs();
    // A dynamic 16-bit index buffer that UpdateRuntimeDynamicIB fills with the triangles of the
    // subset's culling tree in view. Refused for skinned instances and from 65535 vertices on.
    bool CreateRuntimeDynamicIB(u32 subset);
    bool UpdateRuntimeDynamicIB(u32 subset, const Frustum& frustum, const Matrix44* matrix, const Matrix44* inverse);
    bool UpdateRuntimeDynamicIBs(const Frustum& frustum, const Matrix44* matrix, const Matrix44* inverse);
    void DestroyRuntimeDynamicIB(u32 subset);
    void DestroyRuntimeDynamicIBs();
    GFXVertexBuffer* GetRuntimeInterleavedVBAt(u32 subset) const {
        return subset < aRuntimeInterleavedVBs.GetCount() ? aRuntimeInterleavedVBs[subset] : nullptr;
    }
    GFXVertexBuffer* GetRuntimeUnindexedColorVB(u32 subset) const {
        return subset < aRuntimeUnindexedColorVBs.GetCount() ? aRuntimeUnindexedColorVBs[subset] : nullptr;
    }
    GFXIndexBuffer* GetRuntimeDynamicIB(u32 subset) const {
        return subset < aRuntimeDynamicIBs.GetCount() ? aRuntimeDynamicIBs[subset] : nullptr;
    }

    // Drops the colours, alphas and lightmap coordinates that the subsets' materials cannot use
    // (GFXMeshInstance_Optimize.cpp).
    void Optimize();

    // The instance record inside a shape's section of an object record (GFXMeshInstance_Record.cpp),
    // read with the object record's version; the mesh and materials are named, the colour and
    // lightmap buffers embedded. Overrides, the lightmap texture, the skinning pose and the
    // runtime buffers are not stored. Load always succeeds: what cannot be read or resolved is
    // left out with a warning. Save optimizes first and writes the current version's layout.
    bool Load(File& file, u8 version);
    bool Save(File& file);
    // Mesh options, opacity, masks, mesh, materials and copies of the colour and lightmap
    // buffers of the other instance; false for null.
    bool Copy(const GFXMeshInstance* other);

    u8 GetFlags() const { return iFlags; }
    u32 GetMeshOptions() const { return iMeshOptions; }
    void SetMeshOptions(u32 options) { iMeshOptions = options; }
    // 255 is opaque.
    u8 GetOpacity() const { return iOpacity; }
    void SetOpacity(u8 opacity) { iOpacity = opacity; }
    u16 GetLightMask() const { return iLightMask; }
    void SetLightMask(u16 mask) { iLightMask = mask; }
    u16 GetProjectorMask() const { return iProjectorMask; }
    void SetProjectorMask(u16 mask) { iProjectorMask = mask; }

private:
    // Appends empty entries (default records) until the list holds the subset's entry; false,
    // nothing added, for a refused index or when the list cannot grow.
    template <typename T>
    static bool GrowTo(Array<T>& list, u32 subset) {
        if (subset >= kMaxSubsetEntries) return false;
        if (subset < list.GetCount()) return true;
        return list.AddEmpty(subset + 1 - list.GetCount(), true) != kInvalidIndex;
    }
    // Raises (+1) or lowers (-1) the shadow counts by what the material casts and receives.
    void CountShadows(const GFXMaterial* material, int step);
    // The record of the subset, made with the records before it when missing, and the overrides
    // flag set; null for a refused index or when the list cannot grow.
    OverriddenParams* PrepareOverride(u32 subset);
    void SetOverriddenMapSource(u32 subset, Map map, MapType type, Resource* source);
    GFXTexture* GetOverriddenMapTexture(u32 subset, Map map, float time) const;
    // The shared rule of SetColorVB and SetLightMapVB.
    void SetPerVertexVB(Array<GFXVertexBuffer*>& list, u8 flag, u8 format, u32 subset, GFXVertexBuffer* buffer);
    // The entry of the subset when its flag is set, else null.
    GFXVertexBuffer* GetColorVBInUse(u32 subset) const;
    GFXVertexBuffer* GetLightMapVBInUse(u32 subset) const;
    // Rewrites every vertex colour of the subset's buffer: zero RGB, or alpha 255.
    void RewriteColorVB(u32 subset, bool clearColor);
    // The parts of the record; each is false when its section cannot be opened (begun), the mesh
    // is not found or a buffer cannot be saved.
    bool LoadMesh(File& file, u8 version);
    bool LoadMaterials(File& file, u8 version);
    bool LoadColorVBs(File& file, u8 version);
    bool LoadLightMapVBs(File& file, u8 version);
    // Old records: a material that is not lit dynamically receives the colours its subset's
    // buffer holds as pre-lighting of type 1.
    void UpgradeVertexColors();
    bool SaveMesh(File& file);
    bool SaveMaterials(File& file);
    bool SaveColorVBs(File& file);
    bool SaveLightMapVBs(File& file);

    u32 iMeshOptions;
    u8 iFlags;
    u8 iOpacity;
    u16 iShadowCasterCount;
    u16 iShadowReceiverCount;
    u16 iLightMask;
    u16 iProjectorMask;
    GFXMesh* pMesh;
    Array<GFXMaterial*> aMaterials;
    Array<OverriddenParams> aOverrides;
    Array<GFXVertexBuffer*> aColorVBs;
    Array<GFXVertexBuffer*> aLightMapVBs;
    GFXTexture* pLightMapTexture;
    GFXSkinningData* pSkinningData;
    Array<GFXVertexBuffer*> aRuntimeUnindexedColorVBs;
    Array<GFXVertexBuffer*> aRuntimeInterleavedVBs;
    Array<GFXIndexBuffer*> aRuntimeDynamicIBs;
};

}  // namespace EngineCore
}  // namespace Velmora
