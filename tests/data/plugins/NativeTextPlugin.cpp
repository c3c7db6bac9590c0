// A native plug-in for the string binding tests (built by tests/CMakeLists.txt, not linked to the
// engine): its own engine API table, filled through the program's exported registration entry,
// and a function that formats, hashes and splits a script's text by the engine's published
// identifiers.
#include "tests/data/plugins/NativeTextPlugin.h"

#include "EngineCore/KVEX/KVEXAIEngineAPI.h"
#include "KVEX/KVEXAIEngineAPIIdentifiers.h"
#include "tests/data/plugins/NativePluginSupport.h"

namespace {

namespace Id = KVEX::AIEngineAPIIdentifier;

class Table : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(unsigned int identifier, KVEX::AINativeFunction function) override {
        if (identifier == Id::string_format) pFormat = function;
        if (identifier == Id::string_md5) pMd5 = function;
        if (identifier == Id::string_explode) pExplode = function;
        if (identifier == Id::table_getSize) pGetSize = function;
    }
    bool IsComplete() const { return pFormat && pMd5 && pExplode && pGetSize; }
    KVEX::AINativeFunction pFormat = nullptr;
    KVEX::AINativeFunction pMd5 = nullptr;
    KVEX::AINativeFunction pExplode = nullptr;
    KVEX::AINativeFunction pGetSize = nullptr;
    bool bFilled = false;
};
Table oTable;

bool Fill() { return NativePluginSupport::FillOnce(oTable); }

using NativePluginSupport::Number;
using NativePluginSupport::Text;

int Describe(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!Fill() || count < 3) return 0;
    const KVEX::AIVariable format[5] = {Text("%s x %.2f = %02x%02x"), arguments[0], arguments[1], Number(0.0f),
                                        Number(255.0f)};
    if (oTable.pFormat(5, format, &results[0]) != 1) return 0;
    if (oTable.pMd5(1, &results[0], &results[1]) != 1) return 0;
    const KVEX::AIVariable explode[3] = {arguments[0], arguments[2], Text(";")};
    KVEX::AIVariable split = {};
    if (oTable.pExplode(3, explode, &split) != 1 || !split.GetBooleanValue()) return 0;
    if (oTable.pGetSize(1, &arguments[2], &results[2]) != 1) return 0;
    return 3;
}

const KVEX::AIFunction kFunctions[] = {{"describe", Describe}};

NativeTextPlugin oPlugin = {kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0])};

}  // namespace

extern "C" __attribute__((visibility("default"))) NativeTextPlugin* GetPlugin() { return &oPlugin; }
