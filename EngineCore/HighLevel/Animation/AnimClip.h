// The animation clip resource: named channels found by the CRC-32 of their name, each animating one
// target (an object or a skeleton joint) with its tracks, the range of key frames they cover, and
// the `ani` file: the engine file header, a channel count, then each channel's key, name and
// record.
#pragma once

#include "EngineCore/HighLevel/Animation/AnimChannel.h"
#include "EngineCore/Kernel/Resource.h"

namespace Velmora {
namespace EngineCore {

class AnimClip : public Resource {
public:
    typedef IntegerHashTable<AnimChannel, Memory::kCategoryAnimations> ChannelTable;

    // The file version written; newer files are read by its rules after a warning.
    static constexpr u8 kVersion = 6;

    // A new, empty clip (memory category "Animations"); false with an error logged when out of
    // memory.
    static bool Create(AnimClip** out);
    // The key of a channel name: the CRC-32 of its bytes.
    static u32 ComputeChannelKey(const String& name);
    // Whether clips loaded from now on bake their channels (on at start-up).
    static void EnableBaking(bool enable) { bBakeAnimations = enable; }
    static bool IsBakingEnabled() { return bBakeAnimations; }

    AnimClip();
    ~AnimClip() override;

    void Release() override { ReleaseObject(this); }

    // Adds an empty channel under the key of the name (or the key given); false when the key is
    // taken or the table cannot grow.
    bool AddChannel(const String& name);
    bool AddChannel(u32 key, const String& name);
    void RemoveAllChannels();
    // Moves the channel at a position to the key of a new name, with its tracks; false, nothing
    // changed, beyond the channels, when the key is taken (its own included) or memory runs out.
    // Positions follow the key order, so the channel's position changes.
    bool ChangeChannelNameAt(u32 position, const String& name);

    u32 GetChannelCount() const { return oChannels.GetCount(); }
    u32 GetChannelKeyAt(u32 position) const { return oChannels.GetKeyAt(position); }
    AnimChannel& GetChannelAt(u32 position) { return oChannels.GetValueAt(position); }
    const AnimChannel& GetChannelAt(u32 position) const { return oChannels.GetValueAt(position); }
    // The channel of a key; null when there is none.
    const AnimChannel* GetChannel(u32 key) const;

    // The smallest first-key frame and the largest last-key frame over the tracks with keys (0 and
    // 0 without any), as of the last ComputeKeyFrameRange (each load ends with one).
    u32 GetFirstKeyFrame() const { return iFirstKeyFrame; }
    u32 GetLastKeyFrame() const { return iLastKeyFrame; }
    bool ComputeKeyFrameRange();

    // The channel operations on every channel; the AND of the results.
    bool Optimize();
    bool Scale(float factor);
    // Bakes every channel within one budget of AnimChannel::kMaxBakedKeysPerClip keys for the clip.
    void ComputeBakedVersion();
    void DestroyBakedVersion();

    // Empties the clip, then reads its file. A file that does not open or has a wrong tag leaves the
    // clip empty; a repeated channel key, or a file ending inside the channel entries, keeps the
    // channels read before it. False in these cases. Files of versions 0 to 4 are thinned, and the
    // channels are baked while baking is enabled.
    bool Load() override;
    bool Reload() override;
    // Writes the newest version, channels in key order, curves compressed where they can be.
    bool Save(const String& path) override;
    u32 ComputeSystemMemoryUsed() const override;

private:
    // The channel entries after the count; false on a repeated key or a cut entry.
    bool LoadChannels(File& file, u8 version);

    ChannelTable oChannels;
    u32 iFirstKeyFrame;
    u32 iLastKeyFrame;

    static bool bBakeAnimations;
};

}  // namespace EngineCore
}  // namespace Velmora
