// Fuzz target of the PlayStation ADPCM ("VAGp") decoder. Input: the output capacity as a u16, then
// the whole file. The decoder must stay within the capacity and give whole blocks of 28 samples.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputCursor input(data, size);
    const u32 capacity = input.TakeU16();
    // The file alone, in a block of its own so that reads past it are caught.
    std::vector<uint8_t> file(input.GetRest(), input.GetRest() + input.GetRestSize());
    std::vector<uint8_t> output(capacity);
    u32 decoded = 0xFFFFFFFF;
    bool flag = true;
    if (!SNDDevice::DecompressVAG(file.data(), static_cast<u32>(file.size()), capacity, output.data(), decoded, flag))
        std::abort();
    if (decoded > capacity || decoded % 56 != 0 || !flag) std::abort();
    return 0;
}
