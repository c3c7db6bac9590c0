// A user's scene changes, scene preloading and AI model lookups for the script packages.
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIUsers.h"

#include <cstring>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Changes and preloads a user's scene, and finds the AI instances, variables and states of that
// user by name. Both scene operations resolve the name with FindScene and count the user's present
// scene as success without further work. The AI lookups start at FindAIInstance; the variable and
// state lookups then join the model, which holds the names, to the instance, which holds the
// current values, by index. Nothing is cached between calls.
Scene* AIScriptAPIUsers::FindScene(Game& game, StringView name) {
    // This must come before the lookup, so that a scene named with a path, such as "a/b", can be
    // found in the same call. A name without '/' has to be in the table already.
    if (std::memchr(name.GetText(), '/', name.GetCharCount())) game.AddReferencedScene(String(name.GetText()), 3);
    const Game::SceneRef* scene = game.GetReferencedScene(Crc32::Compute(name.GetCharCount(), name.GetText()));
    // Null covers both a name that is not in the table and an entry that has no scene object.
    return scene ? scene->pScene : nullptr;
}

bool AIScriptAPIUsers::SetScene(GamePlayer& user, StringView name, LogForm form, const StringView* terrainURL) {
    Game* game = user.GetGame();
    if (!game) return false;
    Scene* scene = FindScene(*game, name);
    // Compared before anything is logged or unloaded: unloading first would take away the very
    // scene the user is to stay in.
    if (scene == user.GetScene()) return true;
    if (form == kLogUserID)
        Log::MessageF(Log::kCategoryScripting, "Changing user %d scene to : '%s'", static_cast<int>(user.GetID()),
                      name.GetText());
    else
        Log::MessageF(Log::kCategoryScripting, "Changing current user scene to : '%s'", name.GetText());
    // The previous scene is given up before the new one is tried, so a failed load does not bring
    // the user back to it.
    if (const Scene* previous = user.GetScene()) game->UnloadReferencedScene(previous->GetSceneID());
    // A scene still loaded (left this frame, or shown to another user) is entered as it is.
    if (scene && ((scene->GetFlags() & Scene::kFlagLoaded) || scene->Load(false))) {
        user.SetScene(scene);
        // The terrain belongs to the scene, so this waits until the scene is loaded. Naming the
        // user's present scene returns earlier, and a URL passed with it is not applied.
        if (terrainURL && scene->GetTerrain()) scene->GetTerrain()->SetDatasURL(String(terrainURL->GetText()));
        return true;
    }
    user.SetScene(nullptr);
    return false;
}

bool AIScriptAPIUsers::StartScenePreloading(GamePlayer& user, StringView name, const AIVariable::Table* models,
                                            u8 maxFilesPerFrame, LogForm form) {
    Game* game = user.GetGame();
    Scene* scene = game ? FindScene(*game, name) : nullptr;
    if (!scene) return false;
    // Returns before the models are looked at, so none are preloaded and nothing is logged in this
    // case.
    if (scene == user.GetScene()) return true;
    Array<String, 0> names;
    if (models) {
        for (const AIVariable& element : *models) {
            // Elements of other types are passed over without a warning: "a", 5, "a" gives the
            // single name "a".
            if (element.GetType() == AIVariable::kTypeString) names.AddIfNotPresent(element.GetStringValue());
        }
    }
    if (!user.StartScenePreloading(scene, names, maxFilesPerFrame)) return false;
    Log::MessageF(Log::kCategoryScripting,
                  form == kLogUserID ? "Preloading scene: '%s'" : "Preloading current user scene : '%s'", name.GetText());
    return true;
}

// The range is checked before the cast because converting a float that does not fit a u8 is
// undefined in C++. So 0.5 gives 1, 7.9 gives 7 and 300 gives 255; the result is never 0.
u8 AIScriptAPIUsers::FilesPerFrame(float value) {
    // NaN is not above 1 either.
    if (!(value > 1.0f)) return 1;
    if (value >= 255.0f) return 255;
    return static_cast<u8>(value);
}

AIInstance* AIScriptAPIUsers::FindAIInstance(const GamePlayer& user, StringView model) {
    const AIController* controller = user.GetAIController();
    if (!controller) return nullptr;
    for (u32 i = 0; i < controller->GetAIInstanceCount(); ++i) {
        AIInstance* instance = controller->GetAIInstanceAt(i);
        const AIModel* owner = instance ? instance->GetModel() : nullptr;
        if (!owner) continue;
        const String& shortName = owner->GetLuaName();
        // The lengths are compared first, which keeps memcmp within both texts and stops "Main"
        // from matching "MainMenu". Case counts, and of several instances with an equal name the
        // one at the lowest position wins.
        if (shortName.GetCharCount() == model.GetCharCount() &&
            std::memcmp(shortName.GetText(), model.GetText(), model.GetCharCount()) == 0)
            return instance;
    }
    return nullptr;
}

AIVariable* AIScriptAPIUsers::FindAIVariable(const GamePlayer& user, StringView model, StringView variable) {
    AIInstance* instance = FindAIInstance(user, model);
    u32 index = 0;
    if (!instance || !instance->GetModel()->GetVariables().SearchText(variable.GetText(), index) ||
        index >= instance->GetVariables().GetCount())
        return nullptr;
    // The index comes from the model's table of names and is used in the instance's array of
    // values: a name at 4 in the model is value 4 here. The bound check above covers an instance
    // with fewer values than the model has names. The pointer leads into the instance, so writing
    // through it changes the running AI.
    return &instance->GetVariables()[index];
}

const char* AIScriptAPIUsers::GetAIState(const GamePlayer& user, StringView model) {
    const AIInstance* instance = FindAIInstance(user, model);
    const s32 state = instance ? instance->GetCurrentState() : -1;
    // A missing instance arrives as -1 and is caught by the first test, before the cast could turn
    // a negative state into a large index.
    if (state < 0 || static_cast<u32>(state) >= instance->GetModel()->GetStates().GetCount()) return nullptr;
    return instance->GetModel()->GetStates().GetKeyAt(static_cast<u32>(state)).GetText();
}

}  // namespace EngineCore
}  // namespace Velmora
