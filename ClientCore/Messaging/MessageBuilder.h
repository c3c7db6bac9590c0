// Builds and reads the client's messages: the text of HTTP requests (GET, form or SOAP POST,
// multipart file POST), the split of a received response into header and body, the reading of
// single fields of a response header, the XML documents of the network environment and of the
// users' environments, and the readers of the AI message records that QMBIN frames carry.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Memory/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {
class AIVariable;
class Game;
class GamePlayer;
class XMLNode;
}  // namespace EngineCore

namespace ClientCore {

using EngineCore::Buffer;
using EngineCore::CommandBuffer;
using EngineCore::String;
using EngineCore::u32;
using EngineCore::u8;

class MessageBuilder {
public:
    // The system commands of QMBIN frames, carried in their target field.
    enum ServerCommandCode : u32 {
        kServerCommandJoinSession = 1,
        kServerCommandLeaveSession = 2,
        kServerCommandSessionList = 4,
        kServerCommandUserScene = 16,
        kServerCommandUserNoScene = 32,
        kServerCommandSoundDiffusionList = 64,
        kServerCommandPing = 256,
        kServerCommandPong = 512,
        kServerCommandRefused = 1024,
        kServerCommandLogin = 4096,
        kServerCommandAssignUser = 16384,
    };

    // What ParseHTTPMessage reads, and the type its output points to.
    enum HTTPField {
        Status = 1,          // bool: the status line's code is 200, 204, 206, 301, 302 or 307
        SetCookie = 2,       // String, appended to: each cookie's first name=value pair and "; "
        ContentLength = 4,   // u32
        LastModified = 16,   // String
        ETag = 32,           // String
        TransferCoding = 64, // bool: the body is sent in chunks
        StatusCode = 128,    // u32: the status line's code
        ContentRange = 256,  // String
    };

    // A response header (blank line included) longer than this is refused.
    static constexpr u32 kMaxHTTPHeaderSize = 65536;

    // The header (blank line included) and the bytes after it; false while the blank line has not
    // arrived, or when it ends past kMaxHTTPHeaderSize.
    static bool SplitHTTPMessage(const Buffer& received, String* header, Buffer* body);
    // Reads one field of a response header; false when the field is absent.
    static bool ParseHTTPMessage(const String& header, HTTPField field, void* out);
    // The value of a header line "name: value", up to the first CR, LF or ';', trimmed of spaces,
    // double quotes and semicolons; the name matches at a line start whatever its case.
    static bool FindHTTPFieldValue(const String& header, const char* name, String* value);
    // Finds the next header line "name: value" from the line at *from on (0: the status line, which
    // is never a field; the name matches at a line start whatever its case): the offset of the text
    // after its colon and of its line's end (its LF, or the header's end for a last line without
    // one); *from moves to the line after it, or to the header's end when none is found.
    static bool FindHTTPFieldLine(const String& header, const char* name, u32* from, u32* valueStart, u32* lineEnd);

    // lfMode ends the prepared lines with a bare LF in place of CR LF.
    static void PrepareHTTPHeader_Get(const String& url, const String& cookies, const String& referer, bool lfMode,
                                      String* header);
    static void PrepareHTTPHeader_Post(const String& url, const String& cookies, const String& referer,
                                       const Buffer& body, bool lfMode, String* header, Buffer* bodyOut);
    static void PrepareHTTPHeader_FilePost(const String& url, const String& cookies, const String& referer,
                                           const Buffer& data, const String& fileName, bool lfMode, String* header,
                                           Buffer* bodyOut);
    // Append the complete request to message; false when message is null.
    static bool BuildHTTPMessage_Get(const String& url, const String& host, const String& header, Buffer* message);
    static bool BuildHTTPMessage_Post(const String& url, const String& host, const String& header,
                                      const Buffer& body, Buffer* message);

    // Network-environment documents (MessageBuilder_NetworkEnvironment.cpp).
    // The HTTP layer's data callback type (same contract as HTTPRequest::DataCallback).
    typedef unsigned (*XMLCallback)(const char* data, unsigned size, unsigned total, bool complete, const char* header,
                                    void* userData1, void* userData2);
    // Fills the network manager's server records from a whole document, applies its local user
    // id to the running game and leaves the parsed document in the game manager's holder. As a
    // data callback: keeps the data until the transfer is complete; 0 once processed (a blank
    // answer included), 0xFFFFFFFE for a document that does not parse and without a network or
    // game manager. A pending login ends as authenticated only for an answer that names users or
    // servers; any other answer ends it as none.
    static unsigned ProcessXML(const char* data, unsigned size, unsigned total, bool complete, const char* header,
                               void* userData1, void* networkManager);
    // True when the document was not processed (ProcessXML answered anything but 0).
    static bool RunXML(const String& text, void* networkManager);
    static XMLCallback GetXMLCallback() { return &ProcessXML; }

    // Users' environment documents (MessageBuilder_PlayerEnvironment.cpp). Names and string
    // values are written with &, <, >, " and ' escaped, so that every written document parses.
    // Loads a "VE" element into the environment of the game's user it names; false when the
    // element names no user of the game.
    static bool GamePlayerEnvironmentLoad(const EngineCore::XMLNode* element, EngineCore::Game* game);
    // Reads a value element ("V" or "Var") into value (left as it is for an unknown type); the
    // element's name attribute, "" when it has none or is no value element.
    static String XMLToAiVariableValue(EngineCore::AIVariable* value, const EngineCore::XMLNode* element);
    // Append the "VE" document of the whole environment, or of the variables whose names equal
    // variables (or match it when it holds a '*'); false for a null user or buffer.
    static bool BuildGamePlayerEnvironmentSave_XML(const EngineCore::GamePlayer* user, const String& environmentName,
                                                   Buffer* out);
    static bool BuildGamePlayerEnvironmentVariableSave_XML(const EngineCore::GamePlayer* user,
                                                           const String& environmentName, const String& variables,
                                                           Buffer* out);
    // Appends the text with &, <, >, " and ' written as references.
    static void AppendEscapedText(Buffer* out, const String& text);
    // Appends one value element (an empty name is left out).
    static void AiVariableValueToXML(const EngineCore::AIVariable* value, const String& name, Buffer* out);

    // The value of the first of the attributes named that is not empty; "" when none is.
    static String FirstAttribute(const EngineCore::XMLNode* node, const char* first, const char* second,
                                 const char* third = nullptr);
    // A user id in decimal digits alone; false for any other text (which names no user, not user 0)
    // and for an id beyond 32 bits.
    static bool ReadUserID(const String& text, u32* id);

    // QMBIN records (MessageBuilder_QMBIN.cpp). None of them moves the read position.
    // Appends the unread bytes of from to to; false when from is null.
    static bool GetBINCommand(CommandBuffer* from, CommandBuffer* to);
    // For the record at the read position: true with user set for a message to a user (type 17),
    // with scene set for a message to a scene's users (type 34); false (nothing written) for any
    // other type or when fewer than 7 bytes remain.
    static bool IsDistantAIMetaMessage(CommandBuffer* messages, u32& user, u32& scene);
    // For a well-formed user message record at the read position: name <- its model name followed
    // by its handler name, count <- its argument count; the offset just past the handler name. 0
    // (nothing written) for any other record.
    static u32 GetEventName(CommandBuffer* messages, String& name, u8& count);
};

}  // namespace ClientCore
}  // namespace Velmora
