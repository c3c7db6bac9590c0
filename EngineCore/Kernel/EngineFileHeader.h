// The tag that opens the engine's structured files (games, scenes, object models, resources):
// "WbX", "WbI" or "WbP" written as a String, for header variants 3, 2 and 1. A file keeps the
// variant it was read with when it is written back; new files use "WbX".
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class File;

class EngineFileHeader {
public:
    // Reads the tag at the cursor: its variant (1 to 3), or 0 when it is none of the three
    // (compared case-sensitively).
    static u8 ReadTag(File& file);
    // Writes the tag of variant; a value other than 1 or 2 writes "WbX".
    static void WriteTag(File& file, u32 variant);
};

}  // namespace EngineCore
}  // namespace Velmora
