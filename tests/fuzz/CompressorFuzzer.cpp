// Fuzz target of the compressor's block decoders. Input: one byte choosing the decoder (0 zlib,
// 1 LZMA, 2 UCL NRV2B, by its value modulo 3), the destination capacity as a u16 and a byte of
// left shift (modulo 8: up to 8 MiB, small capacities as likely as large ones), then the
// compressed block. A zlib block that inflates is also deflated
// again and must come back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/Compressor.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

namespace {

void CheckZLIBRoundTrip(const unsigned char* inflated, u32 size) {
    std::vector<unsigned char> deflated(size / 1000 + size + 32);
    u32 deflatedSize = static_cast<u32>(deflated.size());
    if (!Compressor::CompressZLIB(inflated, size, deflated.data(), &deflatedSize)) std::abort();
    std::vector<unsigned char> again(size + 1);
    u32 againSize = static_cast<u32>(again.size());
    if (!Compressor::DecompressZLIB(deflated.data(), deflatedSize, again.data(), &againSize) || againSize != size ||
        (size > 0 && std::memcmp(again.data(), inflated, size) != 0))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputCursor input(data, size);
    const u8 decoder = input.TakeU8() % 3;
    const u32 capacity = static_cast<u32>(input.TakeU16()) << (input.TakeU8() % 8);
    // The decoders take a destination of the declared capacity, exactly: any write beyond it shows.
    std::unique_ptr<unsigned char[]> destination(capacity ? new unsigned char[capacity] : nullptr);
    unsigned char* out = destination.get();
    const u32 sourceSize = static_cast<u32>(input.GetRestSize());
    // A copy of exactly the block's bytes, so that a read past them shows too.
    std::vector<unsigned char> source(input.GetRest(), input.GetRest() + sourceSize);
    const unsigned char* in = sourceSize ? source.data() : nullptr;
    u32 produced = capacity;
    switch (decoder) {
        case 0:
            if (Compressor::DecompressZLIB(in, sourceSize, out, &produced)) {
                if (produced > capacity) std::abort();
                CheckZLIBRoundTrip(out, produced);
            }
            break;
        case 1:
            if (Compressor::DecompressLZMA(in, sourceSize, out, &produced) && (produced == 0 || produced > capacity))
                std::abort();
            break;
        default:
            Compressor::DecompressUCL(in, sourceSize, out, &produced);
            if (produced > capacity) std::abort();
            break;
    }
    return 0;
}
