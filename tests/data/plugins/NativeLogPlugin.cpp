// A native plug-in for the native binding tests (built by tests/CMakeLists.txt, not linked to the
// engine): its own engine API table, filled through the program's exported registration entry,
// and functions that call the engine's log functions by their published identifiers.
#include "tests/data/plugins/NativeLogPlugin.h"

#include <dlfcn.h>

#include "KVEX/KVEXAIEngineAPIIdentifiers.h"
#include "EngineCore/KVEX/KVEXAIEngineAPI.h"

namespace {

class Table : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(unsigned int identifier, KVEX::AINativeFunction function) override {
        if (identifier == KVEX::AIEngineAPIIdentifier::log_message) pMessage = function;
        if (identifier == KVEX::AIEngineAPIIdentifier::log_isEnabled) pIsEnabled = function;
    }
    KVEX::AINativeFunction pMessage = nullptr;
    KVEX::AINativeFunction pIsEnabled = nullptr;
    bool bFilled = false;
};
Table oTable;

bool Fill() {
    if (oTable.bFilled) return true;
    typedef bool (*Register)(KVEX::AIEngineAPI*);
    const Register entry = reinterpret_cast<Register>(dlsym(RTLD_DEFAULT, "RegisterAIEngineAPICallbacks"));
    oTable.bFilled = entry && entry(&oTable);
    return oTable.bFilled;
}

int Say(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable*) {
    if (Fill() && oTable.pMessage) oTable.pMessage(count, arguments, nullptr);
    return 0;
}

int Enabled(int, const KVEX::AIVariable*, KVEX::AIVariable* results) {
    if (!Fill() || !oTable.pIsEnabled || oTable.pIsEnabled(0, nullptr, results) != 1) results[0].SetBooleanValue(false);
    return 1;
}

const KVEX::AIFunction kFunctions[] = {{"say", Say}, {"enabled", Enabled}};

NativeLogPlugin oPlugin = {kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0])};

}  // namespace

extern "C" __attribute__((visibility("default"))) NativeLogPlugin* GetPlugin() { return &oPlugin; }
