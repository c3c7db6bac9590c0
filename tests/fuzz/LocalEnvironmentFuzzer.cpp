// Fuzz target of users' local environment files. Input: a mode byte, then with an even mode the
// whole file (version byte, content size, zlib stream of binary or XML content), with an odd mode
// a version byte and the content itself, which the target compresses into a well-formed file so
// that the content readers are explored past the stream. A file that reads is written again from
// what it gave and read back twice: the second and third contents must be the same bytes (the
// first may still drop what binary content cannot hold, such as XML tables).
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "ClientCore/Engine/PlayerEnvironmentFile.h"
#include "tests/fuzz/FuzzSupport.h"

using Velmora::ClientCore::PlayerEnvironmentFile;
using Velmora::EngineCore::Buffer;

namespace {

// The content of variables, written as a file and read back into variables.
Buffer RoundTrip(PlayerEnvironmentFile::VariableTable& variables) {
    Buffer content, file;
    PlayerEnvironmentFile::BuildContent(variables, content);
    if (!PlayerEnvironmentFile::Pack(content, file) ||
        !PlayerEnvironmentFile::Read(file.GetData(), file.GetSize(), variables))
        __builtin_trap();
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0x7FFFFFFFu) return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (data[0] & 1) {
        const uLong contentSize = size - 2;
        uLongf packed = compressBound(contentSize);
        file.assign(PlayerEnvironmentFile::kHeaderSize + packed, 0);
        file[0] = data[1];
        for (int i = 0; i < 4; ++i) file[1 + i] = static_cast<uint8_t>(contentSize >> (8 * i));
        if (compress2(file.data() + PlayerEnvironmentFile::kHeaderSize, &packed, data + 2, contentSize, 9) != Z_OK)
            return 0;
        file.resize(PlayerEnvironmentFile::kHeaderSize + packed);
    }
    PlayerEnvironmentFile::VariableTable variables;
    if (!PlayerEnvironmentFile::Read(file.data(), static_cast<Velmora::EngineCore::u32>(file.size()), variables))
        return 0;
    RoundTrip(variables);
    const Buffer second = RoundTrip(variables);
    const Buffer third = RoundTrip(variables);
    if (second.GetSize() != third.GetSize() ||
        (second.GetSize() > 0 && __builtin_memcmp(second.GetData(), third.GetData(), second.GetSize()) != 0))
        __builtin_trap();
    return 0;
}
