// Fuzz target of the script value record loader. Input: one value record, as model, game and
// instance files hold them. The loaded value is saved, loaded into a second value and saved again:
// what a load gives must save and load back unchanged, so the two saves must hold the same bytes.
#include <cstdint>
#include <cstring>

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;
using Velmora::Fuzz::MemoryFile;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    MemoryFile file(data, size);
    if (!file.IsOpened()) return 0;
    AIVariable value;
    value.Load(file.Get());

    // Records are small; the streams grow past this when a value needs more.
    MemoryFile first(4096);
    MemoryFile second(4096);
    if (!first.IsOpened() || !second.IsOpened() || !value.Save(first.Get())) return 0;
    first.Get().SetPosition(0);
    AIVariable again;
    again.Load(first.Get());
    if (!again.Save(second.Get())) return 0;
    const Buffer& a = first.Get().GetStream();
    const Buffer& b = second.Get().GetStream();
    if (a.GetSize() != b.GetSize() || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) != 0) __builtin_trap();
    return 0;
}
