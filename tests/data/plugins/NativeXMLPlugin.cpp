// A native plug-in for the xml binding tests (built by tests/CMakeLists.txt, not linked to the
// engine): its own engine API table, filled through the program's exported registration entry,
// and a function that builds a document for a script by the engine's published identifiers.
#include "tests/data/plugins/NativeXMLPlugin.h"

#include "EngineCore/KVEX/KVEXAIEngineAPI.h"
#include "KVEX/KVEXAIEngineAPIIdentifiers.h"
#include "tests/data/plugins/NativePluginSupport.h"

namespace {

namespace Id = KVEX::AIEngineAPIIdentifier;

// Collects the engine's xml functions in a table and uses them to build a document for a script.
// The engine hands its functions over through RegisterCallback, and the single table oTable keeps
// the five that are needed here. Inventory goes through Fill before it touches those pointers,
// then passes the handles that one engine call returns on to the next. GetPlugin exposes the
// function list that leads callers to Inventory.
class Table : public KVEX::AIEngineAPI {
public:
    // Identifiers that match none of the five are ignored, and a repeated one replaces the pointer
    // stored before.
    void RegisterCallback(unsigned int identifier, KVEX::AINativeFunction function) override {
        if (identifier == Id::xml_newInstance) pNewInstance = function;
        if (identifier == Id::xml_getRootElement) pGetRootElement = function;
        if (identifier == Id::xml_setElementName) pSetElementName = function;
        if (identifier == Id::xml_appendElementAttribute) pAppendElementAttribute = function;
        if (identifier == Id::xml_insertElementChildAt) pInsertElementChildAt = function;
    }
    // Inventory calls all five pointers without testing them itself, so a function added there
    // must be stored and tested here too.
    bool IsComplete() const {
        return pNewInstance && pGetRootElement && pSetElementName && pAppendElementAttribute && pInsertElementChildAt;
    }
    KVEX::AINativeFunction pNewInstance = nullptr;
    KVEX::AINativeFunction pGetRootElement = nullptr;
    KVEX::AINativeFunction pSetElementName = nullptr;
    KVEX::AINativeFunction pAppendElementAttribute = nullptr;
    KVEX::AINativeFunction pInsertElementChildAt = nullptr;
    bool bFilled = false;
};
Table oTable;

bool Fill() { return NativePluginSupport::FillOnce(oTable); }

using NativePluginSupport::Number;
using NativePluginSupport::Text;

// Returns the number of results: 1 with the document handle, or 0 with results left unwritten,
// even when a step fails halfway.
int Inventory(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!Fill() || count < 2) return 0;
    KVEX::AIVariable document = {};
    if (oTable.pNewInstance(0, nullptr, &document) != 1 || document.iTag != KVEX::AIVariable::kTagHandle) return 0;
    KVEX::AIVariable root = {};
    if (oTable.pGetRootElement(1, &document, &root) != 1) return 0;
    const KVEX::AIVariable name[2] = {root, Text("inventory")};
    // Only gives the call somewhere to write results; nothing reads it.
    KVEX::AIVariable none[1];
    oTable.pSetElementName(2, name, none);
    const KVEX::AIVariable owner[3] = {root, Text("owner"), arguments[0]};
    KVEX::AIVariable attribute = {};
    if (oTable.pAppendElementAttribute(3, owner, &attribute) != 1) return 0;
    // Each item inserted after the last one (an index past the children appends).
    const int items = static_cast<int>(arguments[1].GetNumberValue());
    // With a count of 2.9, items is 2: slot 0 holds 1 and slot 1 holds 2. Zero or less leaves the
    // root childless.
    for (int i = 0; i < items; ++i) {
        const KVEX::AIVariable insert[4] = {root, Number(static_cast<float>(i)), Text("item"),
                                            Number(static_cast<float>(i + 1))};
        KVEX::AIVariable item = {};
        if (oTable.pInsertElementChildAt(4, insert, &item) != 1 || item.iTag != KVEX::AIVariable::kTagHandle) return 0;
        const KVEX::AIVariable slot[3] = {item, Text("slot"), Number(static_cast<float>(i))};
        if (oTable.pAppendElementAttribute(3, slot, &attribute) != 1) return 0;
    }
    results[0] = document;
    return 1;
}

const KVEX::AIFunction kFunctions[] = {{"inventory", Inventory}};

// The count follows the array, so a new entry needs no change here.
NativeXMLPlugin oPlugin = {kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0])};

}  // namespace

extern "C" __attribute__((visibility("default"))) NativeXMLPlugin* GetPlugin() { return &oPlugin; }
