// The local file of a user's environment ("qms"): a version byte, the content's size and the
// content as a zlib stream. The content is binary (what is written: the count, then each
// variable's name, type and value) or, for version 1, an environment document in XML (read only).
#pragma once

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::Buffer;
using EngineCore::u32;
using EngineCore::u8;

class PlayerEnvironmentFile {
public:
    typedef EngineCore::GamePlayer::Environment::VariableTable VariableTable;

    static constexpr u8 kVersionXML = 1;
    static constexpr u8 kVersionBinary = 2;
    static constexpr u32 kHeaderSize = 5;
    // Larger contents are refused when read, and so never written.
    static constexpr u32 kMaxContentSize = 64u << 20;
    // The largest file Pack makes of a content the reader accepts.
    static constexpr u32 kMaxFileSize = kHeaderSize + kMaxContentSize + kMaxContentSize / 1000 + 32;

    // Appends the binary content of the variables in table order: numbers, strings and booleans
    // with their values, any other type as its type byte alone.
    static void BuildContent(const VariableTable& variables, Buffer& content);
    // The whole file of a content, compressed at level 9; false when compression fails.
    static bool Pack(const Buffer& content, Buffer& file);
    // Reads a whole file into variables, in place of what they held; a name met again keeps its
    // first value. False, the variables as they were, for a file shorter than its header, a size
    // beyond kMaxContentSize or beyond what the stream could inflate to, a stream that does not
    // inflate to exactly that size, or binary content read past its end.
    static bool Read(const u8* data, u32 size, VariableTable& variables);

private:
    static bool ReadBinary(const u8* content, u32 size, VariableTable& variables);
    static void ReadXML(const u8* content, u32 size, VariableTable& variables);
};

}  // namespace ClientCore
}  // namespace Velmora
