// Packs in the clear for the pack fuzz target: the directory and the entries unscrambled, so that
// a mutation changes what the reader parses rather than breaking its checks. The scrambling is an
// XOR with the key, so one function turns a pack into its clear form and back.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"

namespace Velmora {
namespace Fuzz {

// Sets every record's CRC from its stored bytes (taken in the clear), the key from the
// directory's CRC, then scrambles the pack with it.
void ScrambleClearPack(EngineCore::Buffer& pack);

// Unscrambles a pack whose directory check holds: the clear form that ScrambleClearPack takes. False when
// the header is unusable.
bool UnscramblePack(EngineCore::Buffer& pack);

}  // namespace Fuzz
}  // namespace Velmora
