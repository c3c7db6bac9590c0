/*
 * Checks how script variables of a player are written to XML and read back, first as single values
 * and then as whole environments. The plain tests convert one AIVariable at a time and compare
 * exact bytes, while the fixture's tests save and load the variables of user 5. Values are
 * compared through Describe, which turns them into text, and written documents also go through
 * xmllint as a second opinion. Saving appends to a Buffer; loading takes the root of a parsed
 * document and finds the user by the id in it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "tests/EngineCore/HighLevel/Game/GameUserTestSupport.h"
#include "tests/support/ExternalTool.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::AIVariable;
using Velmora::EngineCore::Buffer;
using Velmora::EngineCore::GamePlayer;
using Velmora::EngineCore::GameUserTest;
using Velmora::EngineCore::String;
using Velmora::EngineCore::XMLNode;
using Velmora::EngineCore::XMLObject;
using Velmora::Test::RunTool;

namespace {

// The size is passed along because a Buffer counts its bytes and need not end in a zero.
std::string DocumentText(const Buffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

AIVariable Number(float value) {
    AIVariable v;
    v.SetNumberValue(value);
    return v;
}
AIVariable StringValue(const char* value) {
    AIVariable v;
    v.SetStringValue(value);
    return v;
}
AIVariable Boolean(bool value) {
    AIVariable v;
    v.SetBooleanValue(value);
    return v;
}
// The type is set before the items are added, so Table({}) is an empty table and not a nil. Items
// may be tables themselves.
AIVariable Table(std::initializer_list<AIVariable> items) {
    AIVariable v;
    v.SetType(AIVariable::kTypeTable);
    for (const AIVariable& item : items) v.GetTableValue()->Add(item);
    return v;
}

// A value as "type:content", tables as "4[...]".
std::string Describe(const AIVariable& v) {
    // Tables are described item by item through recursion, with a comma after each one: a table of
    // 1 and true gives "4[1:1.000000,3:true,]".
    switch (v.GetType()) {
        case AIVariable::kTypeNumber:
            // Six decimals are printed, so 1e-07 shows as "1:0.000000". Tests that need the exact
            // number must compare GetNumberValue instead.
            return "1:" + std::to_string(v.GetNumberValue());
        case AIVariable::kTypeString:
            return std::string("2:") + v.GetStringValue();
        case AIVariable::kTypeBoolean:
            return v.GetBooleanValue() ? "3:true" : "3:false";
        case AIVariable::kTypeTable: {
            std::string out = "4[";
            for (const AIVariable& item : *v.GetTableValue()) out += Describe(item) + ",";
            return out + "]";
        }
        default:
            // A nil ends up here and reads "0:".
            return std::to_string(v.GetType()) + ":";
    }
}

// Uses a parser from outside the program, so a mistake shared by the writer and the reader here
// would still show. With --noout, xmllint prints nothing for a good document, and 2>&1 brings its
// error messages into the output that must be empty. The tool has to be installed where the tests
// run.
void ExpectWellFormed(const std::string& text) {
    std::vector<unsigned char> output;
    EXPECT_TRUE(RunTool("xmllint --noout - 2>&1", std::vector<unsigned char>(text.begin(), text.end()), output))
        << text;
    EXPECT_TRUE(output.empty()) << std::string(output.begin(), output.end());
}

class PlayerEnvironmentDocumentTest : public GameUserTest {
protected:
    void SetUp() override {
        GameUserTest::SetUp();
        // The id 5 is what documents must carry in "i" or "userId" to reach this user.
        pUser = pGame->CreatePlayer(5, 0, 0);
        ASSERT_NE(pUser, nullptr);
    }
    // The user's variables as "name=description" in table order.
    std::vector<std::string> Variables() const {
        std::vector<std::string> out;
        // Names are taken by position and values by name, so the list follows the table's own
        // order, which need not be the order in which the variables were set.
        for (u32 i = 0; i < pUser->GetEnvironmentVariableCount(); ++i) {
            const String& name = pUser->GetEnvironmentVariableNameAt(i);
            out.push_back(std::string(name.GetText()) + "=" + Describe(*pUser->GetEnvironmentVariable(name)));
        }
        return out;
    }
    bool Load(const std::string& text) {
        // The document is destroyed when Load returns, so what a test sees afterwards must be held
        // by the user itself.
        XMLObject document;
        // An ASSERT cannot be used in a function that returns a value, so a text that fails to
        // parse is reported here and the load is still tried.
        EXPECT_TRUE(document.CreateFromString(text.c_str())) << text;
        return MessageBuilder::GamePlayerEnvironmentLoad(document.GetDocument().RootElement(), pGame);
    }

    GamePlayer* pUser = nullptr;
    using u32 = Velmora::EngineCore::u32;
};

TEST(PlayerEnvironmentValues, ValueElementsAreWrittenExactly) {
    // The bytes are compared exactly, including the blank before ">". An empty name leaves the "n"
    // attribute out, which is also how the items of a table are written. Numbers have up to nine
    // significant digits without trailing zeros: 12.5 stays "12.5", while the float nearest to
    // 1e-07 becomes "1.00000001e-07".
    const struct {
        AIVariable oValue;
        const char* sName;
        const char* sBytes;
    } cases[] = {
        {Number(12.5f), "score", R"(<V t="1" n="score" >12.5</V>)"},
        {Number(1e-07f), "tiny", R"(<V t="1" n="tiny" >1.00000001e-07</V>)"},
        {Table({Number(1), Number(2)}), "list", R"(<V t="4" n="list" ><V t="1" >1</V><V t="1" >2</V></V>)"},
        {Boolean(true), "", R"(<V t="3" >true</V>)"},
        {Boolean(false), "b", R"(<V t="3" n="b" >false</V>)"},
        {StringValue("hi there"), "s", R"(<V t="2" n="s" >hi there</V>)"},
        {StringValue(""), "", R"(<V t="2" ></V>)"},
        {AIVariable(), "nil", R"(<V t="0" n="nil" ></V>)"},
        {Table({}), "", R"(<V t="4" ></V>)"},
        // Markup in names and strings is escaped, so the element parses.
        {StringValue("a<b & \"c\" 'd' >"), "x<y",
         R"(<V t="2" n="x&lt;y" >a&lt;b &amp; &quot;c&quot; &apos;d&apos; &gt;</V>)"},
    };
    for (const auto& c : cases) {
        Buffer out;
        MessageBuilder::AiVariableValueToXML(&c.oValue, c.sName, &out);
        EXPECT_EQ(DocumentText(out), c.sBytes);
        ExpectWellFormed(DocumentText(out));
        // What is written reads back as the same value and name.
        XMLObject document;
        ASSERT_TRUE(document.CreateFromString(DocumentText(out).c_str()));
        AIVariable back;
        EXPECT_STREQ(MessageBuilder::XMLToAiVariableValue(&back, document.GetDocument().RootElement()).GetText(),
                     c.sName);
        // For a nil, only the name is compared after reading back.
        if (c.oValue.GetType() != AIVariable::kTypeNil) {
            EXPECT_EQ(Describe(back), Describe(c.oValue)) << c.sBytes;
        }
    }
}

TEST(PlayerEnvironmentValues, ValueElementsAreRead) {
    // A type may be given as its digit or as its name in capitals; "number" in small letters is
    // unknown. A short attribute goes before the long one unless it is empty, so t="" type="1" is
    // a number. A number is read as far as it goes: "-3e2x" gives -300 and "words" gives 0. A
    // boolean is true only for "1" and "true" among these texts; "TRUE" and "yes" are false.
    const struct {
        const char* sElement;
        const char* sName;
        const char* sValue;  // the value read into a string "unchanged"
    } cases[] = {
        {R"(<V t="1" n="a">12.5</V>)", "a", "1:12.500000"},
        {R"(<Var type="NUMBER" name="b">-3e2x</Var>)", "b", "1:-300.000000"},
        {R"(<V t="1">words</V>)", "", "1:0.000000"},
        {R"(<V t="STRING" n="s">a &lt; b</V>)", "s", "2:a < b"},
        {R"(<V t="3">TRUE</V>)", "", "3:false"},
        {R"(<V t="3">1</V>)", "", "3:true"},
        {R"(<V t="BOOLEAN">true</V>)", "", "3:true"},
        {R"(<V t="3">yes</V>)", "", "3:false"},
        {R"(<V t="4" n="t"><V t="1">1</V><V t="9"/><V t="2">x</V></V>)", "t", "4[1:1.000000,0:,2:x,]"},
        // Unknown types leave the value, the name is still given.
        {R"(<V t="number" n="u">1</V>)", "u", "2:unchanged"},
        {R"(<V t="TABLE" n="u">1</V>)", "u", "2:unchanged"},
        {R"(<V n="u">1</V>)", "u", "2:unchanged"},
        {R"(<V t="" type="1" n="" name="m">2</V>)", "m", "1:2.000000"},
        // Not a value element.
        {R"(<X t="1" n="a">1</X>)", "", "2:unchanged"},
        {R"(<v t="1" n="a">1</v>)", "", "2:unchanged"},
    };
    for (const auto& c : cases) {
        XMLObject document;
        ASSERT_TRUE(document.CreateFromString(c.sElement)) << c.sElement;
        // Starting from a known string tells a value that was left alone from one that was read.
        AIVariable value = StringValue("unchanged");
        EXPECT_STREQ(MessageBuilder::XMLToAiVariableValue(&value, document.GetDocument().RootElement()).GetText(),
                     c.sName)
            << c.sElement;
        EXPECT_EQ(Describe(value), c.sValue) << c.sElement;
    }
    AIVariable value;
    // A missing element gives an empty name, and then the value pointer is not needed either.
    EXPECT_STREQ(MessageBuilder::XMLToAiVariableValue(&value, nullptr).GetText(), "");
    EXPECT_STREQ(MessageBuilder::XMLToAiVariableValue(nullptr, nullptr).GetText(), "");
}

// Every number reads back as the very float written, however small or large.
TEST(PlayerEnvironmentValues, ANumberReadsBackEqual) {
    // Covers the limits of the type: 1.17549435e-38 is the smallest normal float, 1e-45 rounds to
    // the smallest one above zero, 3.40282347e38 is the largest, and 16777215 is 2^24 - 1. Nine
    // significant digits are enough to bring back any finite float exactly.
    for (const float number : {0.1f, 1e-07f, -1e-07f, 1.17549435e-38f, 1e-45f, 123456.789f, 16777215.0f,
                               3.40282347e38f, -0.0f}) {
        Buffer out;
        const AIVariable value = Number(number);
        MessageBuilder::AiVariableValueToXML(&value, "x", &out);
        XMLObject document;
        ASSERT_TRUE(document.CreateFromString(DocumentText(out).c_str()));
        AIVariable back;
        MessageBuilder::XMLToAiVariableValue(&back, document.GetDocument().RootElement());
        EXPECT_EQ(back.GetNumberValue(), number) << DocumentText(out);
    }
}

TEST_F(PlayerEnvironmentDocumentTest, WholeAndSelectedEnvironmentsAreWrittenExactly) {
    // The names are picked to tell patterns apart: "level" is a full name and also the start of
    // two others, and only "levelX" ends in X.
    pUser->SetEnvironmentVariable("level", Number(3));
    pUser->SetEnvironmentVariable("level1", StringValue("<b>"));
    pUser->SetEnvironmentVariable("levelX", Boolean(true));
    pUser->SetEnvironmentVariable("other", Table({Number(1), StringValue("a")}));
    // Only the enclosing element is spelled out here, with the "&" of the name escaped. The
    // variables come from the value writer, whose bytes have a test of their own, and are joined
    // in the table's order.
    std::string whole = R"(<VE i="5" n="save &amp; co">)";
    for (u32 i = 0; i < pUser->GetEnvironmentVariableCount(); ++i) {
        const String& name = pUser->GetEnvironmentVariableNameAt(i);
        Buffer element;
        MessageBuilder::AiVariableValueToXML(pUser->GetEnvironmentVariable(name), name, &element);
        whole += DocumentText(element);
    }
    whole += "</VE>";

    Buffer out;
    ASSERT_TRUE(MessageBuilder::BuildGamePlayerEnvironmentSave_XML(pUser, "save & co", &out));
    EXPECT_EQ(DocumentText(out), whole);
    ExpectWellFormed(DocumentText(out));

    // A star stands for any run of characters, also an empty one, so "level*" selects "level"
    // itself. Without a star the whole name has to match: "lev" selects nothing, and neither does
    // an empty selection.
    const struct {
        const char* sSelection;
        std::vector<std::string> aNames;
    } cases[] = {
        {"level*", {"level", "level1", "levelX"}},
        {"level", {"level"}},
        {"*", {"level", "level1", "levelX", "other"}},
        {"*X", {"levelX"}},
        {"lev", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        Buffer selected;
        // A selection that matches nothing still succeeds and writes an element without children.
        ASSERT_TRUE(MessageBuilder::BuildGamePlayerEnvironmentVariableSave_XML(pUser, "e", c.sSelection, &selected));
        std::string expected = R"(<VE i="5" n="e">)";
        // In the table's order.
        for (u32 i = 0; i < pUser->GetEnvironmentVariableCount(); ++i) {
            const String& name = pUser->GetEnvironmentVariableNameAt(i);
            if (std::find(c.aNames.begin(), c.aNames.end(), name.GetText()) == c.aNames.end()) continue;
            Buffer element;
            MessageBuilder::AiVariableValueToXML(pUser->GetEnvironmentVariable(name), name, &element);
            expected += DocumentText(element);
        }
        EXPECT_EQ(DocumentText(selected), expected + "</VE>") << c.sSelection;
        ExpectWellFormed(DocumentText(selected));
    }

    // Builders append; they refuse a null user or buffer.
    Buffer appended;
    // The three bytes already in the buffer must still stand in front of the document. No variable
    // is called "none", so the element comes out empty.
    appended.AddData(3, "abc");
    ASSERT_TRUE(MessageBuilder::BuildGamePlayerEnvironmentVariableSave_XML(pUser, "", "none", &appended));
    EXPECT_EQ(DocumentText(appended), R"(abc<VE i="5" n=""></VE>)");
    EXPECT_FALSE(MessageBuilder::BuildGamePlayerEnvironmentSave_XML(nullptr, "e", &out));
    EXPECT_FALSE(MessageBuilder::BuildGamePlayerEnvironmentSave_XML(pUser, "e", nullptr));
    EXPECT_FALSE(MessageBuilder::BuildGamePlayerEnvironmentVariableSave_XML(nullptr, "e", "*", &out));
}

TEST_F(PlayerEnvironmentDocumentTest, ASavedEnvironmentLoadsBack) {
    pUser->SetEnvironmentVariable("score", Number(12.5f));
    pUser->SetEnvironmentVariable("name", StringValue("a<b & 'c'"));
    pUser->SetEnvironmentVariable("list", Table({Number(1), Table({Boolean(true)}), StringValue("")}));
    // A nil is written when saving but creates no variable when loading, so it is taken out of the
    // expected list below.
    pUser->SetEnvironmentVariable("nothing", AIVariable());
    // Taken before the variables are removed, as the record of what has to come back.
    const std::vector<std::string> saved = Variables();
    Buffer out;
    ASSERT_TRUE(MessageBuilder::BuildGamePlayerEnvironmentSave_XML(pUser, "Profile", &out));
    // Without this the old variables would still be there, and the comparison would pass even if
    // nothing was loaded.
    pUser->RemoveAllEnvironmentVariables();
    ASSERT_TRUE(Load(DocumentText(out)));
    // The name given when saving travels in the document and becomes the name of the user's
    // environment.
    EXPECT_EQ(pUser->GetEnvironment().sName, String("Profile"));
    std::vector<std::string> expected;
    for (const std::string& v : saved)
        if (v != "nothing=0:") expected.push_back(v);
    EXPECT_EQ(Variables(), expected);
}

TEST_F(PlayerEnvironmentDocumentTest, LoadCases) {
    // An element without children loads as a single nil called "__Dummy__", while one whose
    // children give no value loads as an empty environment. A value without a name is stored under
    // the empty name. The id of 20 digits is 2^64 + 5: cut to 32 or 64 bits it would become 5 and
    // wrongly reach the user.
    const struct {
        const char* sWhat;
        const char* sDocument;
        bool bLoaded;
        std::vector<std::string> aVariables;
    } cases[] = {
        {"no child", R"(<VE i="5" n="e"/>)", true, {"__Dummy__=0:"}},
        {"only nil children", R"(<VE i="5" n="e"><V t="0" n="a" ></V><V t="7" n="b"/><X/></VE>)", true, {}},
        {"long attribute names",
         R"(<VE userId="5" name="e"><Var type="1" name="a">2</Var></VE>)",
         true,
         {"a=1:2.000000"}},
        {"unnamed value", R"(<VE i="5"><V t="3">1</V></VE>)", true, {"=3:true"}},
        {"no user id", R"(<VE n="e"><V t="1" n="a">1</V></VE>)", false, {}},
        {"unknown user", R"(<VE i="6"><V t="1" n="a">1</V></VE>)", false, {}},
        {"id of 20 digits", R"(<VE i="18446744073709551621"><V t="1" n="a">1</V></VE>)", false, {}},
        // Texts that are no number name no user.
        {"id with a tail", R"(<VE i="5x"><V t="1" n="a">1</V></VE>)", false, {}},
        {"id with a sign", R"(<VE i="+5"><V t="1" n="a">1</V></VE>)", false, {}},
    };
    for (const auto& c : cases) {
        // Each case starts empty, so a refused document has to show an empty list and not what an
        // earlier case loaded.
        pUser->RemoveAllEnvironmentVariables();
        EXPECT_EQ(Load(c.sDocument), c.bLoaded) << c.sWhat;
        EXPECT_EQ(Variables(), c.aVariables) << c.sWhat;
    }
    // Both a missing root and a missing game are refused; the second check uses a document that is
    // good in itself, so only the null game can be the reason.
    EXPECT_FALSE(MessageBuilder::GamePlayerEnvironmentLoad(nullptr, pGame));
    XMLObject document;
    ASSERT_TRUE(document.CreateFromString(R"(<VE i="5"/>)"));
    EXPECT_FALSE(MessageBuilder::GamePlayerEnvironmentLoad(document.GetDocument().RootElement(), nullptr));
}

}  // namespace
