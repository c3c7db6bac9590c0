// The host's requests carried into the running game between frames: Lua commands and HUD calls run
// as actions of the current user's HUD, the host's event buffers handed to the message manager,
// the event hooks' tables, and the local users' captured voice sent to the users who hear it.
#include "ClientCore/Engine/GameManager.h"

#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {
// A Lua command with more arguments than an action has call slots is dropped.
const s16 kMaxLuaArguments = static_cast<s16>(GameManager::kMaxCallArguments);

// One text as a call argument: "" (empty), a boolean, a number, else the text. With quotes
// honoured, a text opening with '"' is a string without its first and last characters.
void AddCallArgument(HUDAction& action, const String& text, bool quotes) {
    const u32 length = text.GetCharCount();
    if (quotes && length > 0 && text.GetText()[0] == '"') {
        const String inner = length > 1 ? text.Mid(1, length - 2) : String();
        action.AddCallArgument(inner.GetText());
        return;
    }
    bool boolean = false;
    float number = 0.0f;
    if (length == 0) {
        action.AddCallArgument("");
    } else if (text.IsBoolean(&boolean)) {
        action.AddCallArgument(boolean);
    } else if (text.IsFloat(&number)) {
        action.AddCallArgument(number);
    } else {
        action.AddCallArgument(text.GetText());
    }
}

// A Lua command's pieces, split at commas up to its count; the log text gets "(pieces)".
void FillLuaArguments(const GameManager::LuaCommand& command, HUDAction& action, String& log) {
    if (command.iArgumentCount <= 0) return;
    log += "(";
    String rest = command.sArguments;
    for (s16 i = 0; i < command.iArgumentCount; ++i) {
        const u32 comma = rest.FindFirst(",");
        if (comma == kInvalidIndex) {
            AddCallArgument(action, rest, false);
            log += rest;
            break;
        }
        const String piece = rest.Left(comma);
        AddCallArgument(action, piece, false);
        log += piece;
        rest = rest.Mid(comma + 1, rest.GetCharCount());
        log += ", ";
    }
    log += ")";
}

// A HUD call's kept texts; the log text gets " : " and the texts separated by ", ".
void FillHUDArguments(const GameManager::HUDCall& call, HUDAction& action, String& log) {
    for (u32 i = 0; i < GameManager::kMaxCallArguments && i < call.iArgumentCount; ++i) {
        AddCallArgument(action, call.aArguments[i], true);
        log += i == 0 ? " : " : ", ";
        log += call.aArguments[i];
    }
}
}  // namespace

bool GameManager::AddLuaCommand(const String& actionName, s16 argumentCount, const String& argumentText) {
    if (actionName.IsEmpty()) return false;
    LuaCommand command;
    command.sAction = actionName;
    command.iArgumentCount = argumentCount;
    command.sArguments = argumentText;
    return aLuaCommands.Add(command) != kInvalidIndex;
}

bool GameManager::CallHUDAction(const char* actionName, u16 argumentCount, const char** arguments) {
    if (!actionName || !*actionName) return false;
    HUDCall call;
    call.sAction = actionName;
    call.iArgumentCount = argumentCount;
    for (u32 i = 0; arguments && i < argumentCount && i < kMaxCallArguments; ++i) call.aArguments[i] = arguments[i];
    return aHUDCalls.Add(call) != kInvalidIndex;
}

String GameManager::MakeHookKey(const char* modelName, const char* handlerName) {
    String key(modelName ? modelName : "");
    key += handlerName ? handlerName : "";
    return key;
}

bool GameManager::InstallCurrentUserEventHook(const char* modelName, const char* handlerName, EventHook hook,
                                              void* userData) {
    const String key = MakeHookKey(modelName, handlerName);
    u32 index;
    if (hHookFunctions.SearchIndex(key, index)) return false;
    if (!hHookFunctions.Add(key, hook)) return false;
    hHookData.Remove(key);
    if (hHookData.Add(key, userData)) return true;
    hHookFunctions.Remove(key);
    return false;
}

void GameManager::RemoveCurrentUserEventHook(const char* modelName, const char* handlerName) {
    const String key = MakeHookKey(modelName, handlerName);
    hHookFunctions.Remove(key);
    hHookData.Remove(key);
}

void GameManager::DestroyQueues() {
    aLuaCommands.RemoveAll(true, true);
    aHUDCalls.RemoveAll(true, true);
}

bool GameManager::ProcessExternalAIMessage() {
    if (!pGame) return false;
    MessageManager* messages = pGame->GetMessageManager();
    CommandBuffer* ready = bEventBufferB && oEventBufferA.GetSize() > 0 ? &oEventBufferA : nullptr;
    if (!ready && oEventBufferB.GetSize() > 0) ready = &oEventBufferB;
    if (ready) {
        if (messages) messages->SendAIMessageBuffer(ready);
        ready->SetDataSize(0);
        ready->SetReadOffset(0);
    }
    bEventBufferB = !bEventBufferB;
    return true;
}

// The current user's tree holds the action: kQueueStepCall. A running one waits; a missing one is
// dropped; without a user or tree the head goes with an empty log text.
GameManager::QueueStep GameManager::FindQueuedAction(const String& name, HUDAction*& action) const {
    const GamePlayer* user = pGame->GetPlayer(pGame->GetDefaultPlayerID());
    HUDTree* tree = user ? user->GetHUDTree() : nullptr;
    if (!tree) return kQueueStepNoTree;
    action = tree->GetAction(name.GetText());
    if (!action) {
        Log::WarningF(Log::kCategoryNone, "No Action found named %s", name.GetText());
        return kQueueStepDrop;
    }
    if (action->IsRunning()) {
        Log::WarningF(Log::kCategoryNone, "Action %s already running", name.GetText());
        return kQueueStepWait;
    }
    return kQueueStepCall;
}

namespace {
// The loop both queues share: the head is called and removed until the queue is empty or an
// action still running holds it.
template <typename Record, typename Find, typename Fill>
void RunQueue(Array<Record, 0>& queue, Find find, Fill fill) {
    while (!queue.IsEmpty()) {
        const Record& head = queue[0];
        if (head.sAction.IsEmpty()) {
            queue.RemoveAt(0);
            continue;
        }
        String log;
        HUDAction* action = nullptr;
        const GameManager::QueueStep step = find(head, action);
        if (step == GameManager::kQueueStepDrop) {
            queue.RemoveAt(0);
            continue;
        }
        if (step == GameManager::kQueueStepWait) return;
        if (step == GameManager::kQueueStepCall) {
            action->EmptyCallArguments();
            log = head.sAction;
            fill(head, *action, log);
            action->GetTree()->CallAction(action);
        }
        Log::MessageF(Log::kCategoryNone, "Lua call : %s ", log.GetText());
        queue.RemoveAt(0);
    }
}
}  // namespace

bool GameManager::ProcessLuaCommand() {
    if (!pGame) return false;
    RunQueue(
        aLuaCommands,
        [this](const LuaCommand& command, HUDAction*& action) {
            if (command.iArgumentCount > kMaxLuaArguments) {
                Log::Warning(Log::kCategoryNone, "too much LUA arguments (max = 4)");
                return kQueueStepDrop;
            }
            return FindQueuedAction(command.sAction, action);
        },
        FillLuaArguments);
    return true;
}

bool GameManager::ProcessHUDCall() {
    if (!pGame) return false;
    RunQueue(
        aHUDCalls, [this](const HUDCall& call, HUDAction*& action) { return FindQueuedAction(call.sAction, action); },
        FillHUDArguments);
    return true;
}

void GameManager::ProcessAudioStream() {
    if (!pGame) return;
    QMBINConnectionManager* connections = GetConnections();
    for (u32 i = 0; i < pGame->GetPlayerCount(); ++i) {
        GamePlayer* user = pGame->GetPlayerAt(i);
        if (!user->IsLocal()) continue;
        u8 channels = 0;
        u16 frequency = 0;
        oAudioStream.SetDataSize(0);
        if (!user->FlushSoundDiffusionCaptureStream(oAudioStream, channels, frequency)) continue;
        if (!user->GetSoundDiffusionList().IsEmpty() && connections)
            SendAudioStream(user, connections, (static_cast<u32>(channels) << 16) | frequency);
        oAudioStream.SetDataSize(0);
    }
}

// The list's users get the frame from a host; a client sends it once, to its own connection.
void GameManager::SendAudioStream(GamePlayer* user, QMBINConnectionManager* connections, u32 format) {
    const u32 id = user->GetID();
    if (user->GetFlags() & GamePlayer::kFlagSoundDiffusionListChanged) {
        if (QMBINRequest* c = connections->GetBufferRequestForUser(id)) {
            c->SendSystemMessage(MessageBuilder::kServerCommandSoundDiffusionList, id, 0, false);
            user->ClearSoundDiffusionListChanged();
        }
    }
    connections->BuildAudioStream(&oAudioStream, id, 0, format, &oAudioStream);
    const auto route = [connections](u32 listener) {
        QMBINRequest* c = connections->GetStreamRequestForUser(listener);
        return c ? c : connections->GetBufferRequestForUser(listener);
    };
    if (!connections->IsHostMode()) {
        if (QMBINRequest* c = route(id)) c->SendStream(oAudioStream.GetSize(), oAudioStream.GetData());
        return;
    }
    for (const u32 listener : user->GetSoundDiffusionList())
        if (QMBINRequest* c = route(listener)) c->SendStream(oAudioStream.GetSize(), oAudioStream.GetData());
}

}  // namespace ClientCore
}  // namespace Velmora
