// Animation channel: its track tables with the masks and cached curve references kept in step,
// editing, copying, thinning, scaling and baking.
#include "EngineCore/HighLevel/Animation/AnimChannel.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Whether the copy holds every key of the original: a curve copy that ran out of memory is empty.
bool IsWholeCopy(const AnimChannel::TrackTable& copy, const AnimChannel::TrackTable& original) {
    // Keeps a channel's source and baked tracks in two tables keyed by track type, with bit masks
    // and raw curve pointers derived from both. Changes to a table are followed by
    // RefreshTrackReferences, because the pointers lead into storage that moves. Baking starts in
    // ComputeBakedVersion, which picks the source curves worth sampling and hands them one by one
    // to BakeTrack, all drawing on one key budget. Copying compares the curves' sizes afterwards
    // and drops the tracks if one came out short.
    if (copy.GetCount() != original.GetCount()) return false;
    for (u32 i = 0; i < copy.GetCount(); ++i) {
        // Key memory stands in for a key-by-key comparison: a curve emptied by a failed copy uses
        // less than its original, while an original without keys still matches.
        if (copy.GetValueAt(i).GetCurve().ComputeSystemMemoryUsed() !=
            original.GetValueAt(i).GetCurve().ComputeSystemMemoryUsed())
            return false;
    }
    return true;
}

// The key type a track of that type holds; none for the types without a value.
AnimCurve::KeyType TrackKeyType(u32 type) {
    switch (type) {
        case AnimTrack::kTypeTranslation:
        case AnimTrack::kTypeScale:
            return AnimCurve::kKeyTypeVector3;
        case AnimTrack::kTypeRotation:
            return AnimCurve::kKeyTypeQuaternion;
        default:
            return AnimCurve::kKeyTypeNone;
    }
}

// Needs first <= last. The end test sits inside the loop, so a last frame of 0xFFFFFFFF ends it
// before the counter can wrap. A frame that cannot be evaluated is skipped without failing here;
// BakeTrack's SetBaked call then turns down the incomplete curve.
template <typename Value>
bool SampleEveryFrame(const AnimCurve& source, u32 first, u32 last, AnimCurve& baked) {
    for (u32 frame = first;; ++frame) {
        Value value;
        if (source.EvaluateInternal(static_cast<float>(frame), value) && !baked.AddKey(frame, value)) return false;
        if (frame == last) return true;
    }
}

}  // namespace

AnimChannel::AnimChannel() : iTrackMask(0), iBakedTrackMask(0), aTrackCurves(), aBakedCurves() {}

AnimChannel::AnimChannel(const AnimChannel& other) : AnimChannel() { Copy(other); }

AnimChannel& AnimChannel::operator=(const AnimChannel& other) {
    Copy(other);
    return *this;
}

AnimChannel::~AnimChannel() {
    oTracks.RemoveAll(true);
    oBakedTracks.RemoveAll(true);
    sName.Empty();
}

void AnimChannel::RefreshTrackReferences() {
    iTrackMask = 0;
    iBakedTrackMask = 0;
    for (u32 i = 0; i < 3; ++i) aTrackCurves[i] = aBakedCurves[i] = nullptr;
    const struct {
        TrackTable& oTable;
        u16& iMask;
        AnimCurve** pCurves;
    } sides[] = {{oTracks, iTrackMask, aTrackCurves}, {oBakedTracks, iBakedTrackMask, aBakedCurves}};
    for (const auto& side : sides) {
        for (u32 i = 0; i < side.oTable.GetCount(); ++i) {
            const u32 type = side.oTable.GetKeyAt(i);
            // The shift relies on AddTrack's limit: types stay below 16, so the bit fits the
            // 16-bit mask.
            side.iMask = static_cast<u16>(side.iMask | (1u << type));
            // Only translation, rotation and scale, types 1 to 3, have a key type, which keeps
            // type - 1 within the three slots. Other types get their mask bit but no cached curve.
            if (TrackKeyType(type) != AnimCurve::kKeyTypeNone)
                side.pCurves[type - 1] = &side.oTable.GetValueAt(i).GetCurve();
        }
    }
}

bool AnimChannel::AddTrack(AnimTrack::Type type) {
    if (type >= kMaskedTypeCount || !oTracks.AddEmpty(type)) return false;
    RefreshTrackReferences();
    return true;
}

void AnimChannel::RemoveTrack(AnimTrack::Type type) {
    oTracks.Remove(type);
    oBakedTracks.Remove(type);
    RefreshTrackReferences();
}

void AnimChannel::RemoveTrackAt(u32 position) {
    // The position counts in the source table only; going through the type finds the matching
    // baked track, which may sit elsewhere in its own table.
    if (position < oTracks.GetCount()) RemoveTrack(static_cast<AnimTrack::Type>(oTracks.GetKeyAt(position)));
}

void AnimChannel::RemoveAllTracks() {
    oTracks.RemoveAll(true);
    oBakedTracks.RemoveAll(true);
    RefreshTrackReferences();
}

bool AnimChannel::Copy(const AnimChannel& other) {
    if (this == &other) return true;
    const bool copied = oTracks.Copy(other.oTracks) && oBakedTracks.Copy(other.oBakedTracks) &&
                        IsWholeCopy(oTracks, other.oTracks) && IsWholeCopy(oBakedTracks, other.oBakedTracks);
    // The tables may already be partly overwritten, so the former tracks cannot be kept; the name
    // has not been touched yet and stays.
    if (!copied) {
        RemoveAllTracks();
        return false;
    }
    sName = other.sName;
    RefreshTrackReferences();
    return true;
}

// The pointer holds until the track table next changes. Edits made through it do not reach the
// baked copy, which needs a new ComputeBakedVersion.
AnimCurve* AnimChannel::EditTrackCurve(u32 type) {
    u32 index = 0;
    return oTracks.SearchIndex(type, index) ? &oTracks.GetValueAt(index).GetCurve() : nullptr;
}

bool AnimChannel::Optimize() {
    bool result = true;
    // Optimize stands left of the && so that the remaining curves are still thinned after one has
    // failed.
    for (u32 i = 0; i < oTracks.GetCount(); ++i) result = oTracks.GetValueAt(i).GetCurve().Optimize() && result;
    return result;
}

bool AnimChannel::Scale(float factor) {
    u32 index = 0;
    if (!oTracks.SearchIndex(AnimTrack::kTypeTranslation, index)) return true;
    return oTracks.GetValueAt(index).GetCurve().Scale(factor);
}

u32 AnimChannel::ComputeSystemMemoryUsed() const {
    u32 bytes = 0;
    for (u32 i = 0; i < oTracks.GetCount(); ++i) bytes += oTracks.GetValueAt(i).GetCurve().ComputeSystemMemoryUsed();
    return bytes;
}

void AnimChannel::DestroyBakedVersion() {
    oBakedTracks.RemoveAll(true);
    RefreshTrackReferences();
}

void AnimChannel::ComputeBakedVersion() {
    u32 keyBudget = kMaxBakedKeysPerClip;
    ComputeBakedVersion(keyBudget);
}

// The budget is passed by reference, so a caller can hand the same one to several channels and cap
// their sum. Tracks are served in table order; one too large for what remains is passed over, and
// a later, smaller one may still fit.
void AnimChannel::ComputeBakedVersion(u32& keyBudget) {
    oBakedTracks.RemoveAll(false);
    // The cached baked pointers must be cleared right away, since BakeTrack, which refreshes them,
    // may not run for any track.
    RefreshTrackReferences();
    for (u32 i = 0; i < oTracks.GetCount(); ++i) {
        const u32 type = oTracks.GetKeyAt(i);
        const AnimCurve& source = oTracks.GetValueAt(i).GetCurve();
        const u32 count = source.GetKeyCount();
        if (TrackKeyType(type) == AnimCurve::kKeyTypeNone || source.GetKeyType() != TrackKeyType(type) ||
            count < kMinBakedKeyCount || source.IsConstant() || source.IsBaked())
            continue;
        BakeTrack(static_cast<AnimTrack::Type>(type), source, keyBudget);
    }
}

void AnimChannel::BakeTrack(AnimTrack::Type type, const AnimCurve& source, u32& keyBudget) {
    // Keys read raw from a file may be out of order: such a span is not baked.
    const u32 count = source.GetKeyCount();
    const u32 first = source.GetKeyFrameAt(0);
    const u32 last = source.GetKeyFrameAt(count - 1);
    // The order test comes first because the unsigned difference would wrap. A difference of 65535
    // means 65536 frames, the most allowed, hence >=.
    if (last < first || last - first >= kMaxBakedFrameCount) return;
    const u32 frames = last - first + 1;
    // Three keys allow 48 frames: a span of 0 to 47 passes, 0 to 48 does not. The product is taken
    // in 64 bits so that a large key count cannot overflow it. AddEmpty comes last, so a rejected
    // track leaves no entry behind.
    if (static_cast<u64>(frames) > static_cast<u64>(count) * kMaxBakedFramesPerKey || frames > keyBudget ||
        !oBakedTracks.AddEmpty(type))
        return;
    u32 index = 0;
    oBakedTracks.SearchIndex(type, index);
    AnimCurve& baked = oBakedTracks.GetValueAt(index).GetCurve();
    baked.SetKeyType(source.GetKeyType());
    const bool sampled = baked.ReserveKeys(frames) &&
                         (type == AnimTrack::kTypeRotation ? SampleEveryFrame<Quaternion>(source, first, last, baked)
                                                           : SampleEveryFrame<Vector3>(source, first, last, baked));
    // A curve short of a key for any frame of the span (no memory, frames too large for a float to
    // tell apart) is no baked curve.
    if (!sampled || !baked.SetBaked(first, last))
        oBakedTracks.RemoveAt(index);
    else
        keyBudget -= frames;
    // Needed on both outcomes, as adding and removing an entry each move the table's storage.
    RefreshTrackReferences();
}

}  // namespace EngineCore
}  // namespace Velmora
