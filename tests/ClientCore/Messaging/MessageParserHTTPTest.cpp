/*
 * Checks the text of HTTP requests byte for byte and the reading of replies. Requests take two
 * steps: a Prepare call makes the header lines from Content-Type on, and a Build call puts the
 * request line, Host and User-Agent before them and the blank line and body after. Replies go the
 * other way: SplitHTTPMessage parts header from body at the first blank line, and ParseHTTPMessage
 * takes one field from the header. Small helpers turn strings into buffers and back so that whole
 * messages can be compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "ClientCore/Messaging/MessageBuilder.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::Buffer;
using Velmora::EngineCore::String;
using Velmora::EngineCore::u32;

namespace {

// The size is passed along, so zero bytes inside a buffer survive the comparison.
std::string Text(const Buffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

Buffer Bytes(const std::string& text) {
    Buffer buffer;
    buffer.AddData(static_cast<u32>(text.size()), text.data());
    return buffer;
}

std::string Get(const char* url, const char* host, const char* cookies, const char* referer, bool lfMode) {
    String header;
    MessageBuilder::PrepareHTTPHeader_Get(url, cookies, referer, lfMode, &header);
    Buffer message;
    EXPECT_TRUE(MessageBuilder::BuildHTTPMessage_Get(url, host, header, &message));
    return Text(message);
}

// The body that Prepare hands back in sent is what gets built into the message, not the one passed
// in: leading header lines may have been moved out of it into the header.
std::string Post(const char* url, const std::string& body, const char* referer) {
    String header;
    Buffer sent;
    MessageBuilder::PrepareHTTPHeader_Post(url, "", referer, Bytes(body), false, &header, &sent);
    Buffer message;
    EXPECT_TRUE(MessageBuilder::BuildHTTPMessage_Post(url, "h.test", header, sent, &message));
    return Text(message);
}

// Empty cookies or referer leave their line out altogether. The address loses its scheme and host
// but keeps its query, and the cookie text is sent as given, trailing "; " included.
TEST(MessageParserHTTP, GetRequests) {
    EXPECT_EQ(Get("http://h.test/", "h.test", "", "", false),
              "GET / HTTP/1.0\r\nHost: h.test\r\nUser-Agent: Tamrix WebPlayer\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(Get("http://h.test/a/b.ypk?x=1", "h.test", "a=1; ", "http://h.test/", false),
              "GET /a/b.ypk?x=1 HTTP/1.0\r\nHost: h.test\r\nUser-Agent: Tamrix WebPlayer\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\nCookie: a=1; \r\n"
              "Referer: http://h.test/\r\n\r\n");
    // Line-ending mode: the prepared lines end in LF, the request line and the first two never.
    EXPECT_EQ(Get("http://h.test/a", "h.test", "c=2", "", true),
              "GET /a HTTP/1.0\r\nHost: h.test\r\nUser-Agent: Tamrix WebPlayer\r\n"
              "Content-Type: application/x-www-form-urlencoded\nConnection: close\nCookie: c=2\n\r\n");
    // A short address without a path is written whole.
    EXPECT_EQ(Get("h.test", "h.test", "", "", false).substr(0, 21), "GET h.test HTTP/1.0\r\n");
    // A null output makes the call return false.
    EXPECT_FALSE(MessageBuilder::BuildHTTPMessage_Get("http://h.test/", "h.test", "", nullptr));
}

// Content-Length counts what is left after a header block is taken out. In the third case the
// block and its blank line go and "rest" counts 4; in the last nothing is taken and all 20 bytes
// count. The moved lines keep their own LF endings.
TEST(MessageParserHTTP, PostRequests) {
    EXPECT_EQ(Post("http://h.test/f", "a=1&b=2", "http://r.test/"),
              "POST /f HTTP/1.0\r\nHost: h.test\r\nUser-Agent: Tamrix WebPlayer\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n"
              "Referer: http://r.test/\r\nContent-Length: 7\r\n\r\na=1&b=2");
    // A SOAP envelope as body switches the content type from form data to XML.
    EXPECT_EQ(Post("http://h.test/s", "<soap:Envelope/>", ""),
              "POST /s HTTP/1.0\r\nHost: h.test\r\nUser-Agent: Tamrix WebPlayer\r\n"
              "Content-Type: text/xml; charset=utf-8\r\nConnection: close\r\nContent-Length: 16\r\n\r\n"
              "<soap:Envelope/>");
    // The caller's block of header lines is sent among the headers; its Referer replaces ours.
    EXPECT_EQ(Post("http://h.test/k", "X-One: 1\nReferer: me\n\nrest", "http://r.test/"),
              "POST /k HTTP/1.0\r\nHost: h.test\r\nUser-Agent: Tamrix WebPlayer\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n"
              "X-One: 1\nReferer: me\nContent-Length: 4\r\n\r\nrest");
    // A block with a line lacking ':' is no header: the body goes whole.
    EXPECT_EQ(Post("http://h.test/d", "X-One: 1\nplain\n\nrest", ""),
              "POST /d HTTP/1.0\r\nHost: h.test\r\nUser-Agent: Tamrix WebPlayer\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n"
              "Content-Length: 20\r\n\r\nX-One: 1\nplain\n\nrest");
}

TEST(MessageParserHTTP, MultipartFilePost) {
    String header;
    Buffer body;
    // The explicit length is needed: built from the bare literal, the string would end at its
    // leading zero byte and be empty.
    const std::string data("\x00\x01zz", 4);
    MessageBuilder::PrepareHTTPHeader_FilePost("http://h.test/up", "s=9", "", Bytes(data), "save.bin", false, &header,
                                               &body);
    // The boundary gets two leading dashes in the body, and two more after it on the closing line.
    // The header names it without any.
    const std::string expectedBody = "--QuellFile\r\n"
                                     "Content-Disposition: form-data; name=\"QMFile\"; filename=\"save.bin\"\r\n"
                                     "Content-Type: application/octet-stream\r\n"
                                     "Content-Transfer-Encoding: binary\r\n\r\n" +
                                     data + "\r\n--QuellFile--\r\n";
    EXPECT_EQ(Text(body), expectedBody);
    // Content-Length covers the whole multipart body, not just the file: 175 bytes of wrapping
    // plus 4 of data make 179. The header ends without a blank line, as that is added when the
    // message is built.
    EXPECT_EQ(std::string(header.GetText()),
              "Content-Type: multipart/form-data; boundary=QuellFile\r\nConnection: close\r\nContent-Length: " +
                  std::to_string(expectedBody.size()) + "\r\nCookie: s=9\r\n");
}

TEST(MessageParserHTTP, SplitKeepsEveryByte) {
    String header;
    Buffer body;
    // Without a blank line the header is incomplete, so the split fails and the header output
    // stays empty.
    EXPECT_FALSE(MessageBuilder::SplitHTTPMessage(Bytes("HTTP/1.0 200 OK\r\nA: b\r\n"), &header, &body));
    EXPECT_TRUE(header.IsEmpty());
    // The first blank line ends the header and stays part of it. The later "\n\n" is body data and
    // is kept.
    ASSERT_TRUE(MessageBuilder::SplitHTTPMessage(Bytes("HTTP/1.0 200 OK\r\nA: b\r\n\r\nxy\n\nz"), &header, &body));
    EXPECT_STREQ(header.GetText(), "HTTP/1.0 200 OK\r\nA: b\r\n\r\n");
    EXPECT_EQ(Text(body), "xy\n\nz");
    // Bare LF line endings are taken as well, and are not turned into CRLF.
    ASSERT_TRUE(MessageBuilder::SplitHTTPMessage(Bytes("HTTP/1.0 200 OK\nA: b\n\nbody"), &header, &body));
    EXPECT_STREQ(header.GetText(), "HTTP/1.0 200 OK\nA: b\n\n");
    EXPECT_EQ(Text(body), "body");

    // A header of 64 KiB, blank line included, is the largest taken.
    const std::string start = "HTTP/1.0 200 OK\r\nX: ";
    // The start is 20 bytes and the closing CRLFs 4, so 65,512 filler bytes bring the header to
    // exactly 65,536.
    std::string limit = start + std::string(MessageBuilder::kMaxHTTPHeaderSize - start.size() - 4, 'a') + "\r\n\r\n";
    EXPECT_TRUE(MessageBuilder::SplitHTTPMessage(Bytes(limit + "b"), &header, &body));
    EXPECT_EQ(header.GetCharCount(), MessageBuilder::kMaxHTTPHeaderSize);
    // One more byte in front puts the header over the limit.
    EXPECT_FALSE(MessageBuilder::SplitHTTPMessage(Bytes("a" + limit), &header, &body));
}

// The code must stand as a whole right after the version. A "200 OK" in a later header or in the
// reason text doesn't count, and 2000 is not read as 200. The redirects 301, 302 and 307 count as
// success here.
TEST(MessageParserHTTP, StatusIsTheStatusLineCode) {
    const struct {
        const char* header;
        bool ok;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\n", true},
        {"HTTP/1.1 206 Partial Content\r\n\r\n", true},
        {"HTTP/1.0 204 No Content\r\n\r\n", true},
        {"HTTP/1.0 301 Moved\r\n\r\n", true},
        {"HTTP/1.0 302 Found\n\n", true},
        {"HTTP/1.0 307 Temporary Redirect\r\n\r\n", true},
        {"HTTP/1.0 404 Not Found\r\nX-Note: 200 OK\r\n\r\n", false},
        {"HTTP/1.0 500 200 OK\r\n\r\n", false},
        {"HTTP/1.0 2000 OK\r\n\r\n", false},
        {"garbage", false},
    };
    for (const auto& c : cases) {
        // Starting from the opposite of the expected result makes a call that writes nothing fail
        // the check.
        bool ok = !c.ok;
        // The return value says that an answer was given, even for "garbage"; the verdict itself
        // is in ok.
        EXPECT_TRUE(MessageBuilder::ParseHTTPMessage(c.header, MessageBuilder::Status, &ok));
        EXPECT_EQ(ok, c.ok) << c.header;
    }
    bool ok = false;
    EXPECT_FALSE(MessageBuilder::ParseHTTPMessage("", MessageBuilder::Status, &ok));
    EXPECT_FALSE(MessageBuilder::ParseHTTPMessage("HTTP/1.0 200 OK\r\n\r\n", MessageBuilder::Status, nullptr));
}

// The field asked for decides what the last argument must point to: a bool for Status and
// TransferCoding, a u32 for ContentLength, a String for the others used here.
TEST(MessageParserHTTP, FieldsMatchAtLineStartsWhateverTheirCase) {
    // The X- lines are decoys that a plain substring search would hit. The real Content-Length has
    // a space before its colon and text after its digits, and still has to read as 1234.
    const String header =
        "HTTP/1.0 200 OK\r\n"
        "X-Content-Length: 99\r\n"
        "content-length : 1234;x\r\n"
        "Set-Cookie: a=1; path=/\r\n"
        "X-Set-Cookie: z=0\r\n"
        "set-cookie: \"b=2\"\r\n"
        "Last-Modified: Tue, 15 Dec 2026 10:00:00 GMT\r\n"
        "ETag: \"abc-1\"\r\n"
        "Transfer-Encoding: Chunked\r\n\r\n";
    u32 length = 0;
    EXPECT_TRUE(MessageBuilder::ParseHTTPMessage(header, MessageBuilder::ContentLength, &length));
    EXPECT_EQ(length, 1234u);
    String cookies;
    EXPECT_TRUE(MessageBuilder::ParseHTTPMessage(header, MessageBuilder::SetCookie, &cookies));
    // Cookies from several lines are joined, each followed by "; ", with attributes such as path
    // and surrounding quotes dropped. The result has the form that the GET test passes as cookies.
    EXPECT_STREQ(cookies.GetText(), "a=1; b=2; ");
    String text;
    EXPECT_TRUE(MessageBuilder::ParseHTTPMessage(header, MessageBuilder::LastModified, &text));
    EXPECT_STREQ(text.GetText(), "Tue, 15 Dec 2026 10:00:00 GMT");
    EXPECT_TRUE(MessageBuilder::ParseHTTPMessage(header, MessageBuilder::ETag, &text));
    EXPECT_STREQ(text.GetText(), "abc-1");
    bool chunked = false;
    EXPECT_TRUE(MessageBuilder::ParseHTTPMessage(header, MessageBuilder::TransferCoding, &chunked));
    EXPECT_TRUE(chunked);

    // Absent fields leave the output alone; names inside values or other names never match.
    const String bare = "HTTP/1.0 200 OK\r\nX: Content-Length: 5\r\nETagged: 1\r\n\r\n";
    // A value that is neither 0 nor the 5 in the decoy, so any write would show.
    length = 7;
    EXPECT_FALSE(MessageBuilder::ParseHTTPMessage(bare, MessageBuilder::ContentLength, &length));
    EXPECT_EQ(length, 7u);
    EXPECT_FALSE(MessageBuilder::ParseHTTPMessage(bare, MessageBuilder::ETag, &text));
    cookies.Empty();
    EXPECT_FALSE(MessageBuilder::ParseHTTPMessage(bare, MessageBuilder::SetCookie, &cookies));
    EXPECT_FALSE(MessageBuilder::ParseHTTPMessage(bare, MessageBuilder::HTTPField(8), &length));
}

}  // namespace
