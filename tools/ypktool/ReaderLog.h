// The pack tool's sink for the engine's log: what the pack reader reports is kept, never printed,
// and turned into the tool's own words when a read fails.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace Tools {

class ReaderLog {
public:
    // Routes the engine's warnings and errors here; its messages go nowhere.
    static void Install();
    // Forgets the last report; called before each read.
    static void Clear();
    // Why the last read failed, from what the reader reported (compression names the decoder).
    static EngineCore::String ExplainFailure(const char* compression);
};

}  // namespace Tools
}  // namespace Velmora
