// A named channel of an animation clip: up to one track per type (translation, rotation, scale),
// the baked copies of its longer tracks with one key per frame, two masks of the types present and
// six cached references to the curves, which the animation controller reads without searching the
// tables; and the channel's record in clip files.
#pragma once

#include "EngineCore/HighLevel/Animation/AnimTrack.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class AnimChannel {
public:
    typedef IntegerHashTable<AnimTrack, Memory::kCategoryAnimations> TrackTable;

    // Types 0 to 15 have a bit in the masks; no other type is ever held.
    static constexpr u32 kMaskedTypeCount = 16;
    // A track spanning more frames than this keeps playing from its source curve.
    static constexpr u32 kMaxBakedFrameCount = 65536;
    // Fewer keys than this are read from the source curve as fast as from a baked one.
    static constexpr u32 kMinBakedKeyCount = 3;
    // A track whose span holds more frames than this per key keeps playing from its source curve:
    // baking it would cost far more memory than its keys.
    static constexpr u32 kMaxBakedFramesPerKey = 16;
    // The baked keys one clip may hold in all; tracks beyond play from their source curves.
    static constexpr u32 kMaxBakedKeysPerClip = 1u << 20;

    AnimChannel();
    // A deep copy (see Copy).
    AnimChannel(const AnimChannel& other);
    AnimChannel& operator=(const AnimChannel& other);
    ~AnimChannel();

    // Adds an empty track (its curve without key type); false when the type is present, has no
    // mask bit (16 and above) or the table cannot grow.
    bool AddTrack(AnimTrack::Type type);
    // Removes the track and the baked track of that type.
    void RemoveTrack(AnimTrack::Type type);
    // RemoveTrack for the type of the track at that position; nothing beyond the tracks.
    void RemoveTrackAt(u32 position);
    void RemoveAllTracks();
    void SetName(const String& name) { sName = name; }
    const String& GetName() const { return sName; }
    // Copies the masks, both tables and the name, the references set to this channel's own curves;
    // false, with no tracks left in this channel, when the memory cannot be had.
    bool Copy(const AnimChannel& other);

    u16 GetTrackMask() const { return iTrackMask; }
    u16 GetBakedTrackMask() const { return iBakedTrackMask; }
    bool HasTrack(u32 type) const { return type < kMaskedTypeCount && (iTrackMask & (1u << type)) != 0; }
    const TrackTable& GetTracks() const { return oTracks; }
    const TrackTable& GetBakedTracks() const { return oBakedTracks; }
    // The curve of the track of a type, for editing; null when there is none.
    AnimCurve* EditTrackCurve(u32 type);
    // The cached curves of types 1 to 3; null for other types and missing tracks.
    const AnimCurve* GetTrackCurve(AnimTrack::Type type) const { return CachedCurve(aTrackCurves, type); }
    const AnimCurve* GetBakedTrackCurve(AnimTrack::Type type) const { return CachedCurve(aBakedCurves, type); }

    // Reads the channel record written by a clip file of that version. A record whose section does
    // not open is skipped; a track entry of a type without a mask bit, or of a type read already,
    // has its curve record skipped. Always true.
    bool Load(File& file, u8 version);
    // Writes the record: the track count, then each track's type and curve (baked tracks are not
    // written). Always true.
    bool Save(File& file, bool compress);

    // Thins every track's curve; the AND of the results.
    bool Optimize();
    // Scales the translation curves only; the AND of the results (true without one).
    bool Scale(float factor);
    // Key memory of the tracks, the baked tracks left out.
    u32 ComputeSystemMemoryUsed() const;

    // Rebuilds the baked tracks: a translation, rotation or scale track whose curve holds at least
    // kMinBakedKeyCount keys of the track's value type, is not constant and spans at most
    // kMaxBakedFrameCount frames, and at most kMaxBakedFramesPerKey frames per key, gets a baked
    // curve sampled at every integer frame of its span, as long as the keys baked stay within
    // keyBudget (lowered by those baked). Without a budget, kMaxBakedKeysPerClip.
    void ComputeBakedVersion();
    void ComputeBakedVersion(u32& keyBudget);
    void DestroyBakedVersion();

private:
    static const AnimCurve* CachedCurve(AnimCurve* const (&curves)[3], AnimTrack::Type type) {
        return type >= AnimTrack::kTypeTranslation && type <= AnimTrack::kTypeScale ? curves[type - 1] : nullptr;
    }
    // Sets the masks and the six references from the tables; the tables' value storage moves on
    // every insertion, removal and copy, so each change of a table ends here.
    void RefreshTrackReferences();
    // Samples source into a new baked track of type; nothing added when it cannot be done whole.
    void BakeTrack(AnimTrack::Type type, const AnimCurve& source, u32& keyBudget);

    u16 iTrackMask;
    u16 iBakedTrackMask;
    TrackTable oTracks;
    TrackTable oBakedTracks;
    AnimCurve* aTrackCurves[3];
    AnimCurve* aBakedCurves[3];
    String sName;
};

}  // namespace EngineCore
}  // namespace Velmora
