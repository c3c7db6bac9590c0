// The "string" package: its rows; measuring, searching, cutting, converting and splitting texts;
// format with its warnings; digests and encodings against the standard tools; the hidden rows of
// Lua's own library against what Lua 5.0 gave for the same calls.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPI_String.h"
#include "tests/EngineCore/HighLevel/AI/API/ContainerHarness.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Runs small Lua scripts against the string package and compares the text each leaves in the
// global trace with an expected string. A test either writes its input into the script or, for
// bytes that are awkward in a literal, puts it in a Lua global first with SetGlobalText. Digests
// and Base64 are computed a second time by command-line tools, reached through ToolOutput, with
// Hex carrying raw bytes over command lines and script text. Format cases also compare the log, so
// a run must give both the right text and the right warnings.
class AIScriptAPI_StringTest : public ContainerHarness {
protected:
    // The base fixture is set up before the package is exposed, and the empty script runs last,
    // once everything it needs is in place.
    void SetUp() override {
        ContainerHarness::SetUp();
        Expose(AIScriptAPI_String::oInstance);
        // Registers the harness's model now, so that its log lines stay out of the tests'.
        ASSERT_EQ(Run(""), "");
    }
    // Sets a global string of the game's Lua state, any bytes.
    void SetGlobalText(const char* name, const std::string& bytes) {
        // The length is passed explicitly, so a NUL inside the bytes survives the push.
        // lua_setglobal pops the value, which leaves the Lua stack as it was.
        lua_State* state = Stack()->GetLuaState();
        lua_pushlstring(state, bytes.data(), bytes.size());
        lua_setglobal(state, name);
    }
};

// Two lowercase digits per byte, high half first: 0xE9 gives "e9". The loop variable is unsigned
// because a negative char would index outside the digits.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) hex += std::string(1, digits[c >> 4]) + digits[c & 15];
    return hex;
}

// Feeds the input to the command and returns what it prints. A failed run gives a marker text that
// matches no digest, so the caller's comparison fails instead of passing on empty output.
std::string ToolOutput(const std::string& command, const std::string& input) {
    std::vector<unsigned char> output;
    if (!RunTool(command, std::vector<unsigned char>(input.begin(), input.end()), output)) return "<tool failed>";
    // Line ends at the tail are then removed, since the tools may finish with a newline that the
    // engine's results do not have.
    std::string text(output.begin(), output.end());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The last number of each row is its hidden flag: 0 for the 25 listed functions, 1 for the nine
// names added below, 34 rows in all.
TEST(AIScriptAPI_StringRowsTest, TwentyFiveFunctionsAndNineHiddenLuaRows) {
    std::vector<ShapeFunction> rows = {
        {"isEmpty", "bEmpty", "sString", 0},
        {"getLength", "nLength", "sString", 0},
        {"getByte", "nByte", "sString, nIndex", 0},
        {"compare", "nResult", "sString, sOtherString", 0},
        {"contains", "bYes", "sString, sPattern", 0},
        {"findFirst", "nIndex", "sString, sPattern, nStartIndex", 0},
        {"findFirstMatching", "nIndex, nLength", "sString, sPattern, nStartIndex", 0},
        {"replace", "sString", "sString, sPattern0, sPattern1", 0},
        {"getSubString", "sString", "sString, nStart, nLength", 0},
        {"lower", "sString", "sString", 0},
        {"upper", "sString", "sString", 0},
        {"reverse", "sString", "sString", 0},
        {"toNumber", "nNumber", "sString", 0},
        {"explode", "bOK", "sString, tResult, sDelimiter", 0},
        {"format", "sString", "sFormat, ...", 0},
        {"crc32", "sString", "sString", 0},
        {"md5", "sString", "sString", 0},
        {"sha1", "sString", "sString", 0},
        {"hmacsha1", "sString", "sString, sKey", 0},
        {"encodeHTML", "sString", "sString", 0},
        {"decodeHTML", "sString", "sString", 0},
        {"encodeURL", "sString", "sString", 0},
        {"decodeURL", "sString", "sString", 0},
        {"encodeBase64", "sString", "sString, bHexadecimal", 0},
        {"encodeUTF8", "sString", "sString, sFormat", 0}};
    // Hidden rows are expected to carry no result or argument text.
    for (const char* hidden : {"len", "sub", "char", "rep", "byte", "dump", "find", "gfind", "gsub"})
        rows.push_back({hidden, "", "", 1});
    // The empty last list says that the package has no constants.
    ExpectPackageShape(AIScriptAPI_String::oInstance, "string", rows, {});
}

// Indices count from 0 and stay relative to the whole text: finding 'c' in 'abcabc' from 3 gives
// 5, and from 6, the text's length, gives -1. An empty pattern is contained in a text, yet
// findFirst gives -1 for it. With nil the two sides differ: contains ( nil, '' ) is false while
// contains ( nil, nil ) is true.
TEST_F(AIScriptAPI_StringTest, MeasuringAndSearching) {
    // A byte above 127 shows the sign handling: getByte gives 233 - 256 = -23, while compare still
    // places it after 'a', as an unsigned byte.
    SetGlobalText("e9", "\xE9");
    // The count 5 is needed because building a std::string from the bare literal would stop at the
    // NUL. The package then measures 2 characters.
    SetGlobalText("nul", std::string("ab\0cd", 5));
    // In the last case z alternates the middle byte between NUL and 'x'. For 'ab', NUL, 'cd' the
    // calls give -1, 'ab', -1, then 98 and 99 from the two fixed texts, hence "-1ab-19899/". With
    // 'x' they give 99, 'abxcd', 3, 98, 99. A result kept from the previous text would break the
    // pattern.
    ExpectCases({
        {"trace = join ( string.isEmpty ( '' ), string.isEmpty ( nil ), string.isEmpty ( 'a' ), string.isEmpty ( 0 ) )",
         "true,true,false,false"},
        // Texts end at their first NUL.
        {"trace = join ( string.getLength ( 'abc' ), string.getLength ( nil ), string.getLength ( nul ), "
         "string.getLength ( 12.5 ) )",
         "3,0,2,4"},
        {"trace = join ( string.getByte ( 'A', 0 ), string.getByte ( 'A', 1 ), string.getByte ( e9, 0 ), "
         "string.getByte ( 'AB', -1 ), string.getByte ( nil, 0 ), string.getByte ( 'AB', 1.7 ) )",
         "65,-1,-23,-1,-1,66"},
        {"trace = join ( string.compare ( 'a', 'b' ) < 0, string.compare ( 'b', 'a' ) > 0, string.compare ( 'a', 'a' ), "
         "string.compare ( e9, 'a' ) > 0, string.compare ( { }, '' ), string.compare ( nil, 'a' ) < 0 )",
         "true,true,0,true,0,true"},
        {"trace = join ( string.contains ( 'hello', 'ell' ), string.contains ( 'hello', 'L' ), string.contains ( 'hello', nil ), "
         "string.contains ( '', '' ), string.contains ( nil, '' ), string.contains ( nil, nil ), "
         "string.contains ( 'ab', 'abc' ), string.contains ( 'a1', 1 ) )",
         "true,false,true,true,false,true,false,true"},
        {"trace = join ( string.findFirst ( 'abcabc', 'c', 3 ), string.findFirst ( 'abcabc', 'c', 6 ), "
         "string.findFirst ( 'abcabc', 'c', 0 ), string.findFirst ( 'abcabc', '', 0 ), string.findFirst ( '', 'a', 0 ), "
         "string.findFirst ( 'abc', 'c', -1 ), string.findFirst ( 'abc', 'C', 0 ) )",
         "5,-1,2,-1,-1,-1,-1"},
        {"trace = join ( string.findFirstMatching ( 'key=42', '%d+', 0 ) ) .. '|' .. "
         "join ( string.findFirstMatching ( 'key=42', '%d+', 5 ) ) .. '|' .. "
         "join ( string.findFirstMatching ( 'key=42', '%a', 3 ) ) .. '|' .. join ( string.findFirstMatching ( nil, '.', 0 ) )",
         "4,2|5,1|-1,0|-1,0"},
        // A walk along texts that take turns, one of them cut short by a NUL: each call reads the
        // text it is given.
        {"local out, z = '', true for i = 0, 5 do local t = 'ab' .. string.char ( z and 0 or 120 ) .. 'cd' z = not z "
         "out = out .. string.getByte ( t, 3 ) .. string.getSubString ( t, 0, 5 ) .. string.findFirst ( t, 'c', 0 ) "
         "out = out .. string.getByte ( nul, 1 ) .. string.getByte ( 'abxcd', 3 ) .. '/' end trace = out",
         "-1ab-19899/99abxcd39899/-1ab-19899/99abxcd39899/-1ab-19899/99abxcd39899/"},
    });
}

// The long text for reverse is 99 characters doubled six times, 99 * 64 = 6336, plus 'AB', so its
// length is 6338 and its reversal starts with 'BAx'.
TEST_F(AIScriptAPI_StringTest, CuttingAndConverting) {
    // A negative start counts from the end and is held at 0: -2 in 'hello' starts at 'l', and -9
    // with length 2 gives 'he'. Replacement goes left to right without overlap, so 'aaa' becomes
    // 'ba'. For toNumber, a lowercase '0x' reads hexadecimal digits up to the first other
    // character ('0x1FZ' is 31), but decimal text must be a number as a whole. Ten F digits give
    // 4294967296, which is 4294967295 rounded to single precision.
    ExpectCases({
        {"trace = join ( string.replace ( 'a-b-c', '-', '+' ), string.replace ( 'aaa', 'aa', 'b' ), "
         "string.replace ( 'abc', '', 'x' ), string.replace ( 'abc', 'b', nil ), string.replace ( 'abc', 'B', 'x' ) )",
         "'a+b+c','ba','abc','ac','abc'"},
        {"trace = join ( string.getSubString ( 'hello', -2, 5 ), string.getSubString ( 'hello', 1, 0 ), "
         "string.getSubString ( 'hello', 1, 3 ), string.getSubString ( 'hello', -9, 2 ), string.getSubString ( 'hello', 5, 1 ), "
         "string.getSubString ( 'hello', 3, 100 ), string.getSubString ( '', 0, 1 ), string.getSubString ( 'hello', 0, -1 ) )",
         "'lo','','ell','he','','lo','',''"},
        {"trace = join ( string.lower ( 'AbC1\\201' ), string.upper ( 'aBc1' ), string.reverse ( 'abc' ), string.reverse ( nil ) )",
         "'abc1\xC9','ABC1','cba',''"},
        {"trace = join ( string.toNumber ( '0x1F' ), string.toNumber ( '12.5' ), string.toNumber ( 'abc' ), "
         "string.toNumber ( '0X1F' ), string.toNumber ( '0x1FZ' ), string.toNumber ( '0xFFFFFFFFFF' ), string.toNumber ( nil ), "
         "string.toNumber ( '12.5x' ), string.toNumber ( '-3' ), string.toNumber ( '' ), string.toNumber ( '0x' ) )",
         "31,12.5,nil,nil,31,4294967296,nil,nil,-3,nil,0"},
    });
    // reverse works on a text of any length.
    EXPECT_EQ(Run("local s = string.format ( '%99s', 'x' ) for i = 1, 6 do s = s .. s end s = s .. 'AB' "
                  "local r = string.reverse ( s ) trace = string.getLength ( r ) .. string.getSubString ( r, 0, 3 )"),
              "6338BAx");
}

// Pieces are appended after what the table already holds. An empty piece at the start or in the
// middle is kept, but a delimiter at the very end adds none: 'a,b,' gives just 'a' and 'b'.
TEST_F(AIScriptAPI_StringTest, Explode) {
    // The last case collects the refusals: no delimiter in the text, an empty text, an empty
    // delimiter, a hashtable as target and nil as target. Each gives false, and the table t stays
    // empty.
    ExpectCases({
        {"local t = table.newInstance ( ) trace = tostring ( string.explode ( 'a,b,,c', t, ',' ) ) .. show ( t )",
         "true{'a','b','','c'}"},
        {"local t = table.newInstance ( ) trace = tostring ( string.explode ( ',a', t, ',' ) ) .. show ( t )", "true{'','a'}"},
        {"local t = table.newInstance ( ) table.add ( t, 1 ) trace = tostring ( string.explode ( 'a,b,', t, ',' ) ) .. show ( t )",
         "true{1,'a','b'}"},
        {"local t = table.newInstance ( ) trace = tostring ( string.explode ( 'a<>b<>c', t, '<>' ) ) .. show ( t )",
         "true{'a','b','c'}"},
        {"local t = table.newInstance ( ) trace = join ( string.explode ( 'abc', t, ',' ), string.explode ( '', t, ',' ), "
         "string.explode ( 'a,b', t, '' ), string.explode ( 'a,b', hashtable.newInstance ( ), ',' ), "
         "string.explode ( 'a,b', nil, ',' ) ) .. show ( t )",
         "false,false,false,false,false{}"},
    });
}

// Arguments that are missing read as 0 or as empty text, and a table given to %s prints nothing.
// Numbers are truncated for integer directives, so 7.9 prints as 7 and -2.5 as -2.
TEST_F(AIScriptAPI_StringTest, Format) {
    // The length 201 is 99 for the padded integer, 1 for the bar and 101 for '1.' with 99
    // decimals, which overruns its width of 99. It exercises the largest width and precision that
    // two digits allow.
    ExpectCases({
        {"trace = string.format ( '%5.2f|%d|%s', 3.14159, 7.9, 'x' )", " 3.14|7|x"},
        {"trace = string.format ( '100%% %i%%', -2.5 )", "100% -2%"},
        {"trace = string.format ( '%x %X %o %u %c', -1, 255, 8, 3.9, 65 )", "ffffffff FF 10 3 A"},
        {"trace = string.format ( '%-4s|%4s|%.2s|%s|%s', 'ab', 'ab', 'abc', 12, { } )", "ab  |  ab|ab|12|"},
        {"trace = string.format ( '[%d %s %.1f %s]', 1 )", "[1  0.0 ]"},
        {"trace = string.format ( '%g %e', 0.5, 1 )", "0.5 1.000000e+00"},
        {"trace = string.getLength ( string.format ( '%99d|%-99.99f', 1, 1 ) )", "201"},
        {"trace = string.format ( '%+05d', 3 )", "+0003"},
        {"trace = string.format ( '' ) .. string.format ( nil ) .. string.format ( 'plain' )", "plain"},
    });
    // A long text is appended whole unless a precision cuts it.
    EXPECT_EQ(Run("local s = string.format ( '%99s', 'x' ) .. 'y' trace = string.getLength ( string.format ( '%5s', s ) ) .. "
                  "' ' .. string.getLength ( string.format ( '%.5s', s ) ) .. ' ' .. string.getLength ( string.format ( '%99s', s ) )"),
              "100 5 100");

    // One call that warns: the text it must still produce and the log lines expected, in order.
    struct FormatCase {
        const char* szCall;
        const char* szTrace;
        std::vector<std::string> aWarnings;
    };
    const std::string invalid = "5:invalid option to `format'";
    const std::string tooLong = "5:invalid format (width or precision too long)";
    // A refused directive prints nothing but still uses up its argument, so the next one reads the
    // right value: '%y%d' with 1 and 2 gives "2". Three digits of width or precision give two
    // warnings, as the third digit is then taken for the option letter, and the real letter prints
    // as plain text: '%100d' leaves "d".
    const std::vector<FormatCase> warned = {
        // q is Lua's, not the engine's; it still takes its argument.
        {"string.format ( '%q|%d', 'a', 5 )", "|5", {invalid}},
        {"string.format ( '%100d', 5 )", "d", {tooLong, invalid}},
        {"string.format ( '%.123f|%s', 1, 'x' )", "f|x", {tooLong, invalid}},
        {"string.format ( 'a%' )", "a", {invalid}},
        {"string.format ( '%y%d', 1, 2 )", "2", {invalid}},
        // A directive of 25 characters.
        {"string.format ( '%-+ #0-+ #0-+ #0-+ #12.3d|%s', 1, 'x' )", "|x", {"5:invalid format (too long)"}},
        {"string.format ( '%-+ #0-+ #0-+ #0-+ #0' )", "", {"5:invalid format (too long)"}},
    };
    for (const FormatCase& c : warned) {
        // Declared inside the loop, so each case is compared with its own warnings and not with
        // those of the cases before it.
        LogRecorder log;
        EXPECT_EQ(Run(std::string("trace = ") + c.szCall), c.szTrace) << c.szCall;
        // Comparing whole vectors also catches an extra, missing or reordered warning.
        EXPECT_EQ(log.Get(), c.aWarnings) << c.szCall;
    }
}

TEST_F(AIScriptAPI_StringTest, Encodings) {
    // With the hexadecimal flag, '4142' stands for the bytes 0x41 0x42 and gives 'QUI='; without
    // it, the four characters themselves are encoded. An odd number of digits gives an empty text.
    // A pair is read up to its first bad digit: 'G1' counts as 0x00 and '1G' as 0x01. In HTML, the
    // second of two spaces becomes &#160; and &#233; decodes to the single byte 0xE9. In
    // encodeUTF8 the format describes the escape to look for, and its number becomes UTF-8: 0xE9
    // turns into C3 A9.
    ExpectCases({
        {"trace = string.encodeURL ( 'a b&' ) .. '|' .. string.decodeURL ( string.encodeURL ( 'a b&' ) )", "a+b%26|a b&"},
        {"trace = string.encodeHTML ( 'a<b  c' ) .. '|' .. string.decodeHTML ( '&lt;&#233;&amp;' )", "a&#60;b &#160;c|<\xE9&"},
        {"trace = join ( string.encodeBase64 ( '4142', true ), string.encodeBase64 ( '414', true ), "
         "string.encodeBase64 ( '4142', false ), string.encodeBase64 ( 'G142', true ), string.encodeBase64 ( '', true ), "
         "string.encodeBase64 ( '1G', true ) )",
         "'QUI=','','NDE0Mg==','AEI=','','AQ=='"},
        {"trace = string.encodeUTF8 ( 'x\\\\u00e9y', '\\\\u%4x' ) .. '|' .. string.encodeUTF8 ( 'a&#233;', '&#%u;' )",
         "x\xC3\xA9y|a\xC3\xA9"},
        // A format that is no single integer conversion leaves the text as it is.
        {"trace = string.encodeUTF8 ( 'a%sb', '%s' ) .. '|' .. string.encodeUTF8 ( 'ab', '%n%d' )", "a%sb|ab"},
    });
}

TEST_F(AIScriptAPI_StringTest, DigestsMatchTheStandardTools) {
    // Longer than SHA-1's 64-byte block, so HMAC must hash the key first instead of padding it.
    const std::string longKey(100, 'k');
    // The 200-byte text spans several 64-byte blocks of MD5 and SHA-1. None of the texts holds a
    // NUL, where the package would stop reading while the tools read on.
    const std::vector<std::string> texts = {"", "abc", "The quick brown fox jumps over the lazy dog",
                                            "\xE9t\xE9 \xFF\x80", std::string(200, 'z')};
    const std::vector<std::string> keys = {"", "key", "\xC3\xA9\xFF", longKey};
    // One python3 run gives the CRC-32 of every text (its input: one line of hexadecimal digits each).
    std::string hexLines;
    // Hexadecimal lines keep arbitrary bytes intact on the way to python3. The empty text becomes
    // an empty line, so the output still has one line per text, in the same order.
    for (const std::string& text : texts) hexLines += Hex(text) + "\n";
    std::string crcs = ToolOutput(
        "python3 -c \"import sys, zlib\nfor line in sys.stdin: print('%08x' % zlib.crc32(bytes.fromhex(line.strip())))\"",
        hexLines);
    for (const std::string& text : texts) {
        SetGlobalText("input", text);
        // Takes the next CRC off the front. The last one has no newline after it, as ToolOutput
        // strips it; substr then takes the rest, and erase stops at the end of the string.
        const std::string crc = crcs.substr(0, crcs.find('\n'));
        crcs.erase(0, crc.size() + 1);
        // The text is encoded to Base64 twice, once raw and once from its hexadecimal digits. Both
        // must agree, which is why the tool's Base64 appears twice in the expected string.
        std::string script = "trace = string.crc32 ( input ) .. '|' .. string.md5 ( input ) .. '|' .. string.sha1 ( input ) "
                             ".. '|' .. string.encodeBase64 ( input, false ) .. '|' .. string.encodeBase64 ( '" +
                             Hex(text) + "', true )";
        // md5sum and sha1sum print a file name after the digest, so the first 32 and 40 characters
        // are kept. The option -w0 stops base64 from wrapping lines, which the 268 characters for
        // the 200-byte text would otherwise trigger.
        std::string expected =
            crc + "|" + ToolOutput("md5sum", text).substr(0, 32) + "|" + ToolOutput("sha1sum", text).substr(0, 40) + "|" +
            ToolOutput("base64 -w0", text) + "|" + ToolOutput("base64 -w0", text);
        for (size_t k = 0; k < keys.size(); ++k) {
            const std::string name = "key" + std::to_string(k);
            // Keys travel as globals key0 to key3, so their raw bytes need no escaping in the
            // script.
            SetGlobalText(name.c_str(), keys[k]);
            script += " .. '|' .. string.hmacsha1 ( input, " + name + " )";
            // A key that is not empty goes to openssl in hexadecimal, because bytes such as 0xFF
            // do not belong on a command line.
            const std::string output = ToolOutput(keys[k].empty() ? "openssl dgst -sha1 -hmac ''"
                                                                   : "openssl dgst -sha1 -mac HMAC -macopt hexkey:" + Hex(keys[k]),
                                                  text);
            // openssl prints a label, then "= " and the digest; what follows that separator is
            // kept.
            expected += "|" + output.substr(output.find("= ") + 2);
        }
        // A single run checks nine fields for each text: the CRC, two digests, two Base64 forms
        // and four HMACs.
        EXPECT_EQ(Run(script), expected) << Hex(text);
    }
    // nil is digested as the empty text.
    EXPECT_EQ(Run("trace = string.crc32 ( nil ) .. ' ' .. string.md5 ( nil )"),
              "00000000 d41d8cd98f00b204e9800998ecf8427e");
}

// The hidden rows are Lua 5.0's: the probe's calls give, line for line, what the reference Lua 5.0
// interpreter printed for them (tests/data/lua50/stringlib).
TEST_F(AIScriptAPI_StringTest, HiddenRowsAreLua50s) {
    const std::string folder = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/stringlib/";
    const std::string probe = TemporaryFolder::ReadFile(folder + "probe.lua");
    const std::vector<std::string> expected = TemporaryFolder::ReadLines(folder + "probe.expected");
    // Empty files must stop the test here: a probe reporting nothing and an empty list of expected
    // lines would otherwise agree.
    ASSERT_FALSE(probe.empty());
    ASSERT_FALSE(expected.empty());
    // The probe hands its results to report, which has to be defined ahead of it and ends each
    // line with a newline.
    const std::string trace = Run("trace = '' function report ( line ) trace = trace .. line .. '\\n' end\n" + probe);
    std::vector<std::string> lines;
    // Cuts at each newline and keeps empty lines, so positions still match the expected file.
    for (size_t at = 0, end = 0; (end = trace.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(trace.substr(at, end - at));
    // Fatal on purpose: with unequal counts the loop below could index past the end of expected.
    ASSERT_EQ(lines.size(), expected.size()) << trace;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
}

}  // namespace
