// Fuzz target of the pack writer, checked by the reader. Input: a byte of format version (modulo
// 16), a byte of options (bit 0 LZMA instead of zlib, bits 1-2 the storage choice, bit 3 variant
// pack), the content size as a u16 and a byte of left shift (modulo 6: up to 2 MiB, small sizes
// as likely as large ones), a u32 seed, then bytes that start the content; the rest of the
// content is noise from the seed, which does not compress. When the writer accepts the
// options, its pack must load and give the content back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/ypktool/PackWriter.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;
using Velmora::Tools::PackWriter;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

namespace {

std::vector<u8> Content(InputCursor& input) {
    const u32 size = static_cast<u32>(input.TakeU16()) << (input.TakeU8() % 6);
    u32 state = input.TakeU32() * 2654435761u + 1;
    std::vector<u8> content(size);
    const size_t head = std::min<size_t>(size, input.GetRestSize());
    if (head > 0) std::memcpy(content.data(), input.GetRest(), head);
    for (size_t i = head; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        content[i] = static_cast<u8>(state >> 24);
    }
    return content;
}

void Fail(const char* what) {
    std::fprintf(stderr, "pack round trip: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputCursor input(data, size);
    PackWriter::Options options;
    options.iVersion = input.TakeU8() % 16;
    const u8 flags = input.TakeU8();
    options.iCompression = (flags & 1) ? PakFormat::kCompressionLZMA : PakFormat::kCompressionZLIB;
    options.eStorage = static_cast<PackWriter::Storage>((flags >> 1) & 3);
    options.bVariant = (flags & 8) != 0;
    const std::vector<u8> content = Content(input);

    PackWriter writer(options);
    if (!writer.CheckOptions()) return 0;
    if (!writer.AddEntry(String("Data/content.bin"), content.data(), static_cast<u32>(content.size()))) return 0;
    Buffer pack;
    if (!writer.Build(pack)) return 0;

    PakFile pak;
    if (!pak.LoadPakFile(pack, options.bVariant, nullptr, String(), 0)) Fail("the pack does not load");
    pak.SetUsePakSystem(true);
    Buffer out;
    u32 read = 0;
    if (!pak.OpenFile(String("Data/content.bin"), &out, read, 0, 0)) Fail("the entry does not open");
    if (out.GetSize() != content.size() ||
        (!content.empty() && std::memcmp(out.GetData(), content.data(), content.size()) != 0))
        Fail("the entry differs from its content");
    return 0;
}
