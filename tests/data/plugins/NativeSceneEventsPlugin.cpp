// A native plug-in for the scene event binding tests (built by tests/CMakeLists.txt, not linked to
// the engine): its own engine API table, filled through the program's exported registration entry,
// and functions that pause a scene, create its activation zones and broadcast events to its
// objects by the engine's published identifiers.
#include "tests/data/plugins/NativeSceneEventsPlugin.h"

#include "EngineCore/KVEX/KVEXAIEngineAPI.h"
#include "KVEX/KVEXAIEngineAPIIdentifiers.h"
#include "tests/data/plugins/NativePluginSupport.h"

namespace {

namespace Id = KVEX::AIEngineAPIIdentifier;

class Table : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(unsigned int identifier, KVEX::AINativeFunction function) override {
        if (identifier == Id::scene_setPaused) pSetPaused = function;
        if (identifier == Id::scene_isPaused) pIsPaused = function;
        if (identifier == Id::scene_createActivationZone) pCreateActivationZone = function;
        if (identifier == Id::scene_getActivationZoneCount) pGetActivationZoneCount = function;
        if (identifier == Id::scene_sendEventToAllObjects) pSendEventToAllObjects = function;
    }
    bool IsComplete() const {
        return pSetPaused && pIsPaused && pCreateActivationZone && pGetActivationZoneCount && pSendEventToAllObjects;
    }
    KVEX::AINativeFunction pSetPaused = nullptr;
    KVEX::AINativeFunction pIsPaused = nullptr;
    KVEX::AINativeFunction pCreateActivationZone = nullptr;
    KVEX::AINativeFunction pGetActivationZoneCount = nullptr;
    KVEX::AINativeFunction pSendEventToAllObjects = nullptr;
    bool bFilled = false;
};
Table oTable;

int Hold(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 2) return 0;
    KVEX::AIVariable none[1];
    oTable.pSetPaused(2, arguments, none);
    return oTable.pIsPaused(1, arguments, results);
}

int Zone(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 8) return 0;
    if (oTable.pCreateActivationZone(8, arguments, &results[0]) != 1) return 0;
    return 1 + oTable.pGetActivationZoneCount(1, arguments, &results[1]);
}

// The plug-in's own arguments go on as they came, every further value included.
int Broadcast(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable*) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 3) return 0;
    KVEX::AIVariable none[1];
    oTable.pSendEventToAllObjects(count, arguments, none);
    return 0;
}

const KVEX::AIFunction kFunctions[] = {{"hold", Hold}, {"zone", Zone}, {"broadcast", Broadcast}};

NativeSceneEventsPlugin oPlugin = {kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0])};

}  // namespace

extern "C" __attribute__((visibility("default"))) NativeSceneEventsPlugin* GetPlugin() { return &oPlugin; }
