// The readers of the AI message records that the game manager hands to QMBIN frames.
#include "ClientCore/Messaging/MessageBuilder.h"

#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Game/MessageManagerRecord.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::MessageManager;
using EngineCore::MessageRecord;

bool MessageBuilder::GetBINCommand(CommandBuffer* from, CommandBuffer* to) {
    if (!from) return false;
    const u32 unread = from->GetUnreadSize();
    if (to && unread > 0) to->AddData(unread, from->GetData() + from->GetReadOffset());
    return true;
}

bool MessageBuilder::IsDistantAIMetaMessage(CommandBuffer* messages, u32& user, u32& scene) {
    // The type byte and the u32 after it must be there to be read.
    if (!messages || messages->GetUnreadSize() < 7) return false;
    const u8* record = messages->GetData() + messages->GetReadOffset();
    switch (record[2]) {
        case MessageManager::UserEvent:
            user = MessageRecord::LoadU32(record + 3);
            return true;
        case MessageManager::SceneEvent:
            scene = MessageRecord::LoadU32(record + 3);
            return true;
        default:
            return false;
    }
}

u32 MessageBuilder::GetEventName(CommandBuffer* messages, String& name, u8& count) {
    if (!messages) return 0;
    const u8* record = messages->GetData() + messages->GetReadOffset();
    MessageRecord layout;
    if (!layout.Parse(record, messages->GetUnreadSize()) || layout.iType != MessageManager::UserEvent) return 0;
    name = reinterpret_cast<const char*>(record + layout.iModelNameOffset);
    name += reinterpret_cast<const char*>(record + layout.iNameOffset);
    count = layout.iArgumentCount;
    return layout.iNameOffset + layout.iNameSize;
}

}  // namespace ClientCore
}  // namespace Velmora
