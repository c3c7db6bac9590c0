// Builds and reads the client's messages: the text of HTTP requests (GET, form or SOAP POST,
// multipart file POST), the split of a received response into header and body, and the reading of
// single fields of a response header.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::Buffer;
using EngineCore::String;
using EngineCore::u32;

class MessageBuilder {
public:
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
};

}  // namespace ClientCore
}  // namespace Velmora
