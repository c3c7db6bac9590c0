// The animation bank resource: the clips an animated object can play, keyed by a 32-bit index, the
// lowest index being the clip a controller starts on. Its `anb` file is the engine file header, a
// count, then each entry's index (version 2 on; the entry's position before) and clip name,
// relative to the bank's folder.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"

namespace Velmora {
namespace EngineCore {

class AnimClip;

class AnimBank : public Resource {
public:
    // The file version written.
    static constexpr u8 kVersion = 2;

    // A new, empty bank (memory category "Animations"); false with an error logged when out of
    // memory.
    static bool Create(AnimBank** out);

    AnimBank() : Resource(kTypeAnimBank) { iFlags |= kFlagSavable; }
    // Releases every clip.
    ~AnimBank() override;

    void Release() override { ReleaseObject(this); }

    // The clip of an index (the bank keeps one reference on each), a null clip removing the entry.
    // False only when the table cannot grow.
    bool SetClip(u32 index, AnimClip* clip);
    // The clip of an index, null when there is none (no reference added).
    AnimClip* GetClip(u32 index) const;
    u32 GetClipCount() const { return oClips.GetCount(); }
    u32 GetClipIndexAt(u32 position) const { return oClips.GetKeyAt(position); }
    AnimClip* GetClipAt(u32 position) const { return oClips.GetValueAt(position); }
    void RemoveAllClips();

    // Empties the bank, then reads its file; each named clip is fetched below the bank's own folder
    // (the folder part of its name), on a reload as when the factory loads it. A file that does not
    // open, has a wrong tag or ends inside an entry fails (the clips read before a cut stay); an
    // empty name or a clip that cannot be had leaves its index without a clip.
    bool Load() override;
    bool Reload() override;
    // Writes the newest version in index order; a clip named below the bank's folder is stored
    // without that folder, so that the bank reads back what it wrote.
    bool Save(const String& path) override;
    // The bank's clips, for the clip type or every type.
    bool SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool recursive) const override;

private:
    bool LoadEntries(File& file, u8 version);

    IntegerHashTable<AnimClip*, Memory::kCategoryAnimations> oClips;
};

}  // namespace EngineCore
}  // namespace Velmora
