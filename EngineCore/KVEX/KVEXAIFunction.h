// A native function offered to scripts under a name, by a plug-in package or by the host. It
// receives the argument count, the arguments and room for the results, and returns how many
// results it wrote.
#pragma once

#include "EngineCore/KVEX/KVEXAIVariable.h"

namespace KVEX {

typedef int (*AINativeFunction)(int argumentCount, const AIVariable* arguments, AIVariable* results);

struct AIFunction {
    const char* szName;
    AINativeFunction pFunction;
};

}  // namespace KVEX
