// The "user" package's operations on one user: identity, sound source, AI models, display, scene
// and environment.
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPIUser.h"

#include <cstring>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIEnvironment.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIUsers.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

namespace {
using U = AIScriptAPIUser;
using E = AIScriptAPIEnvironment;

// SetEnvironmentVariable hands this text to E::SetVariable, for values that are neither boolean,
// number nor string.
const char kInvalidTypeWarning[] = "user.setEnvironmentVariable : invalid variable type.";

// The scene under the user's scene key in its game's table; null for key 0 or no such scene.
Scene* KeyedScene(const GamePlayer* user) {
    // A null user becomes a null game, so the next test covers both. Locality is not checked here:
    // GetSceneName relies on that to answer for distant users, while GetScene adds the check
    // itself.
    Game* game = user ? user->GetGame() : nullptr;
    if (!game || user->GetSceneID() == 0) return nullptr;
    const Game::SceneRef* reference = game->GetReferencedScene(user->GetSceneID());
    return reference ? reference->pScene : nullptr;
}

// The position of the local user's first instance whose model's full resource name is model, byte
// for byte; kInvalidIndex for none.
u32 FindAIInstanceByFullName(GamePlayer* user, StringView model) {
    // A refused user leaves the controller null, which ends the loop before its first pass. A
    // result other than kInvalidIndex therefore proves that the user is local and has a
    // controller, and RemoveAIModel and EnableAIModel use both without testing again.
    const AIController* controller = U::Local(user) ? user->GetAIController() : nullptr;
    for (u32 i = 0; controller && i < controller->GetAIInstanceCount(); ++i) {
        const AIInstance* instance = controller->GetAIInstanceAt(i);
        const AIModel* owner = instance ? instance->GetModel() : nullptr;
        // Instances without a model are passed over but still counted in i, so the position
        // returned fits GetAIInstanceAt.
        if (!owner) continue;
        const String& name = owner->GetName();
        // Comparing the lengths first keeps memcmp inside both texts and stops a prefix from
        // matching: "Guard" (5) is not "Guard2" (6). The match is case-sensitive.
        if (name.GetCharCount() == model.GetCharCount() &&
            std::memcmp(name.GetText(), model.GetText(), model.GetCharCount()) == 0)
            return i;
    }
    return kInvalidIndex;
}

// The kind is set even when the object is null, so a caller has to look at pObject to tell an
// empty answer.
AIScriptAPIHandleResult HandleResult(u32 kind, void* object) {
    AIScriptAPIHandleResult result;
    result.iKind = kind;
    result.pObject = object;
    return result;
}

// -2.5 becomes 0 and 3 stays 3. NaN compares false and is returned unchanged.
float ClampedToZero(float value) { return value < 0.0f ? 0.0f : value; }
}  // namespace

// Returns the user itself rather than a flag, so that one call can serve both as the test and as
// the pointer to work on. The operations limited to local users all pass through it.
GamePlayer* U::Local(GamePlayer* user) { return user && user->IsLocal() ? user : nullptr; }

String U::GetSceneName(GamePlayer* user) {
    // The name comes from the scene key lookup, not from the user's GetScene, which is what
    // SetScene answers with.
    const Scene* scene = KeyedScene(user);
    return scene ? scene->GetName() : String();
}

bool U::IsLocal(GamePlayer* user) { return Local(user) != nullptr; }

u32 U::GetID(GamePlayer* user) { return user ? user->GetID() : 0; }

void U::SetEnvironmentSystemUserID(GamePlayer* user, float id) {
    if (GamePlayer* local = Local(user)) local->SetEnvironmentSystemUserID(id);
}

float U::GetEnvironmentSystemUserID(GamePlayer* user) {
    const GamePlayer* local = Local(user);
    return local ? local->GetEnvironmentSystemUserID() : 0.0f;
}

void U::SetSoundSourceObject(GamePlayer* user, Object* object) {
    if (user) user->SetSoundSourceObject(object);
}

Object* U::GetSoundSourceObject(GamePlayer* user) { return user ? user->GetSoundSourceObject() : nullptr; }

void U::SetSoundSourceRolloffFactor(GamePlayer* user, float factor) {
    // Clamped before it is stored, so a negative factor never reaches the user.
    if (user) user->SetSoundSourceRolloffFactor(ClampedToZero(factor));
}

float U::GetSoundSourceRolloffFactor(GamePlayer* user) { return user ? user->GetSoundSourceRolloffFactor() : 0.0f; }

void U::SetSoundSourceReferenceDistance(GamePlayer* user, float distance) {
    if (user) user->SetSoundSourceReferenceDistance(ClampedToZero(distance));
}

float U::GetSoundSourceReferenceDistance(GamePlayer* user) {
    return user ? user->GetSoundSourceReferenceDistance() : 0.0f;
}

u32 U::GetAIModelCount(GamePlayer* user) {
    // The count is 0 for a null user, a distant one and one without a controller alike.
    // GetAIModelNameAt depends on this.
    const AIController* controller = Local(user) ? user->GetAIController() : nullptr;
    return controller ? controller->GetAIInstanceCount() : 0;
}

String U::GetAIModelNameAt(GamePlayer* user, u32 index) {
    // This also refuses a bad user: its count is 0, so every index is too large. Past this line
    // the user is local and has a controller, which is why the next line tests neither.
    if (index >= GetAIModelCount(user)) return String();
    const AIModel* model = user->GetAIController()->GetAIInstanceAt(index)->GetModel();
    return model ? model->GetName() : String();
}

bool U::HasAIModel(GamePlayer* user, StringView model) {
    // The lookup takes the user by reference, so Local must come first to keep a null pointer from
    // being dereferenced.
    return Local(user) && AIScriptAPIUsers::FindAIInstance(*user, model);
}

bool U::HasAIEventHandler(GamePlayer* user, StringView model, StringView handler) {
    const AIInstance* instance = Local(user) ? AIScriptAPIUsers::FindAIInstance(*user, model) : nullptr;
    u32 index = 0;
    // SearchText requires somewhere to write the position it finds; only its yes or no is used.
    return instance && instance->GetModel()->GetHandlers().SearchText(handler.GetText(), index);
}

AIVariable* U::FindAIVariable(GamePlayer* user, StringView model, StringView variable) {
    return Local(user) ? AIScriptAPIUsers::FindAIVariable(*user, model, variable) : nullptr;
}

const char* U::GetAIState(GamePlayer* user, StringView model) {
    return Local(user) ? AIScriptAPIUsers::GetAIState(*user, model) : nullptr;
}

bool U::AddAIModel(GamePlayer* user, StringView model) {
    // The controller is checked before the resource is fetched, so this early return has no
    // resource to release.
    AIController* controller = Local(user) ? user->GetAIController() : nullptr;
    if (!controller) return false;
    // Asking for kTypeAIModel is what justifies the static_cast to AIModel below.
    Resource* resource = AIScriptAPIGetResource(Resource::kTypeAIModel, model);
    if (!resource) return false;
    // An instance of the model already there stays the only one.
    controller->AddAIInstance(static_cast<AIModel*>(resource));
    // Gives back the reference obtained with the resource, once the controller has been handed the
    // model. It runs whether or not a new instance was added, and the result is true in both
    // cases.
    resource->Release();
    return true;
}

void U::RemoveAIModel(GamePlayer* user, StringView model) {
    // The full resource name is needed here. A short name that HasAIModel accepts finds nothing if
    // the model lies in a folder, and the call then does nothing.
    const u32 index = FindAIInstanceByFullName(user, model);
    if (index == kInvalidIndex) return;
    AIController* controller = user->GetAIController();
    const AIInstance* instance = controller->GetAIInstanceAt(index);
    // A model cannot take itself away while one of its handlers runs.
    if (instance == AIInstance::GetRunningInstance() || AIInstance::IsInstanceRunning(instance)) return;
    // Removal goes by position, so nothing between the search and this line may add or remove
    // instances.
    controller->RemoveAIInstanceAt(index);
}

void U::EnableAIModel(GamePlayer* user, StringView model, bool enable) {
    const u32 index = FindAIInstanceByFullName(user, model);
    if (index != kInvalidIndex) user->GetAIController()->GetAIInstanceAt(index)->Enable(enable);
}

void U::SetDisplay(GamePlayer* user, u32 display) {
    // The cast keeps the low 8 bits: 257 is stored as display 1.
    if (Local(user)) user->SetDisplay(static_cast<u8>(display));
}

bool U::SetViewport(GamePlayer* user, float left, float bottom, float width, float height) {
    // Written so that NaN fails too.
    if (!Local(user) || !(width >= 0.0f && height >= 0.0f)) return false;
    const GamePlayer::Viewport viewport = {left, bottom, width, height};
    user->SetViewport(&viewport);
    return true;
}

void U::GetViewport(GamePlayer* user, float viewport[4]) {
    const GamePlayer::Viewport zero = {0.0f, 0.0f, 0.0f, 0.0f};
    // The zero viewport is a named local because view refers to it until the last of the four
    // reads.
    const GamePlayer::Viewport& view = Local(user) ? user->GetViewport() : zero;
    viewport[0] = view.fLeft;
    // The member named fTop is handed out as the bottom edge, second in the left, bottom, width,
    // height order that SetViewport takes.
    viewport[1] = view.fTop;
    viewport[2] = view.fWidth;
    viewport[3] = view.fHeight;
}

void U::SetClearMode(GamePlayer* user, u32 mode) {
    if (Local(user)) user->SetClearMode(static_cast<u8>(mode));
}

u32 U::GetClearMode(GamePlayer* user) { return Local(user) ? user->GetClearMode() : 0; }

void U::EnableRendering(GamePlayer* user, bool enable) {
    if (Local(user)) user->SetRenderingEnabled(enable);
}

bool U::IsRenderingEnabled(GamePlayer* user) { return Local(user) && user->IsRenderingEnabled(); }

void U::SetRenderPriority(GamePlayer* user, u32 priority) {
    if (Local(user)) user->SetRenderPriority(static_cast<u8>(priority));
}

u32 U::GetRenderPriority(GamePlayer* user) { return Local(user) ? user->GetRenderPriority() : 0; }

AIScriptAPIHandleResult U::GetActiveCamera(GamePlayer* user) {
    Object* camera = Local(user) ? user->GetActiveCamera() : nullptr;
    // Locality is tested again because a null camera may also mean a refused user, which must not
    // be dereferenced. Without a main camera either, the handle's object stays null.
    if (!camera && Local(user)) camera = user->GetMainCamera();
    return HandleResult(AIStack::kHandleObject, camera);
}

bool U::SetActiveCamera(GamePlayer* user, Object* camera) {
    // The type is tested as a bit mask, so an object carrying other type bits as well still
    // passes. Null is refused, so this call cannot clear the active camera.
    if (!Local(user) || !camera || !(camera->GetType() & Object::kTypeCamera)) return false;
    user->SetActiveCamera(camera);
    return true;
}

AIScriptAPIHandleResult U::GetMainCamera(GamePlayer* user) {
    return HandleResult(AIStack::kHandleObject, Local(user) ? user->GetMainCamera() : nullptr);
}

AIScriptAPIHandleResult U::GetMainObject(GamePlayer* user) {
    return HandleResult(AIStack::kHandleObject, Local(user) ? user->GetMainObject() : nullptr);
}

AIScriptAPIHandleResult U::GetScene(GamePlayer* user) {
    // KeyedScene would answer for a distant user too; the Local test is what limits this getter,
    // unlike GetSceneName.
    return HandleResult(AIStack::kHandleScene, Local(user) ? KeyedScene(user) : nullptr);
}

AIScriptAPIHandleResult U::SetScene(GamePlayer* user, StringView name, const StringView* terrainURL) {
    // The outcome of the move is not looked at. The handle below is read afterwards, so it shows
    // the scene the user is really in, whether or not the move took place.
    if (Local(user)) AIScriptAPIUsers::SetScene(*user, name, AIScriptAPIUsers::kLogUserID, terrainURL);
    return HandleResult(AIStack::kHandleScene, user ? user->GetScene() : nullptr);
}

bool U::StartScenePreloading(GamePlayer* user, StringView name, const AIVariable::Table* models, u8 maxFilesPerFrame) {
    return Local(user) &&
           AIScriptAPIUsers::StartScenePreloading(*user, name, models, maxFilesPerFrame, AIScriptAPIUsers::kLogUserID);
}

float U::GetScenePreloadingStatus(GamePlayer* user) { return Local(user) ? user->GetScenePreloadingStatus() : -1.0f; }

bool U::ClearEnvironment(GamePlayer* user) {
    // A refused user is passed on as null, and the result says only whether the user was accepted,
    // not whether there was anything to clear.
    E::ClearVariables(Local(user));
    return Local(user) != nullptr;
}

bool U::SaveEnvironment(GamePlayer* user, bool failIfExists) {
    return Local(user) && user->SaveEnvironment(failIfExists);
}

bool U::LoadEnvironment(GamePlayer* user, StringView name) {
    return Local(user) && user->LoadEnvironment(E::MakeName(name));
}

bool U::DeleteEnvironment(GamePlayer* user, StringView name) {
    return Local(user) && user->DeleteEnvironment(E::MakeName(name));
}

u32 U::GetEnvironmentStatus(GamePlayer* user) {
    return Local(user) ? user->GetEnvironment().iStatus : AIScriptAPIEnvironment::kStatusNone;
}

float U::GetEnvironmentSaveResult(GamePlayer* user) {
    // A refused user also reads 0, so the number alone does not tell a refusal from a stored 0.
    // The load and delete results work the same way.
    return Local(user) ? static_cast<float>(user->GetEnvironment().iSaveResult) : 0.0f;
}

float U::GetEnvironmentLoadResult(GamePlayer* user) {
    return Local(user) ? static_cast<float>(user->GetEnvironment().iLoadResult) : 0.0f;
}

float U::GetEnvironmentDeleteResult(GamePlayer* user) {
    return Local(user) ? static_cast<float>(user->GetEnvironment().iDeleteResult) : 0.0f;
}

bool U::SetEnvironmentName(GamePlayer* user, StringView name) {
    // The user's own answer is returned because it may refuse the name; the title and description
    // setters answer true for any local user.
    return Local(user) && user->SetEnvironmentName(E::MakeName(name));
}

String U::GetEnvironmentName(GamePlayer* user) { return Local(user) ? user->GetEnvironment().sName : String(); }

bool U::SetEnvironmentTitle(GamePlayer* user, StringView title) {
    if (!Local(user)) return false;
    user->SetEnvironmentTitle(E::MakeName(title));
    return true;
}

String U::GetEnvironmentTitle(GamePlayer* user) { return Local(user) ? user->GetEnvironment().sTitle : String(); }

bool U::SetEnvironmentDescription(GamePlayer* user, StringView description) {
    if (!Local(user)) return false;
    user->SetEnvironmentDescription(E::MakeName(description));
    return true;
}

String U::GetEnvironmentDescription(GamePlayer* user) {
    return Local(user) ? user->GetEnvironment().sDescription : String();
}

u32 U::GetEnvironmentVariableCount(GamePlayer* user) { return E::GetVariableCount(Local(user)); }

String U::GetEnvironmentVariableNameAt(GamePlayer* user, u32 index) { return E::GetVariableNameAt(Local(user), index); }

bool U::SetEnvironmentVariable(GamePlayer* user, StringView name, const AIScriptValue& value) {
    if (!Local(user)) return false;
    // Called for every kind of value, so that an unsupported one still gets its warning.
    E::SetVariable(user, name, value, kInvalidTypeWarning);
    // The variable is looked up again to confirm that it exists, under the name as MakeName gives
    // it.
    const AIVariable* variable = user->GetEnvironmentVariable(E::MakeName(name));
    // Finding the variable is not enough. If "score" holds 5 and a table is then offered, the
    // lookup still finds the old variable, and only this test of the kind makes the result false.
    const bool stored = value.eKind == AIScriptValue::kBoolean || value.eKind == AIScriptValue::kNumber ||
                        value.eKind == AIScriptValue::kString;
    return variable && stored;
}

const AIVariable* U::GetEnvironmentVariable(GamePlayer* user, StringView name) {
    return E::GetVariable(Local(user), name);
}

bool U::UnsetEnvironmentVariable(GamePlayer* user, StringView name) {
    E::UnsetVariable(Local(user), name);
    // True for any local user, even when no variable had that name.
    return Local(user) != nullptr;
}

bool U::SaveEnvironmentVariable(GamePlayer* user, StringView name) {
    return Local(user) && user->SaveEnvironmentVariable(E::MakeName(name));
}

bool U::LoadEnvironmentVariable(GamePlayer* user, StringView name) {
    return Local(user) && user->LoadEnvironmentVariable(E::MakeName(name));
}

u32 U::GetEnvironmentVariableStatus(GamePlayer* user, StringView name) {
    // A refused user goes in as null, which leaves the default status to the environment helper.
    return E::GetVariableStatus(Local(user), name);
}

}  // namespace EngineCore
}  // namespace Velmora
