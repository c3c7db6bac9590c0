// The "string" package's native twins: the package's edge cases and format's warnings through both
// twins, explode into a script's table, the digests and Base64 against published vectors, zlib
// and OpenSSL, the C locale's numbers under another process locale, and a plug-in that formats,
// hashes and splits texts for a script.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.h"
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPI_String.h"
#include "tests/EngineCore/HighLevel/AI/API/ContainerTwinHarness.h"
#include "tests/data/plugins/NativeTextPlugin.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the script twin's tests in a unity build.
namespace StringNativeTest {

// Checks the string functions against literal results, mostly by running the script twin and the
// native twin on the same Lua arguments through RunTwins. Long texts and raw bytes go to the
// native twin alone through CallText, which builds the argument block itself and hands the result
// back as a plain text. A second fixture puts both twins side by side in Lua, because explode
// fills a table that has to be shown afterwards. Result texts read as the count of results, then a
// type and value for each, as in "2: number=2 number=3".
class AIScriptAPI_String_NativeTest : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_String::oInstance);
    }
};

// The native result of "string.function" called with texts, read as one text; the pool is emptied
// first, as the end of a script call does.
std::string CallText(const char* key, const std::vector<std::string>& texts) {
    if (!KVEX::AIVariable::ResetStringPool(KVEX::AIVariable::kDefaultStringPoolSize)) return "<no pool>";
    std::vector<KVEX::AIVariable> args(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // Tag and pointer are set by hand, so the argument borrows the characters of texts, which
        // must stay alive until the native call returns. No length goes with the pointer, so a
        // text holding a zero byte would end there; the callers use texts without one.
        args[i].SetNilValue();
        args[i].iTag = KVEX::AIVariable::kTagString;
        args[i].szString = texts[i].c_str();
    }
    KVEX::AIVariable result;
    const KVEX::AINativeFunction native = NativeTwinHarness::FindNative(key);
    // Failures come back as marker texts instead of assertions, so that the caller's comparison
    // with a digest shows them. An unknown key or a result count other than 1 gives "<no call>".
    if (!native || native(static_cast<int>(args.size()), args.data(), &result) != 1) return "<no call>";
    const char* text = result.GetStringValue();
    return text ? text : "<no text>";
}

// Gives two lowercase digits for each byte, so 0x0b becomes "0b", in the form the digest functions
// return. The bytes must be unsigned: a signed 0xE9 would be widened to ffffffe9 and cut to "ff"
// by the three-character buffer.
std::string Hex(const unsigned char* bytes, size_t count) {
    std::string hex;
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        hex += pair;
    }
    return hex;
}

// The arguments are Lua source: '\\233' here reaches Lua as the decimal escape \233, one byte
// 0xE9. getByte reads it signed, 233 - 256 = -23, while compare orders bytes unsigned, so '\\200'
// comes after 'a' (97). Case conversion touches ASCII letters only and leaves \201 (0xC9) as it
// is.
TEST_F(AIScriptAPI_String_NativeTest, EdgeCasesThroughBothTwins) {
    const std::string longText(150, 'q');
    // Positions count from 0, and a negative start counts from the end: for 'hello', -3 with
    // length 2 starts at 5 - 3 = 2 and gives "ll". A length past the end is cut, so 3 with 10
    // gives "lo". A failed pattern search still answers two numbers, -1 and 0.
    const struct {
        std::string sFunction;
        // An owned string, not a pointer, because two rows are put together from longText at run
        // time.
        std::string sArguments;
        // The HTML functions are not mirrors of each other. Encoding reads UTF-8: bytes 195 and
        // 169 make (195 - 192) * 64 + (169 - 128) = 233, hence "&#233;". Decoding "&#233;" gives
        // the single byte 0xE9, while "&#8364;" is too large for one byte and comes out as three
        // UTF-8 bytes.
        std::string sResults;
    } cases[] = {
        {"string.getByte", "'\\233', 0", "1: number=-23"},
        {"string.getByte", "'abc', 3", "1: number=-1"},
        {"string.getByte", "'abc', -1", "1: number=-1"},
        {"string.format", "'%5.2f', 3.14159", "1: string= 3.14"},
        {"string.format", "'%d', 7.9", "1: string=7"},
        {"string.format", "'%x', -1", "1: string=ffffffff"},
        {"string.format", "'%s', '" + longText + "'", "1: string=" + longText},
        {"string.format", "'%.3s', '" + longText + "'", "1: string=qqq"},
        {"string.format", "'%g|%s', 0.5, 0.25", "1: string=0.5|0.25"},
        // Conversions past the caller's arguments read 0 or no text.
        {"string.format", "'[%d %s %.1f %s]', 1", "1: string=[1  0.0 ]"},
        {"string.format", "nil", "1: string="},
        {"string.replace", "'aaaa', 'aa', 'b'", "1: string=bb"},
        {"string.replace", "'aaa', 'aa', 'b'", "1: string=ba"},
        {"string.replace", "'abc', '', 'x'", "1: string=abc"},
        {"string.contains", "'abc', ''", "1: boolean=true"},
        {"string.contains", "'abc', 'bd'", "1: boolean=false"},
        {"string.findFirst", "'abab', 'ab', 1", "1: number=2"},
        {"string.findFirst", "'abab', 'ab', 4", "1: number=-1"},
        {"string.findFirst", "'abab', 'ab', -1", "1: number=-1"},
        {"string.findFirstMatching", "'ab123c', '%d+', 0", "2: number=2 number=3"},
        {"string.findFirstMatching", "'ab123c', '^%d+', 0", "2: number=-1 number=0"},
        {"string.findFirstMatching", "'', '%d', 0", "2: number=-1 number=0"},
        {"string.toNumber", "'0x1F'", "1: number=31"},
        {"string.toNumber", "'0X1F'", "1: nil=nil"},
        {"string.toNumber", "'12.5'", "1: number=12.5"},
        {"string.toNumber", "' 12'", "1: nil=nil"},
        {"string.toNumber", "nil", "1: nil=nil"},
        {"string.getSubString", "'hello', -3, 2", "1: string=ll"},
        {"string.getSubString", "'hello', 3, 10", "1: string=lo"},
        {"string.getSubString", "'hello', 5, 1", "1: string="},
        {"string.getSubString", "'hello', 1, -1", "1: string="},
        {"string.lower", "'AbC\\201'", "1: string=abc\xC9"},
        {"string.upper", "'aBc\\233'", "1: string=ABC\xE9"},
        {"string.reverse", "'ab\\195\\169'",
         "1: string=\xA9\xC3"
         "ba"},
        {"string.compare", "'a', 'b'", "1: number=-1"},
        {"string.compare", "'\\200', 'a'", "1: number=1"},
        {"string.crc32", "''", "1: string=00000000"},
        {"string.crc32", "'123456789'", "1: string=cbf43926"},
        {"string.md5", "''", "1: string=d41d8cd98f00b204e9800998ecf8427e"},
        {"string.encodeBase64", "'abc', false", "1: string=YWJj"},
        {"string.encodeBase64", "'616263', true", "1: string=YWJj"},
        {"string.encodeBase64", "'61626', true", "1: string="},
        {"string.encodeURL", "' .'", "1: string=+%2E"},
        {"string.decodeURL", "'%41+b'", "1: string=A b"},
        {"string.decodeURL", "'%4'", "1: string=%4"},
        {"string.encodeHTML", "'a<b'", "1: string=a&#60;b"},
        {"string.encodeHTML", "'a  b'", "1: string=a &#160;b"},
        {"string.decodeHTML", "'a &#160;b'", "1: string=a  b"},
        {"string.encodeHTML", "'\\195\\169'", "1: string=&#233;"},
        {"string.decodeHTML", "'&#233;'", "1: string=\xE9"},
        {"string.decodeHTML", "'&#8364;&lt;'", "1: string=\xE2\x82\xAC<"},
        {"string.encodeUTF8", "'a&#233;', '&#%d;'", "1: string=a\xC3\xA9"},
        // A template that is not one integer conversion leaves the text as it is.
        {"string.encodeUTF8", "'a%sb', '%s'", "1: string=a%sb"},
        {"string.encodeUTF8", "'ab', '%n%d'", "1: string=ab"},
        {"string.isEmpty", "12", "1: boolean=false"},
        {"string.getLength", "1.5", "1: number=3"},
    };
    // All rows fail at the same source line, so the message carries the call that names the row.
    for (const auto& c : cases)
        EXPECT_EQ(RunTwins(c.sFunction, c.sArguments).sResults, c.sResults)
            << c.sFunction << " ( " << c.sArguments << " )";
}

// A rejected conversion adds no text but still uses up its argument: in '%q|%d' the 'a' goes with
// %q, and %d reads the 5 after it, giving "|5". '%100d' logs two warnings and leaves its 'd' as
// plain text. In each row the call still ends with one string result.
TEST_F(AIScriptAPI_String_NativeTest, FormatWarnsAndGoesOnInBothTwins) {
    const std::string invalid = "W:5:invalid option to `format'";
    const std::string tooLong = "W:5:invalid format (width or precision too long)";
    const struct {
        const char* szArguments;
        const char* szResults;
        // Compared as a whole list, so an extra, missing or reordered warning fails the row.
        std::vector<std::string> aLines;
    } cases[] = {
        {"'%q|%d', 'a', 5", "1: string=|5", {invalid}},
        {"'a%'", "1: string=a", {invalid}},
        {"'%100d', 5", "1: string=d", {tooLong, invalid}},
        {"'%-+ #0-+ #0-+ #0-+ #12.3d|%s', 1, 'x'", "1: string=|x", {"W:5:invalid format (too long)"}},
    };
    for (const auto& c : cases) {
        // One run serves both checks, so the result and the warnings belong to the same call.
        const TwinOutcome outcome = RunTwins("string.format", c.szArguments);
        EXPECT_EQ(outcome.sResults, c.szResults) << c.szArguments;
        EXPECT_EQ(outcome.aLines, c.aLines) << c.szArguments;
    }
}

// Only the native twin runs here, through CallText. Fixed vectors come first; after them zlib and
// OpenSSL compute the expected values for generated texts, which reach lengths and byte values the
// fixed ones do not.
TEST_F(AIScriptAPI_String_NativeTest, DigestsMatchPublishedVectorsZlibAndOpenSSL) {
    // RFC 1321's test suite.
    const char* const md5[][2] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"}};
    for (const auto& v : md5) EXPECT_EQ(CallText("string.md5", {v[0]}), v[1]) << v[0];
    // FIPS 180's examples.
    EXPECT_EQ(CallText("string.sha1", {"abc"}), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // These 56 characters need a second block: with the padding byte and the 8-byte length they
    // take 65 bytes, one more than SHA-1's block of 64.
    EXPECT_EQ(CallText("string.sha1", {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"}),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // 1000000 / 64 = 15625 with nothing left over, so the padding makes a block of its own.
    EXPECT_EQ(CallText("string.sha1", {std::string(1000000, 'a')}), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    // RFC 2202's HMAC-SHA1 cases (those whose key and data hold no zero byte).
    const struct {
        // HMAC pads a key shorter than the 64-byte block with zeros and hashes a longer one first;
        // the 80-byte keys below take the second way.
        std::string sKey;
        std::string sData;
        const char* szDigest;
    } hmac[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
         std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    // The function takes the data first and the key second, the reverse of the fields' order in
    // the rows.
    for (const auto& v : hmac) EXPECT_EQ(CallText("string.hmacsha1", {v.sData, v.sKey}), v.szDigest) << v.sData;

    // Texts of every non-zero byte and of many lengths, 10 KB messages among them.
    std::vector<std::string> texts;
    // Lengths 1, 2 and 3 give each Base64 ending: two '=' signs, one, and none. 55 is the longest
    // message whose SHA-1 padding still fits its last block (55 + 1 + 8 = 64), and 64 fills a
    // block exactly.
    for (size_t length : {1u, 2u, 3u, 55u, 64u, 100u, 4031u, 4033u, 10240u, 10241u}) {
        std::string text(length, 'x');
        // The value runs from 1 to 255 and is never 0, which would end the text early in CallText.
        // 131 shares no factor with 255, so 255 bytes in a row hold each value once; adding the
        // length starts each text at another place.
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(1 + (i * 131 + length) % 255);
        texts.push_back(text);
    }
    const std::string key = "a key of some length";
    for (const std::string& text : texts) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
        // Eight digits and the terminator. The zero padding matters, since the package writes
        // leading zeros too, as in "00000000" for the empty text.
        char crc[9];
        snprintf(crc, sizeof(crc), "%08lx", crc32(0, bytes, static_cast<uInt>(text.size())));
        EXPECT_EQ(CallText("string.crc32", {text}), crc) << text.size();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int digestLength = 0;
        // HMAC returns null on failure; stopping here keeps the unwritten digest from being
        // compared.
        ASSERT_NE(HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), bytes, text.size(), digest, &digestLength),
                  nullptr);
        EXPECT_EQ(CallText("string.hmacsha1", {text, key}), Hex(digest, digestLength)) << text.size();
        // Four characters for each started group of three bytes, and one for the terminator
        // EVP_EncodeBlock writes: 4031 bytes make 1344 groups, so 5376 + 1. The string built from
        // base64 below depends on that terminator.
        std::vector<unsigned char> base64(4 * ((text.size() + 2) / 3) + 1);
        EVP_EncodeBlock(base64.data(), bytes, static_cast<int>(text.size()));
        const std::string expected(reinterpret_cast<const char*>(base64.data()));
        // Compared inside EXPECT_TRUE, so a failure prints the length and not two texts of up to
        // 13656 characters.
        EXPECT_TRUE(CallText("string.encodeBase64", {text}) == expected) << text.size();
        // A text argument reads as a true bHexadecimal.
        EXPECT_TRUE(CallText("string.encodeBase64", {Hex(bytes, text.size()), "yes"}) == expected) << text.size();
        // Reversed whole at any length.
        EXPECT_TRUE(CallText("string.reverse", {text}) == std::string(text.rbegin(), text.rend())) << text.size();
    }
}

TEST_F(AIScriptAPI_String_NativeTest, NumbersStayInTheCLocaleUnderAnotherProcessLocale) {
    const GermanLocale german(VELMORA_TEST_LOCALE_DIR);
    // A machine where the locale cannot be made skips the test instead of failing it.
    if (!german.IsActive()) GTEST_SKIP() << "the de_DE.UTF-8 locale could not be made in " << VELMORA_TEST_LOCALE_DIR;
    char probe[16];
    // Shows that the C library itself now writes a decimal comma. Without this, the cases below
    // could pass simply because the process was still in the C locale.
    snprintf(probe, sizeof(probe), "%g", 0.5);
    EXPECT_STREQ(probe, "0,5") << "the process locale is not the German one";
    const struct {
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
    } cases[] = {
        {"string.format", "'%g %.2f %e', 0.5, 3.14159, 1", "1: string=0.5 3.14 1.000000e+00"},
        {"string.format", "'%s', 0.25", "1: string=0.25"},
        {"string.toNumber", "'12,5'", "1: nil=nil"},
        {"string.getLength", "0.5", "1: number=3"},
        {"string.lower", "'\\201A'",
         "1: string=\xC9"
         "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunTwins(c.szFunction, c.szArguments).sResults, c.szResults) << c.szArguments;
    // Compared as numbers: Lua's own tostring writes them in the process locale.
    KVEX::AIVariable text = {};
    text.iTag = KVEX::AIVariable::kTagString;
    text.szString = "12.5";
    KVEX::AIVariable number;
    ASSERT_EQ(FindNative("string.toNumber")(1, &text, &number), 1);
    // A conversion that followed the German locale would stop at the dot and give 12. 12.5 has an
    // exact binary form, so plain equality is enough.
    EXPECT_EQ(number.fNumber, 12.5f);
    EXPECT_EQ(Run("trace = tostring ( string.toNumber ( '12.5' ) == 12.5 )"), "true");
    // A plug-in reading a text argument as a number.
    EXPECT_EQ(text.GetNumberValue(), 12.5f);
    EXPECT_TRUE(text.IsNumberValue());
}

// String twins side by side for explode, which appends to a script table.
class AIScriptAPI_String_NativeExplodeTest : public ContainerTwinHarness {
protected:
    void SetUp() override {
        ContainerTwinHarness::SetUp();
        Expose(AIScriptAPI_String::oInstance);
        // Must follow Expose, because the chunk stores the global string as it is at that moment.
        // The native side is an empty table whose __index makes a function for whatever name is
        // asked, so S.explode becomes native ( 'string.explode', ... ). A failed assertion in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(
            RunCommand("scriptTwins.string = string\n"
                       "nativeTwins.string = setmetatable ( { }, { __index = function ( _, name )\n"
                       " return function ( ... ) return native ( 'string.' .. name, ... ) end end } )"));
    }
};

TEST_F(AIScriptAPI_String_NativeExplodeTest, ExplodeAppendsThePiecesAsTexts) {
    // The table starts with a 1, so each row shows that pieces are added after what is there and
    // that a refused call leaves the table alone.
    const std::string explode = "local S = twins.string local t = T.newInstance ( ) T.add ( t, 1 ) ";
    // An empty piece is kept at the front and in the middle but not at the end: ',a' adds '' and
    // 'a', while 'a,' adds only 'a'. A text without the separator adds nothing and answers false.
    // The last row joins four refused calls in one trace, with t still {1}.
    ExpectTwinCases({
        {explode + "trace = tostring ( S.explode ( 'a,,b', t, ',' ) ) .. show ( t )", "true{1,'a','','b'}"},
        {explode + "trace = tostring ( S.explode ( 'a,', t, ',' ) ) .. show ( t )", "true{1,'a'}"},
        {explode + "trace = tostring ( S.explode ( ',a', t, ',' ) ) .. show ( t )", "true{1,'','a'}"},
        {explode + "trace = tostring ( S.explode ( 'abc', t, ',' ) ) .. show ( t )", "false{1}"},
        {explode + "trace = tostring ( S.explode ( 'a::b', t, '::' ) ) .. show ( t )", "true{1,'a','b'}"},
        {explode + "trace = join ( S.explode ( '', t, ',' ), S.explode ( 'a,b', t, '' ), S.explode ( 'a,b', "
                   "H.newInstance ( ), ',' ), S.explode ( 'a,b', staleHandle ( ), ',' ) ) .. show ( t )",
         "false,false,false,false{1}"},
    });
}

TEST_F(AIScriptAPI_String_NativeExplodeTest, APluginFormatsHashesAndSplitsTextsForAScript) {
    Expose(AIScriptAPI_Log::oInstance);
    void* library = AddTestPlugin<NativeTextPlugin>(VELMORA_NATIVE_TEXT_TEST_PLUGIN_LIBRARY);
    ASSERT_NE(library, nullptr);
    // t is a global, so the log.message call that RunScript makes after the prelude can still show
    // it; the plug-in's three results stay local to the prelude. The third result, 3, matches the
    // number of pieces put into t.
    const TwinOutcome outcome =
        RunScript("log.message", "'pieces ', show ( t )",
                  "t = table.newInstance ( ) "
                  "local line, digest, count = ai.callNativePluginFunction ( 0, 'red;green;blue', 2.5, t ) "
                  "log.message ( 'line ', line ) log.message ( 'digest ', digest ) log.message ( 'count ', count )");
    std::vector<std::string> scripting;
    // Keeps only the lines the script logged itself, and cuts the four characters of their prefix.
    for (const std::string& line : outcome.aLines)
        if (line.compare(0, 4, "M:5:") == 0) scripting.push_back(line.substr(4));
    // The expected digest is computed from the expected line, so the plug-in's digest must be the
    // MD5 of the very text it formatted.
    const std::vector<std::string> expected = {"line red;green;blue x 2.50 = 00ff",
                                               "digest " + CallText("string.md5", {"red;green;blue x 2.50 = 00ff"}),
                                               "count 3", "pieces {'red','green','blue'}"};
    EXPECT_EQ(scripting, expected);
    dlclose(library);
}

}  // namespace StringNativeTest
