// Building a script log line from its arguments.
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPILogText.h"

#include <cstdio>
#include <cstring>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

// Joins values of different kinds into one NUL-terminated text of bounded size. The other
// appenders format or limit their value and then hand it to AppendBytes, which cuts what does not
// fit and terminates the text again, so the buffer is readable after each step.
void AIScriptAPILogText::AppendBytes(const char* bytes, u32 count) {
    // One byte stays reserved for the NUL: at length 2,040 the room is 7, so a 10-byte piece loses
    // its last 3 bytes.
    const u32 room = kBufferSize - 1 - iLength;
    if (count > room) count = room;
    std::memcpy(aBuffer + iLength, bytes, count);
    iLength += count;
    aBuffer[iLength] = 0;
}

void AIScriptAPILogText::AppendNumber(float value) {
    char text[32];
    // "%g" keeps six significant digits, so 1234567 becomes 1.23457e+06.
    const int written = snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    if (written > 0) AppendBytes(text, static_cast<u32>(written));
}

void AIScriptAPILogText::AppendString(const char* text, u32 byteCount) {
    if (!text) return;
    if (byteCount > kMaxStringBytes) byteCount = kMaxStringBytes;
    const void* end = std::memchr(text, 0, byteCount);
    AppendBytes(text, end ? static_cast<u32>(static_cast<const char*>(end) - text) : byteCount);
}

void AIScriptAPILogText::AppendHandle(const Handle* handle) {
    const void* object = handle ? handle->pObject : nullptr;
    const u32 kind = handle ? handle->iKind & AIStack::kHandleKindMask : 0;
    char text[32];
    if (object && kind == AIStack::kHandleScene) {
        const String& name = static_cast<const Scene*>(object)->GetName();
        // The name bypasses the 32-byte local array, which could not hold a long one.
        AppendString(name.GetText(), name.GetCharCount());
        return;
    }
    if (object && kind == AIStack::kHandleObject) {
        // Identifier 26 gives 0x0000001a, while 0 gives 00000000, since "#" adds no prefix to
        // zero.
        snprintf(text, sizeof(text), "%#.8x", static_cast<const Object*>(object)->GetID());
    } else if (object) {
        snprintf(text, sizeof(text), "%p", object);
    } else {
        // The C library would print "(nil)".
        snprintf(text, sizeof(text), "0x0");
    }
    AppendBytes(text, static_cast<u32>(std::strlen(text)));
}

}  // namespace EngineCore
}  // namespace Velmora
