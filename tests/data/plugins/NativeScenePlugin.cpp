// A native plug-in for the scene binding tests (built by tests/CMakeLists.txt, not linked to the
// engine): its own engine API table, filled through the program's exported registration entry,
// and a function that dresses a scene for a script by the engine's published identifiers.
#include "tests/data/plugins/NativeScenePlugin.h"

#include "EngineCore/KVEX/KVEXAIEngineAPI.h"
#include "KVEX/KVEXAIEngineAPIIdentifiers.h"
#include "tests/data/plugins/NativePluginSupport.h"

namespace {

namespace Id = KVEX::AIEngineAPIIdentifier;

class Table : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(unsigned int identifier, KVEX::AINativeFunction function) override {
        if (identifier == Id::scene_setObjectTag) pSetObjectTag = function;
        if (identifier == Id::scene_createRuntimeObject) pCreateRuntimeObject = function;
        if (identifier == Id::scene_setBackgroundColor) pSetBackgroundColor = function;
        if (identifier == Id::scene_setSkyBoxFaceMap) pSetSkyBoxFaceMap = function;
    }
    bool IsComplete() const {
        return pSetObjectTag && pCreateRuntimeObject && pSetBackgroundColor && pSetSkyBoxFaceMap;
    }
    KVEX::AINativeFunction pSetObjectTag = nullptr;
    KVEX::AINativeFunction pCreateRuntimeObject = nullptr;
    KVEX::AINativeFunction pSetBackgroundColor = nullptr;
    KVEX::AINativeFunction pSetSkyBoxFaceMap = nullptr;
    bool bFilled = false;
};
Table oTable;

using NativePluginSupport::Number;
using NativePluginSupport::Text;

int Dress(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 7) return 0;
    const KVEX::AIVariable& scene = arguments[0];
    KVEX::AIVariable ok = {};
    const KVEX::AIVariable tag[3] = {scene, arguments[1], arguments[2]};
    if (oTable.pSetObjectTag(3, tag, &ok) != 1 || !ok.GetBooleanValue()) return 0;
    const KVEX::AIVariable model[2] = {scene, arguments[3]};
    KVEX::AIVariable made = {};
    if (oTable.pCreateRuntimeObject(2, model, &made) != 1 || made.iTag != KVEX::AIVariable::kTagHandle) return 0;
    const KVEX::AIVariable colour[4] = {scene, arguments[4], arguments[5], arguments[6]};
    KVEX::AIVariable none[1];
    oTable.pSetBackgroundColor(4, colour, none);
    for (int face = 0; face < 6; ++face) {
        const KVEX::AIVariable empty[3] = {scene, Number(static_cast<float>(face)), Text("")};
        oTable.pSetSkyBoxFaceMap(3, empty, none);
    }
    results[0] = made;
    return 1;
}

const KVEX::AIFunction kFunctions[] = {{"dress", Dress}};

NativeScenePlugin oPlugin = {kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0])};

}  // namespace

extern "C" __attribute__((visibility("default"))) NativeScenePlugin* GetPlugin() { return &oPlugin; }
