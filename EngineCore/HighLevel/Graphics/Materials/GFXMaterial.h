// The material resource: the surface description that mesh subsets, terrain layers and projectors
// are drawn with. Colours, opacity, shininess, switches, texture modes, four map slots that each
// hold one counted source (a texture, texture clip, render map or pixel map), and one optional
// texture-mapping modifier per effect map. Its file ("mat") names the slots' sources.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXMaterialTypes.h"

namespace Velmora {
namespace EngineCore {

class GFXPixelMap;
class MOVMovie;
class GFXRenderMap;
class RecordReader;
class GFXTexture;
class GFXTextureClip;

class GFXMaterial : public Resource, public GFXMaterialTypes {
public:
    // Main flags; the source-kind bits are set by the source setters only.
    enum MainFlags : u32 {
        kFlagEffectMap0Texture = 0x1,
        kFlagEffectMap1Texture = 0x2,
        kFlagNormalMapTexture = 0x4,
        kFlagSpecularMapTexture = 0x8,
        kFlagSharpDynLighting = 0x10,
        kFlagDepthWrite = 0x20,
        kFlagAdditiveBlending = 0x40,
        kFlagDoubleSided = 0x80,
        kFlagEffectMap0Modifier = 0x100,
        kFlagEffectMap1Modifier = 0x200,
        kFlagFog = 0x400,
        kFlagPreLightingReceiver = 0x800,
        kFlagDynLightingReceiver = 0x1000,
        kFlagDynShadowCaster = 0x2000,
        kFlagDynShadowReceiver = 0x4000,
        kFlagPreLightingShadowCaster = 0x8000,
        kFlagPreLightingTypeA = 0x10000,
        kFlagEffectMap0TextureClip = 0x20000,
        kFlagEffectMap1TextureClip = 0x40000,
        kFlagPerPixelDynLighting = 0x80000,
        kFlagNormalMapTextureClip = 0x100000,
        kFlagSpecularMapTextureClip = 0x200000,
        kFlagOutline = 0x400000,
        kFlagNormalMapUseEffectMap0UVs = 0x800000,
        kFlagSpecularMapUseEffectMap0UVs = 0x1000000,
        kFlagEffectMap0RenderMap = 0x2000000,
        kFlagEffectMap1RenderMap = 0x4000000,
        kFlagEffectMap0Movie = 0x8000000,
        kFlagEffectMap0AlphaModeMask = 0x30000000,
        kFlagFresnelOpacity = 0x40000000,
        kFlagFresnelInvOpacity = 0x80000000
    };
    enum ExtraFlags : u32 {
        kExtraZShellForTransparency = 0x1,
        kExtraEffectMap0PixelMap = 0x2,
        kExtraEffectMap1Movie = 0x4,
        kExtraEffectMap1PixelMap = 0x8,
        kExtraEffectMap0Framebuffer = 0x10,
        kExtraVertexAlphaOpacity = 0x20,
        // Cleared when additive blending is switched on; otherwise only kept.
        kExtraAlphaBlending = 0x40,
        kExtraAlphaTest = 0x80,
        kExtraDepthTest = 0x100,
        kExtraPreLightingTypeB = 0x200
    };
    enum TextureAddressingMode : u8 { kAddressingRepeat = 0, kAddressingClamp = 1, kAddressingMirroredRepeat = 2 };
    enum TextureFilteringMode : u8 {
        kFilteringNearest = 0,
        kFilteringBilinear = 1,
        kFilteringTrilinear = 2,
        kFilteringNearestNoMipmap = 3,
        kFilteringBilinearNoMipmap = 4
    };
    // 1: effect map 0 alone; 2 to 10: combined with effect map 1.
    enum TextureEffectType : u8 {
        kEffectNone = 1,
        kEffectModulate = 2,
        kEffectVertexAlphaBlend = 3,
        kEffectDecal = 4,
        kEffectDistortion = 5,
        kEffectAdditive = 6,
        kEffectBurst = 7,
        kEffectAlphaMask = 8,
        kEffectOverlay = 9,
        kEffectParallax = 10
    };
    enum TextureAlphaMode : u8 {
        kAlphaModeBlend = 0,
        kAlphaModeTest = 1,
        kAlphaModeOption2 = 2,
        kAlphaModeOption3 = 3
    };
    enum DynLightingType : u8 { kDynLightingVertex = 1, kDynLightingPerPixel = 2, kDynLightingPerPixelSharp = 3 };
    enum PreLightingType : u8 {
        kPreLightingType1 = 1,
        kPreLightingType2 = 2,
        kPreLightingType3 = 3,
        kPreLightingType4 = 4
    };
    // The four map slots.
    enum Slot : u8 { kSlotEffectMap0 = 0, kSlotEffectMap1 = 1, kSlotNormalMap = 2, kSlotSpecularMap = 3 };
    static constexpr u32 kEffectParameterCount = 5;
    // The file version written; every older one is read.
    static constexpr u8 kVersion = 22;

    // Allocates and constructs a material; false, with an error logged, when out of memory. The
    // resource factory makes its materials with it.
    static bool Create(GFXMaterial** out);
    // Every default: depth write and test, z-shell transparency, grey colours, empty slots.
    GFXMaterial();
    // Releases the slots' sources and frees the modifiers.
    ~GFXMaterial() override;
    void Release() override { ReleaseObject(this); }

    // Reads the material's file over its current values; the sources are looked up by name below
    // the current pack. A missing source, or one in a slot the device cannot use, leaves its slot
    // empty (with a warning, except for the normal and specular maps). False, nothing changed,
    // for a file that does not open, a refused header or a file that ends early.
    bool Load() override;
    // Empties the slots and drops the modifiers, then loads.
    bool Reload() override;
    // Writes the current version; an empty path means the material's own save path.
    bool Save(const String& path) override;
    // True when other is a material with the same stored values, the same sources and the same
    // modifier records (by identity), the effect parameters within 1e-6.
    bool Compare(const GFXMaterial* other) const;
    // The slots' sources of the type (or of every type), once each, and what texture clips and
    // render maps refer to in turn; with modifiedOnly, only sources that report a modification.
    bool SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool recursive) const override;

    u32 GetMainFlags() const { return iMainFlags; }
    u32 GetExtraFlags() const { return iExtraFlags; }

    // Sources. A setter releases what the slot held (whatever its kind) unless it is the source
    // given, takes one reference on the new source and records its kind; null empties the slot.
    void SetEffectMap0Texture(GFXTexture* texture);
    void SetEffectMap0TextureClip(GFXTextureClip* clip);
    void SetEffectMap0RenderMap(GFXRenderMap* map);
    void SetEffectMap0PixelMap(GFXPixelMap* map);
    void SetEffectMap0Movie(MOVMovie* movie);
    void SetEffectMap1Texture(GFXTexture* texture);
    void SetEffectMap1TextureClip(GFXTextureClip* clip);
    void SetEffectMap1RenderMap(GFXRenderMap* map);
    void SetEffectMap1PixelMap(GFXPixelMap* map);
    void SetEffectMap1Movie(MOVMovie* movie);
    void SetNormalMapTexture(GFXTexture* texture);
    void SetNormalMapTextureClip(GFXTextureClip* clip);
    void SetSpecularMapTexture(GFXTexture* texture);
    void SetSpecularMapTextureClip(GFXTextureClip* clip);
    // True empties effect map 0 and makes it show the frame-buffer copy; false only
    // clears that.
    void SetEffectMap0UseFramebuffer(bool use);
    // The slot's source, of the kind its flag bits give; null when empty.
    Resource* GetMapSource(Slot slot) const { return aMapSources[slot]; }
    // The kind of the slot's source; none when empty (and for the frame-buffer copy).
    TextureMapType GetMapSourceType(Slot slot) const;
    // The texture a slot shows now: a texture itself, a clip's frame at the time (the normal and
    // specular maps show a clip's first frame), a render map's colour texture, a pixel map's
    // texture, a movie's texture (which uploads its newest frame). Null when none, and for the
    // frame-buffer copy.
    GFXTexture* GetEffectMap0Texture(float seconds) const;
    GFXTexture* GetEffectMap1Texture(float seconds) const;
    GFXTexture* GetNormalMapTexture() const;
    GFXTexture* GetSpecularMapTexture() const;

    // Modifiers: creation keeps an existing record and gives false only when out of memory.
    bool CreateEffectMap0Modifier();
    bool CreateEffectMap1Modifier();
    void DestroyEffectMap0Modifier();
    void DestroyEffectMap1Modifier();
    TextureMappingModifier* GetEffectMap0Modifier() const { return aModifiers[0]; }
    TextureMappingModifier* GetEffectMap1Modifier() const { return aModifiers[1]; }

    // Switches.
    void SetUseSharpDynLighting(bool use) { SetMain(kFlagSharpDynLighting, use); }
    void SetUsePerPixelDynLighting(bool use) { SetMain(kFlagPerPixelDynLighting, use); }
    void SetUseDepthWrite(bool use) { SetMain(kFlagDepthWrite, use); }
    // True also clears the extra alpha-blending bit.
    void SetUseAdditiveBlending(bool use);
    void SetDoubleSided(bool doubleSided) { SetMain(kFlagDoubleSided, doubleSided); }
    void SetUseFog(bool use) { SetMain(kFlagFog, use); }
    void SetPreLightingReceiver(bool receiver) { SetMain(kFlagPreLightingReceiver, receiver); }
    void SetDynLightingReceiver(bool receiver) { SetMain(kFlagDynLightingReceiver, receiver); }
    void SetDynLightingShadowCaster(bool caster) { SetMain(kFlagDynShadowCaster, caster); }
    void SetDynLightingShadowReceiver(bool receiver) { SetMain(kFlagDynShadowReceiver, receiver); }
    void SetPreLightingShadowCaster(bool caster) { SetMain(kFlagPreLightingShadowCaster, caster); }
    void SetUseOutline(bool use) { SetMain(kFlagOutline, use); }
    void SetNormalMapUseEffectMap0UVs(bool use) { SetMain(kFlagNormalMapUseEffectMap0UVs, use); }
    void SetSpecularMapUseEffectMap0UVs(bool use) { SetMain(kFlagSpecularMapUseEffectMap0UVs, use); }
    // True sets fresnel opacity; false clears it and the inverse one.
    void SetUseFresnelOpacity(bool use);
    // True sets fresnel opacity and the inverse one; false clears only the inverse one.
    void SetUseFresnelInvOpacity(bool use);
    void SetUseZShellForTransparency(bool use) { SetExtra(kExtraZShellForTransparency, use); }
    void SetUseVertexAlphaOpacity(bool use) { SetExtra(kExtraVertexAlphaOpacity, use); }
    void SetUseAlphaTest(bool use) { SetExtra(kExtraAlphaTest, use); }
    void SetUseDepthTest(bool use) { SetExtra(kExtraDepthTest, use); }

    // Modes, stored as given.
    void SetTextureAddressingMode(TextureAddressingMode mode) { iAddressingMode = mode; }
    void SetTextureFilteringMode(TextureFilteringMode mode) { iFilteringMode = mode; }
    void SetTextureEffectType(TextureEffectType type) { iEffectType = type; }
    // Parameter 0 is the effect intensity; numbers past the last are ignored.
    void SetTextureEffectParameter(u8 index, float value);
    // Values 0 to 3 (bits above are dropped).
    void SetEffectMap0AlphaMode(TextureAlphaMode mode);
    // Values outside their tables change nothing.
    void SetDynLightingType(DynLightingType type);
    void SetPreLightingType(PreLightingType type);
    // Marks the material as changed since it was loaded, so that it is saved with the game.
    void SetModified() { iFlags |= kFlagModified; }
    u8 GetTextureAddressingMode() const { return iAddressingMode; }
    u8 GetTextureFilteringMode() const { return iFilteringMode; }
    u8 GetTextureEffectType() const { return iEffectType; }
    float GetTextureEffectParameter(u8 index) const {
        return index < kEffectParameterCount ? aEffectParameters[index] : 0.0f;
    }
    u8 GetEffectMap0AlphaMode() const { return u8((iMainFlags & kFlagEffectMap0AlphaModeMask) >> 28); }

    // Colours and bytes.
    GFXColor GetEmissiveColor() const { return cEmissive; }
    GFXColor GetAmbientColor() const { return cAmbient; }
    GFXColor GetDiffuseColor() const { return cDiffuse; }
    GFXColor GetSpecularColor() const { return cSpecular; }
    GFXColor GetFresnelColor() const { return cFresnel; }
    void SetEmissiveColor(GFXColor color) { cEmissive = color; }
    void SetAmbientColor(GFXColor color) { cAmbient = color; }
    void SetDiffuseColor(GFXColor color) { cDiffuse = color; }
    void SetSpecularColor(GFXColor color) { cSpecular = color; }
    void SetFresnelColor(GFXColor color) { cFresnel = color; }
    // 255 is opaque.
    u8 GetOpacity() const { return iOpacity; }
    void SetOpacity(u8 opacity) { iOpacity = opacity; }
    // The specular exponent is shininess / 255 x 128.
    u8 GetShininess() const { return iShininess; }
    void SetShininess(u8 shininess) { iShininess = shininess; }
    // Alpha-test threshold as reference / 255.
    u8 GetAlphaReference() const { return iAlphaReference; }
    void SetAlphaReference(u8 reference) { iAlphaReference = reference; }
    // The renderer's first sort key.
    u8 GetDrawOrderPriority() const { return iDrawOrderPriority; }
    void SetDrawOrderPriority(u8 priority) { iDrawOrderPriority = priority; }
    u8 GetDepthBias() const { return iDepthBias; }
    void SetDepthBias(u8 bias) { iDepthBias = bias; }
    // Kept with the material; no drawing reads it. The dynamics world's ray queries read it as the
    // collision surface ID of the subsets that use the material.
    u8 GetExtraByte2() const { return iExtraByte2; }
    u8 GetCollisionSurfaceID() const { return iExtraByte2; }
    void SetExtraByte2(u8 value) { iExtraByte2 = value; }

private:
    void SetMain(u32 bits, bool set) { iMainFlags = set ? iMainFlags | bits : iMainFlags & ~bits; }
    void SetExtra(u32 bits, bool set) { iExtraFlags = set ? iExtraFlags | bits : iExtraFlags & ~bits; }
    // The one rule of every source setter: the slot's other kinds are emptied, the same source
    // keeps its reference, another is released and the new one referenced.
    void SetSource(Slot slot, Resource* source, u32 mainKind, u32 extraKind);
    // SetSource with the bits of a kind of the slot.
    void SetSourceOfType(Slot slot, TextureMapType type, Resource* source);
    // The file's fields, read whole before any of them changes the material.
    struct FileRecord;
    void GetFileRecord(FileRecord& record) const;
    // The fields in order, with their gates; false when the file ends before the last one.
    static bool ReadFileRecord(RecordReader& reader, u8 version, FileRecord& record);
    void ApplyFileRecord(const FileRecord& record, u8 version);
    // Looks up the source a name read from the file gives a slot, and stores it (or empties the slot).
    void LoadMapSource(Slot slot, TextureMapType type, const String& name);
    bool CreateModifier(u32 index, u32 presenceFlag);
    void DestroyModifier(u32 index, u32 presenceFlag);

    u32 iMainFlags;
    u32 iExtraFlags;
    u8 iAddressingMode;
    u8 iFilteringMode;
    u8 iEffectType;
    u8 iDrawOrderPriority;
    u8 iDepthBias;
    u8 iShininess;
    u8 iOpacity;
    u8 iAlphaReference;
    GFXColor cEmissive;
    GFXColor cAmbient;
    GFXColor cDiffuse;
    GFXColor cSpecular;
    GFXColor cFresnel;
    Resource* aMapSources[4];
    TextureMappingModifier* aModifiers[2];
    float aEffectParameters[kEffectParameterCount];
    u8 iExtraByte2;
};

}  // namespace EngineCore
}  // namespace Velmora
