// The kinds of source each map slot of a material takes, with the flag bits that record them and
// the resource type that holds them, in the order the material file names them.
#pragma once

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"

namespace Velmora {
namespace EngineCore {
namespace GFXMaterialSlotKinds {

struct Kind {
    GFXMaterialTypes::TextureMapType eMapType;
    // The kind's bit, in the main or in the extra flags.
    u32 iMain;
    u32 iExtra;
    Resource::Type eResourceType;
};

constexpr u32 kMaxKinds = 5;

struct SlotKinds {
    Kind aKinds[kMaxKinds];
    u32 iCount;
    // Every kind bit of the slot; effect map 0's frame-buffer copy counts as one of its kinds.
    u32 iAllMain;
    u32 iAllExtra;
};

typedef GFXMaterial M;
typedef GFXMaterialTypes T;

constexpr SlotKinds kSlots[4] = {
    {{{T::kTextureMapTypeTexture, M::kFlagEffectMap0Texture, 0, Resource::kTypeTexture},
      {T::kTextureMapTypeTextureClip, M::kFlagEffectMap0TextureClip, 0, Resource::kTypeTextureClip},
      {T::kTextureMapTypeRenderMap, M::kFlagEffectMap0RenderMap, 0, Resource::kTypeRenderMap},
      {T::kTextureMapTypePixelMap, 0, M::kExtraEffectMap0PixelMap, Resource::kTypePixelMap},
      {T::kTextureMapTypeMovie, M::kFlagEffectMap0Movie, 0, Resource::kTypeMovie}},
     5,
     M::kFlagEffectMap0Texture | M::kFlagEffectMap0TextureClip | M::kFlagEffectMap0RenderMap | M::kFlagEffectMap0Movie,
     M::kExtraEffectMap0PixelMap | M::kExtraEffectMap0Framebuffer},
    {{{T::kTextureMapTypeTexture, M::kFlagEffectMap1Texture, 0, Resource::kTypeTexture},
      {T::kTextureMapTypeTextureClip, M::kFlagEffectMap1TextureClip, 0, Resource::kTypeTextureClip},
      {T::kTextureMapTypeRenderMap, M::kFlagEffectMap1RenderMap, 0, Resource::kTypeRenderMap},
      {T::kTextureMapTypePixelMap, 0, M::kExtraEffectMap1PixelMap, Resource::kTypePixelMap},
      {T::kTextureMapTypeMovie, 0, M::kExtraEffectMap1Movie, Resource::kTypeMovie}},
     5,
     M::kFlagEffectMap1Texture | M::kFlagEffectMap1TextureClip | M::kFlagEffectMap1RenderMap,
     M::kExtraEffectMap1PixelMap | M::kExtraEffectMap1Movie},
    {{{T::kTextureMapTypeTexture, M::kFlagNormalMapTexture, 0, Resource::kTypeTexture},
      {T::kTextureMapTypeTextureClip, M::kFlagNormalMapTextureClip, 0, Resource::kTypeTextureClip}},
     2,
     M::kFlagNormalMapTexture | M::kFlagNormalMapTextureClip,
     0},
    {{{T::kTextureMapTypeTexture, M::kFlagSpecularMapTexture, 0, Resource::kTypeTexture},
      {T::kTextureMapTypeTextureClip, M::kFlagSpecularMapTextureClip, 0, Resource::kTypeTextureClip}},
     2,
     M::kFlagSpecularMapTexture | M::kFlagSpecularMapTextureClip,
     0},
};

// The kind of the slot whose bit is set in the flag words, tested in the file's order: a texture
// only when no other kind (nor the frame-buffer copy) is set as well. Null when none is.
inline const Kind* FindKind(u32 slot, u32 main, u32 extra) {
    const SlotKinds& kinds = kSlots[slot];
    for (u32 i = 0; i < kinds.iCount; ++i) {
        const Kind& kind = kinds.aKinds[i];
        if (!(main & kind.iMain) && !(extra & kind.iExtra)) continue;
        if (kind.eMapType == T::kTextureMapTypeTexture &&
            ((main & kinds.iAllMain & ~kind.iMain) || (extra & kinds.iAllExtra)))
            continue;
        return &kind;
    }
    return nullptr;
}

// The kind of a map type in the slot; null when the slot does not take it.
inline const Kind* FindKind(u32 slot, T::TextureMapType type) {
    const SlotKinds& kinds = kSlots[slot];
    for (u32 i = 0; i < kinds.iCount; ++i) {
        if (kinds.aKinds[i].eMapType == type) return &kinds.aKinds[i];
    }
    return nullptr;
}

}  // namespace GFXMaterialSlotKinds
}  // namespace EngineCore
}  // namespace Velmora
