// Borrowed text: a pointer to bytes someone else owns and their count, for reading text without
// copying it (script arguments handed to engine calls). It never owns, copies or frees.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class StringView {
public:
    constexpr StringView() : pText(""), iCharCount(0) {}
    // The text must stay valid and unchanged while the view is used; it is NUL-terminated at
    // charCount, and may hold NUL bytes before it.
    constexpr StringView(const char* text, u32 charCount) : pText(text ? text : ""), iCharCount(text ? charCount : 0) {}

    // Never null; terminated after GetCharCount bytes.
    const char* GetText() const { return pText; }
    u32 GetCharCount() const { return iCharCount; }
    // Length counting the terminating zero, as String counts it.
    u32 GetLength() const { return iCharCount + 1; }
    bool IsEmpty() const { return iCharCount == 0; }

private:
    const char* pText;
    u32 iCharCount;
};

}  // namespace EngineCore
}  // namespace Velmora
