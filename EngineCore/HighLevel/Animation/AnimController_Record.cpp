// Animation controller: its section of the object record, copying and the resources it refers to.
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Object record versions from which the section holds the channel name, then the flags and the
// update intervals; records up to the later ones predate some flag bits.
constexpr u8 kChannelNameVersion = 30;
constexpr u8 kSettingsVersion = 37;
// The versions named as last are included in the test: a version 40 record still gets the bit set
// by Load, and version 41 keeps what it stored.
constexpr u8 kLastVersionWithoutScaleTrackBit = 40;
constexpr u8 kLastVersionWithoutPlaybackBit = 48;
constexpr u8 kLastVersionWithOldFlags = 50;
}  // namespace

// Drops the current bank first, so a record with an empty or unknown bank name leaves the
// controller without one. Records older than kSettingsVersion leave the intervals and screen sizes
// at their present values.
bool AnimController::Load(File& file, u8 version) {
    SetAnimBank(nullptr);
    RecordReader outer(file);
    if (!outer.BeginSection()) return false;
    RecordReader reader(file);
    String name;
    reader.Read(name);
    if (!name.IsEmpty()) {
        Resource* bank = ResourceFactory::GetPackResource(Resource::kTypeAnimBank, name);
        if (bank) {
            SetAnimBank(static_cast<AnimBank*>(bank));
            // Gives back the reference obtained by the lookup, once the controller has been handed
            // the bank.
            bank->Release();
        }
    }
    if (version >= kChannelNameVersion) {
        String channel;
        reader.Read(channel);
        SetObjectChannel(channel);
    }
    if (version >= kSettingsVersion) {
        reader.Read(iFlags);
        reader.Read(fMinUpdateInterval);
        reader.Read(fMaxUpdateInterval);
        reader.Read(fFullRateScreenSize);
        reader.Read(fLowestRateScreenSize);
    }
    if (version <= kLastVersionWithoutScaleTrackBit) iFlags |= kFlagIgnoreJointsScaleTracks;
    if (version <= kLastVersionWithoutPlaybackBit) iFlags |= kFlagPlaybackEnabled;
    // Old records keep just these three bits. The mask includes both bits set above, so a version
    // 45 record ends with playback enabled, its own two joint bits and nothing else.
    if (version <= kLastVersionWithOldFlags)
        iFlags &= kFlagPoseJointsWhenNotDrawn | kFlagIgnoreJointsScaleTracks | kFlagPlaybackEnabled;
    file.EndReadSection();
    return true;
}

// The order of the fields must match the reads in Load. A missing bank is written as an empty
// name, which Load takes as no bank.
bool AnimController::Save(File& file) const {
    if (!file.BeginWriteSection()) return false;
    file << (pAnimBank ? pAnimBank->GetName() : String()) << sObjectChannelName << iFlags << fMinUpdateInterval
         << fMaxUpdateInterval << fFullRateScreenSize << fLowestRateScreenSize;
    file.EndWriteSection();
    return true;
}

// Copies the bank and the settings but not the layers, so levels, cursors and other playback state
// stay those of this controller. The channel key and name are copied together because they must
// agree.
bool AnimController::Copy(const AnimController* other) {
    if (!other) return false;
    SetAnimBank(other->pAnimBank);
    iObjectChannelKey = other->iObjectChannelKey;
    sObjectChannelName = other->sObjectChannelName;
    iFlags = other->iFlags;
    fMinUpdateInterval = other->fMinUpdateInterval;
    fMaxUpdateInterval = other->fMaxUpdateInterval;
    fFullRateScreenSize = other->fFullRateScreenSize;
    fLowestRateScreenSize = other->fLowestRateScreenSize;
    return true;
}

// Looks at the bank itself and then at what the bank refers to; the second search runs even when
// the first has already added something.
bool AnimController::SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly) const {
    if (!pAnimBank) return false;
    bool added = false;
    if ((type == Resource::kTypeAnimBank || type == Resource::kTypeAll) &&
        pAnimBank->AddReferenceTo(list, modifiedOnly))
        added = true;
    if (pAnimBank->SearchReferencedResources(type, list, modifiedOnly, false)) added = true;
    return added;
}

}  // namespace EngineCore
}  // namespace Velmora
