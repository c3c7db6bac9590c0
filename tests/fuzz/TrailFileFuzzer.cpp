// Fuzz target of the polygon trail loader. Input: a whole tra file (engine header, then the
// settings and the texture name). A trail that loads is saved and loaded again, then played by an
// instance bound to a moving transform for a few frames.
#include <cstdint>
#include <cstdlib>

#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;

namespace {
void Play(GFXPolygonTrail* trail) {
    trail->SetUseAutoStart(true);
    Transform transform;
    GFXPolygonTrailInstance instance;
    instance.SetPolygonTrail(trail);
    instance.SetTransform(&transform);
    for (u32 frame = 0; frame < 6; ++frame) {
        transform.SetTranslation(Vector3(static_cast<float>(frame), 0.0f, 0.0f), kParentSpace);
        instance.RunOneFrame(0.05f);
        if (instance.GetSegmentCount() > instance.GetCapacity()) std::abort();
        if (frame == 3) instance.Pause();
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    if (Velmora::Fuzz::WriteScratchFile("Resources/Trails/Fuzz.tra", data, size).empty()) return 0;

    GFXPolygonTrail* trail = nullptr;
    if (!GFXPolygonTrail::Create(&trail)) return 0;
    trail->SetName(String("Fuzz"));
    if (trail->Load()) {
        const GFXPolygonTrail::Settings settings = trail->GetSettings();
        if (trail->Save(String()) &&
            (!trail->Load() || trail->GetSettings().iSegmentMaxCount != settings.iSegmentMaxCount ||
             trail->GetSettings().iFlags != settings.iFlags))
            std::abort();
        Play(trail);
    }
    trail->Release();
    return 0;
}
