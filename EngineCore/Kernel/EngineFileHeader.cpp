// Reading and writing the engine file tag.
#include "EngineCore/Kernel/EngineFileHeader.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/Files/File.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr u32 kTagLength = 3;
// Indexed by variant.
const char* const kTags[] = {nullptr, "WbP", "WbI", "WbX"};
}  // namespace

u8 EngineFileHeader::ReadTag(File& file) {
    String tag;
    // A longer tag reads empty, and fails below.
    file.GetSecureString(tag, kTagLength);
    if (tag.GetCharCount() != kTagLength) return 0;
    for (u8 variant = 1; variant <= 3; ++variant) {
        if (std::memcmp(tag.GetText(), kTags[variant], kTagLength) == 0) return variant;
    }
    return 0;
}

void EngineFileHeader::WriteTag(File& file, u32 variant) {
    file << String(variant == 1 || variant == 2 ? kTags[variant] : kTags[3]);
}

}  // namespace EngineCore
}  // namespace Velmora
