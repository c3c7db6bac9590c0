// The HTTP half of the message builder: request texts, the split of a response, header fields.
#include <cstring>

#include "ClientCore/Messaging/MessageBuilder.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::u8;

namespace {

// The header announces this text as it stands, while in the body each delimiter adds "--" before
// it and the closing one also "--" after it. All three places must use the same constant, or the
// receiver cannot find the part.
const char kBoundary[] = "QuellFile";
const char kFormField[] = "QMFile";

// Applies to the lines made by the PrepareHTTPHeader methods. BuildMessage ends its own lines with
// "\r\n" in either mode.
const char* LineEnd(bool lfMode) { return lfMode ? "\n" : "\r\n"; }

// FindData reports a missing text as 0xFFFFFFFF, since 0 is a valid position.
bool BufferContains(const Buffer& buffer, const char* text) {
    return buffer.FindData(static_cast<u32>(std::strlen(text)), reinterpret_cast<const u8*>(text), 0) != 0xFFFFFFFFu;
}

// Changes only ASCII letters and does not depend on the locale, so field names compare the same
// everywhere.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Quotes are among these, so FindField turns the value "abc" in quotes into plain abc.
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '"' || c == ';'; }

// The path of the request line: from the first '/' at index 8 or later, else the whole address.
String RequestPath(const String& url) {
    const u32 slash = url.GetCharCount() > 8 ? url.FindFirstOf("/", 8) : EngineCore::kInvalidIndex;
    return slash == EngineCore::kInvalidIndex ? url : url.Mid(slash, url.GetCharCount() - slash);
}

// The method text must bring its own trailing space, and each line in header must already be
// ended, because only the closing empty line is added here. The message is appended to, and a
// failed second AddData leaves the header part in it.
bool BuildMessage(const char* method, const String& url, const String& host, const String& header,
                  const Buffer* body, Buffer* message) {
    if (!message) return false;
    String text(method);
    text += RequestPath(url);
    text += " HTTP/1.0\r\nHost: ";
    text += host;
    text += "\r\nUser-Agent: Tamrix WebPlayer\r\n";
    text += header;
    text += "\r\n";
    if (!message->AddData(text.GetCharCount(), text.GetText())) return false;
    if (body && body->GetSize() > 0 && !message->AddData(body->GetSize(), body->GetData())) return false;
    return true;
}

// The name carries its own ": " or "="; nothing is put between name and value.
void AddLine(String* header, const char* name, const String& value, const char* end) {
    *header += name;
    *header += value;
    *header += end;
}

// The status line's code: the digits after the first space of the first line; 0 without them.
u32 StatusCodeOf(const String& header) {
    // In "HTTP/1.0 404 Not Found" the first loop stops at the space, the digits give 404 and the
    // space after them confirms it. The loops stop at a line break, so a number on a later line is
    // not taken for the code.
    const char* text = header.GetText();
    const u32 count = header.GetCharCount();
    u32 at = 0;
    while (at < count && text[at] != ' ' && text[at] != '\r' && text[at] != '\n') ++at;
    while (at < count && text[at] == ' ') ++at;
    u32 code = 0;
    u32 digits = 0;
    for (; at < count && text[at] >= '0' && text[at] <= '9' && digits < 3; ++at, ++digits) code = code * 10 + (text[at] - '0');
    // Exactly three digits must be followed by a space, a line break or the end: "2000" stops
    // after 200 with a '0' left over and gives 0.
    return digits == 3 && (at == count || text[at] == ' ' || text[at] == '\r' || text[at] == '\n') ? code : 0;
}

// Stops at the first character that is not a digit, so text without leading digits gives 0.
u32 LeadingDecimal(const String& text) {
    u32 value = 0;
    for (const char* c = text.GetText(); *c >= '0' && *c <= '9'; ++c) {
        const u32 digit = static_cast<u32>(*c - '0');
        // Tested before multiplying, so the value saturates instead of wrapping. At 429496729 a
        // digit 5 still fits and gives 4294967295, while a 6 returns 0xFFFFFFFF.
        if (value > (0xFFFFFFFFu - digit) / 10) return 0xFFFFFFFFu;
        value = value * 10 + digit;
    }
    return value;
}

// The next field line "name: value" from the line at *from on: its value up to the first CR, LF
// or ';', trimmed; *from moves to the line after it.
bool FindField(const String& header, const char* name, u32* from, String* value) {
    // next becomes the index of the line's '\n' or the end of the text, which bounds the scan. For
    // "Set-Cookie: sid=1; path=/" the scan stops at the ';' and the trimming leaves "sid=1".
    u32 start = 0, next = 0;
    if (!MessageBuilder::FindHTTPFieldLine(header, name, from, &start, &next)) return false;
    const char* text = header.GetText();
    u32 stop = start;
    while (stop < next && text[stop] != '\r' && text[stop] != ';') ++stop;
    while (start < stop && IsTrimmed(text[start])) ++start;
    while (stop > start && IsTrimmed(text[stop - 1])) --stop;
    // Callers pass the same String again for repeated fields, so the former value must go first.
    value->Empty();
    value->AddData(stop - start, text + start);
    return true;
}

}  // namespace

// False is also the answer while the end of the header has not arrived, with both outputs
// untouched, so the caller can try again once more bytes are there.
bool MessageBuilder::SplitHTTPMessage(const Buffer& received, String* header, Buffer* body) {
    if (!header || !body) return false;
    u32 end = received.FindData(4, reinterpret_cast<const u8*>("\r\n\r\n"), 0);
    if (end != 0xFFFFFFFFu) {
        // The empty line counts as part of the header, so the body starts exactly at end.
        end += 4;
    } else {
        end = received.FindData(2, reinterpret_cast<const u8*>("\n\n"), 0);
        if (end == 0xFFFFFFFFu) return false;
        end += 2;
    }
    if (end > kMaxHTTPHeaderSize) return false;
    // A header of the same length is taken as the one stored by an earlier call on the same
    // growing response and is not copied again. The String must therefore be empty or hold that
    // header.
    if (end != header->GetCharCount()) {
        header->Empty();
        header->AddData(end, reinterpret_cast<const char*>(received.GetData()));
    }
    // The body is rebuilt from all bytes received so far, so repeated calls do not double it.
    body->SetDataSize(0);
    if (received.GetSize() > end) body->AddData(received.GetSize() - end, received.GetData() + end);
    return true;
}

// A *from of 0 means the start, where the status line is skipped; any other value must be the
// start of a line. On success *from moves past the match, so calling again finds the next field of
// the same name. On failure valueStart and lineEnd stay unset.
bool MessageBuilder::FindHTTPFieldLine(const String& header, const char* name, u32* from, u32* valueStart,
                                       u32* lineEnd) {
    const char* text = header.GetText();
    const u32 count = header.GetCharCount();
    const u32 nameLength = static_cast<u32>(std::strlen(name));
    u32 line = *from;
    if (line == 0) {
        while (line < count && text[line] != '\n') ++line;
        ++line;
    }
    while (line < count) {
        // next stops at the line's '\n' or at the end of the text, and the comparison below does
        // not cross it.
        u32 next = line;
        while (next < count && text[next] != '\n') ++next;
        u32 at = 0;
        while (at < nameLength && line + at < next && Lower(text[line + at]) == Lower(name[at])) ++at;
        if (at == nameLength) {
            // Blanks may stand before the colon. The colon test also rejects longer names that
            // merely begin with the one sought.
            at += line;
            while (at < next && (text[at] == ' ' || text[at] == '\t')) ++at;
            if (at < next && text[at] == ':') {
                *valueStart = at + 1;
                *lineEnd = next;
                *from = next + 1;
                return true;
            }
        }
        line = next + 1;
    }
    *from = count;
    return false;
}

// Takes the first field of that name; repeated ones need FindField with a kept position.
bool MessageBuilder::FindHTTPFieldValue(const String& header, const char* name, String* value) {
    u32 from = 0;
    return FindField(header, name, &from, value);
}

// The field decides what out must point to: a bool for Status and TransferCoding, a u32 for
// StatusCode and ContentLength, a String for the others. A pointer to another type would be
// written through wrongly.
bool MessageBuilder::ParseHTTPMessage(const String& header, HTTPField field, void* out) {
    if (header.GetCharCount() < 1 || !out) return false;
    String value;
    switch (field) {
        case Status: {
            // The redirect codes count as good here, so the status alone does not fail a transfer
            // that is to be redirected.
            const u32 code = StatusCodeOf(header);
            *static_cast<bool*>(out) =
                code == 200 || code == 204 || code == 206 || code == 301 || code == 302 || code == 307;
            return true;
        }
        case StatusCode:
            *static_cast<u32*>(out) = StatusCodeOf(header);
            return true;
        // Appends to what the String already holds. Each cookie ends in "; ", so two fields give
        // "a=1; b=2; ", the form MergeCookies takes apart at the ';'.
        case SetCookie: {
            String* cookies = static_cast<String*>(out);
            u32 from = 0;
            while (FindField(header, "Set-Cookie", &from, &value)) {
                if (value.IsEmpty()) continue;
                *cookies += value;
                *cookies += "; ";
            }
            return !cookies->IsEmpty();
        }
        case ContentLength:
            // Without the field the result is false and out keeps its value, which tells an
            // unknown length from a length of 0.
            if (!FindHTTPFieldValue(header, "Content-Length", &value)) return false;
            *static_cast<u32*>(out) = LeadingDecimal(value);
            return true;
        case LastModified:
            if (!FindHTTPFieldValue(header, "Last-Modified", &value)) return false;
            *static_cast<String*>(out) = value;
            return true;
        case ETag:
            if (!FindHTTPFieldValue(header, "ETag", &value)) return false;
            *static_cast<String*>(out) = value;
            return true;
        case ContentRange:
            if (!FindHTTPFieldValue(header, "Content-Range", &value)) return false;
            *static_cast<String*>(out) = value;
            return true;
        case TransferCoding:
            if (!FindHTTPFieldValue(header, "Transfer-Encoding", &value)) return false;
            *static_cast<bool*>(out) = value.Compare("chunked", false) == 0;
            return true;
    }
    return false;
}

// Replaces the header's content. The empty line that ends a header is left to BuildMessage.
void MessageBuilder::PrepareHTTPHeader_Get(const String&, const String& cookies, const String& referer, bool lfMode,
                                           String* header) {
    const char* end = LineEnd(lfMode);
    header->Empty();
    *header += "Content-Type: application/x-www-form-urlencoded";
    *header += end;
    *header += "Connection: close";
    *header += end;
    if (!cookies.IsEmpty()) AddLine(header, "Cookie: ", cookies, end);
    if (!referer.IsEmpty()) AddLine(header, "Referer: ", referer, end);
}

void MessageBuilder::PrepareHTTPHeader_Post(const String&, const String& cookies, const String& referer,
                                            const Buffer& body, bool lfMode, String* header, Buffer* bodyOut) {
    const char* end = LineEnd(lfMode);
    // The marker is searched in the whole body, the caller's own header lines included.
    const char* type = BufferContains(body, "<soap") ? "text/xml; charset=utf-8" : "application/x-www-form-urlencoded";

    // A first block of "name: value" lines ended by an empty line is the caller's own header lines.
    String block;
    u32 bodyStart = 0;
    // For "A: 1\n\nx=2" this is 4. The one line holds a colon, so the block is "A: 1\n", bodyStart
    // is 6 and Content-Length is 9 - 6 = 3.
    const u32 blockEnd = body.FindData(2, reinterpret_cast<const u8*>("\n\n"), 0);
    if (blockEnd != 0xFFFFFFFFu) {
        const char* bytes = reinterpret_cast<const char*>(body.GetData());
        bool accepted = true;
        u32 line = 0;
        // Every line up to the empty one needs a colon, otherwise the whole text is body. A body
        // that starts with "\n\n" has an empty first line, which fails the test and keeps the body
        // whole.
        while (line <= blockEnd && accepted) {
            // The search for '\n' needs no other bound, since line is at most blockEnd and a '\n'
            // stands there.
            u32 next = line;
            while (bytes[next] != '\n') ++next;
            accepted = std::memchr(bytes + line, ':', next - line) != nullptr;
            line = next + 1;
        }
        if (accepted) {
            // The + 1 keeps the '\n' that ends the last line; the second '\n' belongs to neither
            // block nor body.
            block.AddData(blockEnd + 1, bytes);
            bodyStart = blockEnd + 2;
        }
    }

    header->Empty();
    AddLine(header, "Content-Type: ", type, end);
    *header += "Connection: close";
    *header += end;
    // A "Referer:" among the caller's own lines wins, so the header does not carry two.
    if (!referer.IsEmpty() && block.FindFirst("Referer:") == EngineCore::kInvalidIndex)
        AddLine(header, "Referer: ", referer, end);
    *header += block;
    AddLine(header, "Content-Length: ", String(body.GetSize() - bodyStart, 10), end);
    if (!cookies.IsEmpty()) AddLine(header, "Cookie: ", cookies, end);
    // bodyOut is appended to and not emptied, so it should come in empty if it is to match the
    // Content-Length above.
    if (body.GetSize() > bodyStart) bodyOut->AddData(body.GetSize() - bodyStart, body.GetData() + bodyStart);
}

// Wraps the data in a multipart body with a single part: lead, data, tail. The header comes last,
// because its Content-Length needs the finished body.
void MessageBuilder::PrepareHTTPHeader_FilePost(const String&, const String& cookies, const String& referer,
                                                const Buffer& data, const String& fileName, bool lfMode,
                                                String* header, Buffer* bodyOut) {
    const char* end = LineEnd(lfMode);
    String lead;
    AddLine(&lead, "--", kBoundary, end);
    lead += "Content-Disposition: form-data; name=\"";
    lead += kFormField;
    lead += "\"; filename=\"";
    lead += fileName;
    lead += "\"";
    lead += end;
    AddLine(&lead, "Content-Type: ", "application/octet-stream", end);
    AddLine(&lead, "Content-Transfer-Encoding: ", "binary", end);
    // This empty line ends the part's own header lines; what follows is file data.
    lead += end;
    // The first line break belongs to the delimiter and not to the data, so the file arrives
    // without an extra line end.
    String tail(end);
    tail += "--";
    tail += kBoundary;
    tail += "--";
    tail += end;

    // Only bytes added from here on are counted: a buffer that held 20 bytes and ends with 300
    // gives a Content-Length of 280.
    const u32 start = bodyOut->GetSize();
    bodyOut->AddData(lead.GetCharCount(), lead.GetText());
    if (data.GetSize() > 0) bodyOut->AddData(data.GetSize(), data.GetData());
    bodyOut->AddData(tail.GetCharCount(), tail.GetText());

    header->Empty();
    AddLine(header, "Content-Type: multipart/form-data; boundary=", kBoundary, end);
    *header += "Connection: close";
    *header += end;
    if (!referer.IsEmpty()) AddLine(header, "Referer: ", referer, end);
    AddLine(header, "Content-Length: ", String(bodyOut->GetSize() - start, 10), end);
    if (!cookies.IsEmpty()) AddLine(header, "Cookie: ", cookies, end);
}

bool MessageBuilder::BuildHTTPMessage_Get(const String& url, const String& host, const String& header,
                                          Buffer* message) {
    return BuildMessage("GET ", url, host, header, nullptr, message);
}

// The Content-Length must already be in header and fit the body, as nothing is computed here.
bool MessageBuilder::BuildHTTPMessage_Post(const String& url, const String& host, const String& header,
                                           const Buffer& body, Buffer* message) {
    return BuildMessage("POST ", url, host, header, &body, message);
}

}  // namespace ClientCore
}  // namespace Velmora
