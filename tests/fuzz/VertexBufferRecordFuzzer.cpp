// Fuzz target of the vertex buffer record loader. Input: one control byte, then one vertex buffer
// record as mesh files embed it. Bits 0 and 1 of the control byte give the skinning weight limit
// (1 to 4) and bit 2 loads on a device with reversed vertex layouts. A loaded buffer goes through
// the vertex operations, is saved and loaded again.
#include <cstdint>

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::MemoryFile;

namespace {

typedef GFXVertexBuffer VB;

// Operations that read or rewrite every vertex.
void Exercise(VB* buffer) {
    buffer->GetSkinningJointBound();
    bool hasColor = false, hasTranslucency = false;
    buffer->AnalyzeColorValues(hasColor, hasTranslucency);
    if (buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone)) {
        const u32 count = buffer->GetVertexCount();
        for (u32 v = 1; v < count && v < 64; ++v) buffer->Compare(v - 1, v);
        buffer->Unlock();
    }
    VB* copy = nullptr;
    if (VB::Create(VB::kFormatPositionNormalColorTex2, VB::kUsageSystemMemory, 0, buffer->GetVertexCount(), &copy)) {
        Matrix44 transform;
        transform.CreateIdentity();
        copy->CopyRange(buffer, 0, 0, 0, &transform);
    }
    if (copy) copy->Release();
    buffer->FlipTexCoords(true, true);
    buffer->SetUseFixedPointValues(true);
    buffer->SetUseFixedPointValues(false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x7FFFFFFFu) return 0;
    const u8 control = data[0];
    MemoryFile file(data + 1, size - 1);
    if (!file.IsOpened()) return 0;
    static GFXDevice device;
    device.oCaps.bAlternativeVertexFormats = (control & 4) ? 1 : 0;
    GFXResourceContext::SetDevice(&device);
    VB::SetSkinningMaxWeightsLimit(u8((control & 3) + 1));

    VB* buffer = nullptr;
    if (VB::CreateEmpty(&buffer)) {
        if (buffer->Load(file.Get())) {
            Exercise(buffer);
            Velmora::Fuzz::SaveAndLoadAgain(buffer);
        }
        buffer->Release();
    }
    GFXResourceContext::SetDevice(nullptr);
    VB::SetSkinningMaxWeightsLimit(4);
    return 0;
}
