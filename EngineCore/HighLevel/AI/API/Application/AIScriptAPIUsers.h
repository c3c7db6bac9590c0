// What scripts do to a user's scene and to the AI models it runs, free of Lua so that the native
// bindings call the same code; shared by every package that acts on a user.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class AIInstance;
class Game;
class GamePlayer;
class Scene;

class AIScriptAPIUsers {
public:
    // Whom the log lines of a scene change and a preload name: the current user, or a user by ID.
    enum LogForm { kLogCurrentUser, kLogUserID };

    // The game's scene of that name: a name holding a '/' is first made one of the game's
    // referenced scenes; then the scene table is searched by the CRC-32 of the name's bytes.
    static Scene* FindScene(Game& game, StringView name);
    // Moves the user to the scene of that name; true at once when it is there already. Otherwise
    // the change is logged and the user's scene queued for unloading; then the user enters the
    // scene when it loads (true), or is left without a scene (false). A scene entered that has a
    // terrain takes terrainURL, when given, as the address the terrain streams its data from.
    static bool SetScene(GamePlayer& user, StringView name, LogForm form = kLogCurrentUser,
                         const StringView* terrainURL = nullptr);
    // Starts preloading the scene of that name with the models named by the strings of models
    // (null: none; equal names once), maxFilesPerFrame files per frame; true when it runs, the
    // user's own scene counting as loaded. Logged when it starts.
    static bool StartScenePreloading(GamePlayer& user, StringView name, const AIVariable::Table* models,
                                     u8 maxFilesPerFrame, LogForm form = kLogCurrentUser);
    // The files a preload reads per frame from a script's number: 1 up to 1, 255 from 255, else
    // the number truncated.
    static u8 FilesPerFrame(float value);
    // The first of the user's AI instances whose model's short name is model, byte for byte;
    // null when its first match is none.
    static AIInstance* FindAIInstance(const GamePlayer& user, StringView model);
    // The variable of that name of the instance of model; null when either is missing.
    static AIVariable* FindAIVariable(const GamePlayer& user, StringView model, StringView variable);
    // The name of the current state of the instance of model; null when it has none.
    static const char* GetAIState(const GamePlayer& user, StringView model);
};

}  // namespace EngineCore
}  // namespace Velmora
