// The zero-filled block that texture file loaders read pixel data into before handing it to the
// device: tracked in the texture memory category, freed when it goes out of scope.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXTextureDataBlock {
public:
    GFXTextureDataBlock() : pBytes(nullptr) {}
    ~GFXTextureDataBlock();
    GFXTextureDataBlock(const GFXTextureDataBlock&) = delete;
    GFXTextureDataBlock& operator=(const GFXTextureDataBlock&) = delete;

    // False for 0 bytes, more than 32 bits can count, or no memory.
    bool Allocate(u64 size);
    u8* Get() const { return pBytes; }

private:
    u8* pBytes;
};

}  // namespace EngineCore
}  // namespace Velmora
