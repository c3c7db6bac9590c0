// The texture clip resource: an animated texture, a looping list of textures shown one after the
// other over a fixed duration. Its file is the engine file header, the frame count, the frames'
// texture names and (from version 2) the duration.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

class GFXTexture;
class RecordReader;

class GFXTextureClip : public Resource {
public:
    // The file version written; version 1 files have no duration.
    static constexpr u8 kVersion = 2;

    // A new clip without frames and with duration 1 (memory category "Textures"); false with an
    // error logged when out of memory. The resource factory makes its clips with it.
    static bool Create(GFXTextureClip** out);

    GFXTextureClip() : Resource(kTypeTextureClip), fDuration(1.0f) { iFlags |= kFlagSavable; }
    // Releases every frame.
    ~GFXTextureClip() override;

    void Release() override { ReleaseObject(this); }

    // Appends a frame and takes a reference on it; its position goes to index. False for a null
    // texture, and false without a reference (index 0xFFFFFFFF) when the list cannot grow.
    bool AddTexture(GFXTexture* texture);
    bool AddTexture(GFXTexture* texture, u32& index);
    // Replaces the frame at index (releasing the old one); false for a null texture or an index
    // past the end, true without change when the frame is that texture already.
    bool SetTextureAt(u32 index, GFXTexture* texture);
    // Releases and removes one frame, the later ones moving down; false for an index past the end.
    bool RemoveTextureAt(u32 index);
    // Removes every frame holding the texture, one reference each.
    void RemoveTexture(GFXTexture* texture);
    void RemoveAllTextures();

    u32 GetTextureCount() const { return aTextures.GetCount(); }
    GFXTexture* GetTextureAt(u32 index) const { return index < aTextures.GetCount() ? aTextures[index] : nullptr; }
    float GetDuration() const { return fDuration; }
    // The time of one pass through every frame, in the unit of GetTextureAtTime's time (seconds).
    void SetDuration(float duration) { fDuration = duration; }

    // The frame shown at a time: the clip loops, a negative time counting back from the end of a
    // pass. A duration of 0 (below 1e-6 either way) or a time giving no finite position shows the
    // first frame; null for a clip without frames.
    GFXTexture* GetTextureAtTime(float time) const;

    // Appends the frames of the clip's file to the ones it has; each texture is fetched below the
    // current pack. A texture that cannot be had is warned about and left out. A wrong header or a
    // file that ends before its last field fails, the clip keeping the frames it had before.
    bool Load() override;
    // Removes every frame, then loads.
    bool Reload() override;
    // Writes the frames' full names and the duration at the current version.
    bool Save(const String& path) override;
    // The frames, for the texture type or every type.
    bool SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool recursive) const override;

private:
    bool LoadFrames(RecordReader& reader, u8 version);

    Array<GFXTexture*, Memory::kCategoryTextures> aTextures;
    float fDuration;
};

}  // namespace EngineCore
}  // namespace Velmora
