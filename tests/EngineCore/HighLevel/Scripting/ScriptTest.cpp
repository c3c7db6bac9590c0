// The script resource: its compiled chunk found by the name rule, the saving of its source, the
// stripped text and the parsers (tables of cases), and the searches in real Lua 5.0 chunks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::TemporaryFolder;

namespace {

// Checks the script's text functions on literal strings, and its byte-code searches against
// std::string copies of the same chunks. The text cases run without the fixture, on static
// functions or on a local Script; the others start a kernel whose work path is a temporary folder,
// so that a file written below Resources/Scripts is what the resource factory meets. Small helpers
// turn the engine's buffers, name lists and word tables into standard containers, which gtest
// compares and prints whole. The chunks read from the test data are compiled Lua 5.0 files.
const std::string kChunks = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/ai/";

std::string ReadChunk(const std::string& name) { return TemporaryFolder::ReadFile(kChunks + name); }

// The size is passed on because a chunk holds zero bytes: built from the pointer alone, the string
// would end at the first of them.
std::string Bytes(const Buffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

std::vector<std::string> Names(const Script::NameList& list) {
    std::vector<std::string> names;
    for (const String& name : list) names.push_back(name.GetText());
    return names;
}

// Keeps the table's own order, which the word test relies on: "xyz1" comes before "abcdefgh" there
// because it was met first.
std::vector<std::string> Keys(const Script::WordTable& words) {
    std::vector<std::string> keys;
    for (const String& key : words.GetKeys()) keys.push_back(key.GetText());
    return keys;
}

TEST(ScriptText, Stripping) {
    struct Case {
        const char* text;
        bool stripStrings;
        bool stripLineBreaks;
        const char* expected;
    };
    // Rows with the same text differ in their flags. Without stripLineBreaks a block comment
    // leaves its line breaks behind: the two inside "--[[ one\ntwo\nthree ]]" give "a \n\nb". With
    // it, a break becomes a blank only where two words would run together: "then\n\tb" keeps one,
    // while "( )\nend" becomes "()end". In 'it''s' there are two strings side by side, each
    // emptied on its own, hence four quotes.
    const Case cases[] = {
        // The space before "--" stays: '-' is a word character.
        {"local  a = 1 -- note\nreturn a\n", false, false, "local a=1 \nreturn a"},
        // The same text without its final line break strips alike, and the last character stays.
        {"local  a = 1 -- note\nreturn a", false, false, "local a=1 \nreturn a"},
        {"a - -b", false, false, "a - -b"},
        {"s = \"x y\"\n", true, false, "s=\"\""},
        {"s = \"x y\"\n", false, false, "s=\"x y\""},
        {"s = 'it''s'", true, false, "s=''''"},
        // Only a backslash before the quote keeps a string open; "--" inside a string is text.
        {"print(\"a\\\"b\")", true, false, "print(\"\")"},
        {"print(\"--x\")", false, false, "print(\"--x\")"},
        {"a --[[ one\ntwo\nthree ]] b\n", false, false, "a \n\nb"},
        {"a --[[ one\ntwo\nthree ]] b\n", false, true, "a b"},
        {"a\r\nb\r\n", false, false, "a\nb"},
        {"a\r\nb\r\n", false, true, "a b"},
        {"x -- c\r\ny", false, false, "x \ny"},
        {"x -- c\r\ny", false, true, "x y"},
        {"if a then\n\tb ( )\nend\n", false, true, "if a then b()end"},
        {"", false, false, ""},
        {"\n", false, false, ""},
    };
    for (const Case& c : cases) {
        // The message carries the text and both flags, since the text alone does not tell which
        // row failed.
        EXPECT_STREQ(Script::BuildStrippedText(String(c.text), c.stripStrings, c.stripLineBreaks).GetText(), c.expected)
            << "'" << c.text << "' " << c.stripStrings << c.stripLineBreaks;
    }
}

TEST(ScriptText, FunctionDefinitionParsers) {
    struct Case {
        const char* text;
        const char* table;
        const char* name;
        std::vector<std::string> parameters;
    };
    // The rows pin three rules. A "..." is left out of the parameters, a line break between
    // parameters is skipped like a blank, and without a dot neither table nor name is found
    // although the parameters still are, as in "function f ( a )".
    const Case cases[] = {
        {"function Hero.onInit ( )\nend", "Hero", "onInit", {}},
        {"function Hero.add(a, b) return a + b end", "Hero", "add", {"a", "b"}},
        {"function Hero.onHit ( nDamage,\n\tsFrom )", "Hero", "onHit", {"nDamage", "sFrom"}},
        {"function Hero.describe ( sName, ... )", "Hero", "describe", {"sName"}},
        // Duplicates are kept.
        {"function T.f ( a, a )", "T", "f", {"a", "a"}},
        // No "(": a table name but no name.
        {"function Hero.x", "Hero", "", {}},
        {"local x = 1", "", "", {}},
        {"function f ( a )", "", "", {"a"}},
    };
    for (const Case& c : cases) {
        // The outputs start with old contents, so a parser that fails without emptying them shows
        // up in the comparisons below.
        String table("stale"), name("stale");
        Script::NameList parameters;
        parameters.Add(String("stale"));
        // The expected result is derived from the expected text: a parser returns true exactly
        // when it has something to give.
        EXPECT_EQ(Script::FindFunctionMetatable(String(c.text), table), *c.table != 0) << c.text;
        EXPECT_STREQ(table.GetText(), c.table) << c.text;
        EXPECT_EQ(Script::FindFunctionName(String(c.text), name), *c.name != 0) << c.text;
        EXPECT_STREQ(name.GetText(), c.name) << c.text;
        // An empty parameter list counts as not found, even where the parentheses are there:
        // "function Hero.onInit ( )" gives false.
        EXPECT_EQ(Script::FindFunctionParameters(String(c.text), parameters), !c.parameters.empty()) << c.text;
        EXPECT_EQ(Names(parameters), c.parameters) << c.text;
    }
}

TEST(ScriptText, ReturnsLocalsAndEmptyBodies) {
    // The number is the count of values after "return". Commas inside parentheses belong to one
    // value, so "a, (b, c)" counts 2 and "table.concat ( t, \",\" ), arg.n" counts 2 as well. A
    // bare "return" counts 0 and is reported as not found.
    const struct {
        const char* text;
        u32 returns;
    } returns[] = {
        {"return a, (b, c)", 2},
        {"return", 0},
        {"x = 1", 0},
        // String contents are gone before counting: the comma inside "," does not count.
        {"return table.concat ( t, \",\" ), arg.n\nend", 2},
        {"if a then return 1 end\nreturn 1, 2, 3", 3},
        // A "return" right after ';' does not count (the stripping drops the blank between them).
        {"return f(x); return a, b", 1},
        {"return(a)", 1},
        // Not the keyword: "returns" and "xreturn".
        {"returns = 1, 2\nxreturn 1, 2", 0},
    };
    for (const auto& c : returns) {
        // Starts at a number no row expects, so a count left unwritten on failure is noticed.
        u32 count = 99;
        EXPECT_EQ(Script::FindFunctionReturns(String(c.text), count), c.returns > 0) << c.text;
        EXPECT_EQ(count, c.returns) << c.text;
    }

    Script::NameList locals;
    // The second "local a" adds no second entry, "mylocal" is not the keyword, and "local"
    // directly after ")" is. Loop variables are listed too, and c comes before i although it is
    // written last, so the result does not follow the order of the text.
    EXPECT_TRUE(Script::FindLocalVariables(
        String("local a, b = 1\nfor i = 1, 3 do local a end\nfor k, v in t do end\nmylocal x\n(x)local c"), locals));
    EXPECT_EQ(Names(locals), (std::vector<std::string>{"a", "b", "c", "i", "k"}));
    // The list still holds five names from the call above; a search that finds nothing has to
    // empty it.
    EXPECT_FALSE(Script::FindLocalVariables(String("x = 1"), locals));
    EXPECT_TRUE(locals.IsEmpty());

    // A body is found only when its ")" comes before an "end": "end )" has both marks in the wrong
    // order and is refused. Comments and blanks alone make a body empty, and a body that is not
    // found is reported as not empty.
    const struct {
        const char* text;
        bool found;
        bool empty;
    } bodies[] = {
        {"function Hero.f ( )\n  -- nothing\n  --[[ at all ]]\nend\n", true, true},
        {"function Hero.f ( ) x = 1 end", true, false},
        {"function Hero.f ( ) end", true, true},
        {"no marks", false, false},
        {"end )", false, false},
    };
    for (const auto& c : bodies) {
        // Set to the opposite of the expected value, so the function must write it in every row,
        // the refused ones included.
        bool empty = !c.empty;
        EXPECT_EQ(Script::FindIfBodyIsEmpty(String(c.text), empty), c.found) << c.text;
        EXPECT_EQ(empty, c.empty) << c.text;
    }
}

TEST(ScriptText, Renamings) {
    Script script;
    script.SetSourceText(String("function Hero.onInit ( )\nend\n"));
    // An empty name is refused and must leave the source as it is; the full text compared further
    // down would show a damaged definition.
    EXPECT_FALSE(script.ReplaceFunctionName(String()));
    EXPECT_TRUE(script.ReplaceFunctionName(String("onStart")));
    EXPECT_TRUE(script.ReplaceFunctionMetatable(String("Villain")));
    // Both renamings are seen together: only the words on either side of the dot changed, while
    // the spacing, the parentheses and the line breaks stayed.
    EXPECT_STREQ(script.GetSourceText().GetText(), "function Villain.onStart ( )\nend\n");
    String name;
    EXPECT_TRUE(script.FindFunctionName(name));
    EXPECT_STREQ(name.GetText(), "onStart");

    // Without a "(" the function's name has no end to search for, so it cannot be replaced; the
    // table name ends at the dot and still can.
    script.SetSourceText(String("function Hero.broken"));
    EXPECT_FALSE(script.ReplaceFunctionName(String("x")));
    EXPECT_TRUE(script.ReplaceFunctionMetatable(String("T")));
    EXPECT_STREQ(script.GetSourceText().GetText(), "function T.broken");
}

// A started kernel working in a temporary folder.
class ScriptTest : public KernelTestFixture {
protected:
    // The base goes first because it starts the kernel whose work path and factory are used here.
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        pFactory = Kernel::GetInstance()->GetResourceFactory();
    }
    // The work path is reset while the kernel still runs and before oFolder is destroyed, which
    // happens with the fixture object after TearDown.
    void TearDown() override {
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }
    // A script holding the bytes as its compiled chunk.
    void LoadBytes(Script& script, const std::string& bytes) {
        // A failed ASSERT leaves only this helper, not the test that called it. A second call
        // writes the same file again, and the script then holds the new bytes in place of the old.
        ASSERT_TRUE(script.LoadByteCode(String(oFolder.WriteFile("chunk.lub", bytes).c_str())));
    }

    TemporaryFolder oFolder;
    ResourceFactory* pFactory = nullptr;
};

TEST_F(ScriptTest, LoadsTheCompiledChunkByItsName) {
    const std::string chunk = ReadChunk("Hero_Handler_onInit.lub");
    oFolder.WriteFile("Resources/Scripts/Hero_Handler_onInit.lub", chunk);
    // The source next to it is never read.
    oFolder.WriteFile("Resources/Scripts/Hero_Handler_onInit.lua", "function Hero.onInit ( ) end");
    // This name has a source but no compiled chunk, so asking for it below must give null: the
    // source is no fallback.
    oFolder.WriteFile("Resources/Scripts/OnlySource.lua", "function Hero.x ( ) end");

    Resource* resource = pFactory->GetResource(Resource::kTypeScript, String("Hero_Handler_onInit"), String(), false);
    ASSERT_NE(resource, nullptr);
    ASSERT_EQ(resource->GetType(), Resource::kTypeScript);
    Script* script = static_cast<Script*>(resource);
    EXPECT_EQ(Bytes(script->GetByteCode()), chunk);
    EXPECT_TRUE(script->GetSourceText().IsEmpty());
    EXPECT_FALSE(script->HasBeenModified());

    // Releasing drops the bytes but keeps the resource and its name, from which Reload finds the
    // file again.
    script->ReleaseByteCode();
    EXPECT_EQ(script->GetByteCode().GetSize(), 0u);
    EXPECT_TRUE(script->Reload());
    EXPECT_EQ(Bytes(script->GetByteCode()), chunk);
    script->Release();

    EXPECT_EQ(pFactory->GetResource(Resource::kTypeScript, String("OnlySource"), String(), false), nullptr);
    Script missing;
    // A failed load returns false and leaves an empty buffer, so callers may ask for its size
    // either way.
    EXPECT_FALSE(missing.LoadByteCode(String((oFolder / "nowhere.lub").c_str())));
    EXPECT_EQ(missing.GetByteCode().GetSize(), 0u);
}

TEST_F(ScriptTest, SavesTheSourceWithLoneCarriageReturnsCompleted) {
    // The file exists beforehand, so the save has to replace its contents instead of adding to
    // them.
    oFolder.WriteFile("Resources/Scripts/Notes/Hero_F.lua", "old");
    Script* script = static_cast<Script*>(pFactory->CreatePersistantResource(Resource::kTypeScript, String("Notes/Hero_F")));
    ASSERT_NE(script, nullptr);
    // The text has a lone carriage return after a and another at its very end, where no character
    // follows to look at; the pair after b is already complete and must not gain a second line
    // feed.
    script->SetSourceText(String("a\rb\r\nc\r"));
    ASSERT_TRUE(script->Save(String()));
    EXPECT_EQ(TemporaryFolder::ReadFile(oFolder / "Resources/Scripts/Notes/Hero_F.lua"), "a\r\nb\r\nc\r\n");
    // The script's own text is completed too, so memory and file agree after the save.
    EXPECT_STREQ(script->GetSourceText().GetText(), "a\r\nb\r\nc\r\n");
    script->Release();

    // With no name of its own and none passed in, the script has nowhere to save to; it returns
    // false and the warning quotes the empty name.
    Script unnamed;
    EXPECT_FALSE(unnamed.Save(String()));
    EXPECT_EQ(Warnings().back(), "Could not save script ''");
}

TEST_F(ScriptTest, WordsOfTheCompiledChunk) {
    Script script;
    // The length is given because the text holds zeros. Its 23 bytes stop before the literal's
    // closing zero, so "tail" runs to the end of the chunk unterminated and is not taken as a
    // word.
    LoadBytes(script, std::string("ab\0x.y_z1\0abcdefgh\0tail", 23));
    Script::WordTable words;
    // Of the terminated words, "ab" is below the minimum of 3, and "x.y_z1" loses its dot and
    // underscore to become "xyz1".
    EXPECT_EQ(script.FindStringsInByteCode(3, 64, words), 2u);
    EXPECT_EQ(Keys(words), (std::vector<std::string>{"xyz1", "abcdefgh"}));
    // A longer word is cut, not refused; keys already there stay with their value.
    Script::WordTable cut;
    // With a maximum of 4, "abcdefgh" is cut to "abcd", which is the key put in here; its value 7
    // must survive the search.
    cut.Add(String("abcd"), 7);
    EXPECT_EQ(script.FindStringsInByteCode(3, 4, cut), 2u);
    EXPECT_EQ(Keys(cut), (std::vector<std::string>{"abcd", "xyz1"}));
    EXPECT_EQ(cut.GetValueAt(0), 7u);

    // A real chunk: its string constants are the global and member names it uses.
    LoadBytes(script, ReadChunk("Hero_Handler_onHit.lub"));
    Script::WordTable names;
    script.FindStringsInByteCode(3, 64, names);
    for (const char* name : {"Hero", "onHit", "table", "insert", "tLog", "nDamage", "sFrom"}) {
        u32 index;
        EXPECT_TRUE(names.SearchIndex(String(name), index)) << name;
    }
    u32 index;
    // A word the table must not hold, so that the lookups above cannot pass by finding just
    // anything.
    EXPECT_FALSE(names.SearchIndex(String("comment"), index));
}

TEST_F(ScriptTest, TextInTheCompiledChunk) {
    Script script;
    // With no chunk loaded the search gives -1, the same answer as for a text that is absent.
    EXPECT_EQ(script.FindTextInByteCode(String("x"), 0, -1), -1);
    LoadBytes(script, ReadChunk("Hero_Handler_onHit.lub"));
    // The copy lets std::string::find, which passes over zero bytes, give the expected offsets
    // independently. A count of -1 searches to the end of the chunk.
    const std::string chunk = Bytes(script.GetByteCode());
    const s32 at = script.FindTextInByteCode(String("insert"), 0, -1);
    ASSERT_EQ(at, static_cast<s32>(chunk.find("insert")));
    // Offsets count from start; the window is count bytes from it.
    EXPECT_EQ(script.FindTextInByteCode(String("insert"), static_cast<u32>(at), 6), 0);
    // The text has to fit whole in the window: "insert" is six bytes long, so a window of five
    // finds nothing.
    EXPECT_EQ(script.FindTextInByteCode(String("insert"), static_cast<u32>(at), 5), -1);
    // Starting two bytes early gives 2. The count runs far past the chunk's end and has to be
    // limited to the bytes there are.
    EXPECT_EQ(script.FindTextInByteCode(String("insert"), static_cast<u32>(at - 2), 1000000), 2);
    // "Hero" is in the chunk's source name and among its constants.
    const s32 first = script.FindTextInByteCode(String("Hero"), 0, -1);
    ASSERT_EQ(first, static_cast<s32>(chunk.find("Hero")));
    // Starting one byte after the first hit must give the second, counted from that start: with
    // hits at 20 and 60, a search from 21 gives 39.
    EXPECT_EQ(script.FindTextInByteCode(String("Hero"), static_cast<u32>(first + 1), -1),
              static_cast<s32>(chunk.find("Hero", first + 1)) - (first + 1));
    // A start equal to the chunk's size leaves an empty window, which gives -1 and reads nothing.
    EXPECT_EQ(script.FindTextInByteCode(String("x"), static_cast<u32>(chunk.size()), -1), -1);
    EXPECT_EQ(script.FindTextInByteCode(String("absent"), 0, -1), -1);
}

}  // namespace
