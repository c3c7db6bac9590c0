// Entry names as the pack tool prints them: UTF-8 text as it is, and '?' for each control
// character and each byte that is not part of a UTF-8 character, so that no name can drive the
// terminal.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace Tools {

EngineCore::String ShowName(const char* bytes, EngineCore::u32 length);
inline EngineCore::String ShowName(const EngineCore::String& name) {
    return ShowName(name.GetText(), name.GetCharCount());
}

}  // namespace Tools
}  // namespace Velmora
