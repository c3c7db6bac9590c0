// The text a script log line is built into from its arguments, joined with nothing between them:
// nil, booleans, numbers as "%g", strings cut at 512 bytes, and handles: a scene's name, an
// object's identifier as "%#.8x", the object pointer of any other (or no) entry as "%p" ("0x0" for
// none). The whole text stays within the 2,048-byte buffer; what does not fit is cut. Lua-free, so
// the native bindings build the same lines.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct Handle;

class AIScriptAPILogText {
public:
    static constexpr u32 kBufferSize = 2048;
    static constexpr u32 kMaxStringBytes = 512;

    AIScriptAPILogText() : iLength(0) { aBuffer[0] = 0; }

    void Empty() {
        iLength = 0;
        aBuffer[0] = 0;
    }
    void AppendNil() { AppendBytes("nil", 3); }
    void AppendBoolean(bool value) { value ? AppendBytes("true", 4) : AppendBytes("false", 5); }
    void AppendNumber(float value);
    // At most the first kMaxStringBytes bytes, up to a NUL among them.
    void AppendString(const char* text, u32 byteCount);
    // The entry of a handle; null for a value that is no valid handle.
    void AppendHandle(const Handle* handle);

    const char* GetText() const { return aBuffer; }
    u32 GetLength() const { return iLength; }

private:
    void AppendBytes(const char* bytes, u32 count);

    u32 iLength;
    char aBuffer[kBufferSize];
};

}  // namespace EngineCore
}  // namespace Velmora
