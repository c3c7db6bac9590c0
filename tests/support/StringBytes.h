// Strings made of arbitrary bytes (zero bytes included) and back, for tests of byte-level text code.
#pragma once

#include <string>

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace Test {

// A String holding exactly count bytes.
inline EngineCore::String StringFromBytes(const void* data, size_t count) {
    const char* bytes = static_cast<const char*>(data);
    EngineCore::String s;
    // AddData stops at a leading zero byte: zero bytes go one by one, the runs between them at once.
    for (size_t i = 0; i < count;) {
        if (bytes[i] == 0) {
            s += '\0';
            ++i;
            continue;
        }
        size_t end = i;
        while (end < count && bytes[end] != 0) ++end;
        s.AddData(static_cast<EngineCore::u32>(end - i), bytes + i);
        i = end;
    }
    return s;
}

inline EngineCore::String StringFromBytes(const std::string& bytes) { return StringFromBytes(bytes.data(), bytes.size()); }

inline std::string BytesOf(const EngineCore::String& s) { return std::string(s.GetText(), s.GetCharCount()); }

}  // namespace Test
}  // namespace Velmora
