// Clips and banks built in memory for the animation controller's tests and benchmark: channels
// with translation, rotation and scale keys given frame by frame.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"

namespace Velmora {
namespace Test {

struct ChannelKeys {
    std::vector<std::pair<EngineCore::u32, EngineCore::Vector3>> aTranslations;
    std::vector<std::pair<EngineCore::u32, EngineCore::Quaternion>> aRotations;
    std::vector<std::pair<EngineCore::u32, EngineCore::Vector3>> aScales;
};

// Channels by name with their keys.
typedef std::vector<std::pair<std::string, ChannelKeys>> ClipChannels;

// A clip holding the channels given with their keys (a type without keys has no track), its range
// computed and, when asked, its baked tracks made. The caller owns the reference.
inline EngineCore::AnimClip* MakeClip(const ClipChannels& channels, bool bake = false) {
    using namespace EngineCore;
    AnimClip* clip = nullptr;
    if (!AnimClip::Create(&clip)) return nullptr;
    for (const auto& named : channels) {
        const u32 key = AnimClip::ComputeChannelKey(String(named.first.c_str()));
        if (!clip->AddChannel(String(named.first.c_str()))) continue;
        AnimChannel* channel = nullptr;
        for (u32 position = 0; position < clip->GetChannelCount(); ++position)
            if (clip->GetChannelKeyAt(position) == key) channel = &clip->GetChannelAt(position);
        const ChannelKeys& keys = named.second;
        auto addVectors = [channel](AnimTrack::Type type, const std::vector<std::pair<u32, Vector3>>& list) {
            if (list.empty() || !channel->AddTrack(type)) return;
            AnimCurve* curve = channel->EditTrackCurve(type);
            curve->SetKeyType(AnimCurve::kKeyTypeVector3);
            for (const auto& key : list) curve->AddKey(key.first, key.second);
            curve->UpdateConstantFlag();
        };
        addVectors(AnimTrack::kTypeTranslation, keys.aTranslations);
        addVectors(AnimTrack::kTypeScale, keys.aScales);
        if (!keys.aRotations.empty() && channel->AddTrack(AnimTrack::kTypeRotation)) {
            AnimCurve* curve = channel->EditTrackCurve(AnimTrack::kTypeRotation);
            curve->SetKeyType(AnimCurve::kKeyTypeQuaternion);
            for (const auto& key : keys.aRotations) curve->AddKey(key.first, key.second);
            curve->UpdateConstantFlag();
        }
    }
    clip->ComputeKeyFrameRange();
    if (bake) clip->ComputeBakedVersion();
    return clip;
}

// A clip holding one channel of that name.
inline EngineCore::AnimClip* MakeClip(const char* channelName, const ChannelKeys& keys, bool bake = false) {
    return MakeClip(ClipChannels{{channelName, keys}}, bake);
}

// A bank holding the clips under the indexes given; the bank takes its own references.
inline EngineCore::AnimBank* MakeBank(const std::vector<std::pair<EngineCore::u32, EngineCore::AnimClip*>>& clips) {
    EngineCore::AnimBank* bank = nullptr;
    if (!EngineCore::AnimBank::Create(&bank)) return nullptr;
    for (const auto& entry : clips) bank->SetClip(entry.first, entry.second);
    return bank;
}

}  // namespace Test
}  // namespace Velmora
