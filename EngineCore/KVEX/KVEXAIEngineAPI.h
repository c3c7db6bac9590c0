// The engine API as native code receives it: a table that the engine fills by offering each
// native binding as a pair (32-bit function identifier, function). Each table decides where it
// keeps an identifier's function and ignores the identifiers it does not know; plug-ins implement
// it for their own tables.
#pragma once

#include "EngineCore/KVEX/KVEXAIFunction.h"

namespace KVEX {

class AIEngineAPI {
public:
    virtual ~AIEngineAPI() = default;
    virtual void RegisterCallback(Velmora::EngineCore::u32 identifier, AINativeFunction function) = 0;
};

// The table the program's own native code reads: the kernel's, once the first game filled it;
// null until then.
extern AIEngineAPI* __pKVEXEAPIMI;

}  // namespace KVEX

// Has the table given filled with every native binding; true once offered. Exported from the
// program, so that host or plug-in code can have its own table filled.
extern "C" bool RegisterAIEngineAPICallbacks(KVEX::AIEngineAPI* api);
