// Animation clip: creation, its channel table and the edits made through it, the key frame range
// and the channel operations run over every channel.
#include "EngineCore/HighLevel/Animation/AnimClip.h"

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps the clip's channels in a table ordered by key and runs every clip-wide operation by
// walking that table. An addition takes two steps: AddEmpty makes the entry, then SearchIndex
// finds where it landed, because positions follow the keys and not the order of insertion. A
// position or reference held across an insertion or removal must therefore be looked up again. The
// key frame range is a stored result that the edits here do not refresh, so ComputeKeyFrameRange
// has to run after them.
const char* const kAnimClipSourcePath = "EngineCore/HighLevel/Animation/AnimClip";
}  // namespace

bool AnimClip::bBakeAnimations = true;

bool AnimClip::Create(AnimClip** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kAnimClipSourcePath, __LINE__, Memory::kCategoryAnimations)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate anim clip");
        return false;
    }
    return true;
}

u32 AnimClip::ComputeChannelKey(const String& name) { return Crc32::Compute(name.GetCharCount(), name.GetText()); }

AnimClip::AnimClip() : Resource(kTypeAnimClip), iFirstKeyFrame(0), iLastKeyFrame(0) { iFlags |= kFlagSavable; }

AnimClip::~AnimClip() { oChannels.RemoveAll(true); }

bool AnimClip::AddChannel(const String& name) { return AddChannel(ComputeChannelKey(name), name); }

// The key is not checked against the name: a channel added under some other key cannot be found
// through ComputeChannelKey of its name.
bool AnimClip::AddChannel(u32 key, const String& name) {
    if (!oChannels.AddEmpty(key)) return false;
    u32 index = 0;
    oChannels.SearchIndex(key, index);
    oChannels.GetValueAt(index).SetName(name);
    iFlags |= kFlagModified;
    return true;
}

void AnimClip::RemoveAllChannels() { oChannels.RemoveAll(true); }

bool AnimClip::ChangeChannelNameAt(u32 position, const String& name) {
    if (position >= oChannels.GetCount()) return false;
    const u32 oldKey = oChannels.GetKeyAt(position);
    const u32 newKey = ComputeChannelKey(name);
    // The new entry is made before the old one goes, so a taken key or a failed allocation leaves
    // the old channel in place.
    if (!oChannels.AddEmpty(newKey)) return false;
    // The insertion may have moved the old channel.
    u32 oldIndex = 0, newIndex = 0;
    oChannels.SearchIndex(oldKey, oldIndex);
    oChannels.SearchIndex(newKey, newIndex);
    AnimChannel& renamed = oChannels.GetValueAt(newIndex);
    if (!renamed.Copy(oChannels.GetValueAt(oldIndex))) {
        oChannels.RemoveAt(newIndex);
        return false;
    }
    // Set after Copy, so the new name stands whatever the copy brought along.
    renamed.SetName(name);
    oChannels.RemoveAt(oldIndex);
    iFlags |= kFlagModified;
    return true;
}

const AnimChannel* AnimClip::GetChannel(u32 key) const {
    u32 index = 0;
    return oChannels.SearchIndex(key, index) ? &oChannels.GetValueAt(index) : nullptr;
}

bool AnimClip::ComputeKeyFrameRange() {
    iFirstKeyFrame = 0;
    iLastKeyFrame = 0;
    bool found = false;
    for (u32 c = 0; c < oChannels.GetCount(); ++c) {
        const AnimChannel::TrackTable& tracks = oChannels.GetValueAt(c).GetTracks();
        for (u32 t = 0; t < tracks.GetCount(); ++t) {
            const AnimCurve& curve = tracks.GetValueAt(t).GetCurve();
            const u32 count = curve.GetKeyCount();
            // Without this test, count - 1 would wrap round to 4294967295 for a curve with no
            // keys.
            if (count == 0) continue;
            // Reading just the two end keys relies on the curve holding its keys in ascending
            // frame order.
            const u32 first = curve.GetKeyFrameAt(0);
            const u32 last = curve.GetKeyFrameAt(count - 1);
            // The first curve with keys is taken as it is, otherwise the starting 0 would win
            // every minimum. Curves over 10-40 and 5-30 give 5 and 40.
            if (!found || first < iFirstKeyFrame) iFirstKeyFrame = first;
            if (!found || last > iLastKeyFrame) iLastKeyFrame = last;
            found = true;
        }
    }
    return true;
}

bool AnimClip::Optimize() {
    bool result = true;
    // The call stands left of the &&, so a failure in one channel does not stop the later ones
    // from being processed.
    for (u32 i = 0; i < oChannels.GetCount(); ++i) result = oChannels.GetValueAt(i).Optimize() && result;
    return result;
}

bool AnimClip::Scale(float factor) {
    bool result = true;
    for (u32 i = 0; i < oChannels.GetCount(); ++i) result = oChannels.GetValueAt(i).Scale(factor) && result;
    iFlags |= kFlagModified;
    return result;
}

void AnimClip::ComputeBakedVersion() {
    // Declared outside the loop so that the channels share one budget instead of each getting the
    // full amount.
    u32 keyBudget = AnimChannel::kMaxBakedKeysPerClip;
    for (u32 i = 0; i < oChannels.GetCount(); ++i) oChannels.GetValueAt(i).ComputeBakedVersion(keyBudget);
}

void AnimClip::DestroyBakedVersion() {
    for (u32 i = 0; i < oChannels.GetCount(); ++i) oChannels.GetValueAt(i).DestroyBakedVersion();
}

u32 AnimClip::ComputeSystemMemoryUsed() const {
    u32 bytes = Resource::ComputeSystemMemoryUsed();
    for (u32 i = 0; i < oChannels.GetCount(); ++i) bytes += oChannels.GetValueAt(i).ComputeSystemMemoryUsed();
    return bytes;
}

}  // namespace EngineCore
}  // namespace Velmora
