// The texture loaders' zero-filled data block.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureDataBlock.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Owns one byte array that Allocate obtains and clears and the destructor frees; the pointer is
// null until an allocation succeeds.
const char kGFXTextureDataBlockSourcePath[] = "EngineCore/HighLevel/Graphics/Textures/GFXTextureDataBlock";
}  // namespace

GFXTextureDataBlock::~GFXTextureDataBlock() { FreeArray(pBytes, false); }

bool GFXTextureDataBlock::Allocate(u64 size) {
    // Tested before the cast to 32 bits, which would turn 0x100000010 bytes into 16.
    if (size == 0 || size > 0xFFFFFFFFu) return false;
    if (!AllocArray(pBytes, static_cast<u32>(size), false, kGFXTextureDataBlockSourcePath, __LINE__,
                    Memory::kCategoryTextures))
        return false;
    std::memset(pBytes, 0, size);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
