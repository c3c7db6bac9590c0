// Fuzz target of the animation curve record reader. Input: a byte taken as the clip file's version
// (below 4 legacy keys, 4 and 5 raw keys, 6 and above a flags byte), then one curve record. A
// loaded curve is evaluated with every value type, copied, thinned, scaled and made continuous,
// then saved in both forms and loaded again.
#include <cstdint>

#include "EngineCore/HighLevel/Animation/AnimCurve.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;
using Velmora::Fuzz::MemoryFile;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

namespace {

void Evaluate(const AnimCurve& curve) {
    const float positions[] = {-1.0f, 0.0f, 0.5f, 3.25f, 255.0f, 70000.0f, 1e30f};
    for (const float t : positions) {
        float f;
        Vector2 v2;
        Vector3 v3;
        Vector4 v4;
        Quaternion q;
        curve.EvaluateInternal(t, f);
        curve.EvaluateInternal(t, v2);
        curve.EvaluateInternal(t, v3);
        curve.EvaluateInternal(t, v4);
        curve.EvaluateInternal(t, q);
    }
}

void SaveAndLoadAgain(AnimCurve& curve, bool compress) {
    // A curve record is small: the stream grows past this as the keys need.
    MemoryFile saved(4096);
    if (!saved.IsOpened() || !curve.Save(saved.Get(), compress)) return;
    saved.Get().SetPosition(0);
    AnimCurve again;
    again.Load(saved.Get(), 6);
    Evaluate(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    InputCursor input(data, size);
    const u8 version = input.TakeU8();
    MemoryFile file(input.GetRest(), input.GetRestSize());
    if (!file.IsOpened()) return 0;
    AnimCurve curve;
    curve.Load(file.Get(), version);
    Evaluate(curve);

    AnimCurve copy(curve);
    copy.MakeRotationsContinuous();
    copy.Optimize();
    copy.Scale(2.0f);
    Evaluate(copy);
    if (copy.GetKeyCount() > 0) copy.RemoveKeyAt(0);

    SaveAndLoadAgain(curve, true);
    SaveAndLoadAgain(curve, false);
    return 0;
}
