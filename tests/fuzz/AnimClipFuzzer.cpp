// Fuzz target of the animation clip loader. Input: a whole clip file (engine header, channel
// count, channel entries with their track and curve records). A loaded clip must keep each
// channel's masks and curve references in step with its tables; it is then evaluated through the
// references, baked again, scaled, renamed, saved and loaded again.
#include <cstdint>
#include <cstdlib>

#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

namespace {

const AnimTrack::Type kTypes[] = {AnimTrack::kTypeTranslation, AnimTrack::kTypeRotation, AnimTrack::kTypeScale};

const AnimCurve* TableCurve(const AnimChannel::TrackTable& table, u32 type) {
    u32 index = 0;
    return table.SearchIndex(type, index) ? &table.GetValueAt(index).GetCurve() : nullptr;
}

void CheckAndEvaluate(const AnimClip& clip) {
    for (u32 c = 0; c < clip.GetChannelCount(); ++c) {
        const AnimChannel& channel = clip.GetChannelAt(c);
        u16 mask = 0;
        for (u32 t = 0; t < channel.GetTracks().GetCount(); ++t) mask |= u16(1u << channel.GetTracks().GetKeyAt(t));
        if (mask != channel.GetTrackMask()) std::abort();
        for (const AnimTrack::Type type : kTypes) {
            const AnimCurve* curve = channel.GetTrackCurve(type);
            const AnimCurve* baked = channel.GetBakedTrackCurve(type);
            if (curve != TableCurve(channel.GetTracks(), type) || baked != TableCurve(channel.GetBakedTracks(), type))
                std::abort();
            if (baked && (!baked->IsBaked() || !curve)) std::abort();
            for (const float t : {-1.0f, 0.0f, 2.5f, 1000.0f}) {
                Vector3 v;
                Quaternion q;
                if (curve)
                    type == AnimTrack::kTypeRotation ? curve->EvaluateInternal(t, q) : curve->EvaluateInternal(t, v);
                if (baked)
                    type == AnimTrack::kTypeRotation ? baked->EvaluateInternal(t, q) : baked->EvaluateInternal(t, v);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    if (Velmora::Fuzz::WriteScratchFile("Resources/AnimClips/Fuzz.ani", data, size).empty()) return 0;
    AnimClip* clip = nullptr;
    if (!AnimClip::Create(&clip)) return 0;
    clip->SetName(String("Fuzz"));
    const bool loaded = clip->Load();
    CheckAndEvaluate(*clip);
    if (loaded) {
        const u32 count = clip->GetChannelCount();
        clip->ComputeBakedVersion();
        clip->Scale(0.5f);
        if (count != 0) clip->ChangeChannelNameAt(0, String("Renamed"));
        CheckAndEvaluate(*clip);
        if (clip->Save(String()) && (!clip->Load() || clip->GetChannelCount() != count)) std::abort();
        CheckAndEvaluate(*clip);
    }
    clip->Release();
    return 0;
}
