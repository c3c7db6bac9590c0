// MessageManager: delivery. The flush walks the main queue, offers each record to the host's
// callback, finds the target instance and calls its handler, changes its state or assigns its
// variable. Arguments are decoded into the flush depth's own slots and name buffer, so that a
// nested flush leaves its caller's arguments alone and delivery allocates nothing of its own.
#include <cstring>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The position of the model variable whose name has size bytes with its NUL (the table's order:
// shorter names first, then bytewise), or kInvalidIndex.
u32 FindVariable(const AIModel* model, const char* name, u32 size) {
    const AIModel::VariableTable& variables = model->GetVariables();
    u32 low = 0;
    u32 high = variables.GetCount();
    while (low < high) {
        const u32 middle = low + (high - low) / 2;
        const String& key = variables.GetKeyAt(middle);
        int sign = key.GetLength() == size ? 0 : (key.GetLength() < size ? -1 : 1);
        if (sign == 0 && size > 1) sign = std::memcmp(key.GetBuffer(), name, size - 1);
        if (sign == 0) return middle;
        if (sign < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return kInvalidIndex;
}

// The AI controller of an object that may hear messages: it has one and is active, or has the flag
// that lets it hear custom events while inactive. An object being destroyed hears nothing.
const AIController* GetObjectController(Game* game, u32 sceneID, u32 objectID) {
    if (!game || objectID == 0) return nullptr;
    const Object* object = game->GetObject(objectID, sceneID);
    if (!object || (object->GetState() & Object::kStateBeingDestroyed)) return nullptr;
    if (!(object->GetFlags() & Object::kFlagHasAIController)) return nullptr;
    if (!(object->GetState() & Object::kStateActive) && !(object->GetFlags() & Object::kFlagCustomEventsWhileInactive))
        return nullptr;
    return object->GetAIController();
}

const AIController* GetPlayerController(Game* game, u32 userID) {
    const GamePlayer* user = game ? game->GetPlayer(userID) : nullptr;
    return user ? user->GetAIController() : nullptr;
}

// The part of a model name after its last '/', and its size with the NUL.
const char* StripFolders(const String& modelName, u32& size) {
    const char* text = modelName.GetText();
    const char* slash = std::strrchr(text, '/');
    if (slash) text = slash + 1;
    size = static_cast<u32>(std::strlen(text)) + 1;
    return text;
}
}  // namespace

AIInstance* MessageManager::FindInstance(const AIController* controller, const char* name, u32 size) {
    if (!controller) return nullptr;
    for (u32 i = 0; i < controller->GetAIInstanceCount(); ++i) {
        AIInstance* instance = controller->GetAIInstanceAt(i);
        const AIModel* model = instance ? instance->GetModel() : nullptr;
        if (!model) continue;
        const String& modelName = model->GetLuaName();
        const u32 length = modelName.IsEmpty() ? 1 : modelName.GetLength();
        if (length == size && std::memcmp(modelName.GetText(), name, size - 1) == 0)
            return instance->IsEnabled() ? instance : nullptr;
    }
    return nullptr;
}

AIInstance* MessageManager::GetObjectAIInstance(Game* game, u32 sceneID, u32 objectID, const String& modelName) {
    u32 size = 0;
    const char* name = StripFolders(modelName, size);
    return FindInstance(GetObjectController(game, sceneID, objectID), name, size);
}

AIInstance* MessageManager::GetPlayerAIInstance(Game* game, u32 userID, const String& modelName) {
    u32 size = 0;
    const char* name = StripFolders(modelName, size);
    return FindInstance(GetPlayerController(game, userID), name, size);
}

bool MessageManager::FlushAIMessages() {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    if (!game) return false;
    if (iFlushDepth + 1 >= static_cast<s16>(kMaxFlushDepth)) {
        Log::WarningF(Log::kCategoryScripting, "Too many recursive events flushing calls (max %d), ignored.",
                      static_cast<int>(kMaxFlushDepth));
        return true;
    }
    ++iFlushDepth;
    const bool wasFlushing = IsFlushing();
    u32 start = wasFlushing ? oMainQueue.GetReadOffset() : 0;
    if (start > oMainQueue.GetSize()) start = oMainQueue.GetSize();
    iFlags |= kFlagFlushing;
    oMainQueue.SetReadOffset(start);
    const u32 initialEnd = oMainQueue.GetSize();
    u32 bounces = 0;
    bool limited = false;
    while (oMainQueue.GetReadOffset() < oMainQueue.GetSize()) {
        // Records past the initial end were sent during this flush.
        if (oMainQueue.GetReadOffset() > initialEnd && ++bounces >= iMaxBounces) {
            limited = true;
            break;
        }
        iInsertionOffset = 0;
        DeliverRecord(game);
    }
    // A handler may have emptied the queue meanwhile (a reset): what is left is cut, never grown.
    if (limited) {
        oMainQueue.RemoveMid(start, oMainQueue.GetReadOffset());
        Log::Warning(Log::kCategoryScripting,
                     "New messages limit per frame reached, delaying some messages to next frame");
    } else if (start < oMainQueue.GetSize()) {
        oMainQueue.SetDataSize(start);
    }
    oMainQueue.SetReadOffset(start < oMainQueue.GetSize() ? start : oMainQueue.GetSize());
    if (!wasFlushing) iFlags = static_cast<u8>(iFlags & ~kFlagFlushing);
    --iFlushDepth;
    // The caller's next insertion goes right after its own record again, inside the queue.
    iInsertionOffset = 0;
    return true;
}

void MessageManager::DeliverRecord(Game* game) {
    const u32 at = oMainQueue.GetReadOffset();
    bool consumed = false;
    if (oFlushCallback) {
        consumed = oFlushCallback(&oMainQueue);
        // A consumed record is stepped over below should the callback not have moved on.
        if (consumed && oMainQueue.GetReadOffset() > at) return;
        oMainQueue.SetReadOffset(at);
    }
    MessageRecord record;
    if (!record.Parse(oMainQueue.GetData() + at, oMainQueue.GetSize() - at)) {
        // Only whole records are ever queued; anything else is stepped over, or ends the walk.
        oMainQueue.SetReadOffset(record.bFramed ? at + record.iSize : oMainQueue.GetSize());
        return;
    }
    oMainQueue.SetReadOffset(at + record.iSize);
    if (consumed) return;

    const u8* data = oMainQueue.GetData() + at;
    const char* model = reinterpret_cast<const char*>(data + record.iModelNameOffset);
    const AIController* controller = nullptr;
    if (MessageRecord::IsObjectType(record.iType))
        controller = GetObjectController(game, MessageRecord::LoadU32(data + 3), MessageRecord::LoadU32(data + 7));
    else if (MessageRecord::IsUserType(record.iType))
        controller = GetPlayerController(game, MessageRecord::LoadU32(data + 3));
    AIInstance* instance = FindInstance(controller, model, record.iModelNameSize);
    if (!instance) return;

    // Everything is taken from the record before a script runs: it may change the queue.
    char* name = aNameBuffers[iFlushDepth];
    std::memcpy(name, data + record.iNameOffset, record.iNameSize);
    const u8* value = data + record.iValuesOffset;
    switch (record.iType) {
        case ObjectEvent:
        case UserEvent: {
            AIVariable* slots = aArgumentSlots[iFlushDepth];
            const u8* end = data + record.iSize;
            const u8 count = static_cast<u8>(record.iArgumentCount - 1);
            for (u32 i = 0; i < count; ++i) {
                DecodeArgument(game, value, slots[i], true);
                value += MessageRecord::GetArgumentSize(value, static_cast<u32>(end - value));
            }
            instance->CallHandler(name, count, slots);
            break;
        }
        case ObjectStateChange:
        case UserStateChange:
            instance->CallState(name);
            break;
        default: {
            const u32 index = FindVariable(instance->GetModel(), name, record.iNameSize);
            if (index < instance->GetVariables().GetCount())
                DecodeArgument(game, value, instance->GetVariables()[index], false);
            break;
        }
    }
}

void MessageManager::DecodeArgument(Game* game, const u8* data, AIVariable& value, bool nilClears) const {
    const u8* payload = data + 1;
    float number = 0.0f;
    if (MessageRecord::LoadNumber(data, number)) {
        value.SetNumberValue(number);
        return;
    }
    switch (data[0]) {
        case MessageRecord::kKindNil:
            if (nilClears) value.SetType(AIVariable::kTypeNil);
            break;
        case MessageRecord::kKindBoolean:
            value.SetBooleanValue(payload[0] != 0);
            break;
        case MessageRecord::kKindText:
            // The text ends with its NUL (records are checked when queued); size 0 is the null text.
            value.SetStringValue(MessageRecord::LoadU32(payload) ? String(reinterpret_cast<const char*>(payload + 4))
                                                                 : String());
            break;
        default: {
            const Object* object = oObjectTokens.Resolve(game, MessageRecord::LoadU32(payload));
            const Scene* scene = object ? object->GetScene() : nullptr;
            value.SetObjectValue(scene ? scene->GetSceneID() : 0, object ? object->GetID() : 0);
            break;
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
