// Clips and banks built in memory for the animation controller's tests and benchmark: one channel
// per clip with translation, rotation and scale keys given frame by frame.
#pragma once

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

// A clip holding one channel of that name with the keys given (a type without keys has no track),
// its range computed and, when asked, its baked tracks made. The caller owns the reference.
inline EngineCore::AnimClip* MakeClip(const char* channelName, const ChannelKeys& keys, bool bake = false) {
    using namespace EngineCore;
    AnimClip* clip = nullptr;
    if (!AnimClip::Create(&clip)) return nullptr;
    clip->AddChannel(String(channelName));
    AnimChannel& channel = clip->GetChannelAt(0);
    auto addVectors = [&channel](AnimTrack::Type type, const std::vector<std::pair<u32, Vector3>>& list) {
        if (list.empty() || !channel.AddTrack(type)) return;
        AnimCurve* curve = channel.EditTrackCurve(type);
        curve->SetKeyType(AnimCurve::kKeyTypeVector3);
        for (const auto& key : list) curve->AddKey(key.first, key.second);
        curve->UpdateConstantFlag();
    };
    addVectors(AnimTrack::kTypeTranslation, keys.aTranslations);
    addVectors(AnimTrack::kTypeScale, keys.aScales);
    if (!keys.aRotations.empty() && channel.AddTrack(AnimTrack::kTypeRotation)) {
        AnimCurve* curve = channel.EditTrackCurve(AnimTrack::kTypeRotation);
        curve->SetKeyType(AnimCurve::kKeyTypeQuaternion);
        for (const auto& key : keys.aRotations) curve->AddKey(key.first, key.second);
        curve->UpdateConstantFlag();
    }
    clip->ComputeKeyFrameRange();
    if (bake) clip->ComputeBakedVersion();
    return clip;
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
