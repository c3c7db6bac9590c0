// The animation controller's frame on 1,000 objects, each playing two layers of two clips on its
// object channel (translation, rotation and scale, 100 keys each, baked), against a bare loop of
// the same curve evaluations at the same cursors as the yardstick of the reads alone; and joint
// posing of 100 skinned characters of 60 joints from two layers, baked and unbaked, against its own
// bare loop of curve reads, with the allocations of a posing frame counted.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "tests/EngineCore/HighLevel/Animation/AnimControllerTestSupport.h"

using namespace Velmora::EngineCore;

namespace {

// The bare loops index and rate their work by these same counts, so changing one here keeps the
// controller's benchmark and its yardstick at equal size.
constexpr u32 kObjectCount = 1000;
constexpr u32 kKeyCount = 100;
// Keys lie this many frames apart, so 100 keys run from frame 0 to frame 99 * 10 = 990, the end at
// which the bare loops wrap their cursors.
constexpr u32 kFrameStep = 10;
// At 60 frames per second one step moves a cursor by 60 * kDt, about one frame, so a cursor reads
// about ten positions between two keys.
constexpr float kDt = 1.0f / 60.0f;

// The phase shifts the whole ramp, so two clips made with different phases never hold equal values
// at the same key. With phase 1, key 99 lands on frame 990 with a = 1 + 9.9 = 10.9, giving the
// translation (10.9, 5.45, -10.9) and an x scale of 1.109.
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

// Builds and owns everything the object benchmarks read. The kernel must be initialised before it
// is constructed, because the objects come from the kernel's factory, and must still be running
// when it is destroyed.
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
            // Start cursors are spread over the clip so that the objects do not all read the same
            // keys, and the two layers use different strides. Object 999 starts at 99 on layer 0
            // and at 6993 % 900 = 693 on layer 1. The modulus keeps every start below the last key
            // at 990.
            controller->SetPlaybackCursor(0, float(i % 900));
            controller->ChangeClip(1, 1);
            controller->SetPlaybackCursor(1, float((i * 7) % 900));
            controller->ChangePlaybackLevel(0, 0.6f, 0.0f);
            controller->ChangePlaybackLevel(1, 0.4f, 0.0f);
            aObjects.push_back(object);
        }
    }
    // Users go before what they use: first the objects whose controllers hold the bank, then the
    // bank, then the clips it was made from.
    ~Herd() {
        for (Object* object : aObjects) object->Release();
        pBank->Release();
        aClips[0]->Release();
        aClips[1]->Release();
    }
};

constexpr u32 kCharacterCount = 100;
constexpr u32 kJointCount = 60;

// Clip channels, skeleton joints and the channel lookup of the bare loop all take their names from
// here. They must stay identical, or a joint would have no channel of its name.
std::string JointName(u32 joint) { return "Joint" + std::to_string(joint); }

// Every joint animated in translation, rotation and scale.
Velmora::Test::ClipChannels Channels(float phase) {
    Velmora::Test::ClipChannels channels;
    for (u32 j = 0; j < kJointCount; ++j) {
        Velmora::Test::ChannelKeys keys;
        for (u32 i = 0; i < kKeyCount; ++i) {
            // The joint's own offset keeps the 60 channels from holding the same values: at phase
            // 1, key 99 of joint 59 gets a = 1 + 9.9 + 0.59 = 11.49.
            const float a = phase + 0.1f * i + 0.01f * j;
            keys.aTranslations.push_back({i * kFrameStep, Vector3(0.1f * a, 0.1f, 0.0f)});
            keys.aRotations.push_back({i * kFrameStep, Quaternion().SetAxisAngle(Vector3(1, 0, 0), a)});
            keys.aScales.push_back({i * kFrameStep, Vector3(1 + 0.01f * a, 1, 1)});
        }
        channels.push_back({JointName(j), keys});
    }
    return channels;
}

// A chain of joints, a mesh skinned by it, and the characters: shapes showing the mesh whose
// controllers play clip 0 on layer 0 (level 0.6) and clip 1 on layer 1 (level 0.4).
struct Crowd {
    AnimClip* aClips[2];
    AnimBank* pBank;
    GFXSkeleton* pSkeleton = nullptr;
    GFXMesh* pMesh = nullptr;
    std::vector<Object*> aCharacters;

    // Both clips are made baked or unbaked together, so the flag must match the kind of curve the
    // benchmark means to read.
    explicit Crowd(bool baked) {
        aClips[0] = Velmora::Test::MakeClip(Channels(0.0f), baked);
        aClips[1] = Velmora::Test::MakeClip(Channels(1.0f), baked);
        pBank = Velmora::Test::MakeBank({{0, aClips[0]}, {1, aClips[1]}});
        GFXSkeleton::Create(&pSkeleton);
        for (u32 j = 0; j < kJointCount; ++j) {
            const String name(JointName(j).c_str());
            pSkeleton->AddEmptyJoint(name);
            u32 index = 0;
            // The joint is found again by its key instead of assuming that it was added at index
            // j.
            pSkeleton->SearchJointIndex(GFXSkeleton::ComputeJointKey(name), index);
            pSkeleton->GetJointAt(index).vLocalTranslation = Vector3(0.0f, 0.1f, 0.0f);
            // Joint 0 gets no parent key and is the root; each later joint hangs from the one
            // before it, so joint 5 takes the key of "Joint4".
            if (j)
                pSkeleton->GetJointAt(index).iParentKey =
                    GFXSkeleton::ComputeJointKey(String(JointName(j - 1).c_str()));
        }
        // Runs only after the loop, once every joint has its local translation and its parent,
        // since absolute values are derived from the whole chain.
        pSkeleton->ComputeAbsoluteValues();
        GFXMesh::Create(&pMesh);
        pMesh->SetSkeleton(pSkeleton);
        for (u32 i = 0; i < kCharacterCount; ++i) {
            Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeShape, i + 1);
            // The cast holds because the object was created just above with the same type,
            // kTypeShape.
            static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape))->CreateMeshInstance(pMesh);
            object->CreateAnimController();
            AnimController* controller = object->GetAnimController();
            // Nothing is drawn in this benchmark, so posing is asked for regardless of drawing;
            // the OR keeps the controller's other flags.
            controller->SetFlags(controller->GetFlags() | AnimController::kFlagPoseJointsWhenNotDrawn);
            controller->SetAnimBank(pBank);
            controller->SetPlaybackCursor(0, float(i * 9 % 900));
            controller->ChangeClip(1, 1);
            controller->SetPlaybackCursor(1, float(i * 7 % 900));
            controller->ChangePlaybackLevel(0, 0.6f, 0.0f);
            controller->ChangePlaybackLevel(1, 0.4f, 0.0f);
            aCharacters.push_back(object);
        }
    }
    // Characters go first because they show the mesh and their controllers hold the bank; the mesh
    // goes before the skeleton it was given.
    ~Crowd() {
        for (Object* object : aCharacters) object->Release();
        pMesh->Release();
        pSkeleton->Release();
        pBank->Release();
        aClips[0]->Release();
        aClips[1]->Release();
    }
};

// Items per second, and the time per item under the counter's name.
void SetRate(benchmark::State& state, u32 count, const char* perItem) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
    // A rate divides the count by the elapsed time, and the inversion turns it into seconds per
    // item: 1,000 objects in a 2 ms frame show as 2 microseconds. Call it after the timed loop,
    // when the iteration count is final.
    state.counters[perItem] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

static void BM_AnimControllerFrame(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    {
        // The inner block destroys the herd before Shutdown. The library may call this function
        // several times while it settles on an iteration count, so each call has to build and tear
        // down everything itself.
        Herd herd;
        for (auto _ : state) {
            for (Object* object : herd.aObjects) object->RunOneFrame(kDt, nullptr);
        }
        SetRate(state, kObjectCount, "per_object");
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
        // Each clip was made with the single channel "Root", so index 0 is the channel the
        // controllers play.
        const AnimChannel* channels[2] = {&herd.aClips[0]->GetChannelAt(0), &herd.aClips[1]->GetChannelAt(0)};
        std::vector<float> cursors;
        for (Object* object : herd.aObjects) {
            // Cursors are stored in pairs, layer 0 then layer 1, so object k owns entries 2k and
            // 2k + 1 and the lowest bit of an index picks the layer's clip.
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
                // Every read feeds the sum, which is handed to DoNotOptimize below, so the
                // compiler cannot drop any evaluation. The layers' levels are not applied: this
                // measures reads, not blending.
                sum = sum + t + s * q.w;
                cursors[i] += 60.0f * kDt;
                // One subtraction is enough because a step is about one frame: 989.5 moves to
                // 990.5 and wraps to 0.5. Reaching 990 exactly wraps to 0.
                if (cursors[i] >= end) cursors[i] -= end;
            }
            benchmark::DoNotOptimize(sum);
        }
        SetRate(state, kObjectCount, "per_object");
    }
    kernel->Shutdown();
}
BENCHMARK(BM_AnimControllerBareCurveReads)->Unit(benchmark::kMicrosecond);

// A frame's joint posing of the crowd (the skinning matrices rebuilt included), the cursors moved
// after it; argument 1 baked tracks, 0 unbaked.
static void BM_AnimJointsPoseCrowd(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    {
        Crowd crowd(state.range(0) != 0);
        u32 allocations = 0;
        for (auto _ : state) {
            // Sampled around the posing alone, so the allocations made while building the crowd
            // are not counted.
            const u32 before = Memory::GetAllocCount();
            for (Object* character : crowd.aCharacters) {
                AnimController* controller = character->GetAnimController();
                controller->RunOneFrame_Joints(kDt, false);
                // Moves the cursors after the pose, so the next iteration poses at new positions;
                // the bare loop below also reads first and moves afterwards.
                controller->UpdateCursors(kDt);
            }
            allocations += Memory::GetAllocCount() - before;
        }
        SetRate(state, kCharacterCount, "per_character");
        // This is the total over all iterations and not a figure per frame; zero means that no
        // posing frame allocated.
        state.counters["allocations"] = allocations;
    }
    kernel->Shutdown();
}
BENCHMARK(BM_AnimJointsPoseCrowd)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same reads: each character's two layers' translation, rotation and scale of every joint at
// its cursors, with the cursors moved and wrapped as the controller moves them; argument as above.
static void BM_AnimJointsBareCurveReads(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    {
        const bool baked = state.range(0) != 0;
        Crowd crowd(baked);
        // Curve pointers are gathered before timing so that the loop pays for no channel lookup.
        // The clips own the curves, so the pointers are good only while the crowd lives.
        std::vector<const AnimCurve*> curves[2];
        for (u32 clip = 0; clip < 2; ++clip) {
            for (u32 j = 0; j < kJointCount; ++j) {
                const AnimChannel* channel =
                    crowd.aClips[clip]->GetChannel(AnimClip::ComputeChannelKey(String(JointName(j).c_str())));
                // This order is relied on by the timed loop, which takes the curves in threes.
                // Each clip's list ends up with 60 * 3 = 180 entries, joint j starting at 3j.
                for (AnimTrack::Type type :
                     {AnimTrack::kTypeTranslation, AnimTrack::kTypeRotation, AnimTrack::kTypeScale})
                    curves[clip].push_back(baked ? channel->GetBakedTrackCurve(type) : channel->GetTrackCurve(type));
            }
        }
        std::vector<float> cursors;
        for (Object* character : crowd.aCharacters) {
            cursors.push_back(character->GetAnimController()->GetLayer(0).fCursor);
            cursors.push_back(character->GetAnimController()->GetLayer(1).fCursor);
        }
        const float end = float((kKeyCount - 1) * kFrameStep);
        for (auto _ : state) {
            Vector3 sum;
            for (size_t i = 0; i < cursors.size(); ++i) {
                const std::vector<const AnimCurve*>& layer = curves[i & 1];
                // One step per joint: 180 curves for each of 200 cursors make 36,000 reads per
                // iteration, or 360 per character.
                for (size_t c = 0; c < layer.size(); c += 3) {
                    Vector3 t, s;
                    Quaternion q;
                    layer[c]->EvaluateInternal(cursors[i], t);
                    layer[c + 1]->EvaluateInternal(cursors[i], q);
                    layer[c + 2]->EvaluateInternal(cursors[i], s);
                    sum = sum + t + s * q.w;
                }
                cursors[i] += 60.0f * kDt;
                if (cursors[i] >= end) cursors[i] -= end;
            }
            benchmark::DoNotOptimize(sum);
        }
        SetRate(state, kCharacterCount, "per_character");
    }
    kernel->Shutdown();
}
BENCHMARK(BM_AnimJointsBareCurveReads)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
