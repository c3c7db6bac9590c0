// What the test plug-ins that call the engine's published functions share: their engine API table,
// filled once through the program's exported registration entry, and the native values they pass.
#pragma once

#include <dlfcn.h>

#include "EngineCore/KVEX/KVEXAIEngineAPI.h"

namespace NativePluginSupport {

// Fills the plug-in's table (an AIEngineAPI with a bFilled flag and IsComplete()) at the first
// call; whether it is filled with every function the plug-in needs.
template <typename Table>
bool FillOnce(Table& table) {
    if (!table.bFilled) {
        typedef bool (*Register)(KVEX::AIEngineAPI*);
        const Register entry = reinterpret_cast<Register>(dlsym(RTLD_DEFAULT, "RegisterAIEngineAPICallbacks"));
        table.bFilled = entry && entry(&table);
    }
    return table.bFilled && table.IsComplete();
}

inline KVEX::AIVariable Text(const char* text) {
    KVEX::AIVariable value = {};
    value.iTag = KVEX::AIVariable::kTagString;
    value.szString = text;
    return value;
}

inline KVEX::AIVariable Number(float number) {
    KVEX::AIVariable value = {};
    value.SetNumberValue(number);
    return value;
}

}  // namespace NativePluginSupport
