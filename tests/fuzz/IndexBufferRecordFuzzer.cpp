// Fuzz target of the index buffer record loader. Input: one index buffer record as mesh files
// embed it. A loaded buffer has its range found, is copied with an offset into a buffer of the
// other index size, narrowed and reordered, saved and loaded again.
#include <cstdint>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::MemoryFile;

namespace {

typedef GFXIndexBuffer IB;

void Exercise(IB* buffer) {
    buffer->UpdateMinMax();
    IB* copy = nullptr;
    const u8 otherSize = buffer->GetIndexSize() == 2 ? 4 : 2;
    if (IB::Create(otherSize, IB::kUsageSystemMemory, 0, buffer->GetIndexCount(), &copy)) {
        const u32 offset = 7;
        copy->CopyRange(buffer, 0, 0, 0, &offset);
    }
    if (copy) copy->Release();
    buffer->Optimize(true);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    MemoryFile file(data, size);
    if (!file.IsOpened()) return 0;
    IB* buffer = nullptr;
    if (!IB::CreateEmpty(&buffer)) return 0;
    if (buffer->Load(file.Get())) {
        Exercise(buffer);
        Velmora::Fuzz::SaveAndLoadAgain(buffer);
    }
    buffer->Release();
    return 0;
}
