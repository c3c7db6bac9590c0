// A native plug-in for the container binding tests (built by tests/CMakeLists.txt, not linked to
// the engine): its own engine API table, filled through the program's exported registration
// entry, and functions that build and read script containers by the engine's published
// identifiers.
#include "tests/data/plugins/NativeContainerPlugin.h"

#include <vector>

#include "EngineCore/KVEX/KVEXAIEngineAPI.h"
#include "KVEX/KVEXAIEngineAPIIdentifiers.h"
#include "tests/data/plugins/NativePluginSupport.h"

namespace {

namespace Id = KVEX::AIEngineAPIIdentifier;

// Gathers the engine's table and hashtable functions and uses them to fill two script containers
// and to read back a range of a table. The program's exported entry offers its callbacks to
// RegisterCallback, which keeps the five wanted here and drops the rest. FillContainers and Range
// call Fill before they touch a pointer, so Add and HashAdd can call theirs unchecked. GetPlugin
// gives out the static package that names both functions.
class Table : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(unsigned int identifier, KVEX::AINativeFunction function) override {
        if (identifier == Id::table_add) pAdd = function;
        if (identifier == Id::table_newInstance) pNewTable = function;
        if (identifier == Id::table_getSize) pGetSize = function;
        if (identifier == Id::table_getRangeAt) pGetRangeAt = function;
        if (identifier == Id::hashtable_add) pHashAdd = function;
    }
    // An engine that offers four of the five leaves one pointer null, and Fill then fails at every
    // call, since the entry is not asked again once bFilled is set.
    bool IsComplete() const { return pAdd && pNewTable && pGetSize && pGetRangeAt && pHashAdd; }
    KVEX::AINativeFunction pAdd = nullptr;
    KVEX::AINativeFunction pNewTable = nullptr;
    KVEX::AINativeFunction pGetSize = nullptr;
    KVEX::AINativeFunction pGetRangeAt = nullptr;
    KVEX::AINativeFunction pHashAdd = nullptr;
    bool bFilled = false;
};
Table oTable;

bool Fill() { return NativePluginSupport::FillOnce(oTable); }

using NativePluginSupport::Number;
using NativePluginSupport::Text;

KVEX::AIVariable Boolean(bool truth) {
    KVEX::AIVariable value = {};
    value.SetBooleanValue(truth);
    return value;
}

void Add(KVEX::AIVariable table, KVEX::AIVariable value) {
    const KVEX::AIVariable args[2] = {table, value};
    oTable.pAdd(2, args, nullptr);
}

void HashAdd(KVEX::AIVariable hashtable, KVEX::AIVariable key, KVEX::AIVariable value) {
    const KVEX::AIVariable args[3] = {hashtable, key, value};
    oTable.pHashAdd(3, args, nullptr);
}

int FillContainers(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!Fill() || count < 2) return 0;
    const KVEX::AIVariable table = arguments[0], hashtable = arguments[1];
    Add(table, Number(1.5f));
    Add(table, Text("two"));
    Add(table, Boolean(true));
    KVEX::AIVariable nested = {};
    // The nested table has to come from the engine; if it gives none, the three values already
    // added stay in the script's table.
    if (oTable.pNewTable(0, nullptr, &nested) != 1) return 0;
    Add(nested, Text("inner"));
    Add(table, nested);
    HashAdd(hashtable, Text("b"), Number(2.0f));
    HashAdd(hashtable, Number(12.0f), Text("twelve"));
    HashAdd(hashtable, Text("list"), table);
    // A table that came in empty now counts 4: 1.5, "two", true and the nested table, whose
    // "inner" is not counted.
    return oTable.pGetSize(1, &table, results);
}

int Range(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!Fill() || count < 3) return 0;
    unsigned int room = arguments[2].GetIntegerValue();
    if (room > 16) room = 16;
    // Exactly the room asked for: the engine never writes past nCount results.
    std::vector<KVEX::AIVariable> range(room);
    // Passes the capped count, not the script's own: a request for 40 becomes 16, which is what
    // the vector holds.
    const KVEX::AIVariable args[3] = {arguments[0], arguments[1], Number(static_cast<float>(room))};
    const int written = oTable.pGetRangeAt(3, args, range.data());
    for (int i = 0; i < written; ++i) results[i] = range[i];
    return written;
}

const KVEX::AIFunction kFunctions[] = {{"fill", FillContainers}, {"range", Range}};

// Static, so the pointer GetPlugin returns stays good while the library is loaded.
NativeContainerPlugin oPlugin = {kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0])};

}  // namespace

extern "C" __attribute__((visibility("default"))) NativeContainerPlugin* GetPlugin() { return &oPlugin; }
