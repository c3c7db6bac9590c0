// A native plug-in for the sound binding tests (built by tests/CMakeLists.txt, not linked to the
// engine): its own engine API table, filled through the program's exported registration entry, and
// functions that play, stop and watch an object's sound by the engine's published identifiers.
#include "tests/data/plugins/NativeSoundPlugin.h"

#include "EngineCore/KVEX/KVEXAIEngineAPI.h"
#include "KVEX/KVEXAIEngineAPIIdentifiers.h"
#include "tests/data/plugins/NativePluginSupport.h"

namespace {

namespace Id = KVEX::AIEngineAPIIdentifier;

// Plays, stops and watches a sound of an object through four engine functions kept in a static
// table. The three packaged functions call FillOnce first, so the table is registered by whichever
// runs first, and the pointers are not used unless all four are set. Ring and Hush act and give no
// results; Listen changes nothing itself and reports two values.
class Table : public KVEX::AIEngineAPI {
public:
    void RegisterCallback(unsigned int identifier, KVEX::AINativeFunction function) override {
        if (identifier == Id::sound_play) pPlay = function;
        if (identifier == Id::sound_stop) pStop = function;
        if (identifier == Id::sound_isPlaying) pIsPlaying = function;
        if (identifier == Id::sound_getPlaybackProgress) pGetPlaybackProgress = function;
    }
    bool IsComplete() const { return pPlay && pStop && pIsPlaying && pGetPlaybackProgress; }
    KVEX::AINativeFunction pPlay = nullptr;
    KVEX::AINativeFunction pStop = nullptr;
    KVEX::AINativeFunction pIsPlaying = nullptr;
    KVEX::AINativeFunction pGetPlaybackProgress = nullptr;
    bool bFilled = false;
};
Table oTable;

using NativePluginSupport::Number;

int Ring(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable*) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 3) return 0;
    KVEX::AIVariable once = {};
    once.SetBooleanValue(false);
    // The script's object, index and volume come first; false as the fourth value plays the sound
    // once, and 1 is the priority.
    const KVEX::AIVariable play[5] = {arguments[0], arguments[1], arguments[2], once, Number(1.0f)};
    KVEX::AIVariable none[1];
    oTable.pPlay(5, play, none);
    return 0;
}

int Hush(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable*) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 2) return 0;
    KVEX::AIVariable none[1];
    // Passes 2 rather than count, so further arguments from the script do not reach the engine.
    oTable.pStop(2, arguments, none);
    return 0;
}

int Listen(int count, const KVEX::AIVariable* arguments, KVEX::AIVariable* results) {
    if (!NativePluginSupport::FillOnce(oTable) || count < 2) return 0;
    if (oTable.pIsPlaying(2, arguments, &results[0]) != 1) return 0;
    // Answers both values or none: if the progress is not given, the count is 0 even though
    // results[0] is already written.
    return oTable.pGetPlaybackProgress(2, arguments, &results[1]) == 1 ? 2 : 0;
}

const KVEX::AIFunction kFunctions[] = {{"ring", Ring}, {"hush", Hush}, {"listen", Listen}};

NativeSoundPlugin oPlugin = {kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0])};

}  // namespace

extern "C" __attribute__((visibility("default"))) NativeSoundPlugin* GetPlugin() { return &oPlugin; }
