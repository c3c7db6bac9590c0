// GamePlayer: the environment's variables, and its save, load and delete through the host's
// callbacks, which may leave the persistent storage working in the background.
#include <cstring>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The storage's last result, or fallback when it reports none.
s32 PoolResultOr(s32 fallback) {
    // Zero is read as no report, so it can't be told from an operation that stored 0. With
    // fallback -1, a result of 0 gives -1 and a result of 5 stays 5.
    const s32 result = static_cast<s32>(FileUtils::GetPersistentPoolLastOperationResult());
    return result != 0 ? result : fallback;
}

// One path segment: with no separator allowed, only ".." itself leaves the folder.
bool IsPlainName(const String& name) {
    const char* text = name.GetText();
    const u32 count = name.GetCharCount();
    // The length test refuses a name with a zero byte inside: five characters with a zero in third
    // place give strlen 2 against a count of 5, and code reading it as C text would see a shorter
    // name.
    if (count == 0 || std::strlen(text) != count || std::strcmp(text, "..") == 0) return false;
    for (u32 i = 0; i < count; ++i) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed,
        // and the control character test would refuse non-ASCII names.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

// The caller passes its own verdict in, so environment and variable names can follow different
// rules and share one log message.
bool CheckName(bool valid, const String& name, const char* what) {
    if (valid) return true;
    Log::WarningF(Log::kCategoryGame, "Refusing %s name '%s': not a plain file name", what, name.GetText());
    return false;
}
}  // namespace

bool GamePlayer::IsValidEnvironmentName(const String& name) {
    // The name of a file in the saves folder, which is not hidden either.
    return IsPlainName(name) && name.GetText()[0] != '.';
}

bool GamePlayer::SetEnvironmentName(const String& name) {
    // A refused name leaves the current one in place, and the false result stops a load or delete
    // before its callback runs.
    if (!CheckName(IsValidEnvironmentName(name), name, "environment")) return false;
    oEnvironment.sName = name;
    return true;
}

AIVariable* GamePlayer::GetEnvironmentVariable(const String& name) {
    u32 index;
    // The pointer leads to the table's own entry, so writing through it changes the variable, and
    // it must not be kept once that entry is removed.
    return oEnvironment.hVariables.SearchIndex(name, index) ? &oEnvironment.hVariables.GetValueAt(index) : nullptr;
}

AIVariable* GamePlayer::AddEnvironmentVariable(const String& name) {
    // An existing variable keeps its value; only a missing name gets an empty entry, which is then
    // searched for again to obtain its address.
    if (AIVariable* variable = GetEnvironmentVariable(name)) return variable;
    if (!oEnvironment.hVariables.AddEmpty(name)) return nullptr;
    return GetEnvironmentVariable(name);
}

AIVariable* GamePlayer::SetEnvironmentVariable(const String& name, const AIVariable& value) {
    AIVariable* variable = AddEnvironmentVariable(name);
    // Null here means the table could not take the new name, and the caller gets that null back.
    if (variable) *variable = value;
    return variable;
}

void GamePlayer::RemoveEnvironmentVariable(const String& name) { oEnvironment.hVariables.Remove(name); }

void GamePlayer::RemoveEnvironmentVariableAt(u32 index) {
    if (index < oEnvironment.hVariables.GetCount()) oEnvironment.hVariables.RemoveAt(index);
}

void GamePlayer::RemoveAllEnvironmentVariables() { oEnvironment.hVariables.RemoveAll(true); }

bool GamePlayer::CopyEnvironmentVariables(const Environment::VariableTable& variables) {
    return oEnvironment.hVariables.Copy(variables);
}

// Common path of save, load and delete. The return value tells whether the request was accepted;
// the outcome goes to result, which is 0 while work is pending and is then filled in by
// UpdateEnvironmentStatus.
bool GamePlayer::RunEnvironmentRequest(const HostCallback<Game::PlayerEnvironmentCallback>& callback, u32 pendingStatus,
                                       s32& result, bool successFromPool) {
    // One storage operation at a time: a request made while the pool is busy is turned down before
    // the status or result of the pending one is touched.
    if (!callback || FileUtils::IsPersistentPoolBusy()) return false;
    // Cleared before the callback, or the result of an earlier operation would be taken for this
    // one's.
    FileUtils::ClearPersistentPoolLastOperationResult();
    if (!callback(this, oEnvironment.sName)) {
        result = PoolResultOr(-1);
        oEnvironment.iStatus = kEnvironmentStatusIdle;
        return false;
    }
    // A pool that is busy now was idle before the callback, so the callback started background
    // work.
    if (FileUtils::IsPersistentPoolBusy()) {
        result = 0;
        oEnvironment.iStatus = pendingStatus;
    } else {
        // The work ended inside the callback. A save records 1 whatever the pool reports; a load
        // or delete records the pool's result if it is not 0, so it can return true and still
        // store an error code.
        result = successFromPool ? PoolResultOr(1) : 1;
        oEnvironment.iStatus = kEnvironmentStatusIdle;
    }
    return true;
}

bool GamePlayer::SaveEnvironment(bool) {
    if (!pGame) return false;
    return RunEnvironmentRequest(pGame->GetPlayerEnvironmentSaveCallback(), kEnvironmentStatusSaving,
                                 oEnvironment.iSaveResult, false);
}

bool GamePlayer::LoadEnvironment(const String& name) {
    // The name becomes the current one even if the request is then refused, for instance because
    // the pool is busy.
    if (!SetEnvironmentName(name) || !pGame) return false;
    return RunEnvironmentRequest(pGame->GetPlayerEnvironmentLoadCallback(), kEnvironmentStatusLoading,
                                 oEnvironment.iLoadResult, true);
}

bool GamePlayer::DeleteEnvironment(const String& name) {
    if (!SetEnvironmentName(name) || !pGame) return false;
    return RunEnvironmentRequest(pGame->GetPlayerEnvironmentDeleteCallback(), kEnvironmentStatusDeleting,
                                 oEnvironment.iDeleteResult, true);
}

bool GamePlayer::SaveEnvironmentVariable(const String& name) {
    // Variable names pass the looser rule, so a leading dot is accepted here though an environment
    // name may not have one.
    if (!pGame || !pGame->GetPlayerEnvironmentVariableSaveCallback() || !CheckName(IsPlainName(name), name, "environment variable"))
        return false;
    // The callback's answer is returned as it is; status and result fields play no part for single
    // variables.
    return pGame->GetPlayerEnvironmentVariableSaveCallback()(this, oEnvironment.sName, name);
}

bool GamePlayer::LoadEnvironmentVariable(const String& name) {
    if (!pGame || !pGame->GetPlayerEnvironmentVariableLoadCallback() || !CheckName(IsPlainName(name), name, "environment variable"))
        return false;
    return pGame->GetPlayerEnvironmentVariableLoadCallback()(this, oEnvironment.sName, name);
}

// Has to be called repeatedly while a request is pending, since this is where background work is
// moved on and its result collected.
void GamePlayer::UpdateEnvironmentStatus() {
    s32* result = nullptr;
    switch (oEnvironment.iStatus) {
        case kEnvironmentStatusLoading: result = &oEnvironment.iLoadResult; break;
        case kEnvironmentStatusSaving: result = &oEnvironment.iSaveResult; break;
        case kEnvironmentStatusDeleting: result = &oEnvironment.iDeleteResult; break;
        default: return;
    }
    // A call that finds the pool busy only advances it; the result is picked up by a later call,
    // even if this update completes the work.
    if (FileUtils::IsPersistentPoolBusy()) {
        FileUtils::UpdatePersistentPool();
        return;
    }
    *result = PoolResultOr(-1);
    // Idle again, so later calls leave the stored result alone. A background operation that
    // reported nothing has just been recorded as -1, whereas one finished inside its callback
    // counts as 1.
    oEnvironment.iStatus = kEnvironmentStatusIdle;
}

}  // namespace EngineCore
}  // namespace Velmora
