// The animation controller's frame on 1,000 objects, each playing two layers of two clips on its
// object channel (translation, rotation and scale, 100 keys each, baked), against a bare loop of
// the same curve evaluations at the same cursors as the yardstick of the reads alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/EngineCore/HighLevel/Animation/AnimControllerTestSupport.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kObjectCount = 1000;
constexpr u32 kKeyCount = 100;
constexpr u32 kFrameStep = 10;
constexpr float kDt = 1.0f / 60.0f;

Velmora::Test::ChannelKeys Keys(float phase) {
    Velmora::Test::ChannelKeys keys;
    for (u32 i = 0; i < kKeyCount; ++i) {
        const float a = phase + 0.1f * i;
        keys.aTranslations.push_back({i * kFrameStep, Vector3(a, 0.5f * a, -a)});
        keys.aRotations.push_back({i * kFrameStep, Quaternion().SetAxisAngle(Vector3(0, 1, 0), a)});
        keys.aScales.push_back({i * kFrameStep, Vector3(1 + 0.01f * a, 1, 1)});
    }
    return keys;
}

struct Herd {
    AnimClip* aClips[2];
    AnimBank* pBank;
    std::vector<Object*> aObjects;

    Herd() {
        aClips[0] = Velmora::Test::MakeClip("Root", Keys(0.0f), true);
        aClips[1] = Velmora::Test::MakeClip("Root", Keys(1.0f), true);
        pBank = Velmora::Test::MakeBank({{0, aClips[0]}, {1, aClips[1]}});
        for (u32 i = 0; i < kObjectCount; ++i) {
            Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, i + 1);
            object->CreateAnimController();
            AnimController* controller = object->GetAnimController();
            controller->SetAnimBank(pBank);
            controller->SetObjectChannel(String("Root"));
            controller->SetPlaybackCursor(0, float(i % 900));
            controller->ChangeClip(1, 1);
            controller->SetPlaybackCursor(1, float((i * 7) % 900));
            controller->ChangePlaybackLevel(0, 0.6f, 0.0f);
            controller->ChangePlaybackLevel(1, 0.4f, 0.0f);
            aObjects.push_back(object);
        }
    }
    ~Herd() {
        for (Object* object : aObjects) object->Release();
        pBank->Release();
        aClips[0]->Release();
        aClips[1]->Release();
    }
};

void SetRate(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kObjectCount));
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kObjectCount),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

static void BM_AnimControllerFrame(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    {
        Herd herd;
        for (auto _ : state) {
            for (Object* object : herd.aObjects) object->RunOneFrame(kDt, nullptr);
        }
        SetRate(state);
    }
    kernel->Shutdown();
}
BENCHMARK(BM_AnimControllerFrame)->Unit(benchmark::kMicrosecond);

// The same reads: two layers' baked translation, rotation and scale at each object's cursors,
// with the cursors moved and wrapped as the controller moves them.
static void BM_AnimControllerBareCurveReads(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    {
        Herd herd;
        const AnimChannel* channels[2] = {&herd.aClips[0]->GetChannelAt(0), &herd.aClips[1]->GetChannelAt(0)};
        std::vector<float> cursors;
        for (Object* object : herd.aObjects) {
            cursors.push_back(object->GetAnimController()->GetLayer(0).fCursor);
            cursors.push_back(object->GetAnimController()->GetLayer(1).fCursor);
        }
        const float end = float((kKeyCount - 1) * kFrameStep);
        for (auto _ : state) {
            Vector3 sum;
            for (size_t i = 0; i < cursors.size(); ++i) {
                const AnimChannel& channel = *channels[i & 1];
                Vector3 t, s;
                Quaternion q;
                channel.GetBakedTrackCurve(AnimTrack::kTypeTranslation)->EvaluateInternal(cursors[i], t);
                channel.GetBakedTrackCurve(AnimTrack::kTypeRotation)->EvaluateInternal(cursors[i], q);
                channel.GetBakedTrackCurve(AnimTrack::kTypeScale)->EvaluateInternal(cursors[i], s);
                sum = sum + t + s * q.w;
                cursors[i] += 60.0f * kDt;
                if (cursors[i] >= end) cursors[i] -= end;
            }
            benchmark::DoNotOptimize(sum);
        }
        SetRate(state);
    }
    kernel->Shutdown();
}
BENCHMARK(BM_AnimControllerBareCurveReads)->Unit(benchmark::kMicrosecond);
