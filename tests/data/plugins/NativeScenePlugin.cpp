// A native plug-in for the scene binding tests (built by tests/CMakeLists.txt, not linked to the
// engine): its own engine API table, filled through the program's exported registration entry,
// and functions that dress a scene and give it an ocean and post effects for a script by the
// engine's published identifiers.
#include "tests/data/plugins/NativeScenePlugin.h"

#include "EngineCore/KVEX/KVEXAIEngineAPI.h"
#include "KVEX/KVEXAIEngineAPIIdentifiers.h"
#include "tests/data/plugins/NativePluginSupport.h"

namespace {

namespace Id = KVEX::AIEngineAPIIdentifier;

// Dresses a scene for a script and gives it an ocean with post effects, through nine engine
// functions kept in one static table. Dress and Sea both start with FillOnce, which has the
// program's exported entry hand its callbacks to RegisterCallback the first time, and both give
// nothing unless all nine arrived, even those that only the other one uses. They then build
// argument arrays led by the scene, call the engine step by step, and write their one result at
// the end.
class Table : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(unsigned int identifier, KVEX::AINativeFunction function) override {
        if (identifier == Id::scene_setObjectTag) pSetObjectTag = function;
        if (identifier == Id::scene_createRuntimeObject) pCreateRuntimeObject = function;
        if (identifier == Id::scene_setBackgroundColor) pSetBackgroundColor = function;
        if (identifier == Id::scene_setSkyBoxFaceMap) pSetSkyBoxFaceMap = function;
        if (identifier == Id::scene_createOcean) pCreateOcean = function;
        if (identifier == Id::scene_setMonochromeFilter) pSetMonochromeFilter = function;
        if (identifier == Id::scene_setColorGradingIntensity) pSetColorGradingIntensity = function;
        if (identifier == Id::scene_setColorGradingFadeTime) pSetColorGradingFadeTime = function;
        if (identifier == Id::scene_setColorGradingTexture) pSetColorGradingTexture = function;
    }
    bool IsComplete() const {
        return pSetObjectTag && pCreateRuntimeObject && pSetBackgroundColor && pSetSkyBoxFaceMap && pCreateOcean &&
               pSetMonochromeFilter && pSetColorGradingIntensity && pSetColorGradingFadeTime && pSetColorGradingTexture;
    }
    KVEX::AINativeFunction pSetObjectTag = nullptr;
    KVEX::AINativeFunction pCreateRuntimeObject = nullptr;
    KVEX::AINativeFunction pSetBackgroundColor = nullptr;
    KVEX::AINativeFunction pSetSkyBoxFaceMap = nullptr;
    KVEX::AINativeFunction pCreateOcean = nullptr;
    KVEX::AINativeFunction pSetMonochromeFilter = nullptr;
    KVEX::AINativeFunction pSetColorGradingIntensity = nullptr;
    KVEX::AINativeFunction pSetColorGradingFadeTime = nullptr;
    KVEX::AINativeFunction pSetColorGradingTexture = nullptr;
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
    // The step counts as done when it gives one result and that result is true; otherwise Dress
    // stops before making an object.
    if (oTable.pSetObjectTag(3, tag, &ok) != 1 || !ok.GetBooleanValue()) return 0;
    const KVEX::AIVariable model[2] = {scene, arguments[3]};
    KVEX::AIVariable made = {};
    // One result is not enough here: it must also carry the handle tag, so any other kind of value
    // ends Dress. The tag set above is not taken back.
    if (oTable.pCreateRuntimeObject(2, model, &made) != 1 || made.iTag != KVEX::AIVariable::kTagHandle) return 0;
    const KVEX::AIVariable colour[4] = {scene, arguments[4], arguments[5], arguments[6]};
    KVEX::AIVariable none[1];
    oTable.pSetBackgroundColor(4, colour, none);
    // Faces are numbered 0 to 5, and the index goes over as a float because SetNumberValue takes
    // one.
    for (int face = 0; face < 6; ++face) {
        const KVEX::AIVariable empty[3] = {scene, Number(static_cast<float>(face)), Text("")};
        oTable.pSetSkyBoxFaceMap(3, empty, none);
    }
    // Written last, so a failed step leaves the caller's results as they were.
    results[0] = made;
    return 1;
}

int Sea(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 3) return 0;
    const KVEX::AIVariable& scene = arguments[0];
    const KVEX::AIVariable ocean[4] = {scene, Number(32.0f), Number(1.0f), Number(20.0f)};
    KVEX::AIVariable made = {};
    // Checks the count of results, not their value: whatever createOcean answers is kept and
    // returned after the effects are set.
    if (oTable.pCreateOcean(4, ocean, &made) != 1) return 0;
    KVEX::AIVariable none[1];
    const KVEX::AIVariable grey[5] = {scene, Number(1.0f), Number(1.0f), Number(1.0f), Number(1.0f)};
    oTable.pSetMonochromeFilter(5, grey, none);
    const KVEX::AIVariable intensity[2] = {scene, Number(1.0f)};
    oTable.pSetColorGradingIntensity(2, intensity, none);
    // Takes arguments[2] before arguments[1], so the fade time is in place when the colour table
    // is set.
    const KVEX::AIVariable fade[2] = {scene, arguments[2]};
    oTable.pSetColorGradingFadeTime(2, fade, none);
    const KVEX::AIVariable table[2] = {scene, arguments[1]};
    oTable.pSetColorGradingTexture(2, table, none);
    results[0] = made;
    return 1;
}

const KVEX::AIFunction kFunctions[] = {{"dress", Dress}, {"sea", Sea}};

// The count follows the array, 2 entries now, so a function added to kFunctions is handed out with
// no other change.
NativeScenePlugin oPlugin = {kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0])};

}  // namespace

// extern "C" keeps the plain name GetPlugin in the symbol table, and default visibility exports it
// even if the build hides symbols.
extern "C" __attribute__((visibility("default"))) NativeScenePlugin* GetPlugin() { return &oPlugin; }
