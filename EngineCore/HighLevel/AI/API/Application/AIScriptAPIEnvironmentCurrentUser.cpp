// The "application" package's operations on the current user's environment and on the
// environment URL of the kernel.
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIApplication.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"

namespace Velmora {
namespace EngineCore {

namespace {
using A = AIScriptAPIApplication;
using E = AIScriptAPIEnvironment;

// Applies the environment operations to the user who is current at the moment of the call; the
// user is looked up anew each time and not kept. Counting, reading, setting and removing variables
// go on to AIScriptAPIEnvironment, which copes with a null user itself. Saving, loading and naming
// go straight to GamePlayer, so the null test is made here. The environment URL is kept by the
// Game instead, and the storage checks go to FileUtils, some with the current environment's name.
const char kInvalidTypeWarning[] = "application.setCurrentUserEnvironmentVariable : invalid variable type.";

// The name the storage checks are given: the current user's environment name, "" without one.
String CurrentEnvironmentName() {
    // Without a user the storage checks that take a name are still made, with the empty name. The
    // script's own name getter reads through here too, so it shows the name those checks use.
    const GamePlayer* user = A::GetCurrentUser();
    return user ? user->GetEnvironment().sName : String();
}
}  // namespace

u32 A::GetCurrentUserEnvironmentVariableCount() { return E::GetVariableCount(GetCurrentUser()); }

String A::GetCurrentUserEnvironmentVariableNameAt(u32 index) {
    return E::GetVariableNameAt(GetCurrentUser(), index);
}

void A::SetCurrentUserEnvironmentVariable(StringView name, const AIScriptValue& value) {
    // SetVariable is shared code, so the warning that names this script function is passed in; it
    // is logged only for a value that is no boolean, number or string.
    E::SetVariable(GetCurrentUser(), name, value, kInvalidTypeWarning);
}

const AIVariable* A::GetCurrentUserEnvironmentVariable(StringView name) {
    return E::GetVariable(GetCurrentUser(), name);
}

void A::UnsetCurrentUserEnvironmentVariable(StringView name) { E::UnsetVariable(GetCurrentUser(), name); }

void A::ClearCurrentUserEnvironment() { E::ClearVariables(GetCurrentUser()); }

bool A::SaveCurrentUserEnvironment() {
    GamePlayer* user = GetCurrentUser();
    // False stands both for no current user and for a save that the user reports as failed; the
    // caller cannot tell them apart.
    return user && user->SaveEnvironment(false);
}

void A::SetCurrentUserEnvironmentName(StringView name) {
    // MakeName keeps all the counted bytes of the argument, the same conversion the variable keys
    // get.
    if (GamePlayer* user = GetCurrentUser()) user->SetEnvironmentName(E::MakeName(name));
}

String A::GetCurrentUserEnvironmentName() { return CurrentEnvironmentName(); }

void A::SetCurrentUserEnvironmentTitle(StringView title) {
    if (GamePlayer* user = GetCurrentUser()) user->SetEnvironmentTitle(E::MakeName(title));
}

void A::SetCurrentUserEnvironmentDescription(StringView description) {
    if (GamePlayer* user = GetCurrentUser()) user->SetEnvironmentDescription(E::MakeName(description));
}

bool A::LoadCurrentUserEnvironment(StringView name) {
    GamePlayer* user = GetCurrentUser();
    // The null test comes first, so without a user nothing is loaded and the answer is false.
    return user && user->LoadEnvironment(E::MakeName(name));
}

u32 A::GetCurrentUserEnvironmentVariableStatus(StringView name) {
    // Without a user, or without that variable, this is kStatusNone, which is 1 and not 0: testing
    // the result for zero does not detect a missing variable.
    return E::GetVariableStatus(GetCurrentUser(), name);
}

void A::SaveCurrentUserEnvironmentVariable(StringView name) {
    // Nothing is returned, so the caller learns neither the outcome nor whether there was a user
    // at all.
    if (GamePlayer* user = GetCurrentUser()) user->SaveEnvironmentVariable(E::MakeName(name));
}

void A::LoadCurrentUserEnvironmentVariable(StringView name) {
    if (GamePlayer* user = GetCurrentUser()) user->LoadEnvironmentVariable(E::MakeName(name));
}

void A::SetCurrentUserEnvironmentURL(StringView url) {
    // This depends on a game and not on a current user, unlike the name, title and description
    // above.
    if (Game* game = GetGame()) game->SetCurrentPlayerEnvironmentURL(E::MakeName(url));
}

String A::GetCurrentUserEnvironmentURL() {
    const Game* game = GetGame();
    return game ? game->GetCurrentPlayerEnvironmentURL() : String();
}

// Neither device call involves the user or the environment's name, so both work without a current
// user.
bool A::CheckCurrentUserEnvironmentLocalStorageDevice() { return FileUtils::CheckPersistentPoolDevice(); }

void A::CloseCurrentUserEnvironmentLocalStorageDevice() { FileUtils::ClosePersistentPoolDevice(); }

bool A::CheckCurrentUserEnvironmentLocalStorageSpace() {
    // The name is read at the time of the call, so the answer concerns the environment that is
    // current now.
    return FileUtils::CheckPersistentPoolStorageSpace(CurrentEnvironmentName());
}

bool A::CheckCurrentUserEnvironmentLocalStorageWriteAccess() {
    // No name is passed: the answer is about the storage as a whole, not about one environment.
    return FileUtils::CheckPersistentPoolStorageWriteAccess();
}

bool A::CheckCurrentUserEnvironmentLocalStorageExistence() {
    return FileUtils::CheckPersistentPoolFileExistence(CurrentEnvironmentName());
}

bool A::CheckCurrentUserEnvironmentLocalStorageValidity() {
    return FileUtils::CheckPersistentPoolFileValidity(CurrentEnvironmentName());
}

}  // namespace EngineCore
}  // namespace Velmora
